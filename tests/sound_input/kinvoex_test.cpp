/*
 * Drives the keyboard and joystick reader with injected input, and checks the limits of the
 * periodic timer. Key states go into a 256-byte array and joysticks into a test registry; a poll
 * turns them into JoyState, which the tests read directly, through IsButtonDown, or through
 * GetState. Pads are registered before Make, because the reader is expected to know them once Make
 * returns. Device number 0 is the keyboard and joysticks count from 2, so {2, 0} polls the first
 * joystick and then the keyboard. The injected state is global to the program, so the fixture
 * withdraws it after a test.
 */
#include "sound_input/kinvoex.h"

#include "platform/win32/forms.h"
#include "sound_input/timerex.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

using namespace platform;

namespace {

class KinvoTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application().Initialize(); // offscreen video: keys are read without focus
        SetKeyboardStateForTest(&keys);
    }
    void TearDown() override {
        // The reader goes first, so it never outlives the key state and joysticks it was built on.
        kinvo.reset();
        SetKeyboardStateForTest(nullptr);
        RemoveJoysticksForTest();
        TKinvoEx restore(nullptr); // module switches back to the default
    }
    // The property is set before Loaded, the order in which a component read from a form gets
    // them. Add test joysticks before calling this.
    void Make() {
        kinvo = std::make_unique<TKinvoEx>(nullptr);
        kinvo->BackGround = true; // as the form sets it
        kinvo->Loaded();
    }
    // Replaces the whole keyboard: a key missing from the list is released, and an empty list
    // releases them all. 0x80 is the high bit that DirectInput sets for a key held down.
    void Press(std::initializer_list<int> codes) {
        keys.fill(0);
        for (int c : codes) keys[static_cast<std::size_t>(c)] = 0x80;
        SetKeyboardStateForTest(&keys);
    }
    // Expects success without a joystick too, since the keyboard alone is enough for PollDevices.
    // The returned copy holds the axis as a sign; the full value stays in JoyState.
    StickState Read() {
        EXPECT_TRUE(kinvo->PollDevices({2, 0}));
        StickState s;
        kinvo->GetState(s);
        return s;
    }
    // Indexed by DIK code, not by SDL scancode.
    std::array<std::uint8_t, 256> keys{};
    std::unique_ptr<TKinvoEx> kinvo;
};

} // namespace

TEST(DikTable, ScancodesMapToDirectInputCodes) {
    struct Case {
        int scancode;
        int dik;
    };
    for (Case c : {Case{SDL_SCANCODE_Z, DIK_Z}, Case{SDL_SCANCODE_X, DIK_X}, Case{SDL_SCANCODE_C, DIK_C},
                   Case{SDL_SCANCODE_A, DIK_A}, Case{SDL_SCANCODE_S, DIK_S}, Case{SDL_SCANCODE_D, DIK_D},
                   Case{SDL_SCANCODE_V, DIK_V}, Case{SDL_SCANCODE_B, DIK_B}, Case{SDL_SCANCODE_1, DIK_1},
                   Case{SDL_SCANCODE_3, DIK_3}, Case{SDL_SCANCODE_9, DIK_9}, Case{SDL_SCANCODE_0, DIK_0},
                   Case{SDL_SCANCODE_SPACE, DIK_SPACE}, Case{SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
                   Case{SDL_SCANCODE_UP, DIK_UP}, Case{SDL_SCANCODE_DOWN, DIK_DOWN}, Case{SDL_SCANCODE_LEFT, DIK_LEFT},
                   Case{SDL_SCANCODE_RIGHT, DIK_RIGHT}, Case{SDL_SCANCODE_KP_1, DIK_NUMPAD1},
                   Case{SDL_SCANCODE_KP_2, DIK_NUMPAD2}, Case{SDL_SCANCODE_KP_3, DIK_NUMPAD3},
                   Case{SDL_SCANCODE_KP_4, DIK_NUMPAD4}, Case{SDL_SCANCODE_KP_6, DIK_NUMPAD6},
                   Case{SDL_SCANCODE_KP_7, DIK_NUMPAD7}, Case{SDL_SCANCODE_KP_8, DIK_NUMPAD8},
                   Case{SDL_SCANCODE_KP_9, DIK_NUMPAD9}, Case{SDL_SCANCODE_KP_0, DIK_NUMPAD0},
                   Case{SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER}, Case{SDL_SCANCODE_RCTRL, DIK_RCONTROL},
                   Case{SDL_SCANCODE_F12, DIK_F12}, Case{SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ},
                   Case{SDL_SCANCODE_RETURN, DIK_RETURN}, Case{SDL_SCANCODE_UNKNOWN, 0}})
        EXPECT_EQ(DikFromScancode(c.scancode), c.dik) << c.scancode;
    // No two scancodes share a code except the two backslash keys and the two mute keys.
    int seen[256] = {};
    // Scancodes without a DIK code give 0 and are left out of the count. The codes index a
    // 256-entry array, so they must stay below 256.
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc)
        if (int d = DikFromScancode(sc)) ++seen[d];
    for (int d = 1; d < 256; ++d)
        if (d != DIK_BACKSLASH && d != DIK_MUTE) {
            EXPECT_LE(seen[d], 1) << d;
        }
}

// In both tables entries 0 to 31 are buttons and 32 to 39 directions, in the order up, down, left,
// right, up-left, up-right, down-left, down-right. An entry of 0 means no key.
TEST_F(KinvoTest, DefaultKeyTables) {
    Make();
    const int t0[16] = {DIK_Z, DIK_X, DIK_C, DIK_A, DIK_S, DIK_D, DIK_1, DIK_2,
                        DIK_3, DIK_4, DIK_5, DIK_6, DIK_7, DIK_8, DIK_9, DIK_0};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(kinvo->KeyTable[0][i], t0[i]) << i;
    for (int i = 16; i < 32; ++i) EXPECT_EQ(kinvo->KeyTable[0][i], 0);
    EXPECT_EQ(kinvo->KeyTable[1][0], DIK_SPACE);
    EXPECT_EQ(kinvo->KeyTable[1][1], DIK_ESCAPE);
    const int dirs0[8] = {DIK_UP, DIK_DOWN, DIK_LEFT, DIK_RIGHT, 0, 0, 0, 0};
    const int dirs1[8] = {DIK_NUMPAD8, DIK_NUMPAD2, DIK_NUMPAD4, DIK_NUMPAD6,
                          DIK_NUMPAD7, DIK_NUMPAD9, DIK_NUMPAD1, DIK_NUMPAD3};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(kinvo->KeyTable[0][32 + i], dirs0[i]);
        EXPECT_EQ(kinvo->KeyTable[1][32 + i], dirs1[i]);
    }
}

// Both tables feed the same two axes. A direction counts 32767 either way, not 32768 for the
// negative side, so opposite keys cancel to exactly 0.
TEST_F(KinvoTest, KeyboardDirections) {
    Make();
    struct Case {
        std::vector<int> keys;
        std::int32_t x, y;
    };
    const std::vector<Case> cases = {
        {{}, 0, 0},
        {{DIK_UP}, 0, -32767},
        {{DIK_UP, DIK_DOWN}, 0, 0},
        {{DIK_LEFT, DIK_RIGHT}, 0, 0},
        {{DIK_NUMPAD7}, -32767, -32767},
        {{DIK_NUMPAD3}, 32767, 32767},
        {{DIK_NUMPAD9}, 32767, -32767},
        {{DIK_NUMPAD1}, -32767, 32767},
        {{DIK_UP, DIK_NUMPAD7}, -32767, -32767}, // one step per direction, not two
        {{DIK_NUMPAD7, DIK_NUMPAD3}, 0, 0},
        {{DIK_NUMPAD8, DIK_RIGHT}, 32767, -32767},
    };
    for (const Case& c : cases) {
        keys.fill(0);
        for (int k : c.keys) keys[static_cast<std::size_t>(k)] = 0x80;
        SetKeyboardStateForTest(&keys);
        EXPECT_TRUE(kinvo->PollDevices({2, 0}));
        EXPECT_EQ(kinvo->JoyState.lX, c.x) << c.keys.size();
        EXPECT_EQ(kinvo->JoyState.lY, c.y) << c.keys.size();
    }
}

TEST_F(KinvoTest, NoJoystickClearsThenReadsTheKeyboard) {
    Make();
    EXPECT_EQ(kinvo->JoystickCount(), 0);
    // Leftovers planted by hand: the poll has to wipe them, as Z sets neither button 7 nor the Z
    // axis.
    kinvo->JoyState.rgbButtons[7] = 0x80;
    kinvo->JoyState.lZ = 99;
    Press({DIK_Z});
    EXPECT_FALSE(kinvo->Poll(false, 2));
    EXPECT_TRUE(kinvo->PollDevices({2, 0}));
    EXPECT_FALSE(kinvo->IsButtonDown(7));
    EXPECT_EQ(kinvo->JoyState.lZ, 0);
    EXPECT_TRUE(kinvo->IsButtonDown(0));
    EXPECT_FALSE(kinvo->PollDevices({5}));
}

// The axis values are combined with OR, not added. Full right 0x7FFF with the left key's -32767
// (low word 0x8001) gives all bits set, which is -1. A stick at 100 falls in the dead zone and
// becomes 0, so the right key's 32767 comes through whole.
TEST_F(KinvoTest, JoystickMergesWithTheKeyboardBitwise) {
    const int j = AddJoystickForTest("Pad", false);
    Make();
    ASSERT_EQ(kinvo->JoystickCount(), 1);
    struct Case {
        std::int32_t stickX;
        int key;
        std::int32_t x, sign;
    };
    for (Case c : {Case{32767, DIK_LEFT, -1, -1}, Case{100, DIK_RIGHT, 32767, 1}, Case{-5000, DIK_RIGHT, -1, -1},
                   Case{-32768, 0, -32768, -1}, Case{1638, 0, 0, 0}}) {
        DIJOYSTATE raw;
        raw.lX = c.stickX;
        raw.rgbButtons[3] = 0x80;
        SetJoystickStateForTest(j, raw);
        // Key 0 in the cases stands for no key.
        Press({c.key});
        const StickState s = Read();
        EXPECT_EQ(kinvo->JoyState.lX, c.x) << c.stickX;
        EXPECT_EQ(s.lX, c.sign) << c.stickX;
        EXPECT_TRUE(kinvo->IsButtonDown(3));
    }
    // POV values come through as stored.
    DIJOYSTATE raw;
    raw.rgdwPOV[0] = 9000;
    raw.rgdwPOV[1] = 0xFFFFFFFFu;
    SetJoystickStateForTest(j, raw);
    Press({});
    const StickState s = Read();
    // Unlike lX, the POV is not reduced to a sign.
    EXPECT_EQ(s.rgdwPOV[0], 9000u);
    EXPECT_EQ(s.rgdwPOV[1], 0xFFFFFFFFu);
    // An unplugged joystick fails; the keyboard still reads.
    RemoveJoysticksForTest();
    // The reader is not rebuilt here, so it still holds the joystick that has gone.
    Press({DIK_X});
    EXPECT_TRUE(kinvo->PollDevices({2, 0}));
    EXPECT_FALSE(kinvo->Poll(false, 2));
}

// The zone is a percentage of the half range, and its edge still reads 0: 5 gives 1638, so 1639 is
// the first value to pass. What remains is stretched so that full deflection stays full. The
// halves differ by one: at 50, 20000 - 16383 = 3617 becomes 7234, while on the negative side 20000
// - 16384 = 3616 becomes 7232.
TEST_F(KinvoTest, DeadZone) {
    Make();
    struct Case {
        int deadZone;
        std::int32_t in, out;
    };
    for (Case c : {Case{5, 1638, 0}, Case{5, 1639, 1}, Case{5, -1638, 0}, Case{5, -1639, -1}, Case{5, 32767, 32767},
                   Case{5, -32768, -32768}, Case{5, 0, 0}, Case{0, 1, 1}, Case{0, -32768, -32768}, Case{100, 32767, 0},
                   Case{100, -32768, 0}, Case{50, 20000, 7234}, Case{50, -20000, -7232}}) {
        kinvo->DeadZone = c.deadZone;
        EXPECT_EQ(kinvo->ApplyDeadZone(c.in), c.out) << c.deadZone << " " << c.in;
    }
}

// DeadZone is left at its default, which acts here like 5. The keyboard is not polled, so JoyState
// shows the joystick alone.
TEST_F(KinvoTest, DeadZoneAppliesToTheJoystickRead) {
    const int j = AddJoystickForTest("Pad", false);
    Make();
    DIJOYSTATE raw;
    raw.lX = 1638;
    raw.lY = 1639;
    raw.rglSlider[1] = -32768;
    SetJoystickStateForTest(j, raw);
    EXPECT_TRUE(kinvo->Poll(false, 2));
    EXPECT_EQ(kinvo->JoyState.lX, 0);
    EXPECT_EQ(kinvo->JoyState.lY, 1);
    EXPECT_EQ(kinvo->JoyState.rglSlider[1], -32768);
}

TEST_F(KinvoTest, KeyTablesAndButtons) {
    Make();
    Press({DIK_SPACE});
    Read();
    EXPECT_TRUE(kinvo->IsButtonDown(0)); // through table 1
    Press({DIK_9});
    Read();
    EXPECT_TRUE(kinvo->IsButtonDown(14));
    // Entry 20 is 0 by default, so V can reach button 20 only through this call.
    kinvo->SetKey(0, 20, DIK_V);
    Press({DIK_V});
    Read();
    EXPECT_TRUE(kinvo->IsButtonDown(20));
    // Code 0 in a table presses nothing, even with every key down.
    keys.fill(0x80);
    SetKeyboardStateForTest(&keys);
    Read();
    EXPECT_FALSE(kinvo->IsButtonDown(31));
    // Out-of-range numbers are refused.
    kinvo->SetKey(0, 40, DIK_Z);
    // Valid tables are 0 and 1, valid entries 0 to 39.
    kinvo->SetKey(2, 0, DIK_Z);
    kinvo->SetKey(-1, 0, DIK_Z);
    kinvo->SetKey(0, -1, DIK_Z);
    kinvo->SetKey(0, 25, 300); // a code outside the key state presses nothing
    Read();
    EXPECT_FALSE(kinvo->IsButtonDown(25));
    // Entry 32 exists in the tables but is a direction, so button numbers end at 31.
    for (int b : {-1, 32, 1000}) EXPECT_FALSE(kinvo->IsButtonDown(b));
    // IsButtonDown looks at JoyState without polling, and at the high bit alone: 0x7F counts as
    // released.
    kinvo->JoyState.rgbButtons[5] = 0x80;
    EXPECT_TRUE(kinvo->IsButtonDown(5));
    kinvo->JoyState.rgbButtons[5] = 0x7F;
    EXPECT_FALSE(kinvo->IsButtonDown(5));
}

// Two pads share a name on purpose: skipping devices by name would lose one of them.
// Force-feedback sticks take the first places, so "Wheel" has index 0 though it was added second.
TEST_F(KinvoTest, ForceFeedbackSticksAreMadeOnce) {
    AddJoystickForTest("Same", false);
    AddJoystickForTest("Wheel", true);
    AddJoystickForTest("Same", false);
    Make();
    // The force-feedback pass makes "Wheel"; the second pass skips it and makes both "Same".
    ASSERT_EQ(kinvo->JoystickCount(), 3);
    EXPECT_EQ(kinvo->JoystickNames()[0], "Wheel");
    EXPECT_TRUE(kinvo->JoystickForceFeedback(0));
    EXPECT_EQ(kinvo->JoystickNames()[1], "Same");
    EXPECT_EQ(kinvo->JoystickNames()[2], "Same");
    EXPECT_FALSE(kinvo->JoystickForceFeedback(1));
}

TEST_F(KinvoTest, AtMostSixteenJoysticks) {
    for (int i = 0; i < 18; ++i) AddJoystickForTest("Pad" + std::to_string(i), false);
    Make();
    EXPECT_EQ(kinvo->JoystickCount(), 16);
    // Sixteen joysticks occupy device numbers 2 to 17, so 18 is the first without a device.
    EXPECT_TRUE(kinvo->Poll(false, 17));
    EXPECT_FALSE(kinvo->Poll(false, 18));
}

// Initialize puts the default tables back, so keys assigned with SetKey are lost and must be set
// again afterwards.
TEST_F(KinvoTest, InitializeAgainRebuildsTheDevicesAndTables) {
    Make();
    kinvo->SetKey(0, 0, DIK_Q);
    kinvo->Initialize();
    EXPECT_EQ(kinvo->KeyTable[0][0], DIK_Z);
    Press({DIK_Z});
    Read();
    EXPECT_TRUE(kinvo->IsButtonDown(0));
}

// A new timer starts with the longest delay and the finest resolution the system offers. Values
// outside the range move to the nearest limit instead of being refused.
TEST(TimerEx, ClampsToTheTimerPeriods) {
    ttimerex timer(nullptr);
    EXPECT_EQ(timer.EventType, PERIODIC);
    EXPECT_FALSE(timer.Running());
    EXPECT_EQ(timer.Delay(), timer.Caps().wPeriodMax);
    EXPECT_EQ(timer.Resolution(), timer.Caps().wPeriodMin);
    timer.SetDelay(1000000);
    EXPECT_EQ(timer.Delay(), timer.Caps().wPeriodMax);
    timer.SetDelay(0);
    EXPECT_EQ(timer.Delay(), timer.Caps().wPeriodMin);
    timer.SetResolution(1);
    // The system's minimum may be above 1, so the expected value is taken from Caps.
    EXPECT_EQ(timer.Resolution(), std::max(1u, timer.Caps().wPeriodMin));
    timer.SetResolution(0xFFFFFFFFu);
    EXPECT_EQ(timer.Resolution(), timer.Caps().wPeriodMax);
    timer.SetResolution(50);
    EXPECT_EQ(timer.Resolution(), 50u);
    // Stop is also allowed on a timer that was never started.
    timer.Stop();
    EXPECT_FALSE(timer.Running());
}
