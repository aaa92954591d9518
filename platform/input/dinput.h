// DirectInput stand-in: the keyboard from SDL scancodes as DirectInput key codes, the mouse, and the
// joysticks from SDL (axes -32768..32767 before ranging, 32 buttons, four POV hats).
#pragma once
#include "platform/win32/forms.h"
#include "platform/win32/guid.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

constexpr HRESULT DI_OK = 0;
constexpr HRESULT DI_NOEFFECT = 1;
constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DIERR_NOINTERFACE = E_NOINTERFACE;
constexpr HRESULT DIERR_GENERIC = E_FAIL;
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
constexpr HRESULT DIERR_NOTINITIALIZED = static_cast<HRESULT>(0x80070015u);
constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT DIERR_UNPLUGGED = static_cast<HRESULT>(0x80040209u);

constexpr std::uint32_t DISCL_EXCLUSIVE = 0x1;
constexpr std::uint32_t DISCL_NONEXCLUSIVE = 0x2;
constexpr std::uint32_t DISCL_FOREGROUND = 0x4;
constexpr std::uint32_t DISCL_BACKGROUND = 0x8;

constexpr std::uint32_t DIDEVTYPE_MOUSE = 2;
constexpr std::uint32_t DIDEVTYPE_KEYBOARD = 3;
constexpr std::uint32_t DIDEVTYPE_JOYSTICK = 4;
constexpr std::uint32_t DIEDFL_ATTACHEDONLY = 0x1;
constexpr std::uint32_t DIEDFL_FORCEFEEDBACK = 0x100;
constexpr int DIENUM_STOP = 0;
constexpr int DIENUM_CONTINUE = 1;

constexpr std::uint32_t DIPH_DEVICE = 0;
constexpr std::uint32_t DIPH_BYOFFSET = 1;
// Property ids are small numbers in place of GUID pointers.
enum class DIPROP : int { BUFFERSIZE = 1, AXISMODE = 2, GRANULARITY = 3, RANGE = 4, DEADZONE = 5, SATURATION = 6 };
constexpr DIPROP DIPROP_RANGE = DIPROP::RANGE;

// DirectInput key codes.
enum : std::uint8_t {
    DIK_ESCAPE = 0x01, DIK_1 = 0x02, DIK_2 = 0x03, DIK_3 = 0x04, DIK_4 = 0x05, DIK_5 = 0x06, DIK_6 = 0x07,
    DIK_7 = 0x08, DIK_8 = 0x09, DIK_9 = 0x0A, DIK_0 = 0x0B, DIK_MINUS = 0x0C, DIK_EQUALS = 0x0D, DIK_BACK = 0x0E,
    DIK_TAB = 0x0F, DIK_Q = 0x10, DIK_W = 0x11, DIK_E = 0x12, DIK_R = 0x13, DIK_T = 0x14, DIK_Y = 0x15,
    DIK_U = 0x16, DIK_I = 0x17, DIK_O = 0x18, DIK_P = 0x19, DIK_LBRACKET = 0x1A, DIK_RBRACKET = 0x1B,
    DIK_RETURN = 0x1C, DIK_LCONTROL = 0x1D, DIK_A = 0x1E, DIK_S = 0x1F, DIK_D = 0x20, DIK_F = 0x21, DIK_G = 0x22,
    DIK_H = 0x23, DIK_J = 0x24, DIK_K = 0x25, DIK_L = 0x26, DIK_SEMICOLON = 0x27, DIK_APOSTROPHE = 0x28,
    DIK_GRAVE = 0x29, DIK_LSHIFT = 0x2A, DIK_BACKSLASH = 0x2B, DIK_Z = 0x2C, DIK_X = 0x2D, DIK_C = 0x2E,
    DIK_V = 0x2F, DIK_B = 0x30, DIK_N = 0x31, DIK_M = 0x32, DIK_COMMA = 0x33, DIK_PERIOD = 0x34,
    DIK_SLASH = 0x35, DIK_RSHIFT = 0x36, DIK_MULTIPLY = 0x37, DIK_LMENU = 0x38, DIK_SPACE = 0x39,
    DIK_CAPITAL = 0x3A, DIK_F1 = 0x3B, DIK_F2 = 0x3C, DIK_F3 = 0x3D, DIK_F4 = 0x3E, DIK_F5 = 0x3F,
    DIK_F6 = 0x40, DIK_F7 = 0x41, DIK_F8 = 0x42, DIK_F9 = 0x43, DIK_F10 = 0x44, DIK_NUMLOCK = 0x45,
    DIK_SCROLL = 0x46, DIK_NUMPAD7 = 0x47, DIK_NUMPAD8 = 0x48, DIK_NUMPAD9 = 0x49, DIK_SUBTRACT = 0x4A,
    DIK_NUMPAD4 = 0x4B, DIK_NUMPAD5 = 0x4C, DIK_NUMPAD6 = 0x4D, DIK_ADD = 0x4E, DIK_NUMPAD1 = 0x4F,
    DIK_NUMPAD2 = 0x50, DIK_NUMPAD3 = 0x51, DIK_NUMPAD0 = 0x52, DIK_DECIMAL = 0x53, DIK_OEM_102 = 0x56,
    DIK_F11 = 0x57, DIK_F12 = 0x58, DIK_F13 = 0x64, DIK_F14 = 0x65, DIK_F15 = 0x66, DIK_KANA = 0x70,
    DIK_ABNT_C1 = 0x73, DIK_CONVERT = 0x79, DIK_NOCONVERT = 0x7B, DIK_YEN = 0x7D, DIK_ABNT_C2 = 0x7E,
    DIK_NUMPADEQUALS = 0x8D, DIK_PREVTRACK = 0x90, DIK_NEXTTRACK = 0x99, DIK_NUMPADENTER = 0x9C,
    DIK_RCONTROL = 0x9D, DIK_MUTE = 0xA0, DIK_CALCULATOR = 0xA1, DIK_PLAYPAUSE = 0xA2, DIK_MEDIASTOP = 0xA4,
    DIK_VOLUMEDOWN = 0xAE, DIK_VOLUMEUP = 0xB0, DIK_WEBHOME = 0xB2, DIK_NUMPADCOMMA = 0xB3, DIK_DIVIDE = 0xB5,
    DIK_SYSRQ = 0xB7, DIK_RMENU = 0xB8, DIK_PAUSE = 0xC5, DIK_HOME = 0xC7, DIK_UP = 0xC8, DIK_PRIOR = 0xC9,
    DIK_LEFT = 0xCB, DIK_RIGHT = 0xCD, DIK_END = 0xCF, DIK_DOWN = 0xD0, DIK_NEXT = 0xD1, DIK_INSERT = 0xD2,
    DIK_DELETE = 0xD3, DIK_LWIN = 0xDB, DIK_RWIN = 0xDC, DIK_APPS = 0xDD, DIK_POWER = 0xDE, DIK_SLEEP = 0xDF
};

// The DirectInput key code of an SDL scancode (SDL_Scancode); 0 when it has none.
std::uint8_t DikFromScancode(int scancode);

struct DIJOYSTATE {
    std::int32_t lX = 0, lY = 0, lZ = 0, lRx = 0, lRy = 0, lRz = 0;
    std::int32_t rglSlider[2] = {};
    std::uint32_t rgdwPOV[4] = {};
    std::uint8_t rgbButtons[32] = {};
};
static_assert(sizeof(DIJOYSTATE) == 80);

struct DIMOUSESTATE {
    std::int32_t lX = 0, lY = 0, lZ = 0;
    std::uint8_t rgbButtons[4] = {};
};
static_assert(sizeof(DIMOUSESTATE) == 16);

struct DIDEVICEINSTANCE {
    std::uint32_t dwSize = sizeof(DIDEVICEINSTANCE);
    GUID guidInstance;
    GUID guidProduct;
    std::uint32_t dwDevType = 0;
    char tszInstanceName[260] = {};
    char tszProductName[260] = {};
};
using LPDIENUMDEVICESCALLBACK = int (*)(const DIDEVICEINSTANCE* instance, void* ref);

struct DIPROPHEADER {
    std::uint32_t dwSize = 0;
    std::uint32_t dwHeaderSize = 0;
    std::uint32_t dwObj = 0;
    std::uint32_t dwHow = 0;
};
struct DIPROPRANGE {
    DIPROPHEADER diph;
    std::int32_t lMin = 0;
    std::int32_t lMax = 0;
};

// The three standard data formats.
struct DIDATAFORMAT {
    std::uint32_t dwDataSize;
};
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse;
extern const DIDATAFORMAT c_dfDIJoystick;

extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;
extern const GUID IID_IDirectInputDevice2;

class IDirectInput;
struct InputDeviceState;

// Every device made is of the second version (it can be polled).
class IDirectInputDevice2 {
public:
    ~IDirectInputDevice2();
    HRESULT SetDataFormat(const DIDATAFORMAT* format);
    HRESULT SetCooperativeLevel(HWND window, std::uint32_t flags);
    HRESULT SetProperty(DIPROP property, const DIPROPHEADER* header);
    HRESULT Acquire();
    HRESULT Unacquire();
    HRESULT Poll();
    HRESULT GetDeviceState(std::uint32_t size, void* data);
    HRESULT QueryInterface(REFIID iid, void** object);
    std::uint32_t AddRef();
    std::uint32_t Release();

private:
    friend class IDirectInput;
    explicit IDirectInputDevice2(IDirectInput* owner);
    IDirectInput* owner_;
    std::unique_ptr<InputDeviceState> state_;
    std::uint32_t refs_ = 1;
};
using IDirectInputDevice = IDirectInputDevice2;

class IDirectInput {
public:
    ~IDirectInput();
    HRESULT CreateDevice(REFGUID guid, IDirectInputDevice** device, void* outer);
    // Lists the attached devices of a type (joysticks only) in SDL's order; test joysticks first.
    HRESULT EnumDevices(std::uint32_t devType, LPDIENUMDEVICESCALLBACK callback, void* ref, std::uint32_t flags);
    std::uint32_t AddRef();
    // At 0 every device made by this object is gone.
    std::uint32_t Release();

private:
    friend HRESULT DirectInputCreate(void*, std::uint32_t, IDirectInput**, void*);
    friend class IDirectInputDevice2;
    IDirectInput() = default;
    std::uint32_t refs_ = 1;
    std::vector<std::unique_ptr<IDirectInputDevice2>> devices_;
};

// version must be 0x0500 or later.
HRESULT DirectInputCreate(void* instance, std::uint32_t version, IDirectInput** di, void* outer);

// Test hooks. They stand in for the state of devices that cannot exist on a test machine; the
// devices read them through the same path as real ones (focus rule, acquisition, ranging).
// A key state indexed by DirectInput key code; nullptr gives the real keyboard back.
void SetKeyboardStateForTest(const std::array<std::uint8_t, 256>* keys);
// Adds a joystick that enumerates before the real ones; its raw axes are in -32768..32767.
// Returns its number for SetJoystickStateForTest.
int AddJoystickForTest(const std::string& productName, bool forceFeedback);
void SetJoystickStateForTest(int joystick, const DIJOYSTATE& raw);
// Unplugs every test joystick: its devices then fail to read.
void RemoveJoysticksForTest();

} // namespace platform
