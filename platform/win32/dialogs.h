// The information box and the orderly halt.
#pragma once
#include <string>

namespace platform {

constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;

// Shows the text in a message box (when a display is there) and always writes it on stderr.
int MessageBoxA(const std::string& text, const std::string& caption, unsigned flags = MB_OK);

// The system beep: the terminal's bell on stderr.
void MessageBeep();

// Ends the program at once with this status; the reason goes to stderr when it is not empty.
[[noreturn]] void Halt(int status, const std::string& reason = {});

// What Halt throws instead of ending the program once SetHaltThrows(true) was called (a harness
// that must outlive a halt). Derived from nothing, so that no handler of the program takes it.
struct EHalt {
    int status;
    std::string reason;
};
void SetHaltThrows(bool on);

} // namespace platform
