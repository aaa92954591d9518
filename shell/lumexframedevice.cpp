/*
 * Carries the frame's drawing calls to two targets: scene, clear, viewport, copy and present go to
 * the display component, sprites and shapes to the sprite-sheet manager. A call whose target is
 * missing is dropped, and those with a result then give an error code or a size of 0. The float
 * state is reset directly before the scene and clear calls reach the device.
 */
#include "shell/lumexframedevice.h"

#include "display/lumex.h"
#include "display/lumexgensurface.h"
#include "display/setupdisplay.h"
#include "platform/win32/dialogs.h"
#include "sheets/bitmapcontroler.h"

tlumexframedevice::tlumexframedevice(TLumex* lumex, tbitmapcontroler* sheets) : lumex_(lumex), sheets_(sheets) {}

// The global is read on every call, because the main form makes this device before any manager
// exists and LoadSprites puts a new one in BitmapControler each time it runs.
tbitmapcontroler* tlumexframedevice::Sheets() const { return sheets_ ? sheets_ : BitmapControler; }

std::int32_t tlumexframedevice::BeginScene() {
    // A missing display gives the same code as a scene that is not open, so a caller that tests
    // the result can treat both alike.
    if (!lumex_ || !lumex_->Device) return platform::D3DERR_SCENE_NOT_IN_SCENE;
    ResetFloatState();
    return lumex_->Device->BeginScene();
}

std::int32_t tlumexframedevice::EndScene() {
    if (!lumex_ || !lumex_->Device) return platform::D3DERR_SCENE_NOT_IN_SCENE;
    ResetFloatState();
    return lumex_->Device->EndScene();
}

void tlumexframedevice::Clear(const TRect& rect, std::uint32_t flags, std::uint32_t colour, float z,
                              std::uint32_t stencil) {
    if (!lumex_ || !lumex_->Device) return;
    platform::D3DRECT r;
    r.x1 = rect.Left;
    r.y1 = rect.Top;
    r.x2 = rect.Right;
    r.y2 = rect.Bottom;
    // Only the two known flags are translated; any other bit in flags is ignored, and with neither
    // set the device gets 0.
    platform::DWORD d3dFlags = 0;
    if (flags & ClearTarget) d3dFlags |= platform::D3DCLEAR_TARGET;
    if (flags & ClearZBuffer) d3dFlags |= platform::D3DCLEAR_ZBUFFER;
    ResetFloatState();
    lumex_->Device->Clear(1, &r, d3dFlags, colour, z, stencil);
}

void tlumexframedevice::FillRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                 std::uint32_t colour) {
    if (tbitmapcontroler* s = Sheets()) s->FillRect(x1, y1, x2, y2, colour);
}

void tlumexframedevice::DrawSprite(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height, std::int32_t alpha) {
    if (tbitmapcontroler* s = Sheets()) s->DrawSprite(index, x, y, width, height, alpha);
}

void tlumexframedevice::DrawSpriteNoKey(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t width,
                                        std::int32_t height, std::uint8_t alpha) {
    if (tbitmapcontroler* s = Sheets()) s->DrawSpriteNoKey(index, x, y, width, height, alpha);
}

std::int32_t tlumexframedevice::GetWidth(std::int32_t index) {
    tbitmapcontroler* s = Sheets();
    return s ? s->GetWidth(index) : 0;
}

std::int32_t tlumexframedevice::GetHeight(std::int32_t index) {
    tbitmapcontroler* s = Sheets();
    return s ? s->GetHeight(index) : 0;
}

void tlumexframedevice::DrawRectOutline(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                        std::uint32_t colour) {
    if (tbitmapcontroler* s = Sheets()) s->DrawRectOutline(x1, y1, x2, y2, colour);
}

void tlumexframedevice::FillQuadGradient(std::span<const TPoint, 4> points, std::span<const std::uint32_t, 4> colours) {
    if (tbitmapcontroler* s = Sheets()) s->FillQuadGradient(points, colours);
}

void tlumexframedevice::DrawQuadOutline(std::span<const TPoint, 4> points, std::uint32_t colour) {
    if (tbitmapcontroler* s = Sheets()) s->DrawQuadOutline(points, colour);
}

void tlumexframedevice::SetViewport(tviewport viewport) {
    if (!lumex_ || !lumex_->Device) return;
    lumex_->Device->SetViewport(viewport == tviewport::Screen ? &ScreenViewport : &PlayViewport);
}

void tlumexframedevice::CopyField(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                  std::int32_t dx, std::int32_t dy) {
    if (!lumex_ || !lumex_->BackBuffer) return;
    // The rectangle is given in field coordinates and moved by DrawOffset into the back buffer,
    // then shifted by dx and dy. With DrawOffset.X = 140, x1 = 10 and dx = 5 the copy reads from
    // 150 and writes to 155. No colour key applies, so keyed pixels are copied as well.
    platform::RECT source;
    source.left = DrawOffset.X + x1;
    source.top = DrawOffset.Y + y1;
    source.right = DrawOffset.X + x2;
    source.bottom = DrawOffset.Y + y2;
    lumex_->BackBuffer->DrawToBackBuffer(source.left + dx, source.top + dy, source, platform::DDBLTFAST_NOCOLORKEY);
}

void tlumexframedevice::Present() {
    if (lumex_) lumex_->Present();
}

void tlumexframedevice::Beep() { platform::MessageBeep(); }
