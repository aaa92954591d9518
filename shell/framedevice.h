// What the per-frame routine asks of the display: the 3D scene, the clears of the play field, the
// 2D draws of the side panels and the darkening, the copies of the field onto itself for the shake
// and the noise, and the present. The base draws nothing; the display component's device fills it.
#pragma once
#include "display/geometry.h"
#include "sheets/bitmapcontroler.h"

#include <cstdint>
#include <span>

class tframedevice {
public:
    // Clear flags.
    static constexpr std::uint32_t ClearTarget = 1;
    static constexpr std::uint32_t ClearZBuffer = 2;

    tframedevice() = default;
    virtual ~tframedevice() = default;
    tframedevice(const tframedevice&) = delete;
    tframedevice& operator=(const tframedevice&) = delete;

    // Device results: 0 on success; a second BeginScene without an EndScene fails.
    virtual std::int32_t BeginScene() { return 0; }
    virtual std::int32_t EndScene() { return 0; }
    // The rectangle is in screen pixels.
    virtual void Clear(const TRect&, std::uint32_t /*flags*/, std::uint32_t /*colour*/, float /*z*/,
                       std::uint32_t /*stencil*/) {}

    // 2D draws in play-field pixels; the drawing offset is added. Size -1 is the picture's own size.
    virtual void FillRect(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::uint32_t /*colour*/) {}
    virtual void DrawSprite(std::int32_t /*index*/, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                            std::int32_t /*alpha*/) {}
    virtual void DrawSpriteNoKey(std::int32_t /*index*/, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                 std::uint8_t /*alpha*/) {}
    virtual std::int32_t GetWidth(std::int32_t /*index*/) { return 0; }
    virtual std::int32_t GetHeight(std::int32_t /*index*/) { return 0; }
    virtual void DrawRectOutline(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::uint32_t /*colour*/) {}
    // A quad with a colour at each corner, and its outline; corners in strip order.
    virtual void FillQuadGradient(std::span<const TPoint, 4> /*points*/, std::span<const std::uint32_t, 4> /*colours*/) {}
    virtual void DrawQuadOutline(std::span<const TPoint, 4> /*points*/, std::uint32_t /*colour*/) {}

    // The device's viewport: the whole screen or the play field.
    enum class tviewport { Screen, Play };
    virtual void SetViewport(tviewport) {}

    // Copies the back buffer's rectangle (x1, y1)-(x2, y2) of the play field (drawing offset added)
    // onto the back buffer moved by (dx, dy), without colour key, clipped to the back buffer; the
    // copy reads the picture as it was before it.
    virtual void CopyField(std::int32_t /*x1*/, std::int32_t /*y1*/, std::int32_t /*x2*/, std::int32_t /*y2*/,
                           std::int32_t /*dx*/, std::int32_t /*dy*/) {}

    virtual void Present() {}
    // The system beep.
    virtual void Beep() {}
};
