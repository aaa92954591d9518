// The DirectDraw object: the cooperative level and display mode of one window, and the factory
// of its surfaces, clipper, palette and Direct3D object.
#pragma once
#include "platform/graphics/ddraw.h"
#include "platform/graphics/displaystate.h"

#include <memory>

namespace platform {

// Lives on the heap and ends with the Release that brings its count to zero; the private
// destructor rules out stack objects and a plain delete from outside.
class DirectDrawObject final : public IDirectDraw7 {
public:
    DirectDrawObject();

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT QueryInterface(REFIID iid, void** out) override;
    HRESULT GetCaps(DDCAPS* driver, DDCAPS* emulation) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate, DWORD flags) override;
    HRESULT RestoreDisplayMode() override;
    HRESULT GetDisplayMode(DDSURFACEDESC2* mode) override;
    HRESULT EnumDisplayModes(DWORD flags, DDSURFACEDESC2* match, void* context,
                             LPDDENUMMODESCALLBACK2 callback) override;
    HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, void* outer) override;
    HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, void* outer) override;
    HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** palette, void* outer) override;
    HRESULT WaitForVerticalBlank(DWORD flags, void* event) override;
    HRESULT FlipToGDISurface() override;

private:
    ~DirectDrawObject() override;
    // Creates the shared renderer on first use and keeps it; fails with
    // DDERR_NOCOOPERATIVELEVELSET until a form has been set.
    HRESULT NeedRenderer();

    // Starts at one, the reference held by whoever created the object.
    ULONG refs_ = 1;
    // Shared with the Direct3D objects that QueryInterface makes, so the state can outlive this
    // object.
    std::shared_ptr<DisplayState> display_;
};

} // namespace platform
