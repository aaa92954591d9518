// The Direct3D object of a DirectDraw object: devices, Z-buffer formats and vertex buffers.
#pragma once
#include "platform/graphics/d3d.h"
#include "platform/graphics/displaystate.h"

#include <memory>

namespace platform {

class Direct3DObject final : public IDirect3D7 {
public:
    explicit Direct3DObject(std::shared_ptr<DisplayState> display);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateDevice(REFGUID deviceKind, IDirectDrawSurface7* target, IDirect3DDevice7** device) override;
    HRESULT EnumZBufferFormats(REFGUID deviceKind, LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) override;
    HRESULT CreateVertexBuffer(D3DVERTEXBUFFERDESC* desc, IDirect3DVertexBuffer7** buffer, DWORD flags) override;

private:
    ~Direct3DObject() override = default;
    ULONG refs_ = 1;
    std::shared_ptr<DisplayState> display_;
};

// Whether the GUID names one of the device kinds.
bool IsDeviceKind(REFGUID kind);

} // namespace platform
