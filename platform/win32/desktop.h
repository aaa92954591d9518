// The desktop the game's window lives on: its size and the screen-saver switch.
#pragma once

namespace platform {

// Width and height of the desktop's mode (640 x 480 when there is no video system).
void DesktopSize(int& width, int& height);

// Whether the screen saver may start while this program runs (a per-process inhibit, never a
// session-wide setting).
bool ScreenSaverEnabled();
void SetScreenSaverEnabled(bool enabled);

} // namespace platform
