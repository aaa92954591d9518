// A DirectDraw surface: a CPU pixel buffer, a render target in the GL renderer, the primary
// surface (a blit onto it presents) or a Z buffer.
#pragma once
#include "platform/graphics/ddraw.h"
#include "platform/graphics/surfacecore.h"

#include <memory>

namespace platform {

class DDSurface final : public IDirectDrawSurface7 {
public:
    explicit DDSurface(std::shared_ptr<SurfaceCore> core);
    // The surface behind one of ours; null for anything else.
    static DDSurface* From(IDirectDrawSurface7* surface);
    const std::shared_ptr<SurfaceCore>& Core() const { return core_; }
    // A flipping primary keeps one count on its back buffer.
    void SetBackBuffer(DDSurface* backBuffer) { backBuffer_ = backBuffer; }

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override;
    HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, void* event) override;
    HRESULT Unlock(RECT* rect) override;
    HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) override;
    HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) override;
    HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags) override;
    HRESULT Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx) override;
    HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** surface) override;
    HRESULT AddAttachedSurface(IDirectDrawSurface7* surface) override;
    HRESULT DeleteAttachedSurface(DWORD flags, IDirectDrawSurface7* surface) override;
    HRESULT SetClipper(IDirectDrawClipper* clipper) override;
    HRESULT SetPalette(IDirectDrawPalette* palette) override;
    HRESULT IsLost() override;
    HRESULT Restore() override;

private:
    ~DDSurface() override = default;
    HRESULT Copy(LONG x, LONG y, DDSurface* source, RECT* sourceRect, bool keyed);

    ULONG refs_ = 1;
    std::shared_ptr<SurfaceCore> core_;
    DDSurface* backBuffer_ = nullptr;
};

} // namespace platform
