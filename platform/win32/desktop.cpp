/*
 * Answers questions about the desktop through SDL, starting its video subsystem on first need and
 * leaving it running.
 */
#include "platform/win32/desktop.h"

#include <SDL2/SDL.h>

namespace platform {

namespace {
bool VideoUp() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}
} // namespace

void DesktopSize(int& width, int& height) {
    // Set first, so each early return below leaves a usable size.
    width = 640;
    height = 480;
    if (!VideoUp()) return;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return;
    width = mode.w;
    height = mode.h;
}

bool ScreenSaverEnabled() {
    // Without video nothing can hold the saver back, so it counts as enabled.
    if (!VideoUp()) return true;
    return SDL_IsScreenSaverEnabled() == SDL_TRUE;
}

void SetScreenSaverEnabled(bool enabled) {
    if (!VideoUp()) return;
    if (enabled) SDL_EnableScreenSaver();
    else SDL_DisableScreenSaver();
}

} // namespace platform
