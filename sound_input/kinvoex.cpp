/*
 * Reads the keyboard, the mouse and the joysticks through DirectInput and folds what they report
 * into one record, JoyState. Initialize opens the devices and fills the key tables; Poll or
 * PollDevices then refreshes JoyState, and GetState and IsButtonDown look only at that record, so
 * they show the last poll and not the live device. A missing device is no error: its pointer stays
 * null and Poll returns false for it. Devices and key tables belong to one component, but the log
 * and its switches are shared by the whole module.
 */
#include "sound_input/kinvoex.h"

#include <cstring>

using namespace platform;

namespace kinvo {

tcomponentlog& Log() {
    // Built on the first call and kept for the rest of the run; the Raise hook makes this module's
    // failures arrive as EKinvo.
    static tcomponentlog log = [] {
        tcomponentlog l("kinvo.debug");
        l.Raise = [](const std::string& message) { throw EKinvo(message); };
        return l;
    }();
    return log;
}

void DebugLog(const std::string& message) { Log().DebugLog(message); }

std::int32_t CheckResult(std::int32_t result, const std::string& message) { return Log().CheckResult(result, message); }

} // namespace kinvo

using kinvo::CheckResult;

TKinvoEx::TKinvoEx(TComponent* owner) : TComponent(owner) {
    if (IsDesigning() && owner) {
        int count = 0;
        for (TComponent* c : owner->Components())
            if (dynamic_cast<TKinvoEx*>(c)) ++count;
        if (count > 1) throw std::runtime_error("KinvoEXコンポーネントを、同一フォームに2つ以上貼る事はできません");
    }
    DeadZone = 5;
    AutoInitialize = true;
    BackGround = false;
    SetDebugOption(kvoHaltOnError);
}

TKinvoEx::~TKinvoEx() {
    if (!IsDesigning()) ReleaseDevices();
}

// The option is stored per component, but the three switches land in the shared log, so the
// component that sets its option last decides for all of them.
void TKinvoEx::SetDebugOption(TKinvoDebugOption option) {
    debugOption_ = option;
    tcomponentlog& log = kinvo::Log();
    log.Halt = (option & kvoHaltOnError) != 0;
    log.Log = (option & kvoDebugMessage) != 0;
    log.Except = (option & kvoExceptOnError) != 0;
}

// The stored option is pushed into the shared log before Initialize, whose joystick setup already
// reports through CheckResult. With AutoInitialize off, the owner must call Initialize itself;
// until then there are no devices and Poll returns false.
void TKinvoEx::Loaded() {
    TComponent::Loaded();
    if (IsDesigning()) return;
    SetDebugOption(debugOption_);
    if (AutoInitialize) Initialize();
}

HWND TKinvoEx::Window() const {
    if (auto* form = dynamic_cast<TForm*>(Owner())) return form->Handle();
    return nullptr;
}

// Devices go before the DirectInput object that made them. Each pointer is nulled and the count
// set to 0, so a second call does nothing, which lets both Initialize and the destructor call it.
void TKinvoEx::ReleaseDevices() {
    if (keyboard_) {
        keyboard_->Unacquire();
        keyboard_->Release();
        keyboard_ = nullptr;
    }
    if (mouse_) {
        mouse_->Unacquire();
        mouse_->Release();
        mouse_ = nullptr;
    }
    for (int j = 0; j < joystickCount_; ++j)
        if (IDirectInputDevice2* d = joysticks_[static_cast<std::size_t>(j)]) {
            d->Unacquire();
            d->Release();
        }
    joysticks_.fill(nullptr);
    joystickCount_ = 0;
    if (directInput_) {
        directInput_->Release();
        directInput_ = nullptr;
    }
}

void TKinvoEx::Initialize() {
    ReleaseDevices();

    // Both tables start over here, so bindings made with SetKey before Initialize are lost. An
    // entry left at 0 means no key, since Poll ignores code 0.
    std::memset(KeyTable, 0, sizeof KeyTable);
    KeyTable[0][0] = DIK_Z;
    KeyTable[0][1] = DIK_X;
    KeyTable[0][2] = DIK_C;
    KeyTable[0][3] = DIK_A;
    KeyTable[0][4] = DIK_S;
    KeyTable[0][5] = DIK_D;
    // The scan codes of the digit row are consecutive, so buttons 6 to 14 get the keys 1 to 9, and
    // i = 9 gives button 15 the key 0.
    for (int i = 0; i < 10; ++i) KeyTable[0][6 + i] = DIK_1 + i; // 1..9, 0
    KeyTable[0][Up] = DIK_UP;
    KeyTable[0][Down] = DIK_DOWN;
    KeyTable[0][Left] = DIK_LEFT;
    KeyTable[0][Right] = DIK_RIGHT;
    KeyTable[1][0] = DIK_SPACE;
    KeyTable[1][1] = DIK_ESCAPE;
    KeyTable[1][Up] = DIK_NUMPAD8;
    KeyTable[1][Down] = DIK_NUMPAD2;
    KeyTable[1][Left] = DIK_NUMPAD4;
    KeyTable[1][Right] = DIK_NUMPAD6;
    // Only this second table has keys for the diagonals; in the first they stay 0, and a diagonal
    // there comes from holding two arrow keys.
    KeyTable[1][UpLeft] = DIK_NUMPAD7;
    KeyTable[1][UpRight] = DIK_NUMPAD9;
    KeyTable[1][DownLeft] = DIK_NUMPAD1;
    KeyTable[1][DownRight] = DIK_NUMPAD3;

    // A device that cannot be made counts as absent (Poll then reports it as not read).
    DirectInputCreate(nullptr, 0x0500, &directInput_, nullptr);
    if (!directInput_) return;
    const HWND window = Window();
    if (directInput_->CreateDevice(GUID_SysKeyboard, &keyboard_, nullptr) == DI_OK && keyboard_) {
        keyboard_->SetDataFormat(&c_dfDIKeyboard);
        keyboard_->SetCooperativeLevel(window, BackGround ? DISCL_NONEXCLUSIVE | DISCL_BACKGROUND
                                                          : DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    } else {
        keyboard_ = nullptr;
    }
    if (directInput_->CreateDevice(GUID_SysMouse, &mouse_, nullptr) == DI_OK && mouse_) {
        mouse_->SetDataFormat(&c_dfDIMouse);
        mouse_->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    } else {
        mouse_ = nullptr;
    }

    forceFeedback_.fill(false);
    joystickNames_.clear();
    joystickCount_ = 0;
    // Force feedback sticks are enumerated first and so get the lowest numbers. The second pass
    // reports all attached sticks, those included, and AddJoystick uses forceFeedbackPass_ to tell
    // the passes apart. CheckResult inside the callback may throw, which is why the flag is
    // cleared once more after the catch.
    try {
        forceFeedbackPass_ = true;
        directInput_->EnumDevices(DIDEVTYPE_JOYSTICK, &TKinvoEx::EnumJoysticks, this,
                                  DIEDFL_ATTACHEDONLY | DIEDFL_FORCEFEEDBACK);
        forceFeedbackPass_ = false;
        directInput_->EnumDevices(DIDEVTYPE_JOYSTICK, &TKinvoEx::EnumJoysticks, this, DIEDFL_ATTACHEDONLY);
    } catch (...) {
        // An exception ends the enumerations silently.
    }
    forceFeedbackPass_ = false;

    // Acquiring comes last because DirectInput wants the data format set first. A failure here
    // does no harm, as Poll tries again.
    if (keyboard_) keyboard_->Acquire();
    if (mouse_) mouse_->Acquire();
}

// DirectInput calls back through a plain function, so the component travels in ref, the this
// pointer handed to EnumDevices.
int TKinvoEx::EnumJoysticks(const DIDEVICEINSTANCE* instance, void* ref) {
    return static_cast<TKinvoEx*>(ref)->AddJoystick(instance);
}

// Every path returns DIENUM_CONTINUE, so a stick that cannot be opened is passed over without
// ending the search for others.
int TKinvoEx::AddJoystick(const DIDEVICEINSTANCE* instance) {
    const std::string product = instance->tszProductName;
    // In the second pass a stick whose product name matches one added with force feedback counts
    // as the same stick and is skipped.
    if (!forceFeedbackPass_)
        for (int j = 0; j < joystickCount_; ++j)
            if (forceFeedback_[static_cast<std::size_t>(j)] && joystickNames_[static_cast<std::size_t>(j)] == product)
                return DIENUM_CONTINUE;
    if (joystickCount_ >= kMaxJoysticks) return DIENUM_CONTINUE;
    IDirectInputDevice* first = nullptr;
    if (directInput_->CreateDevice(instance->guidInstance, &first, nullptr) != DI_OK || !first) return DIENUM_CONTINUE;
    void* object = nullptr;
    // Poll needs the IDirectInputDevice2 interface. The query takes its own reference, so the
    // first interface is released whether or not it succeeded.
    const HRESULT queried = first->QueryInterface(IID_IDirectInputDevice2, &object);
    first->Release();
    if (queried != DI_OK || !object) return DIENUM_CONTINUE;
    auto* device = static_cast<IDirectInputDevice2*>(object);
    joysticks_[static_cast<std::size_t>(joystickCount_)] = device;

    CheckResult(device->SetDataFormat(&c_dfDIJoystick),
                "DirectInputDeviceのデータフォーマット(ジョイスティック)の指定に失敗しました");
    const HWND window = Window();
    const std::uint32_t when = BackGround ? DISCL_BACKGROUND : DISCL_FOREGROUND;
    // Exclusive access is tried first and may be refused; only a failure of the shared fallback is
    // reported.
    if (device->SetCooperativeLevel(window, DISCL_EXCLUSIVE | when) != DI_OK)
        CheckResult(device->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | when),
                    "DirectInputDeviceの協調レベルの設定に失敗しました");
    // Offsets 0, 4, ... 28 are the eight 32-bit values at the start of the joystick record: six
    // axes, then two sliders. ApplyDeadZone counts on this range. The result is not checked, as a
    // stick need not have all eight.
    for (std::uint32_t offset = 0; offset < 32; offset += 4) {
        DIPROPRANGE range;
        range.diph.dwSize = sizeof(DIPROPRANGE);
        range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
        range.diph.dwObj = offset;
        range.diph.dwHow = DIPH_BYOFFSET;
        range.lMin = -32768;
        range.lMax = 32767;
        device->SetProperty(DIPROP_RANGE, &range.diph);
    }
    device->Acquire();
    joystickNames_.push_back(product);
    forceFeedback_[static_cast<std::size_t>(joystickCount_)] = forceFeedbackPass_;
    ++joystickCount_;
    return DIENUM_CONTINUE;
}

// Values inside the zone become 0 and the rest is stretched so that full deflection is still
// reached. With DeadZone 5 the limits are -1638 and 1638: 1638 gives 0, 1639 gives 1, and 32767
// gives (32767 - 1638) * 100 / 95 = 32767. The sums are 64-bit because the products exceed 32
// bits.
std::int32_t TKinvoEx::ApplyDeadZone(std::int32_t v) const {
    const std::int64_t low = -static_cast<std::int64_t>(DeadZone) * 32768 / 100;
    const std::int64_t high = static_cast<std::int64_t>(DeadZone) * 32767 / 100;
    if (DeadZone == 0) return v;
    if (low <= v && v <= high) return 0;
    // Keeps the divisor 100 - DeadZone below from being zero or negative.
    if (DeadZone >= 100) return 0;
    if (v < 0) return static_cast<std::int32_t>((v - low) * 100 / (100 - DeadZone));
    if (v > 0) return static_cast<std::int32_t>((v - high) * 100 / (100 - DeadZone));
    return v;
}

bool TKinvoEx::Poll(bool merge, int device) {
    // The record is cleared before the device is looked at, so a failed read without merge leaves
    // everything released instead of the previous state.
    if (!merge) JoyState = DIJOYSTATE{};
    if (device == 0) {
        if (!keyboard_) return false;
        std::uint8_t keys[256];
        if (keyboard_->GetDeviceState(sizeof keys, keys) != DI_OK) {
            // Input is lost when the window loses the focus. The keyboard is acquired again and
            // read in the same call; the mouse and the sticks are only acquired again and report
            // false for this poll.
            keyboard_->Acquire();
            if (keyboard_->GetDeviceState(sizeof keys, keys) != DI_OK) return false;
        }
        // A code outside the key state presses nothing.
        auto key = [&](std::int32_t code) -> std::uint8_t { return code > 0 && code < 256 ? keys[code] : 0; };
        for (int i = 0; i < 32; ++i) JoyState.rgbButtons[i] |= key(KeyTable[0][i]) | key(KeyTable[1][i]);
        auto held = [&](int d) { return (key(KeyTable[0][d]) | key(KeyTable[1][d])) >= 0x80; };
        // Opposite directions cancel to 0, and Up together with UpLeft still gives -32767, not
        // twice that.
        std::int32_t y = 0, x = 0;
        if (held(Up) || held(UpLeft) || held(UpRight)) y -= 32767;
        if (held(Down) || held(DownLeft) || held(DownRight)) y += 32767;
        if (held(Left) || held(UpLeft) || held(DownLeft)) x -= 32767;
        if (held(Right) || held(UpRight) || held(DownRight)) x += 32767;
        // The OR keeps the sign, which is what GetState reads, but not the size: 0 leaves the
        // other value alone, and a negative value wins, as -32767 | 32767 is -1.
        JoyState.lX |= x;
        JoyState.lY |= y;
        return true;
    }
    if (device == 1) {
        if (!mouse_) return false;
        DIMOUSESTATE m;
        if (mouse_->GetDeviceState(sizeof m, &m) != DI_OK) {
            mouse_->Acquire();
            return false;
        }
        JoyState.lX = m.lX;
        JoyState.lY = m.lY;
        JoyState.lZ = m.lZ;
        for (int i = 0; i < 4; ++i) JoyState.rgbButtons[i] |= m.rgbButtons[i];
        return true;
    }
    const int j = device - 2;
    if (j < 0 || j >= joystickCount_) return false;
    IDirectInputDevice2* stick = joysticks_[static_cast<std::size_t>(j)];
    // Sticks that raise no events of their own refresh their data only when polled, so this must
    // precede GetDeviceState.
    stick->Poll();
    DIJOYSTATE s;
    if (stick->GetDeviceState(sizeof s, &s) != DI_OK) {
        stick->Acquire();
        return false;
    }
    std::int32_t* values[8] = {&s.lX, &s.lY, &s.lZ, &s.lRx, &s.lRy, &s.lRz, &s.rglSlider[0], &s.rglSlider[1]};
    for (std::int32_t* v : values) *v = ApplyDeadZone(*v);
    if (!merge) {
        JoyState = s;
    } else {
        JoyState.lX |= s.lX;
        JoyState.lY |= s.lY;
        JoyState.lZ |= s.lZ;
        JoyState.lRx |= s.lRx;
        JoyState.lRy |= s.lRy;
        JoyState.lRz |= s.lRz;
        JoyState.rglSlider[0] |= s.rglSlider[0];
        JoyState.rglSlider[1] |= s.rglSlider[1];
        for (int i = 0; i < 4; ++i) JoyState.rgdwPOV[i] |= s.rgdwPOV[i];
        for (int i = 0; i < 32; ++i) JoyState.rgbButtons[i] |= s.rgbButtons[i];
    }
    return true;
}

// The first device clears JoyState, even when it cannot be read, and the others merge into it. No
// device is skipped after a success. An empty list leaves JoyState as it was and returns false.
bool TKinvoEx::PollDevices(std::initializer_list<int> devices) {
    bool any = false;
    bool first = true;
    for (int d : devices) {
        if (Poll(!first, d)) any = true;
        first = false;
    }
    return any;
}

void TKinvoEx::GetState(StickState& state) const {
    using kinvo::Sign;
    state.lX = Sign(JoyState.lX);
    state.lY = Sign(JoyState.lY);
    state.lZ = Sign(JoyState.lZ);
    state.lRx = Sign(JoyState.lRx);
    state.lRy = Sign(JoyState.lRy);
    state.lRz = Sign(JoyState.lRz);
    state.rglSlider[0] = Sign(JoyState.rglSlider[0]);
    state.rglSlider[1] = Sign(JoyState.rglSlider[1]);
    for (int i = 0; i < 4; ++i) state.rgdwPOV[i] = JoyState.rgdwPOV[i];
}

// DirectInput marks a pressed button by the top bit of its byte, and that bit survives the OR of
// several devices.
bool TKinvoEx::IsButtonDown(int button) const {
    if (button < 0 || button >= 32) return false;
    return JoyState.rgbButtons[button] >= 0x80;
}

void TKinvoEx::SetKey(int table, int button, std::int32_t key) {
    if (table < 0 || table > 1 || button < 0 || button >= kKeyEntries) return;
    KeyTable[table][button] = key;
}
