// A window with DirectDraw, a back buffer with a Z buffer and a Direct3D device, set up the way the
// display component and the game's display set-up leave them; plus picture helpers.
#pragma once
#include "platform/graphics/d3d.h"
#include "platform/graphics/ddraw.h"
#include "platform/win32/forms.h"
#include "platform/graphics/pixelformat.h"
#include "tests/platform/pngimage.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <memory>
#include <string>

namespace d3dtest {

using namespace platform;

// Value initialisation zeroes the elements off the diagonal; Translation and GameSetup build on
// that.
inline D3DMATRIX Identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Direct3D multiplies row vectors from the left, so the offset sits in the fourth row: (0, 0, 0,
// 1) becomes (x, y, z, 1).
inline D3DMATRIX Translation(float x, float y, float z) {
    D3DMATRIX m = Identity();
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

// The game's camera: 10 units back, near 0.1, far 5000, scale 2.
inline D3DMATRIX Projection() {
    // Depth comes out as q * (z - 0.1) / z, because _34 copies view z into w: z = 0.1 gives 0 and
    // z = 5000 gives 1. Scale 2 on both axes puts x = 5 at distance 10 on the right edge, 5 * 2 /
    // 10 = 1, with no correction for the target's aspect.
    const float q = static_cast<float>(5000.0 / (5000.0 - 0.1));
    D3DMATRIX m{};
    m._11 = m._22 = 2.0f;
    m._33 = q;
    m._34 = 1.0f;
    m._43 = -q * 0.1f;
    return m;
}

// Screen-space vertex that skips transform and lighting. The reciprocal w is the same 0.2 for all
// vertices made here, so perspective-correct texturing comes down to plain linear interpolation.
// Specular is 0.
inline D3DTLVERTEX TL(float x, float y, D3DCOLOR colour, float u = 0, float v = 0) {
    return D3DTLVERTEX{x, y, 0.0f, 0.2f, colour, 0, u, v};
}

// The raw pointers each own one reference, taken in Open and given back in Close. GameSetup,
// ClearAll and Picture need a successful Open first. Open overwrites the pointers without
// releasing them, so a test that wants another size or mode calls Close before it.
class D3DFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 128, kHeight = 96;

    void SetUp() override { Open(kWidth, kHeight, false, 32); }
    void TearDown() override { Close(); }

    // A window of the picture's size shows every pixel of a pattern, twice in a row.
    void ExpectWindowShowsThePicture(int pictureWidth, int pictureHeight);

    // A failed ASSERT returns from here at once and leaves the later pointers null, which Close
    // accepts. The bits argument matters in full screen only.
    void Open(int width, int height, bool fullScreen, int bits) {
        Application().Initialize();
        form = std::make_unique<TForm>();
        form->SetBounds(0, 0, width, height);
        HWND window = form->Handle();
        void* out = nullptr;
        ASSERT_EQ(DirectDrawCreateEx(nullptr, &out, IID_IDirectDraw7, nullptr), DD_OK);
        dd = static_cast<IDirectDraw7*>(out);
        // In full screen the width and height size just the form; the mode is fixed at 640x480 and
        // the back buffer comes out of the flip chain instead of being created by itself.
        if (fullScreen) {
            ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT), DD_OK);
            ASSERT_EQ(dd->SetDisplayMode(640, 480, bits, 0, 0), DD_OK);
            DDSURFACEDESC2 d;
            d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
            d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
            d.dwBackBufferCount = 1;
            ASSERT_EQ(dd->CreateSurface(&d, &primary, nullptr), DD_OK);
            // GetAttachedSurface hands out a counted reference, which is why Close releases back
            // in this mode as well.
            DDSCAPS2 caps;
            caps.dwCaps = DDSCAPS_BACKBUFFER;
            ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
        } else {
            ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
            DDSURFACEDESC2 d;
            d.dwFlags = DDSD_CAPS;
            d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
            ASSERT_EQ(dd->CreateSurface(&d, &primary, nullptr), DD_OK);
            // A windowed primary stands for the whole desktop and has no back buffer, so a
            // separate offscreen surface of the window's size becomes the render target. It needs
            // DDSCAPS_3DDEVICE for CreateDevice to accept it.
            DDSURFACEDESC2 b;
            b.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
            b.dwWidth = static_cast<DWORD>(width);
            b.dwHeight = static_cast<DWORD>(height);
            b.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
            ASSERT_EQ(dd->CreateSurface(&b, &back, nullptr), DD_OK);
        }
        ASSERT_EQ(dd->QueryInterface(IID_IDirect3D7, &out), DD_OK);
        d3d = static_cast<IDirect3D7*>(out);
        // Takes the first depth format offered: the callback copies it through ctx, since a lambda
        // used as a C callback cannot capture, and then stops the enumeration.
        DDPIXELFORMAT zformat;
        d3d->EnumZBufferFormats(IID_IDirect3DTnLHalDevice,
                                [](DDPIXELFORMAT* f, void* ctx) -> HRESULT {
                                    *static_cast<DDPIXELFORMAT*>(ctx) = *f;
                                    return D3DENUMRET_CANCEL;
                                },
                                &zformat);
        // The Z buffer copies its size from the real back buffer, and is attached before
        // CreateDevice so that the device finds it on its target from the start.
        DDSURFACEDESC2 bd;
        back->GetSurfaceDesc(&bd);
        DDSURFACEDESC2 zd;
        zd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        zd.dwWidth = bd.dwWidth;
        zd.dwHeight = bd.dwHeight;
        zd.ddsCaps.dwCaps = DDSCAPS_ZBUFFER;
        zd.ddpfPixelFormat = zformat;
        ASSERT_EQ(dd->CreateSurface(&zd, &zbuffer, nullptr), DD_OK);
        ASSERT_EQ(back->AddAttachedSurface(zbuffer), DD_OK);
        ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DTnLHalDevice, back, &device), D3D_OK);
        // Read from the surface and not from the arguments, so that in full screen the viewport
        // and the clear cover 640x480.
        width_ = static_cast<int>(bd.dwWidth);
        height_ = static_cast<int>(bd.dwHeight);
        GameSetup();
    }

    // The states the game's display set-up leaves on the device, over the whole target.
    void GameSetup() {
        D3DVIEWPORT7 vp{0, 0, static_cast<DWORD>(width_), static_cast<DWORD>(height_), 0.0f, 1.0f};
        device->SetViewport(&vp);
        // The view moves the world 10 units away from the eye, so a point at the world's origin
        // lands at depth of about 0.99 and in the middle of the picture.
        D3DMATRIX world = Identity(), view = Translation(0, 0, 10), projection = Projection();
        device->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
        device->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
        device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
        // A directional light has no position and Direct3D ignores its range; the direction and
        // the colours do the work.
        D3DLIGHT7 light;
        light.dltType = D3DLIGHT_DIRECTIONAL;
        light.dcvDiffuse = light.dcvSpecular = light.dcvAmbient = D3DCOLORVALUE{0.9f, 0.9f, 0.9f, 1.0f};
        light.dvDirection = D3DVECTOR{0.5f, 0.5f, 1.0f};
        light.dvRange = 5.0f;
        device->SetLight(0, &light);
        device->LightEnable(0, 1);
        // SetRenderState takes a DWORD, so the fog distances travel as the bit pattern of a float;
        // a plain cast of 15.0f would pass the integer 15, which reads back as almost zero. Fog is
        // set up but off: once a test enables it, linear fog from 15 to 35 is half strong at
        // distance 25.
        const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {
            {D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1}, {D3DRENDERSTATE_CULLMODE, D3DCULL_NONE},
            {D3DRENDERSTATE_ALPHABLENDENABLE, 1},   {D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD},
            {D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID}, {D3DRENDERSTATE_COLORKEYENABLE, 0},
            {D3DRENDERSTATE_ZENABLE, 0},            {D3DRENDERSTATE_SPECULARENABLE, 0},
            {D3DRENDERSTATE_STIPPLEDALPHA, 0},      {D3DRENDERSTATE_DITHERENABLE, 0},
            {D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA}, {D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA},
            {D3DRENDERSTATE_FOGCOLOR, 0x744A00},    {D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_LINEAR},
            {D3DRENDERSTATE_FOGSTART, std::bit_cast<DWORD>(15.0f)}, {D3DRENDERSTATE_FOGEND, std::bit_cast<DWORD>(35.0f)},
            {D3DRENDERSTATE_FOGENABLE, 0},          {D3DRENDERSTATE_AMBIENT, 0xFF000077}};
        for (const auto& [state, value] : states) ASSERT_EQ(device->SetRenderState(state, value), D3D_OK);
        // Colour comes from the texture alone, while alpha is texture alpha times vertex alpha. A
        // vertex colour therefore fades a picture but does not tint it: an opaque texel with
        // vertex alpha 0x80 blends at about one half.
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    }

    // Releases in the display component's order; the checked releases leave no reference.
    void Close() {
        // The device goes first because it holds on to its target and Z buffer, and the form last
        // because DirectDraw was bound to its window. The null checks cover an Open that stopped
        // half-way, and clearing the pointers makes a second Close, as from TearDown, harmless.
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (zbuffer) zbuffer->Release();
        if (d3d) d3d->Release();
        if (back) back->Release();
        if (primary) primary->Release();
        if (dd) {
            EXPECT_EQ(dd->Release(), 0u);
        }
        device = nullptr;
        zbuffer = back = primary = nullptr;
        d3d = nullptr;
        dd = nullptr;
        form.reset();
    }

    // Depth 1.0 is the far end, so whatever is drawn next with the Z test on can pass.
    void ClearAll(D3DCOLOR colour) {
        D3DRECT r{0, 0, width_, height_};
        device->Clear(1, &r, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
    }

    // The back buffer's picture, read through Lock.
    TestImage Picture() {
        // Uses EXPECT because ASSERT does not compile in a function that returns a value.
        // Converting each pixel to 8-bit channels and dropping the alpha byte makes 16-bit and
        // 32-bit targets comparable as 0x00RRGGBB.
        TestImage image;
        DDSURFACEDESC2 d;
        EXPECT_EQ(back->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
        PixelKind kind = PixelKind::XRGB8888;
        KindOfFormat(d.ddpfPixelFormat, &kind);
        const int bytes = LayoutOf(kind).bytes;
        image.width = static_cast<int>(d.dwWidth);
        image.height = static_cast<int>(d.dwHeight);
        image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                // Rows are stepped by lPitch, which may be larger than width times bytes.
                const auto* p = static_cast<const std::uint8_t*>(d.lpSurface) + y * d.lPitch + x * bytes;
                image.pixels[static_cast<std::size_t>(y) * image.width + x] = ToArgb(kind, ReadPixel(p, bytes)) & 0xFFFFFF;
            }
        back->Unlock(nullptr);
        return image;
    }

    // Saves what was drawn next to the test and compares it with the golden picture of that name.
    void ExpectGolden(const std::string& name, const TestImage& image) {
        // Written before the comparison, so a failing test leaves its picture to look at.
        ASSERT_TRUE(WritePng(name + ".png", image));
        const std::string golden = std::string(GOLDEN_DIR) + "/" + name + ".png";
        // With the variable set to any value the golden picture is replaced first, and the
        // comparison below then reads back what was just written.
        if (std::getenv("VALMORINE_UPDATE_GOLDEN")) {
            ASSERT_TRUE(WritePng(golden, image));
        }
        TestImage expected;
        ASSERT_TRUE(ReadPng(golden, &expected)) << "no golden picture " << golden;
        // The sizes have to match before the loop, which indexes both pixel arrays with one
        // counter.
        ASSERT_EQ(expected.width, image.width);
        ASSERT_EQ(expected.height, image.height);
        // A pixel counts once, at its first channel that is more than 24 off. One pixel in a
        // thousand may differ: 128 * 96 = 12288 pixels allow 12, and a picture below 1000 pixels
        // allows none.
        int off = 0;
        for (std::size_t i = 0; i < image.pixels.size(); ++i)
            for (int shift : {0, 8, 16}) {
                const int a = static_cast<int>(image.pixels[i] >> shift & 0xFF);
                const int b = static_cast<int>(expected.pixels[i] >> shift & 0xFF);
                if (std::abs(a - b) > 24) {
                    ++off;
                    break;
                }
            }
        EXPECT_LE(off, static_cast<int>(image.pixels.size() / 1000)) << name << ": pixels that differ";
    }

    std::unique_ptr<TForm> form;
    IDirectDraw7* dd = nullptr;
    IDirectDrawSurface7* primary = nullptr;
    IDirectDrawSurface7* back = nullptr;
    IDirectDrawSurface7* zbuffer = nullptr;
    IDirect3D7* d3d = nullptr;
    IDirect3DDevice7* device = nullptr;
    int width_ = 0, height_ = 0;
};

// Channel distance of two 0x00RRGGBB colours.
inline int Distance(std::uint32_t a, std::uint32_t b) {
    // The result is the largest difference of a single channel, not a sum: 0x102030 and 0x112A30
    // differ by 1, 10 and 0, which gives 10. The top byte is ignored.
    int worst = 0;
    for (int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)));
    return worst;
}

} // namespace d3dtest
