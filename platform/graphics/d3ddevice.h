// The Direct3D device: keeps the device state and turns each draw into a batch of the renderer.
#pragma once
#include "platform/graphics/d3d.h"
#include "platform/graphics/renderer/glrenderer.h"
#include "platform/graphics/surfacecore.h"
#include "platform/graphics/vertexbuffer.h"

#include <array>
#include <memory>
#include <vector>

namespace platform {

// Holds the target and the texture as shared SurfaceCore pointers, not as counts on the surface
// objects, so a core lives on here after its DirectDraw surface has been released. The device
// itself is counted by hand through refs_.
class Direct3DDevice final : public IDirect3DDevice7 {
public:
    Direct3DDevice(std::shared_ptr<SurfaceCore> target, const GUID& kind);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetCaps(D3DDEVICEDESC7* desc) override;
    HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetViewport(D3DVIEWPORT7* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT7* viewport) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetLight(DWORD index, D3DLIGHT7* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT SetMaterial(D3DMATERIAL7* material) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override;
    HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, void* vertices, DWORD count, DWORD flags) override;
    HRESULT DrawIndexedPrimitiveVB(D3DPRIMITIVETYPE type, IDirect3DVertexBuffer7* buffer, DWORD startVertex,
                                   DWORD vertexCount, std::uint16_t* indices, DWORD indexCount,
                                   DWORD flags) override;

private:
    // Private, so code outside the class can neither delete a device nor put one on the stack.
    ~Direct3DDevice() override;
    // Sends vertices of the given layout as primitives of the type; indices null draws them in order.
    HRESULT Draw(D3DPRIMITIVETYPE type, const VertexLayout& layout, const std::uint8_t* vertices,
                 DWORD vertexCount, const std::uint16_t* indices, DWORD indexCount);
    // Const, so the result goes out through state and the device's own members stay as they are.
    void MakeState(DrawState& state, bool pretransformed, std::uint32_t primitive) const;
    // No length is passed, so the caller must supply room for the whole record.
    void MakeRecord(float* record, bool vertexDiffuse) const;

    // Sizes the three light arrays: valid indices are 0 to 7, and operator[] of std::array makes
    // no range check.
    static constexpr int kLights = 8;
    // The first count belongs to whoever created the device; CreateDevice hands it over without an
    // AddRef.
    ULONG refs_ = 1;
    std::shared_ptr<SurfaceCore> target_;
    std::shared_ptr<GlRenderer> renderer_;
    GUID kind_;
    bool inScene_ = false;
    D3DVIEWPORT7 viewport_;
    D3DMATRIX world_, view_, projection_;
    std::array<D3DLIGHT7, kLights> lights_{};
    std::array<bool, kLights> lightSet_{}, lightOn_{};
    D3DMATERIAL7 material_;
    std::array<DWORD, 160> states_{};
    std::array<DWORD, 7> stage_{};
    std::shared_ptr<SurfaceCore> texture_;
    std::vector<GpuVertex> vertices_;
    // Wider than the 16-bit indices that the draw calls take, so a value here can pass 65535.
    std::vector<std::uint32_t> indices_;
};

} // namespace platform
