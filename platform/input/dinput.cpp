/*
 * Answers DirectInput calls from SDL's keyboard, mouse and joystick state, or from state planted
 * by the test hooks. DirectInputCreate makes a root object that creates devices and owns them. A
 * caller lists the joysticks, hands a listed GUID to CreateDevice, sets the data format, acquires
 * the device and then reads it with GetDeviceState, where SDL's values become key codes, button
 * bytes and ranged axes. The root objects sit in a global list and share one start of SDL's
 * joystick system, counted so that the last release shuts it down.
 */
#include "platform/input/dinput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace platform {

// SetDataFormat compares addresses, so these objects serve as identities: a copy with the same
// size is refused. The size is what GetDeviceState then demands of the caller's buffer: 256, 16 or
// 80 bytes.
const DIDATAFORMAT c_dfDIKeyboard{256};
const DIDATAFORMAT c_dfDIMouse{sizeof(DIMOUSESTATE)};
const DIDATAFORMAT c_dfDIJoystick{sizeof(DIJOYSTATE)};

const GUID GUID_SysKeyboard{0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysMouse{0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID IID_IDirectInputDevice2{0x5944E682, 0xC92E, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

namespace {

// Stored in Data2 of a joystick's GUID; CreateDevice knows a joystick by it.
constexpr std::uint16_t kJoystickMark = 0x4A53;

struct TestJoystick {
    std::string name;
    bool forceFeedback = false;
    bool plugged = true;
    DIJOYSTATE raw;
};

// Guards the three test variables below. It is not recursive, so no callback may run while it is
// held.
std::mutex hooksLock;
bool testKeyboard = false;
std::array<std::uint8_t, 256> testKeys{};
std::vector<TestJoystick> testJoysticks;

// Held while root objects are created, counted and released, so that the user count and the start
// and stop of SDL's joystick system change together.
std::mutex objectsLock;
std::vector<std::unique_ptr<IDirectInput>> objects; // every live DirectInput object
int joystickUsers = 0;                              // DirectInput objects holding SDL's joystick system
bool hapticStarted = false;

// Packs into a GUID what CreateDevice needs to find the joystick again: its number and whether it
// is a test one. SDL's joystick 2 gives Data1 = 2 and Data3 = 0, and CreateDevice then opens SDL
// index 2.
GUID JoystickGuid(std::uint32_t index, bool test) {
    GUID g;
    g.Data1 = index;
    g.Data2 = kJoystickMark;
    g.Data3 = test ? 1 : 0;
    return g;
}

// Keys reach the program only while one of its windows has the keyboard focus; a headless run
// (offscreen video) has no focus and reads always.
bool KeyboardFocused() {
    if (SDL_GetKeyboardFocus()) return true;
    // The name is null while SDL's video is not started, which counts as unfocused.
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") == 0;
}

// A POV angle is in hundredths of a degree, clockwise from up, so right is 9000. A centred hat, or
// a mix of directions not listed, gives all bits set; 0 would mean up.
std::uint32_t PovFromHat(Uint8 hat) {
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 0xFFFFFFFFu;
    }
}

} // namespace

// The digits 1 to 9 and F1 to F10 run without gaps in both numberings, so an offset is enough:
// SDL_SCANCODE_5 lies 4 past SDL_SCANCODE_1, giving 0x02 + 4 = 0x06, DIK_5. F11 must stay in the
// switch, because DIK_F10 is 0x44 but DIK_F11 is 0x57.
std::uint8_t DikFromScancode(int sc) {
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return static_cast<std::uint8_t>(DIK_1 + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return static_cast<std::uint8_t>(DIK_F1 + (sc - SDL_SCANCODE_F1));
    switch (sc) {
    case SDL_SCANCODE_ESCAPE: return DIK_ESCAPE;
    case SDL_SCANCODE_0: return DIK_0;
    case SDL_SCANCODE_MINUS: return DIK_MINUS;
    case SDL_SCANCODE_EQUALS: return DIK_EQUALS;
    case SDL_SCANCODE_BACKSPACE: return DIK_BACK;
    case SDL_SCANCODE_TAB: return DIK_TAB;
    case SDL_SCANCODE_Q: return DIK_Q;
    case SDL_SCANCODE_W: return DIK_W;
    case SDL_SCANCODE_E: return DIK_E;
    case SDL_SCANCODE_R: return DIK_R;
    case SDL_SCANCODE_T: return DIK_T;
    case SDL_SCANCODE_Y: return DIK_Y;
    case SDL_SCANCODE_U: return DIK_U;
    case SDL_SCANCODE_I: return DIK_I;
    case SDL_SCANCODE_O: return DIK_O;
    case SDL_SCANCODE_P: return DIK_P;
    case SDL_SCANCODE_LEFTBRACKET: return DIK_LBRACKET;
    case SDL_SCANCODE_RIGHTBRACKET: return DIK_RBRACKET;
    case SDL_SCANCODE_RETURN: return DIK_RETURN;
    case SDL_SCANCODE_LCTRL: return DIK_LCONTROL;
    case SDL_SCANCODE_A: return DIK_A;
    case SDL_SCANCODE_S: return DIK_S;
    case SDL_SCANCODE_D: return DIK_D;
    case SDL_SCANCODE_F: return DIK_F;
    case SDL_SCANCODE_G: return DIK_G;
    case SDL_SCANCODE_H: return DIK_H;
    case SDL_SCANCODE_J: return DIK_J;
    case SDL_SCANCODE_K: return DIK_K;
    case SDL_SCANCODE_L: return DIK_L;
    case SDL_SCANCODE_SEMICOLON: return DIK_SEMICOLON;
    case SDL_SCANCODE_APOSTROPHE: return DIK_APOSTROPHE;
    case SDL_SCANCODE_GRAVE: return DIK_GRAVE;
    case SDL_SCANCODE_LSHIFT: return DIK_LSHIFT;
    case SDL_SCANCODE_BACKSLASH: return DIK_BACKSLASH;
    // Shares its code with the key above, so holding either one reports DIK_BACKSLASH.
    case SDL_SCANCODE_NONUSHASH: return DIK_BACKSLASH;
    case SDL_SCANCODE_Z: return DIK_Z;
    case SDL_SCANCODE_X: return DIK_X;
    case SDL_SCANCODE_C: return DIK_C;
    case SDL_SCANCODE_V: return DIK_V;
    case SDL_SCANCODE_B: return DIK_B;
    case SDL_SCANCODE_N: return DIK_N;
    case SDL_SCANCODE_M: return DIK_M;
    case SDL_SCANCODE_COMMA: return DIK_COMMA;
    case SDL_SCANCODE_PERIOD: return DIK_PERIOD;
    case SDL_SCANCODE_SLASH: return DIK_SLASH;
    case SDL_SCANCODE_RSHIFT: return DIK_RSHIFT;
    case SDL_SCANCODE_KP_MULTIPLY: return DIK_MULTIPLY;
    case SDL_SCANCODE_LALT: return DIK_LMENU;
    case SDL_SCANCODE_SPACE: return DIK_SPACE;
    case SDL_SCANCODE_CAPSLOCK: return DIK_CAPITAL;
    case SDL_SCANCODE_NUMLOCKCLEAR: return DIK_NUMLOCK;
    case SDL_SCANCODE_SCROLLLOCK: return DIK_SCROLL;
    case SDL_SCANCODE_KP_7: return DIK_NUMPAD7;
    case SDL_SCANCODE_KP_8: return DIK_NUMPAD8;
    case SDL_SCANCODE_KP_9: return DIK_NUMPAD9;
    case SDL_SCANCODE_KP_MINUS: return DIK_SUBTRACT;
    case SDL_SCANCODE_KP_4: return DIK_NUMPAD4;
    case SDL_SCANCODE_KP_5: return DIK_NUMPAD5;
    case SDL_SCANCODE_KP_6: return DIK_NUMPAD6;
    case SDL_SCANCODE_KP_PLUS: return DIK_ADD;
    case SDL_SCANCODE_KP_1: return DIK_NUMPAD1;
    case SDL_SCANCODE_KP_2: return DIK_NUMPAD2;
    case SDL_SCANCODE_KP_3: return DIK_NUMPAD3;
    case SDL_SCANCODE_KP_0: return DIK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD: return DIK_DECIMAL;
    case SDL_SCANCODE_NONUSBACKSLASH: return DIK_OEM_102;
    case SDL_SCANCODE_F11: return DIK_F11;
    case SDL_SCANCODE_F12: return DIK_F12;
    case SDL_SCANCODE_F13: return DIK_F13;
    case SDL_SCANCODE_F14: return DIK_F14;
    case SDL_SCANCODE_F15: return DIK_F15;
    case SDL_SCANCODE_INTERNATIONAL2: return DIK_KANA;
    case SDL_SCANCODE_INTERNATIONAL1: return DIK_ABNT_C1;
    case SDL_SCANCODE_INTERNATIONAL4: return DIK_CONVERT;
    case SDL_SCANCODE_INTERNATIONAL5: return DIK_NOCONVERT;
    case SDL_SCANCODE_INTERNATIONAL3: return DIK_YEN;
    case SDL_SCANCODE_KP_EQUALS: return DIK_NUMPADEQUALS;
    case SDL_SCANCODE_AUDIOPREV: return DIK_PREVTRACK;
    case SDL_SCANCODE_AUDIONEXT: return DIK_NEXTTRACK;
    case SDL_SCANCODE_KP_ENTER: return DIK_NUMPADENTER;
    case SDL_SCANCODE_RCTRL: return DIK_RCONTROL;
    case SDL_SCANCODE_MUTE: case SDL_SCANCODE_AUDIOMUTE: return DIK_MUTE;
    case SDL_SCANCODE_CALCULATOR: return DIK_CALCULATOR;
    case SDL_SCANCODE_AUDIOPLAY: return DIK_PLAYPAUSE;
    case SDL_SCANCODE_AUDIOSTOP: return DIK_MEDIASTOP;
    case SDL_SCANCODE_VOLUMEDOWN: return DIK_VOLUMEDOWN;
    case SDL_SCANCODE_VOLUMEUP: return DIK_VOLUMEUP;
    case SDL_SCANCODE_AC_HOME: return DIK_WEBHOME;
    case SDL_SCANCODE_KP_COMMA: return DIK_NUMPADCOMMA;
    case SDL_SCANCODE_KP_DIVIDE: return DIK_DIVIDE;
    case SDL_SCANCODE_PRINTSCREEN: return DIK_SYSRQ;
    case SDL_SCANCODE_RALT: return DIK_RMENU;
    case SDL_SCANCODE_PAUSE: return DIK_PAUSE;
    case SDL_SCANCODE_HOME: return DIK_HOME;
    case SDL_SCANCODE_UP: return DIK_UP;
    case SDL_SCANCODE_PAGEUP: return DIK_PRIOR;
    case SDL_SCANCODE_LEFT: return DIK_LEFT;
    case SDL_SCANCODE_RIGHT: return DIK_RIGHT;
    case SDL_SCANCODE_END: return DIK_END;
    case SDL_SCANCODE_DOWN: return DIK_DOWN;
    case SDL_SCANCODE_PAGEDOWN: return DIK_NEXT;
    case SDL_SCANCODE_INSERT: return DIK_INSERT;
    case SDL_SCANCODE_DELETE: return DIK_DELETE;
    case SDL_SCANCODE_LGUI: return DIK_LWIN;
    case SDL_SCANCODE_RGUI: return DIK_RWIN;
    case SDL_SCANCODE_APPLICATION: return DIK_APPS;
    case SDL_SCANCODE_POWER: return DIK_POWER;
    case SDL_SCANCODE_SLEEP: return DIK_SLEEP;
    default: return 0;
    }
}

// ---- test hooks ----

void SetKeyboardStateForTest(const std::array<std::uint8_t, 256>* keys) {
    std::lock_guard guard(hooksLock);
    testKeyboard = keys != nullptr;
    // Copied, so the caller's array need not outlive the call. With null the old keys stay in
    // place but are no longer read.
    if (keys) testKeys = *keys;
}

int AddJoystickForTest(const std::string& productName, bool forceFeedback) {
    std::lock_guard guard(hooksLock);
    TestJoystick j;
    j.name = productName;
    j.forceFeedback = forceFeedback;
    // Hats start centred, since a zero would read as pressed up. The axes start at raw 0, the
    // middle of their span.
    for (auto& p : j.raw.rgdwPOV) p = 0xFFFFFFFFu;
    testJoysticks.push_back(j);
    return static_cast<int>(testJoysticks.size()) - 1;
}

void SetJoystickStateForTest(int joystick, const DIJOYSTATE& raw) {
    std::lock_guard guard(hooksLock);
    // An unknown number is ignored without a report.
    if (joystick >= 0 && joystick < static_cast<int>(testJoysticks.size())) testJoysticks[joystick].raw = raw;
}

void RemoveJoysticksForTest() {
    std::lock_guard guard(hooksLock);
    // Marked instead of erased: open devices and listed GUIDs hold positions in this vector, and
    // erasing would leave them pointing past its end. Numbers given out later therefore continue
    // after the unplugged ones.
    for (auto& j : testJoysticks) j.plugged = false;
}

// ---- devices ----

enum class DeviceKind { Keyboard, Mouse, Joystick };

// What one device remembers between calls. The format stays null until SetDataFormat, and Acquire
// refuses to go on without it. For a keyboard or mouse both joystick fields keep their defaults; a
// joystick has exactly one of them set.
struct InputDeviceState {
    DeviceKind kind = DeviceKind::Keyboard;
    const DIDATAFORMAT* format = nullptr;
    std::uint32_t cooperation = 0;
    bool acquired = false;
    // Joysticks: a test joystick's number, or an opened SDL joystick.
    int testIndex = -1;
    SDL_Joystick* joystick = nullptr;
    // Indexed by axis in the order of DIJOYSTATE's first eight fields: lX, lY, lZ, lRx, lRy, lRz
    // and the two sliders. SetProperty and GetDeviceState must agree on this order.
    std::int32_t rangeMin[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::int32_t rangeMax[8] = {65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535};
};

// The owner is held without a reference of its own: it owns this device, so its last Release
// destroys the device whatever the device's count is.
IDirectInputDevice2::IDirectInputDevice2(IDirectInput* owner)
    : owner_(owner), state_(std::make_unique<InputDeviceState>()) {}

// Has to run while SDL's joystick system is still up; IDirectInput::Release keeps that order.
IDirectInputDevice2::~IDirectInputDevice2() {
    if (state_ && state_->joystick) SDL_JoystickClose(state_->joystick);
}

HRESULT IDirectInputDevice2::SetDataFormat(const DIDATAFORMAT* format) {
    if (!format) return DIERR_INVALIDPARAM;
    // The format is frozen while acquired, so that reads and the caller's buffer keep the same
    // size.
    if (state_->acquired) return DIERR_GENERIC; // DIERR_ACQUIRED
    const DIDATAFORMAT* expected = state_->kind == DeviceKind::Keyboard ? &c_dfDIKeyboard
                                   : state_->kind == DeviceKind::Mouse  ? &c_dfDIMouse
                                                                        : &c_dfDIJoystick;
    if (format != expected) return DIERR_INVALIDPARAM;
    state_->format = format;
    return DI_OK;
}

HRESULT IDirectInputDevice2::SetCooperativeLevel(HWND, std::uint32_t flags) {
    const bool exclusive = flags & DISCL_EXCLUSIVE, shared = flags & DISCL_NONEXCLUSIVE;
    const bool fore = flags & DISCL_FOREGROUND, back = flags & DISCL_BACKGROUND;
    // Exactly one flag of each pair is required; equal values mean both or neither. EXCLUSIVE with
    // FOREGROUND passes, EXCLUSIVE alone fails because fore and back are both false. Of the stored
    // flags only FOREGROUND is consulted later, and only for keyboards.
    if (exclusive == shared || fore == back) return DIERR_INVALIDPARAM;
    state_->cooperation = flags;
    return DI_OK;
}

HRESULT IDirectInputDevice2::SetProperty(DIPROP property, const DIPROPHEADER* header) {
    if (!header) return DIERR_INVALIDPARAM;
    // Other properties report success and change nothing.
    if (property != DIPROP_RANGE) return DI_OK;
    // The sizes are checked before the cast below, because the header must be the start of a whole
    // DIPROPRANGE for lMin and lMax to be readable.
    if (state_->kind != DeviceKind::Joystick || header->dwSize != sizeof(DIPROPRANGE) ||
        header->dwHeaderSize != sizeof(DIPROPHEADER) || header->dwHow != DIPH_BYOFFSET)
        return DIERR_INVALIDPARAM;
    const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
    // A strict order keeps the span used by GetDeviceState's scaling above zero.
    if (range->lMin >= range->lMax) return DIERR_INVALIDPARAM;
    // dwObj is a byte offset into DIJOYSTATE, whose axes are 4 bytes each: offset 20 is axis 5,
    // lRz. Offset 32 is the first POV, which comes out as axis 8 and is refused.
    const std::uint32_t axis = header->dwObj / 4;
    if (header->dwObj % 4 != 0 || axis >= 8) return DIERR_INVALIDPARAM;
    state_->rangeMin[axis] = range->lMin;
    state_->rangeMax[axis] = range->lMax;
    return DI_OK;
}

HRESULT IDirectInputDevice2::Acquire() {
    if (!state_->format) return DIERR_INVALIDPARAM;
    // Tested before the acquired flag, so a foreground keyboard without focus gets this error even
    // if it is still marked acquired.
    if (state_->kind == DeviceKind::Keyboard && (state_->cooperation & DISCL_FOREGROUND) && !KeyboardFocused())
        return static_cast<HRESULT>(0x80070005u); // DIERR_OTHERAPPHASPRIO
    if (state_->acquired) return DI_NOEFFECT;
    state_->acquired = true;
    return DI_OK;
}

HRESULT IDirectInputDevice2::Unacquire() {
    if (!state_->acquired) return DI_NOEFFECT;
    state_->acquired = false;
    return DI_OK;
}

HRESULT IDirectInputDevice2::Poll() {
    if (state_->kind != DeviceKind::Joystick) return DI_NOEFFECT;
    if (!state_->acquired) return DIERR_NOTACQUIRED;
    // Refreshes the values that GetDeviceState reads back from SDL. A test joystick has no SDL
    // handle and needs no refresh.
    if (state_->joystick) SDL_JoystickUpdate();
    return DI_OK;
}

HRESULT IDirectInputDevice2::GetDeviceState(std::uint32_t size, void* data) {
    if (!data) return DIERR_INVALIDPARAM;
    if (!state_->acquired) return DIERR_NOTACQUIRED;
    // The copies below write a fixed number of bytes for each kind, so the caller's size must
    // match exactly.
    if (!state_->format || size != state_->format->dwDataSize) return DIERR_INVALIDPARAM;
    switch (state_->kind) {
    case DeviceKind::Keyboard: {
        auto* keys = static_cast<std::uint8_t*>(data);
        // Cleared first, because the loop below only sets the keys that are down, and the
        // unfocused returns leave the buffer as it is here.
        std::memset(keys, 0, 256);
        if (!KeyboardFocused()) {
            if (state_->cooperation & DISCL_FOREGROUND) {
                // Losing focus drops the acquisition: the caller has to call Acquire again, which
                // fails until the focus is back.
                state_->acquired = false;
                return DIERR_NOTACQUIRED;
            }
            return DI_OK; // background access, but no key reaches an unfocused window
        }
        {
            // Planted keys replace the real keyboard entirely, but come after the focus rule, so
            // tests are subject to it too.
            std::lock_guard guard(hooksLock);
            if (testKeyboard) {
                std::memcpy(keys, testKeys.data(), 256);
                // Code 0 means "no key" and the real path leaves it clear; a planted state is made
                // to match.
                keys[0] = 0;
                return DI_OK;
            }
        }
        int count = 0;
        // SDL owns this array and updates it as events are pumped, so a program that pumps no
        // events sees no change here.
        const Uint8* sdl = SDL_GetKeyboardState(&count);
        for (int sc = 0; sdl && sc < count; ++sc)
            if (sdl[sc])
                if (const std::uint8_t dik = DikFromScancode(sc)) keys[dik] = 0x80;
        return DI_OK;
    }
    case DeviceKind::Mouse: {
        DIMOUSESTATE m;
        int x = 0, y = 0;
        // SDL returns the movement since the previous call and starts again from zero, so each
        // read uses the movement up, and several mouse devices would share it out between them.
        // Without SDL's video the mouse reads as still.
        const Uint32 buttons = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetRelativeMouseState(&x, &y) : 0;
        m.lX = x;
        m.lY = y;
        m.rgbButtons[0] = (buttons & SDL_BUTTON_LMASK) ? 0x80 : 0;
        // DirectInput orders the buttons left, right, middle, whereas SDL numbers the middle one
        // before the right; hence the masks instead of a shift.
        m.rgbButtons[1] = (buttons & SDL_BUTTON_RMASK) ? 0x80 : 0;
        m.rgbButtons[2] = (buttons & SDL_BUTTON_MMASK) ? 0x80 : 0;
        m.rgbButtons[3] = (buttons & SDL_BUTTON_X1MASK) ? 0x80 : 0;
        std::memcpy(data, &m, sizeof m);
        return DI_OK;
    }
    case DeviceKind::Joystick: {
        DIJOYSTATE raw;
        // Tells a missing axis from one resting at raw 0: the first reports 0 whatever its range,
        // the second the middle of its range.
        bool present[8] = {};
        if (state_->testIndex >= 0) {
            // Held until the state is copied, because adding a joystick may move the vector's
            // elements and leave the reference dangling.
            std::lock_guard guard(hooksLock);
            const TestJoystick& t = testJoysticks[state_->testIndex];
            if (!t.plugged) {
                state_->acquired = false;
                return DIERR_UNPLUGGED;
            }
            raw = t.raw;
            std::fill(std::begin(present), std::end(present), true);
        } else {
            SDL_Joystick* j = state_->joystick;
            if (!j || !SDL_JoystickGetAttached(j)) {
                // As with a test joystick, the first read after unplugging says DIERR_UNPLUGGED;
                // later ones say DIERR_NOTACQUIRED until Acquire is called again.
                state_->acquired = false;
                return DIERR_UNPLUGGED;
            }
            std::int32_t* axes[8] = {&raw.lX, &raw.lY, &raw.lZ, &raw.lRx, &raw.lRy, &raw.lRz,
                                     &raw.rglSlider[0], &raw.rglSlider[1]};
            // SDL's axis number picks the slot directly, and axes past the eighth are dropped. A
            // negative count, SDL's sign of an error, makes the loop run zero times.
            const int n = std::min(SDL_JoystickNumAxes(j), 8);
            for (int a = 0; a < n; ++a) {
                *axes[a] = SDL_JoystickGetAxis(j, a);
                present[a] = true;
            }
            const int hats = std::min(SDL_JoystickNumHats(j), 4);
            for (int h = 0; h < 4; ++h) raw.rgdwPOV[h] = h < hats ? PovFromHat(SDL_JoystickGetHat(j, h)) : 0xFFFFFFFFu;
            const int buttons = std::min(SDL_JoystickNumButtons(j), 32);
            for (int b = 0; b < buttons; ++b) raw.rgbButtons[b] = SDL_JoystickGetButton(j, b) ? 0x80 : 0;
        }
        // Raw -32768..32767 onto each axis's range.
        std::int32_t* axes[8] = {&raw.lX, &raw.lY, &raw.lZ, &raw.lRx, &raw.lRy, &raw.lRz,
                                 &raw.rglSlider[0], &raw.rglSlider[1]};
        for (int a = 0; a < 8; ++a) {
            if (!present[a]) {
                *axes[a] = 0;
                continue;
            }
            // Shifts the raw value to 0..65535 and scales it to the range, rounding the scaled
            // part down. With a range of -1000..1000, raw -32768 gives -1000, raw 0 gives -1000 +
            // 32768 * 2000 / 65535 = 0 and raw 32767 gives 1000. The arithmetic is 64-bit because
            // the product can exceed 32 bits with a wide range.
            const std::int64_t v = std::clamp<std::int64_t>(*axes[a], -32768, 32767) + 32768;
            const std::int64_t lo = state_->rangeMin[a], hi = state_->rangeMax[a];
            *axes[a] = static_cast<std::int32_t>(lo + v * (hi - lo) / 65535);
        }
        std::memcpy(data, &raw, sizeof raw);
        return DI_OK;
    }
    }
    return DIERR_GENERIC;
}

HRESULT IDirectInputDevice2::QueryInterface(REFIID iid, void** object) {
    if (!object) return DIERR_INVALIDPARAM;
    *object = nullptr;
    // Any other interface id fails and leaves the caller's pointer null.
    if (!(iid == IID_IDirectInputDevice2)) return DIERR_NOINTERFACE;
    // The same object is handed back, so the caller owes one more Release.
    ++refs_;
    *object = this;
    return DI_OK;
}

std::uint32_t IDirectInputDevice2::AddRef() { return ++refs_; }

std::uint32_t IDirectInputDevice2::Release() {
    if (--refs_ > 0) return refs_;
    IDirectInput* owner = owner_;
    auto& list = owner->devices_;
    // Takes the device out of the owner's list before destroying it: the destructor runs when this
    // goes out of scope on return, with the list already in order. Nothing may touch the members
    // after that.
    std::unique_ptr<IDirectInputDevice2> gone;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == this) {
            gone = std::move(*it);
            list.erase(it);
            break;
        }
    return 0;
}

// ---- DirectInput ----

IDirectInput::~IDirectInput() = default;

HRESULT IDirectInput::CreateDevice(REFGUID guid, IDirectInputDevice** device, void* outer) {
    if (!device) return DIERR_INVALIDPARAM;
    *device = nullptr;
    if (outer) return DIERR_INVALIDPARAM;
    // Held here until everything has succeeded, so each early return below discards the half-made
    // device.
    std::unique_ptr<IDirectInputDevice2> made(new IDirectInputDevice2(this));
    InputDeviceState& s = *made->state_;
    if (guid == GUID_SysKeyboard) {
        s.kind = DeviceKind::Keyboard;
    } else if (guid == GUID_SysMouse) {
        s.kind = DeviceKind::Mouse;
    } else if (guid.Data2 == kJoystickMark) {
        s.kind = DeviceKind::Joystick;
        if (guid.Data3 == 1) {
            std::lock_guard guard(hooksLock);
            // The number is checked against the list as it is now, since a test joystick may have
            // been unplugged after it was listed.
            if (guid.Data1 >= testJoysticks.size() || !testJoysticks[guid.Data1].plugged) return DIERR_DEVICENOTREG;
            s.testIndex = static_cast<int>(guid.Data1);
        } else {
            if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return DIERR_DEVICENOTREG;
            s.joystick = SDL_JoystickOpen(static_cast<int>(guid.Data1));
            if (!s.joystick) return DIERR_DEVICENOTREG;
        }
    } else {
        return DIERR_DEVICENOTREG;
    }
    *device = made.get();
    // The pointer given out stays valid, as the move passes on ownership and not the object. Its
    // count is already 1, the caller's reference.
    devices_.push_back(std::move(made));
    return DI_OK;
}

HRESULT IDirectInput::EnumDevices(std::uint32_t devType, LPDIENUMDEVICESCALLBACK callback, void* ref,
                                  std::uint32_t flags) {
    if (!callback) return DIERR_INVALIDPARAM;
    // Asking for keyboards or mice succeeds without a single callback; they are created from their
    // fixed GUIDs.
    if (devType != DIDEVTYPE_JOYSTICK) return DI_OK;
    const bool onlyFF = flags & DIEDFL_FORCEFEEDBACK;
    // The list is completed before any callback runs. A callback may well call CreateDevice, which
    // takes hooksLock for a test joystick and would deadlock if the lock were still held here.
    std::vector<DIDEVICEINSTANCE> found;
    auto add = [&](const std::string& name, GUID guid) {
        DIDEVICEINSTANCE d;
        d.guidInstance = guid;
        d.guidProduct = guid;
        d.dwDevType = DIDEVTYPE_JOYSTICK;
        // A longer name is cut to 259 characters and its terminator.
        std::snprintf(d.tszInstanceName, sizeof d.tszInstanceName, "%s", name.c_str());
        std::snprintf(d.tszProductName, sizeof d.tszProductName, "%s", name.c_str());
        found.push_back(d);
    };
    {
        std::lock_guard guard(hooksLock);
        for (std::size_t i = 0; i < testJoysticks.size(); ++i) {
            const TestJoystick& t = testJoysticks[i];
            // The number in the GUID is the position in the whole list, not among the joysticks
            // that pass the filter.
            if (t.plugged && (!onlyFF || t.forceFeedback)) add(t.name, JoystickGuid(static_cast<std::uint32_t>(i), true));
        }
    }
    if (SDL_WasInit(SDL_INIT_JOYSTICK)) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            bool ff = false;
            if (onlyFF) {
                // SDL can tell force feedback only from an opened joystick. If its haptic system
                // did not start, no real joystick passes this filter. SDL counts opens, so the
                // close below does not cut off a device already using the joystick.
                if (hapticStarted)
                    if (SDL_Joystick* j = SDL_JoystickOpen(i)) {
                        ff = SDL_JoystickIsHaptic(j) == SDL_TRUE;
                        SDL_JoystickClose(j);
                    }
                if (!ff) continue;
            }
            const char* name = SDL_JoystickNameForIndex(i);
            add(name ? name : "Joystick", JoystickGuid(static_cast<std::uint32_t>(i), false));
        }
    }
    // The callback ends the listing early by returning DIENUM_STOP; that still counts as success.
    for (const DIDEVICEINSTANCE& d : found)
        if (callback(&d, ref) == DIENUM_STOP) break;
    return DI_OK;
}

std::uint32_t IDirectInput::AddRef() {
    std::lock_guard guard(objectsLock);
    return ++refs_;
}

std::uint32_t IDirectInput::Release() {
    std::unique_ptr<IDirectInput> gone;
    {
        std::lock_guard guard(objectsLock);
        if (--refs_ > 0) return refs_;
        for (auto it = objects.begin(); it != objects.end(); ++it)
            if (it->get() == this) {
                gone = std::move(*it);
                objects.erase(it);
                break;
            }
        // Must come before SDL's joystick system is shut down, since the devices close their SDL
        // handles here. It also destroys this object, so from here on only globals and locals may
        // be used.
        gone.reset(); // closes the joysticks
        // Other root objects may still be using the joysticks; the last one to go stops the
        // systems that the first one started.
        if (--joystickUsers == 0) {
            if (hapticStarted) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
            hapticStarted = false;
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        }
    }
    return 0;
}

HRESULT DirectInputCreate(void*, std::uint32_t version, IDirectInput** di, void* outer) {
    if (!di) return DIERR_INVALIDPARAM;
    *di = nullptr;
    // Refused before the user count is touched, so a failed call leaves nothing to undo.
    if (outer || version < 0x0500) return DIERR_INVALIDPARAM;
    std::lock_guard guard(objectsLock);
    // The first root object starts SDL's systems. With two objects alive the count is 2, and
    // releasing one leaves the joysticks running for the other.
    if (joystickUsers++ == 0) {
        SDL_InitSubSystem(SDL_INIT_JOYSTICK); // without it only the keyboard and mouse exist
        // Remembered separately, because haptics may be missing while joysticks work; Release
        // stops only what was started.
        hapticStarted = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
    }
    std::unique_ptr<IDirectInput> made(new IDirectInput);
    *di = made.get();
    // The list owns the object and the caller holds its first reference; Release finds it here
    // again by address.
    objects.push_back(std::move(made));
    return DI_OK;
}

} // namespace platform
