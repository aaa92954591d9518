/*
 * Creates devices and vertex buffers and reports the one Z-buffer format on offer. Device kinds
 * are checked against a fixed list, and a vertex format has to parse before its buffer is made.
 * New objects go to the caller with their first count already held.
 */
#include "platform/graphics/direct3d.h"

#include "platform/graphics/d3ddevice.h"
#include "platform/graphics/ddsurface.h"
#include "platform/graphics/fpuguard.h"
#include "platform/graphics/vertexbuffer.h"

namespace platform {

bool IsDeviceKind(REFGUID kind) {
    return kind == IID_IDirect3DTnLHalDevice || kind == IID_IDirect3DHALDevice || kind == IID_IDirect3DMMXDevice ||
           kind == IID_IDirect3DRGBDevice || kind == IID_IDirect3DRampDevice || kind == IID_IDirect3DRefDevice;
}

Direct3DObject::Direct3DObject(std::shared_ptr<DisplayState> display) : display_(std::move(display)) {}

ULONG Direct3DObject::AddRef() { return ++refs_; }

ULONG Direct3DObject::Release() {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT Direct3DObject::CreateDevice(REFGUID kind, IDirectDrawSurface7* target, IDirect3DDevice7** device) {
    if (!device) return DDERR_INVALIDPARAMS;
    *device = nullptr;
    if (!IsDeviceKind(kind)) return DDERR_INVALIDPARAMS;
    DDSurface* surface = DDSurface::From(target);
    if (!surface) return DDERR_INVALIDOBJECT;
    // The device is given the core rather than the surface, so it adds no count to the target
    // surface.
    if (!surface->Core()->renderTarget) return DDERR_INVALIDCAPS;
    *device = new Direct3DDevice(surface->Core(), kind);
    return D3D_OK;
}

HRESULT Direct3DObject::EnumZBufferFormats(REFGUID kind, LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) {
    if (!callback || !IsDeviceKind(kind)) return DDERR_INVALIDPARAMS;
    DDPIXELFORMAT format;
    format.dwFlags = DDPF_ZBUFFER;
    format.dwZBufferBitDepth = 24;
    format.dwZBitMask = 0x00FFFFFF;
    // The callback's answer is ignored, as there is no second format to stop before. The values
    // match what Describe reports for a Z buffer.
    callback(&format, context);
    return D3D_OK;
}

HRESULT Direct3DObject::CreateVertexBuffer(D3DVERTEXBUFFERDESC* desc, IDirect3DVertexBuffer7** buffer, DWORD) {
    if (!desc || !buffer) return DDERR_INVALIDPARAMS;
    *buffer = nullptr;
    VertexLayout layout;
    if (!ParseVertexFormat(desc->dwFVF, &layout)) return D3DERR_INVALIDVERTEXFORMAT;
    // 65536 is as many vertices as 16-bit indices can reach, 0 to 65535.
    if (desc->dwNumVertices < 1 || desc->dwNumVertices > 65536) return DDERR_INVALIDPARAMS;
    *buffer = new VertexBuffer(*desc, layout);
    return D3D_OK;
}

} // namespace platform
