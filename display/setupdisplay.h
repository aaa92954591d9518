// The game's one call that turns the display component into its screen: full screen or a window,
// the rectangles Present copies, and the viewport, camera, light and states every draw starts from.
#pragma once
#include "platform/graphics/d3d.h"

#include <cstdint>

class TLumex;

// The whole screen (the HUD draws with it) and the square 3D view centred on it.
extern platform::D3DVIEWPORT7 ScreenViewport;
extern platform::D3DVIEWPORT7 PlayViewport;

// bitDepth counts only in full screen; the field sizes are not used. Without a Direct3D device
// the program ends with a message.
void SetupDisplay(TLumex* display, bool fullScreen, std::int32_t bitDepth, std::int32_t fieldWidth,
                  std::int32_t fieldHeight, std::int32_t screenWidth, std::int32_t screenHeight,
                  std::int32_t viewportSide);
