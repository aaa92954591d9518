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

} // namespace platform
