/*
 * Runs UpdateTimers frame by frame and compares the fields it changes with values worked out in
 * the tests. The state under test is a subclass whose overrides log the calls for scene set-up,
 * lock-on and fog instead of carrying them out. Freeze gates the whole step: it counts down first,
 * and the other timers move only once it has reached 0. Blink, camera and fog colour are each
 * replayed by a small reference calculation, and the replayed floats are compared by bits, so the
 * rounding has to agree too.
 */
#include "shell/mainformstate.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Records what the timer step asks of the scene set-up, the lock-on system and the device.
class tstate : public Tmainformstate {
public:
    // Scene and phase of each set-up in call order, so that a test can check how often it happened
    // and with what arguments.
    std::vector<std::pair<int, int>> scenes;
    int lockTicks = 0;
    std::vector<std::uint32_t> fogStates;
    void SetupScene(std::int32_t scene, std::int32_t phase) override { scenes.emplace_back(scene, phase); }
    void LockOnTick() override { ++lockTicks; }
    void SetFogColorRenderState(std::uint32_t rgb) override { fogStates.push_back(rgb); }
};

// Compares bit patterns, which is stricter than == in one way: 0.0f and -0.0f count as different.
// A result that is off by the last bit fails as well, so the reference code must round at the same
// places as the code under test.
bool Same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

TEST(MainFormState, InitialValues) {
    tstate s;
    EXPECT_EQ(s.CaptionText, "VALMORINE #200");
    EXPECT_EQ(s.PlayfieldRect.Left, 140);
    EXPECT_EQ(s.PlayfieldRect.Top, 0);
    EXPECT_EQ(s.PlayfieldRect.Right, 500);
    EXPECT_EQ(s.PlayfieldRect.Bottom, 480);
    EXPECT_EQ(s.lumex, nullptr);
    EXPECT_EQ(s.LockOn, nullptr);
    // The braces form one initializer list, so all fields named here must share one type; a field
    // of another type needs its own check. A failure prints the value but not which field held it.
    for (int n : {s.ReturnCountdown, s.SnapshotCounter, s.FreeGauge, s.BlinkDirection, s.ShotReloadCooldown,
                  s.Credits, s.GameSeed, s.AttractCounter, s.SceneFrame, s.FrameCount, s.Lives, s.Score,
                  s.Gauge, s.LastSwordFrame, s.RayAmmo, s.ShotAmmo, s.Freeze, s.Shake, s.Scene, s.Phase,
                  s.Buttons.shot, s.Buttons.bladeray})
        EXPECT_EQ(n, 0);
    for (std::uint8_t b : s.PrevButtons) EXPECT_EQ(b, 0);
    EXPECT_EQ(s.BlinkAlpha, 0.0f);
    EXPECT_EQ(s.Camera.AngleZ, 0.0f);
    EXPECT_EQ(s.CameraTarget.OffsetZ, 0.0f);
    EXPECT_EQ(FrameInterval, 16);
    EXPECT_FALSE(s.IsFrozen());
}

// Everything that UpdateTimers changes, to compare two states.
struct Snapshot {
    // The order of these fields matters: Take fills them by position, and two swapped ints would
    // still compile.
    int sceneFrame, frameCount, shotCd, rayCd, purgeCd, returnCd, bladeCharged, blinkDir, lockTicks;
    float blink, cameraAngleX;
    std::uint32_t fog;
    std::size_t fogStates;
    bool operator==(const Snapshot&) const = default;
};

// Copies the values out, so the result keeps the state as it was while the timers run on.
Snapshot Take(const tstate& s) {
    return {s.SceneFrame,   s.FrameCount,     s.ShotReloadCooldown, s.RayReloadCooldown,
            s.PurgeCooldown, s.ReturnCountdown, s.BladeCharged,      s.BlinkDirection,
            s.lockTicks,    s.BlinkAlpha,      s.Camera.AngleX,      s.FogColor,
            s.fogStates.size()};
}

// Gives the timers something to do, so that a frame which should stand still would show a change.
// The swing at frame -500 is long past the 120 frames after which a charge ends, so a set charge
// would go in the first running frame.
void Busy(tstate& s) {
    s.ShotReloadCooldown = s.RayReloadCooldown = s.PurgeCooldown = 60;
    s.ReturnCountdown = 100;
    s.BladeCharged = 1;
    s.LastSwordFrame = -500;
    s.CameraTarget.AngleX = 3;
    s.FogColorTarget = 0x00FFFFFF;
}

TEST(MainFormState, FreezeStopsEveryTimer) {
    struct Case {
        int freeze;
        // Calls that leave everything unchanged: one less than freeze, and none for 0. With freeze
        // 2 the first call brings it to 1 and changes nothing else, and the second brings it to 0
        // and runs the timers.
        int frozenFrames;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {42, 41}, {24, 23}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freeze);
        tstate s;
        Busy(s);
        s.BladeCharged = 0;
        s.Freeze = c.freeze;
        // Taken before the first call and compared after each frozen one, so a single early tick
        // of a counter is caught in the frame where it happens.
        const Snapshot before = Take(s);
        for (int i = 0; i < c.frozenFrames; ++i) {
            s.UpdateTimers();
            EXPECT_TRUE(s.IsFrozen());
            EXPECT_EQ(Take(s), before) << "frozen frame " << i + 1;
        }
        s.UpdateTimers(); // the frame in which Freeze reaches 0 runs fully
        EXPECT_FALSE(s.IsFrozen());
        EXPECT_EQ(s.Freeze, 0);
        EXPECT_EQ(s.FrameCount, 1);
        EXPECT_EQ(s.SceneFrame, 1);
        EXPECT_EQ(s.ShotReloadCooldown, 59);
        EXPECT_EQ(s.RayReloadCooldown, 59);
        EXPECT_EQ(s.PurgeCooldown, 59);
        EXPECT_EQ(s.ReturnCountdown, 99);
        EXPECT_EQ(s.lockTicks, 1);
        EXPECT_TRUE(Same(s.BlinkAlpha, 0.01f));
        EXPECT_GT(s.Camera.AngleX, 0.0f);
        // Each of the three colour bytes moves by one towards FF, which gives 01 in each of them.
        EXPECT_EQ(s.FogColor, 0x00010101u);
    }
}

// The countdown acts in the frame in which it goes from 1 to 0. Without credits that frame sets
// WaitForNextDemo, with credits it sets up scene -3, phase 0. A countdown that starts at 0 or
// below stays as it is and triggers nothing, and running on after the end, as in the case of 2
// with 5 frames, does not trigger it again.
TEST(MainFormState, ReturnCountDown) {
    struct Case {
        int countdown, credits, frames;
        bool attract;
        int setups;
        int after;
    } cases[] = {
        {1, 0, 1, true, 0, 0},  {1, 2, 1, false, 1, 0},  {0, 0, 3, false, 0, 0},
        {-3, 1, 3, false, 0, -3}, {3, 0, 2, false, 0, 1}, {3, 0, 3, true, 0, 0},
        {240, 1, 240, false, 1, 0}, {2, 0, 5, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.countdown << " with " << c.credits << " credits");
        tstate s;
        s.ReturnCountdown = c.countdown;
        s.Credits = c.credits;
        for (int i = 0; i < c.frames; ++i) s.UpdateTimers();
        EXPECT_EQ(s.WaitForNextDemo == 1, c.attract);
        // Has to stop the test on a mismatch, since the next check reads scenes[0].
        ASSERT_EQ(static_cast<int>(s.scenes.size()), c.setups);
        if (c.setups) {
            EXPECT_EQ(s.scenes[0], std::make_pair(-3, 0));
        }
        EXPECT_EQ(s.ReturnCountdown, c.after);
    }

    // Frozen frames do not count.
    tstate s;
    s.ReturnCountdown = 1;
    // Four calls take Freeze from 5 to 1 and leave the countdown at 1. The fifth brings Freeze to
    // 0 and so also ends the countdown.
    s.Freeze = 5;
    for (int i = 0; i < 4; ++i) s.UpdateTimers();
    EXPECT_EQ(s.ReturnCountdown, 1);
    EXPECT_EQ(s.WaitForNextDemo, 0);
    s.UpdateTimers();
    EXPECT_EQ(s.WaitForNextDemo, 1);
}

TEST(MainFormState, BladeChargeClearsOneHundredTwentyFramesAfterTheLastSwing) {
    struct Case {
        // The charge ends when the frame count is 120 past the last swing, so a swing at -1 gives
        // 119 and one at 10 gives 130.
        int lastSword, clearedAt;
    } cases[] = {{-1, 119}, {0, 120}, {10, 130}};
    for (const Case& c : cases) {
        tstate s;
        s.BladeCharged = 1;
        s.LastSwordFrame = c.lastSword;
        while (s.BladeCharged) {
            s.UpdateTimers();
            // Turns a charge that never ends into a failure instead of an endless loop.
            ASSERT_LT(s.FrameCount, 1000);
        }
        EXPECT_EQ(s.FrameCount, c.clearedAt);
    }
}

TEST(MainFormState, BlinkSwingsBetweenAQuarterAndOne) {
    tstate s;
    float ref = 0;
    int dir = 0, turns = 0, frame = 0;
    std::vector<int> turnFrames;
    while (turns < 4) {
        ++frame;
        s.UpdateTimers();
        // Reference: the step taken on doubles of the stored single, rounded back.
        ref = static_cast<float>(static_cast<double>(ref) + (dir == 0 ? 0.01 : -0.01));
        // The value is set to exactly 1 when it turns, so the overshoot of the last step is not
        // carried into the way down. The same holds at 0.25.
        if (dir == 0 && ref >= 1.0f) {
            ref = 1.0f;
            dir = 1;
            ++turns;
            turnFrames.push_back(frame);
        } else if (dir == 1 && ref <= 0.25f) {
            ref = 0.25f;
            dir = 0;
            ++turns;
            turnFrames.push_back(frame);
        }
        ASSERT_TRUE(Same(s.BlinkAlpha, ref)) << "frame " << frame;
        ASSERT_EQ(s.BlinkDirection, dir);
        // The lower bound of 0.25 holds only after the first rise, which starts at 0 and takes
        // about 100 frames.
        ASSERT_GE(s.BlinkAlpha, frame > 100 ? 0.25f : 0.0f);
        ASSERT_LE(s.BlinkAlpha, 1.0f);
    }
    // About 100 frames up from 0, then about 75 each way.
    EXPECT_NEAR(turnFrames[0], 100, 1);
    EXPECT_NEAR(turnFrames[1] - turnFrames[0], 75, 1);
    EXPECT_NEAR(turnFrames[2] - turnFrames[1], 75, 1);
}

// Reference camera easing: the closing step computed on doubles.
float RefEase(float current, float target) {
    if (current == target) return current;
    const double d = std::fabs(static_cast<double>(target) - current);
    float step = static_cast<float>(d * 0.005);
    if (step > 0.01f) step = 0.01f;
    if (d <= step) return target;
    return static_cast<float>(target > current ? current + static_cast<double>(step) : current - static_cast<double>(step));
}

TEST(MainFormState, CameraEasesEachValueTowardsItsCounterpartByMeaning) {
    tstate s;
    // The two structures list their members in different orders. Easing them by position would
    // move OffsetX from 1 towards 4, while matching by meaning finds each value already at its
    // target and moves nothing.
    s.Camera = {1, 2, 3, 4, 5, 6}; // offsets X, Y, Z, angles X, Y, Z
    s.CameraTarget = {4, 5, 6, 1, 2, 3}; // angles X, Y, Z, offsets X, Y, Z: the same camera
    s.UpdateTimers();
    EXPECT_EQ(s.Camera.OffsetX, 1.0f);
    EXPECT_EQ(s.Camera.OffsetZ, 3.0f);
    EXPECT_EQ(s.Camera.AngleX, 4.0f);
    EXPECT_EQ(s.Camera.AngleZ, 6.0f);

    // One value 10 away: 0.01 a frame until 2 away, then 0.5 % of the rest.
    tstate e;
    e.CameraTarget.OffsetY = 10;
    e.CameraTarget.AngleZ = -10;
    float ref = 0;
    float previous = 0;
    int frame = 0, stalled = 0;
    // Runs until the value has stood still for 50 frames in a row. The next value depends only on
    // the present one and the fixed target, so once it repeats it stays.
    while (stalled < 50) {
        ++frame;
        ASSERT_LT(frame, 20000);
        e.UpdateTimers();
        ref = RefEase(ref, 10);
        ASSERT_TRUE(Same(e.Camera.OffsetY, ref)) << "frame " << frame;
        // The second value runs to -10 and must mirror the first bit for bit, which checks both
        // directions with one reference.
        ASSERT_TRUE(Same(e.Camera.AngleZ, -ref)) << "frame " << frame;
        // Below this value the distance is still above 2 and the capped step applies, so frame 500
        // should be near 5. The tolerance covers the rounding of many small sums.
        if (ref < 7.99f) {
            EXPECT_NEAR(ref, frame * 0.01f, 1e-3f);
        }
        stalled = ref == previous ? stalled + 1 : 0;
        previous = ref;
    }
    // The approach stalls where a step no longer changes the single, short of the target.
    EXPECT_NE(e.Camera.OffsetY, 10.0f);
    // Just below 10 neighbouring floats are about 0.00000095 apart. A step under half of that is
    // lost, which happens when about 0.0001 is left.
    EXPECT_NEAR(e.Camera.OffsetY, 10.0f, 1e-3f);
    EXPECT_EQ(e.Camera.OffsetX, 0.0f);
    EXPECT_EQ(e.Camera.AngleX, 0.0f);
}

TEST(MainFormState, CameraValueOneStepShortOfItsTargetStaysThere) {
    // The step, 0.5 % of the distance, is below half a unit of the single: nothing changes,
    // and the timer step still returns at once.
    tstate s;
    s.Camera.AngleY = 1.0f;
    s.CameraTarget.AngleY = std::nextafter(1.0f, 2.0f);
    for (int i = 0; i < 3; ++i) s.UpdateTimers();
    EXPECT_EQ(s.Camera.AngleY, 1.0f);
}

TEST(MainFormState, FogColourStepsEachByteAndSendsTheStateWhileItDiffers) {
    struct Case {
        std::uint32_t from, to;
        // The largest difference in any one colour byte, because the three bytes move at the same
        // time. From 102030 to 201000 the differences are 16, 16 and 48, so it takes 48 frames.
        int frames; // frames in which the colour changes
    } cases[] = {
        {0x00000000, 0x00000010, 16},
        {0x00000010, 0x00000000, 16},
        {0xFF102030, 0x00201000, 48},
        {0x00000000, 0x00FF0000, 255},
        {0x00121314, 0x00121314, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.from << " to " << c.to);
        tstate s;
        s.FogColor = c.from;
        s.FogColorTarget = c.to;
        std::uint32_t ref = c.from;
        for (int frame = 1; frame <= c.frames; ++frame) {
            s.UpdateTimers();
            // The top byte is carried over from the old colour and takes no part in the stepping.
            std::uint32_t next = ref & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                int cur = (ref >> shift) & 0xFF, tgt = (c.to >> shift) & 0xFF;
                if (cur < tgt) ++cur;
                // Cannot undo the line before: after going up by one, cur is at most equal to tgt.
                if (cur > tgt) --cur;
                next |= static_cast<std::uint32_t>(cur) << shift;
            }
            ref = next;
            ASSERT_EQ(s.FogColor, ref) << "frame " << frame;
            ASSERT_EQ(static_cast<int>(s.fogStates.size()), frame);
            ASSERT_EQ(s.fogStates.back(), ref & 0x00FFFFFFu);
        }
        EXPECT_EQ(s.FogColor & 0x00FFFFFFu, c.to & 0x00FFFFFFu);
        EXPECT_EQ(s.FogColor >> 24, c.from >> 24); // alpha never changes
        // Left out for the case with FF against 00 in the top byte, where the whole values still
        // differ and the state would go on being sent.
        if ((c.from >> 24) == (c.to >> 24)) {
            s.UpdateTimers();
            EXPECT_EQ(static_cast<int>(s.fogStates.size()), c.frames); // nothing sent once equal
        }
    }

    // Colours that differ only in alpha never meet: the state is sent every frame.
    tstate a;
    a.FogColor = 0xFF000010;
    a.FogColorTarget = 0x00000010;
    for (int i = 0; i < 3; ++i) a.UpdateTimers();
    EXPECT_EQ(a.FogColor, 0xFF000010u);
    EXPECT_EQ(a.fogStates, (std::vector<std::uint32_t>{0x10, 0x10, 0x10}));
}

TEST(MainFormState, GlobalMainFormReachesTheState) {
    tstate s;
    mainform = &s;
    mainform->Noise = 1;
    // Does not end the test on a failure, so the global pointer is cleared in either case before s
    // goes out of scope.
    EXPECT_EQ(s.Noise, 1);
    mainform = nullptr;
}

} // namespace
