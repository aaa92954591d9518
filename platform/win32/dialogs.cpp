/*
 * Reports messages on stderr and in an SDL box, and ends the program or, in harness mode, throws
 * in place of ending it.
 */
#include "platform/win32/dialogs.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

int MessageBoxA(const std::string& text, const std::string& caption, unsigned flags) {
    std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    std::fflush(stderr);
    const char* headless = std::getenv("VALMORINE_HEADLESS");
    // An unset or empty variable, or a value starting with '0', still shows the box.
    if (headless && *headless && *headless != '0') return 1; // IDOK
    Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
    // The icon is a value within these four bits, not a set of flags, so the whole field is
    // compared: 0x31 still gives 0x30.
    if ((flags & 0xF0) == MB_ICONWARNING) kind = SDL_MESSAGEBOX_WARNING;
    SDL_ShowSimpleMessageBox(kind, caption.c_str(), text.c_str(), nullptr);
    return 1; // IDOK
}

void MessageBeep() {
    std::fputc('\a', stderr);
    std::fflush(stderr);
}

namespace {
bool haltThrows = false;
}

void SetHaltThrows(bool on) { haltThrows = on; }

void Halt(int status, const std::string& reason) {
    // The reason is not printed here; it travels in the exception.
    if (haltThrows) throw EHalt{status, reason};
    if (!reason.empty()) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        std::fflush(stderr);
    }
    std::exit(status);
}

} // namespace platform
