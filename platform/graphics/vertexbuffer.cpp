/*
 * Turns a vertex format code into byte offsets and a stride, and keeps a buffer of such vertices
 * in memory. ParseVertexFormat fills the layout by which the constructor sizes the storage.
 * Callers write vertices through the pointer from Lock until they call Unlock; Optimize closes the
 * buffer to further locks.
 */
#include "platform/graphics/vertexbuffer.h"

namespace platform {

// The layout is written only on success. XYZRHW with DIFFUSE and TEX1 puts the colour at 16 and
// the texture at 20, with a stride of 28.
bool ParseVertexFormat(DWORD fvf, VertexLayout* layout) {
    constexpr DWORD known = D3DFVF_XYZ | D3DFVF_XYZRHW | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
    if (fvf & ~known) return false;
    const DWORD position = fvf & (D3DFVF_XYZ | D3DFVF_XYZRHW);
    // Fails with both position bits set as well as with neither.
    if (position != D3DFVF_XYZ && position != D3DFVF_XYZRHW) return false;
    VertexLayout l;
    l.pretransformed = position == D3DFVF_XYZRHW;
    if (l.pretransformed && (fvf & D3DFVF_NORMAL)) return false;
    int at = l.pretransformed ? 16 : 12;
    if (fvf & D3DFVF_NORMAL) { l.normal = at; at += 12; }
    if (fvf & D3DFVF_DIFFUSE) { l.diffuse = at; at += 4; }
    if (fvf & D3DFVF_SPECULAR) { l.specular = at; at += 4; }
    if (fvf & D3DFVF_TEX1) { l.texture = at; at += 8; }
    l.stride = at;
    *layout = l;
    return true;
}

// The count is widened first, so the product is not cut to 32 bits where size_t is wider.
VertexBuffer::VertexBuffer(const D3DVERTEXBUFFERDESC& desc, const VertexLayout& layout)
    : desc_(desc), layout_(layout), data_(static_cast<std::size_t>(desc.dwNumVertices) * layout.stride, 0) {}

// Null for a null pointer or for another class's buffer.
VertexBuffer* VertexBuffer::From(IDirect3DVertexBuffer7* buffer) { return dynamic_cast<VertexBuffer*>(buffer); }

ULONG VertexBuffer::AddRef() { return ++refs_; }

ULONG VertexBuffer::Release() {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT VertexBuffer::Lock(DWORD, void** data, DWORD* size) {
    if (!data) return DDERR_INVALIDPARAMS;
    *data = nullptr;
    if (optimized_) return D3DERR_VERTEXBUFFEROPTIMIZED;
    if (locked_) return D3DERR_VERTEXBUFFERLOCKED;
    locked_ = true;
    *data = data_.data();
    if (size) *size = static_cast<DWORD>(data_.size());
    return D3D_OK;
}

HRESULT VertexBuffer::Unlock() {
    if (!locked_) return DDERR_NOTLOCKED;
    locked_ = false;
    return D3D_OK;
}

HRESULT VertexBuffer::Optimize(IDirect3DDevice7* device, DWORD) {
    if (!device) return DDERR_INVALIDPARAMS;
    if (locked_) return D3DERR_VERTEXBUFFERLOCKED;
    optimized_ = true;
    return D3D_OK;
}

HRESULT VertexBuffer::GetVertexBufferDesc(D3DVERTEXBUFFERDESC* desc) {
    if (!desc) return DDERR_INVALIDPARAMS;
    *desc = desc_;
    return D3D_OK;
}

} // namespace platform
