// What a DirectDraw object and the objects made from it share: the window, its renderer, the mode.
#pragma once
#include "platform/graphics/ddraw.h"
#include "platform/graphics/pixelformat.h"

#include <memory>

namespace platform {

class GlRenderer;

struct DisplayState {
    TForm* form = nullptr;
    std::shared_ptr<GlRenderer> renderer;
    bool exclusive = false;
    bool modeSet = false;
    int width = 0, height = 0, bits = 32; // the screen: the desktop, or the mode while one is set

    PixelKind Kind() const { return bits == 16 ? PixelKind::RGB565 : PixelKind::XRGB8888; }
};

} // namespace platform
