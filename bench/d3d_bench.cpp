// One busy frame of the Direct3D stand-in: 2,000 additive textured 32x32 quads (half screen quads,
// half placed in 3D under their own world matrix), eight full-field alpha quads, a 5,000-triangle
// fogged and lit mesh and 400 colour-keyed blits, in one scene, then Present.
#include "platform/graphics/d3d.h"
#include "platform/graphics/ddraw.h"
#include "platform/win32/forms.h"
#include "platform/graphics/pixelformat.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace platform;

// MakeMesh writes the locked vertex buffer through this type, so the field order and 40-byte size
// must match what D3DFVF_MESHVERTEX describes.
struct MeshVertex {
    float x, y, z, nx, ny, nz;
    D3DCOLOR diffuse, specular;
    float u, v;
};

D3DMATRIX Identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

class Scene {
public:
    Scene() {
        // Set before Initialize so that SDL sees it when its video starts; the final 0 keeps a
        // driver already named in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Application().Initialize();
        form_ = std::make_unique<TForm>();
        form_->SetBounds(0, 0, 640, 480);
        void* out = nullptr;
        DirectDrawCreateEx(nullptr, &out, IID_IDirectDraw7, nullptr);
        dd_ = static_cast<IDirectDraw7*>(out);
        dd_->SetCooperativeLevel(form_->Handle(), DDSCL_NORMAL);
        DDSURFACEDESC2 d;
        d.dwFlags = DDSD_CAPS;
        d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        dd_->CreateSurface(&d, &primary_, nullptr);
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.dwWidth = 640;
        d.dwHeight = 480;
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
        dd_->CreateSurface(&d, &back_, nullptr);
        dd_->QueryInterface(IID_IDirect3D7, &out);
        d3d_ = static_cast<IDirect3D7*>(out);
        DDSURFACEDESC2 z;
        z.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        z.dwWidth = 640;
        z.dwHeight = 480;
        z.ddsCaps.dwCaps = DDSCAPS_ZBUFFER;
        z.ddpfPixelFormat.dwFlags = DDPF_ZBUFFER;
        z.ddpfPixelFormat.dwZBufferBitDepth = 24;
        dd_->CreateSurface(&z, &zbuffer_, nullptr);
        // Attached before CreateDevice, because a Direct3D 7 device takes the depth buffer found
        // on its target at creation.
        back_->AddAttachedSurface(zbuffer_);
        d3d_->CreateDevice(IID_IDirect3DTnLHalDevice, back_, &device_);
        Setup();
        MakeTexture();
        MakeSprite();
        MakeMesh();
    }

    // Lets go of what the device uses first, then the device, the surfaces and DirectDraw. form_
    // is destroyed after this body, so the window outlives them.
    ~Scene() {
        vb_->Release();
        sprite_->Release();
        texture_->Release();
        device_->Release();
        zbuffer_->Release();
        d3d_->Release();
        back_->Release();
        primary_->Release();
        dd_->Release();
    }

    // Render states stay on the device between frames: the last one ended with blending on and
    // depth testing off, so each pass sets the states it depends on instead of assuming a default.
    void Frame(bool readBack) {
        device_->BeginScene();
        // The cleared field is 360 pixels wide, inside the viewport that spans x from 80 to 560;
        // the viewport is set first because Clear clips its rectangles to it.
        D3DRECT field{140, 0, 500, 480};
        device_->SetViewport(&play_);
        device_->Clear(1, &field, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        // The fogged mesh.
        device_->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
        device_->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
        device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        device_->SetTexture(0, nullptr);
        D3DMATERIAL7 m{};
        m.dcvDiffuse = m.dcvAmbient = D3DCOLORVALUE{1, 1, 1, 1};
        device_->SetMaterial(&m);
        D3DMATRIX world = Identity();
        world._42 = -2.0f;
        // With the view's shift of 10 this puts the mesh, whose own z runs from 0 to 40, at view
        // depths 22 to 62. Linear fog from 15 to 35 leaves depth 22 with (35 - 22) / 20 = 65% of
        // its colour.
        world._43 = 12.0f;
        device_->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
        device_->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, vb_, 0, kGrid * kGrid, indices_.data(),
                                        static_cast<DWORD>(indices_.size()), 0);
        device_->SetRenderState(D3DRENDERSTATE_FOGENABLE, 0);
        device_->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
        // 2,000 additive textured quads.
        device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        device_->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
        device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
        device_->SetTexture(0, texture_);
        for (int i = 0; i < 1000; ++i) {
            // The remainders scatter the quads but keep them in the field: x is at most 467 and y
            // at most 447, so the far edges reach 499 and 479.
            const float x = 140.0f + static_cast<float>((i * 37) % 328), y = static_cast<float>((i * 53) % 448);
            // Half a texel of the 32-texel texture, 0.015625, is taken off each coordinate, so u
            // runs from -0.015625 to 0.984375 and still spans one full width.
            const float du = 0.5f / 32;
            D3DTLVERTEX v[4] = {{x, y, 0, 0.2f, 0xFF00FF00, 0, -du, -du},
                                {x + 32, y, 0, 0.2f, 0xFF00FF00, 0, 1 - du, -du},
                                {x, y + 32, 0, 0.2f, 0xFF00FF00, 0, -du, 1 - du},
                                {x + 32, y + 32, 0, 0.2f, 0xFF00FF00, 0, 1 - du, 1 - du}};
            device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0);
        }
        D3DMATERIAL7 green{};
        // These vertices carry no colour, so lighting works from the material; an emissive green
        // of 1 already fills that channel.
        green.dcvDiffuse = green.dcvAmbient = green.dcvEmissive = D3DCOLORVALUE{0, 1, 0, 1};
        for (int i = 0; i < 1000; ++i) {
            const float a = static_cast<float>(i) * 0.01f;
            D3DMATRIX w = Identity();
            w._11 = std::cos(a);
            w._12 = std::sin(a);
            w._21 = -std::sin(a);
            w._22 = std::cos(a);
            // The centres stay in view: at depth 10 with a projection scale of 2, x = -3.5 lands
            // 3.5 * 2 / 10 * 240 = 168 pixels left of the viewport's middle, at 152.
            w._41 = static_cast<float>((i * 37) % 700) / 100.0f - 3.5f;
            w._42 = static_cast<float>((i * 53) % 900) / 100.0f - 4.5f;
            device_->SetTransform(D3DTRANSFORMSTATE_WORLD, &w);
            device_->SetMaterial(&green);
            const float h = 0.33f;
            D3DVERTEX v[4] = {{-h, h, 0, 0, 0, -2, 0, 0}, {h, h, 0, 0, 0, -2, 1, 0},
                              {-h, -h, 0, 0, 0, -2, 0, 1}, {h, -h, 0, 0, 0, -2, 1, 1}};
            device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_VERTEX, v, 4, 0);
        }
        // Eight full-field alpha quads.
        device_->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device_->SetTexture(0, nullptr);
        for (int i = 0; i < 8; ++i) {
            // Alpha 0x20 mixes in about an eighth of each quad. Green rises by 31 a step to 217 at
            // i = 7, so it stays within its byte and does not spill into red.
            const D3DCOLOR c = 0x20000000u | static_cast<D3DCOLOR>(i * 0x1F) << 8;
            D3DTLVERTEX v[4] = {{140, 0, 0, 0.2f, c, 0, 0, 0}, {500, 0, 0, 0.2f, c, 0, 0, 0},
                                {140, 480, 0, 0.2f, c, 0, 0, 0}, {500, 480, 0, 0.2f, c, 0, 0, 0}};
            device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0);
        }
        device_->EndScene();
        // 400 colour-keyed blits after the scene, as the HUD and panels draw.
        for (int i = 0; i < 400; ++i) {
            RECT from{(i % 10) * 12, 0, (i % 10) * 12 + 12, 16};
            // BltFast does no clipping, so the remainders keep each 12x16 cell inside the 640x480
            // target: the right edge is at most 619 + 12 = 631 and the bottom 459 + 16 = 475.
            back_->BltFast(static_cast<DWORD>((i * 29) % 620), static_cast<DWORD>((i * 41) % 460), sprite_, &from,
                           DDBLTFAST_SRCCOLORKEY);
        }
        if (readBack) {
            DDSURFACEDESC2 l;
            back_->Lock(nullptr, &l, DDLOCK_WAIT | DDLOCK_READONLY, nullptr);
            benchmark::DoNotOptimize(l.lpSurface);
            back_->Unlock(nullptr);
        }
        primary_->Blt(nullptr, back_, nullptr, DDBLT_WAIT, nullptr);
    }

private:
    static constexpr int kGrid = 51; // 50 x 50 cells, 5,000 triangles

    void Setup() {
        play_ = D3DVIEWPORT7{80, 0, 480, 480, 0.0f, 1.0f};
        D3DMATRIX view = Identity(), projection{};
        view._43 = 10.0f;
        // Maps a near plane of 0.1 to depth 0 and a far plane of 5000 to 1: at z = 5000, q * (5000
        // - 0.1) = 5000, which is then divided by w = 5000.
        const float q = static_cast<float>(5000.0 / (5000.0 - 0.1));
        projection._11 = projection._22 = 2.0f;
        projection._33 = q;
        projection._34 = 1.0f;
        projection._43 = -q * 0.1f;
        device_->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
        device_->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
        D3DLIGHT7 light;
        light.dcvDiffuse = light.dcvAmbient = D3DCOLORVALUE{0.9f, 0.9f, 0.9f, 1};
        light.dvDirection = D3DVECTOR{0.5f, 0.5f, 1.0f};
        device_->SetLight(0, &light);
        device_->LightEnable(0, 1);
        device_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        device_->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 1);
        device_->SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0x744A00);
        device_->SetRenderState(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_LINEAR);
        // Render states take a DWORD, so floats travel as their bit pattern; a plain conversion to
        // the integer 15 would be read back as a number next to zero.
        device_->SetRenderState(D3DRENDERSTATE_FOGSTART, std::bit_cast<DWORD>(15.0f));
        device_->SetRenderState(D3DRENDERSTATE_FOGEND, std::bit_cast<DWORD>(35.0f));
        device_->SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFF000077);
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    }

    // kind must be the format that s really has, as it sets both the pixel step and the encoding.
    // The key goes through the same FromArgb as the black diagonals and so matches them exactly.
    void Paint(IDirectDrawSurface7* s, int w, int h, PixelKind kind) {
        DDSURFACEDESC2 l;
        s->Lock(nullptr, &l, DDLOCK_WAIT, nullptr);
        const int bytes = LayoutOf(kind).bytes;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The blue of 0x80 keeps gradient pixels from equalling the black key. In the
                // sprite x * 8 can pass 255: x = 40 gives 0x140, leaving red 0x40 while the carry
                // falls into alpha bits already set.
                const std::uint32_t c = (x + y) % 7 == 0 ? 0xFF000000u : 0xFF000000u | (x * 8) << 16 | (y * 8) << 8 | 0x80;
                WritePixel(static_cast<std::uint8_t*>(l.lpSurface) + y * l.lPitch + x * bytes, bytes, FromArgb(kind, c));
            }
        s->Unlock(nullptr);
        DDCOLORKEY key{FromArgb(kind, 0xFF000000u), FromArgb(kind, 0xFF000000u)};
        s->SetColorKey(DDCKEY_SRCBLT, &key);
    }

    void MakeTexture() {
        DDSURFACEDESC2 d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.dwWidth = d.dwHeight = 32;
        d.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
        d.ddpfPixelFormat = FormatOf(PixelKind::ARGB8888);
        dd_->CreateSurface(&d, &texture_, nullptr);
        Paint(texture_, 32, 32, PixelKind::ARGB8888);
    }

    void MakeSprite() {
        DDSURFACEDESC2 d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.dwWidth = 120;
        d.dwHeight = 16;
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        dd_->CreateSurface(&d, &sprite_, nullptr);
        Paint(sprite_, 120, 16, PixelKind::XRGB8888);
    }

    void MakeMesh() {
        D3DVERTEXBUFFERDESC desc;
        desc.dwFVF = D3DFVF_MESHVERTEX;
        desc.dwNumVertices = kGrid * kGrid;
        d3d_->CreateVertexBuffer(&desc, &vb_, 0);
        void* data = nullptr;
        vb_->Lock(DDLOCK_WAIT, &data, nullptr);
        auto* v = static_cast<MeshVertex*>(data);
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i) {
                const float x = static_cast<float>(i) * 0.4f - 10.0f, z = static_cast<float>(j) * 0.8f;
                v[j * kGrid + i] = MeshVertex{x, std::sin(x + z) * 0.3f, z, 0, 2, 0, 0xFF4080C0, 0, 0, 0};
            }
        vb_->Unlock();
        // Has to follow the filling and Unlock: in Direct3D 7 an optimised vertex buffer can no
        // longer be locked.
        vb_->Optimize(device_, 0);
        for (int j = 0; j + 1 < kGrid; ++j)
            for (int i = 0; i + 1 < kGrid; ++i) {
                // The cell j = 1, i = 0 has corners 51, 52, 102 and 103, split into triangles
                // 51-52-102 and 102-52-103. The last vertex is 2600, so 16 bits are enough.
                const auto a = static_cast<std::uint16_t>(j * kGrid + i);
                const auto b = static_cast<std::uint16_t>(a + 1), c = static_cast<std::uint16_t>(a + kGrid);
                const auto d = static_cast<std::uint16_t>(c + 1);
                indices_.insert(indices_.end(), {a, b, c, c, b, d});
            }
    }

    std::unique_ptr<TForm> form_;
    IDirectDraw7* dd_ = nullptr;
    IDirectDrawSurface7 *primary_ = nullptr, *back_ = nullptr, *zbuffer_ = nullptr, *texture_ = nullptr,
                        *sprite_ = nullptr;
    IDirect3D7* d3d_ = nullptr;
    IDirect3DDevice7* device_ = nullptr;
    IDirect3DVertexBuffer7* vb_ = nullptr;
    D3DVIEWPORT7 play_;
    std::vector<std::uint16_t> indices_;
};

Scene& TheScene() {
    // Built on the first call and shared by both benchmarks; RunFrames asks for it ahead of its
    // loop, which keeps the construction out of the timings.
    static Scene scene;
    return scene;
}

// Runs the frame for every iteration and reports the median of the single frame times beside the
// mean that the library measures: one frame held up by the machine does not move the median.
void RunFrames(benchmark::State& state, bool readBack) {
    Scene& scene = TheScene();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene.Frame(readBack);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (times.empty()) return;
    // Only the middle element needs its sorted place. With an even count this is the upper middle:
    // of 4 times, the third smallest.
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
    state.counters["frame_median_ms"] = times[times.size() / 2];
}

void BM_BusyFrame(benchmark::State& state) { RunFrames(state, false); }
// Wall-clock time, not CPU time, sets the iteration count and the result; frame_median_ms is
// computed in each of the five repetitions and reported as aggregates over them.
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The same frame finished: the back buffer read back (what a snapshot or a lock costs on top).
void BM_BusyFrameReadBack(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_BusyFrameReadBack)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
