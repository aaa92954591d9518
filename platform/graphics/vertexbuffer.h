// A Direct3D vertex buffer: vertices in a flexible vertex format, kept in memory.
#pragma once
#include "platform/graphics/d3d.h"

#include <cstdint>
#include <vector>

namespace platform {

// Where the fields of a flexible vertex format lie; -1 for a field the format lacks.
struct VertexLayout {
    bool pretransformed = false;
    int stride = 0;
    int normal = -1, diffuse = -1, specular = -1, texture = -1;
};

// Position (D3DFVF_XYZ or D3DFVF_XYZRHW) with any of NORMAL, DIFFUSE, SPECULAR and TEX1.
bool ParseVertexFormat(DWORD fvf, VertexLayout* layout);

class VertexBuffer final : public IDirect3DVertexBuffer7 {
public:
    VertexBuffer(const D3DVERTEXBUFFERDESC& desc, const VertexLayout& layout);
    static VertexBuffer* From(IDirect3DVertexBuffer7* buffer);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Lock(DWORD flags, void** data, DWORD* size) override;
    HRESULT Unlock() override;
    HRESULT Optimize(IDirect3DDevice7* device, DWORD flags) override;
    HRESULT GetVertexBufferDesc(D3DVERTEXBUFFERDESC* desc) override;

    const VertexLayout& Layout() const { return layout_; }
    const std::uint8_t* Data() const { return data_.data(); }
    DWORD Count() const { return desc_.dwNumVertices; }
    bool Locked() const { return locked_; }

private:
    ~VertexBuffer() override = default;
    ULONG refs_ = 1;
    D3DVERTEXBUFFERDESC desc_;
    VertexLayout layout_;
    std::vector<std::uint8_t> data_;
    bool locked_ = false, optimized_ = false;
};

} // namespace platform
