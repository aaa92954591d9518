// The input component: DirectInput with the keyboard, mouse and joystick devices, folded into one
// joystick record whose 32 button bytes are the virtual buttons. Two key tables put keyboard keys
// on buttons 0..31 and on the eight directions 32..39.
#pragma once
#include "display/componentlog.h"
#include "platform/input/dinput.h"
#include "platform/win32/forms.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

enum : unsigned { kvoHaltOnError = 1, kvoDebugMessage = 2, kvoExceptOnError = 4 };
using TKinvoDebugOption = unsigned;

class EKinvo : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The input module's log ("kinvo.debug") and its switches, shared by every TKinvoEx.
namespace kinvo {
tcomponentlog& Log();
void DebugLog(const std::string& message);
std::int32_t CheckResult(std::int32_t result, const std::string& message);
inline std::int32_t Sign(std::int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
} // namespace kinvo

// GetState's result: the signs of the six axes and two sliders, then the POV values as stored.
struct StickState {
    std::int32_t lX = 0, lY = 0, lZ = 0, lRx = 0, lRy = 0, lRz = 0;
    std::int32_t rglSlider[2] = {};
    std::uint32_t rgdwPOV[4] = {};
};

class TKinvoEx : public platform::TComponent {
public:
    static constexpr int kMaxJoysticks = 16;
    static constexpr int kKeyEntries = 40;
    // Directions in the key tables.
    enum : int { Up = 32, Down = 33, Left = 34, Right = 35, UpLeft = 36, UpRight = 37, DownLeft = 38, DownRight = 39 };

    explicit TKinvoEx(platform::TComponent* owner);
    ~TKinvoEx() override;

    void Loaded() override;
    void Initialize();
    // Device 0 the keyboard, 1 the mouse, 2 and up the joysticks; true when it was read.
    bool Poll(bool merge, int device);
    bool PollDevices(std::initializer_list<int> devices);
    void GetState(StickState& state) const;
    // False for a button outside 0..31.
    bool IsButtonDown(int button) const;
    // Ignored for a table other than 0 or 1 or a button outside 0..39.
    void SetKey(int table, int button, std::int32_t key);
    std::int32_t ApplyDeadZone(std::int32_t v) const;

    TKinvoDebugOption DebugOption() const { return debugOption_; }
    void SetDebugOption(TKinvoDebugOption option);
    int DeadZone = 5;
    bool AutoInitialize = true;
    bool BackGround = false;

    std::int32_t KeyTable[2][kKeyEntries] = {};
    platform::DIJOYSTATE JoyState;

    int JoystickCount() const { return joystickCount_; }
    const std::vector<std::string>& JoystickNames() const { return joystickNames_; }
    bool JoystickForceFeedback(int j) const { return forceFeedback_[static_cast<std::size_t>(j)]; }
    platform::IDirectInputDevice2* Keyboard() const { return keyboard_; }
    platform::IDirectInputDevice2* Mouse() const { return mouse_; }

private:
    static int EnumJoysticks(const platform::DIDEVICEINSTANCE* instance, void* ref);
    int AddJoystick(const platform::DIDEVICEINSTANCE* instance);
    void ReleaseDevices();
    platform::HWND Window() const;

    platform::IDirectInput* directInput_ = nullptr;
    platform::IDirectInputDevice2* keyboard_ = nullptr;
    platform::IDirectInputDevice2* mouse_ = nullptr;
    std::vector<std::string> joystickNames_;
    std::array<platform::IDirectInputDevice2*, kMaxJoysticks> joysticks_{};
    int joystickCount_ = 0;
    std::array<bool, kMaxJoysticks> forceFeedback_{};
    TKinvoDebugOption debugOption_ = kvoHaltOnError;
    bool forceFeedbackPass_ = false;
};
