// The frame device over the display component and the sprite-sheet manager.
#pragma once
#include "shell/framedevice.h"

// Forward declarations are enough here, since the class holds both as pointers; the source file
// includes the full types.
class TLumex;
class tbitmapcontroler;

class tlumexframedevice : public tframedevice {
public:
    // Neither is owned; the sprite-sheet manager is BitmapControler when none is given.
    explicit tlumexframedevice(TLumex* lumex, tbitmapcontroler* sheets = nullptr);

    std::int32_t BeginScene() override;
    std::int32_t EndScene() override;
    void Clear(const TRect& rect, std::uint32_t flags, std::uint32_t colour, float z, std::uint32_t stencil) override;
    void FillRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t colour) override;
    void DrawSprite(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                    std::int32_t alpha) override;
    void DrawSpriteNoKey(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t height, std::uint8_t alpha) override;
    std::int32_t GetWidth(std::int32_t index) override;
    std::int32_t GetHeight(std::int32_t index) override;
    void DrawRectOutline(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                         std::uint32_t colour) override;
    void FillQuadGradient(std::span<const TPoint, 4> points, std::span<const std::uint32_t, 4> colours) override;
    void DrawQuadOutline(std::span<const TPoint, 4> points, std::uint32_t colour) override;
    void SetViewport(tviewport viewport) override;
    void CopyField(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t dx,
                   std::int32_t dy) override;
    void Present() override;
    void Beep() override;

private:
    // Gives the manager passed to the constructor, or else whatever BitmapControler holds now; the
    // result can be null, so callers test it before use.
    tbitmapcontroler* Sheets() const;

    // May be null, and must outlive this device: the main form's destructor calls
    // SetFrameDevice(nullptr) before it frees the display.
    TLumex* lumex_;
    // Null selects the global at each call; a manager given here stays fixed for the device's
    // life.
    tbitmapcontroler* sheets_;
};
