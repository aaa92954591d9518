// The Direct3D device drawing into the back buffer, rendered headless and read back through Lock.
#include "tests/platform/d3dfixture.h"
#include "platform/graphics/renderer/glrenderer.h"

#include "platform/graphics/d3drm.h"

#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace d3dtest {
namespace {

constexpr DWORD kVertex = D3DFVF_VERTEX;     // $112
constexpr DWORD kTLVertex = D3DFVF_TLVERTEX; // $1C4

// A quad in triangle-strip order (top-left, top-right, bottom-left, bottom-right) at depth z.
void Quad(D3DVERTEX v[4], float x0, float y0, float x1, float y1, float z, float nz) {
    // Callers give y0 as the upper edge in world space, where y grows upward (y0 = 2, y1 = -2),
    // while u and v run from 0 at the top left to 1 at the bottom right. The strip's two triangles
    // share the edge between v[1] and v[2], so the vertex order must stay as it is. nz goes in
    // unscaled: the lighting test passes -2 and expects that length to count.
    v[0] = D3DVERTEX{x0, y0, z, 0, 0, nz, 0, 0};
    v[1] = D3DVERTEX{x1, y0, z, 0, 0, nz, 1, 0};
    v[2] = D3DVERTEX{x0, y1, z, 0, 0, nz, 0, 1};
    v[3] = D3DVERTEX{x1, y1, z, 0, 0, nz, 1, 1};
}

// Coordinates are screen pixels with y downward, and the far edges are exclusive: 20 to 30 covers
// columns 20 to 29. The draw runs under whatever blend, Z, fog and texture state the test has set.
// On failure the ASSERT leaves this helper alone, so the calling test goes on.
void FillTL(IDirect3DDevice7* device, float x0, float y0, float x1, float y1, D3DCOLOR colour) {
    D3DTLVERTEX v[4] = {TL(x0, y0, colour), TL(x1, y0, colour), TL(x0, y1, colour), TL(x1, y1, colour)};
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kTLVertex, v, 4, 0), D3D_OK);
}

D3DMATERIAL7 Material(D3DCOLORVALUE diffuse, D3DCOLORVALUE ambient, D3DCOLORVALUE emissive) {
    D3DMATERIAL7 m;
    m.dcvDiffuse = diffuse;
    m.dcvAmbient = ambient;
    m.dcvEmissive = emissive;
    return m;
}

// Packs 0x00RRGGBB, the form in which TestImage::At is compared, so there is no alpha. Components
// are not masked: one above 255 would spill into the channel to its left, so callers keep them
// between 0 and 255.
std::uint32_t Rgb(int r, int g, int b) { return static_cast<std::uint32_t>(r << 16 | g << 8 | b); }

TEST_F(D3DFixture, LightsWithNormalsAsGivenAndAmbientAndMaterial) {
    // Light along +z (into the screen), normals (0, 0, -2) and (0, 0, -1) side by side.
    D3DLIGHT7 light;
    light.dltType = D3DLIGHT_DIRECTIONAL;
    light.dcvDiffuse = D3DCOLORVALUE{0.2f, 0.2f, 0.2f, 1};
    light.dcvAmbient = D3DCOLORVALUE{0.1f, 0.1f, 0.1f, 1};
    // The direction has length 3, yet the expected N.L values are 2 and 1, not 6 and 3: the device
    // has to normalize the light direction while leaving the normals at the length they were
    // given.
    light.dvDirection = D3DVECTOR{0, 0, 3};
    device->SetLight(0, &light);
    device->SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFF404040);
    D3DMATERIAL7 m = Material({1, 0.5f, 0.25f, 1}, {0.5f, 0.25f, 0.125f, 1}, {0, 0, 0, 1});
    device->SetMaterial(&m);
    ClearAll(0);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    D3DVERTEX v[4];
    Quad(v, -2.5f, 2, -0.5f, -2, 0, -2);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kVertex, v, 4, 0);
    Quad(v, 0.5f, 2, 2.5f, -2, 0, -1);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kVertex, v, 4, 0);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    const TestImage image = Picture();
    // ambient (0.25 + 0.1) x material ambient + light diffuse x material diffuse x N.L
    const double a = 0.25 + 0.1;
    // Expected colour for a given N.L. The render state's ambient and the light's own ambient are
    // summed before the material's ambient scales them. For nl = 2, red is 0.5 x 0.35 + 1 x 0.2 x
    // 2 = 0.575, or 147; green comes to 73 and blue to 37. For nl = 1 the colour is 96, 48, 24.
    // The sum is capped at 1 before it is scaled to 255.
    auto expect = [&](double nl) {
        auto c = [&](double ca, double cd) { return static_cast<int>(std::lround(std::min(1.0, ca * a + cd * 0.2 * nl) * 255)); };
        return Rgb(c(0.5, 1), c(0.25, 0.5), c(0.125, 0.25));
    };
    // The tolerance of 2 takes up rounding: the ambient state 0x40 is 64/255 = 0.251, not the 0.25
    // used in the expected value.
    EXPECT_LE(Distance(image.At(40, 48), expect(2.0)), 2) << std::hex << image.At(40, 48);
    EXPECT_LE(Distance(image.At(88, 48), expect(1.0)), 2) << std::hex << image.At(88, 48);
    ExpectGolden("lit_quads", image);
}

TEST_F(D3DFixture, VertexColoursGiveTheDiffuseOfMeshVertices) {
    // Mesh vertices ($1D2) carry their own diffuse colour; the material gives ambient and emissive.
    struct MeshVertex {
        float x, y, z, nx, ny, nz;
        D3DCOLOR diffuse, specular;
        float u, v;
    };
    // The vertices are written through the raw pointer that Lock returns, so this struct must
    // match the stride of the vertex format: six floats (24 bytes), two colours (8) and two
    // texture coordinates (8).
    static_assert(sizeof(MeshVertex) == 40);
    D3DVERTEXBUFFERDESC desc;
    desc.dwFVF = D3DFVF_MESHVERTEX;
    desc.dwNumVertices = 4;
    IDirect3DVertexBuffer7* vb = nullptr;
    ASSERT_EQ(d3d->CreateVertexBuffer(&desc, &vb, 0), D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(vb->Lock(DDLOCK_WAIT, &data, nullptr), D3D_OK);
    auto* mv = static_cast<MeshVertex*>(data);
    const float xy[4][2] = {{-2, 2}, {2, 2}, {-2, -2}, {2, -2}};
    for (int i = 0; i < 4; ++i) mv[i] = MeshVertex{xy[i][0], xy[i][1], 0, 0, 0, -1, 0xFF00FF00, 0, 0, 0};
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    // The vertices have to be in place before this call, because an optimized buffer refuses any
    // later Lock with D3DERR_VERTEXBUFFEROPTIMIZED. The draws below still read it.
    ASSERT_EQ(vb->Optimize(device, 0), D3D_OK);
    EXPECT_EQ(vb->Lock(DDLOCK_WAIT, &data, nullptr), D3DERR_VERTEXBUFFEROPTIMIZED);

    D3DLIGHT7 light;
    light.dltType = D3DLIGHT_DIRECTIONAL;
    light.dcvDiffuse = D3DCOLORVALUE{0.5f, 0.5f, 0.5f, 1};
    light.dvDirection = D3DVECTOR{0, 0, 1};
    device->SetLight(0, &light);
    device->SetRenderState(D3DRENDERSTATE_AMBIENT, 0);
    // The material's diffuse is red while the vertices are green, so red in the picture would mean
    // the material was used for diffuse. Green is the vertex's 1 x light 0.5 x N.L 1 = 128, and
    // blue is the emissive 0.25 = 64, which no light scales.
    D3DMATERIAL7 m = Material({1, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0.25f, 1});
    device->SetMaterial(&m);
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    ClearAll(0);
    std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_EQ(device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, vb, 0, 4, indices, 6, 0), D3D_OK);
    // Index 4 lies outside the four vertices 0 to 3. The call after it has good indices but a
    // range that starts at vertex 1 and counts 4, which ends at 5 in a buffer of 4. Both must be
    // refused instead of reading past the buffer.
    std::uint16_t bad[3] = {0, 1, 4};
    EXPECT_EQ(device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, vb, 0, 4, bad, 3, 0), DDERR_INVALIDPARAMS);
    EXPECT_EQ(device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, vb, 1, 4, indices, 6, 0), DDERR_INVALIDPARAMS);
    const TestImage image = Picture();
    EXPECT_LE(Distance(image.At(64, 48), Rgb(0, 128, 64)), 2) << std::hex << image.At(64, 48);
    EXPECT_EQ(vb->Release(), 0u);
}

// A square texture of the given side and format.
IDirectDrawSurface7* NewTexture(IDirectDraw7* dd, int side, PixelKind kind) {
    DDSURFACEDESC2 d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = d.dwHeight = static_cast<DWORD>(side);
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY;
    d.ddpfPixelFormat = FormatOf(kind);
    IDirectDrawSurface7* t = nullptr;
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void. The
    // caller gets the one reference and has to release it; the tests check that this release
    // returns 0.
    EXPECT_EQ(dd->CreateSurface(&d, &t, nullptr), DD_OK);
    return t;
}

// An 8x8 texture of distinct colours with magenta (the key) on a diagonal pattern.
IDirectDrawSurface7* MakeTexture(IDirectDraw7* dd, std::uint32_t key) {
    IDirectDrawSurface7* t = NewTexture(dd, 8, PixelKind::ARGB8888);
    DDSURFACEDESC2 l;
    EXPECT_EQ(t->Lock(nullptr, &l, DDLOCK_WAIT, nullptr), DD_OK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // The key sits where x + y is 0, 5 or 10, which is 12 of the 64 texels. The others
            // have blue 0x40 and red and green from 16 to 240, so no two of them are alike and
            // none equals magenta. Texel (3, 3), for instance, is 112, 112, 64.
            const std::uint32_t c = (x + y) % 5 == 0 ? key : 0xFF000000u | Rgb(x * 32 + 16, y * 32 + 16, 0x40);
            WritePixel(static_cast<std::uint8_t*>(l.lpSurface) + y * l.lPitch + x * 4, 4, c);
        }
    t->Unlock(nullptr);
    DDCOLORKEY k{key, key};
    t->SetColorKey(DDCKEY_SRCBLT, &k);
    return t;
}

// The same colours as MakeTexture writes, without alpha, for comparing with a picture. It knows
// nothing of the key, so callers must test (x + y) % 5 first.
std::uint32_t Texel(int x, int y) { return Rgb(x * 32 + 16, y * 32 + 16, 0x40); }

TEST_F(D3DFixture, TexturedQuadsSampleTexelForTexelWithAndWithoutColourKey) {
    IDirectDrawSurface7* texture = MakeTexture(dd, 0xFFFF00FF);
    ClearAll(0x202020);
    device->SetTexture(0, texture);
    // Quads at their own size with the half-texel shift of the sprite draws.
    auto quad = [&](float x, float y) {
        // The shift is half a texel, 1/16 of the texture. Pixel k is sampled at its centre, k +
        // 0.5 texels, and the shift takes that back to k, exactly on the border between texels k -
        // 1 and k. The expected picture has texel k there, so the sampling must come down on the
        // upper side of the border.
        const float du = 0.5f / 8, dv = 0.5f / 8;
        D3DTLVERTEX v[4] = {TL(x, y, 0xFF00FF00, -du, -dv), TL(x + 8, y, 0xFF00FF00, 1 - du, -dv),
                            TL(x, y + 8, 0xFF00FF00, -du, 1 - dv), TL(x + 8, y + 8, 0xFF00FF00, 1 - du, 1 - dv)};
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kTLVertex, v, 4, 0);
    };
    // The vertices are pure green, so a texel multiplied by them would lose its red and blue. The
    // expected values are the bare texels, which shows that the vertex colour stays out of the
    // result here and only its alpha counts.
    device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 0);
    quad(10, 10);
    device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 1);
    quad(30, 10);
    // A quad twice the size without the shift, tiled twice across (WRAP addressing).
    D3DTLVERTEX big[4] = {TL(50, 10, 0xFF00FF00, 0, 0), TL(82, 10, 0xFF00FF00, 2, 0), TL(50, 26, 0xFF00FF00, 0, 1),
                          TL(82, 26, 0xFF00FF00, 2, 1)};
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kTLVertex, big, 4, 0);
    // Half transparent through the vertex alpha.
    device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 0);
    D3DTLVERTEX half[4] = {TL(10, 40, 0x8000FF00, 0, 0), TL(18, 40, 0x8000FF00, 1, 0), TL(10, 48, 0x8000FF00, 0, 1),
                           TL(18, 48, 0x8000FF00, 1, 1)};
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kTLVertex, half, 4, 0);
    // Direct3D 7 holds a reference to the texture that is set on a stage, so it is taken off
    // before the test expects its own Release to return 0.
    device->SetTexture(0, nullptr);
    const TestImage image = Picture();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool keyed = (x + y) % 5 == 0;
            EXPECT_EQ(image.At(10 + x, 10 + y), keyed ? Rgb(255, 0, 255) : Texel(x, y)) << x << "," << y;
            EXPECT_EQ(image.At(30 + x, 10 + y), keyed ? Rgb(0x20, 0x20, 0x20) : Texel(x, y)) << x << "," << y;
        }
    EXPECT_EQ(image.At(9, 10), Rgb(0x20, 0x20, 0x20));
    EXPECT_EQ(image.At(18, 17), Rgb(0x20, 0x20, 0x20));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            // The quad is 32 pixels wide for 16 texels and 16 high for 8, so a texel covers 2 x 2
            // pixels and the second copy starts at column 16: x = 20 gives texel 10 % 8 = 2.
            // Pixels of key texels are skipped and not checked in this quad.
            const int tx = (x / 2) % 8, ty = y / 2;
            if ((tx + ty) % 5 == 0) continue;
            EXPECT_EQ(image.At(50 + x, 10 + y), Texel(tx, ty)) << x << "," << y;
        }
    // Texel (3, 3) at half strength over the 0x20 background. The shift and the mask 0x7F7F7F
    // halve the three channels at once without a bit crossing into the next one: 112, 112, 64
    // becomes 56, 56, 32, and adding 16 to each gives 72, 72, 48. Alpha 0x80 is a little over one
    // half, hence the tolerance.
    EXPECT_LE(Distance(image.At(13, 43), (Texel(3, 3) >> 1 & 0x7F7F7F) + 0x101010), 2);
    ExpectGolden("textured_keys", image);
    EXPECT_EQ(texture->Release(), 0u);
}

// Keyed draws that blend are drawn without a per-pixel key test when the key texels could change
// nothing; with a Z write the test is kept. Both must give the same picture, for the key of the moment.
TEST_F(D3DFixture, KeyedBlendedDrawsMatchWithAndWithoutTheKeyTest) {
    IDirectDrawSurface7* texture = MakeTexture(dd, 0xFFFF00FF);
    ClearAll(0x305070);
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
    auto quad = [&](float x, float y) {
        D3DTLVERTEX v[4] = {TL(x, y, 0xA0C0FFC0, 0, 0), TL(x + 8, y, 0xA0C0FFC0, 1, 0), TL(x, y + 8, 0xA0C0FFC0, 0, 1),
                            TL(x + 8, y + 8, 0xA0C0FFC0, 1, 1)};
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kTLVertex, v, 4, 0);
    };
    struct Case {
        DWORD src, dst, colourOp, alphaOp;
    };
    // In the first three cases a key texel turned into transparent black adds nothing and leaves
    // the target whole. In the fourth the alpha comes from the vertex, 0xA0, whatever the texel
    // holds: a black texel would still scale the target by 1 - 160/255 = 0.37, so blue 0x70 would
    // drop to about 42. There the key texels really have to be discarded.
    const Case cases[] = {{D3DBLEND_ONE, D3DBLEND_ONE, D3DTOP_SELECTARG1, D3DTOP_MODULATE},
                          {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, D3DTOP_MODULATE},
                          {D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DTOP_SELECTARG1, D3DTOP_SELECTARG1},
                          {D3DBLEND_ONE, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, D3DTOP_SELECTARG2}};
    // The second key is the colour of texel (1, 1), so in the second row that one texel disappears
    // and the magenta ones are drawn. The texture has already been drawn with the first key by
    // then, so anything prepared for the old key must not be used again.
    const DWORD keys[] = {0xFFFF00FF, 0xFF000000u | Texel(1, 1)};
    float y = 4;
    for (DWORD key : keys) {
        DDCOLORKEY k{key, key};
        texture->SetColorKey(DDCKEY_SRCBLT, &k);
        float x = 4;
        for (const Case& c : cases) {
            device->SetRenderState(D3DRENDERSTATE_SRCBLEND, c.src);
            device->SetRenderState(D3DRENDERSTATE_DESTBLEND, c.dst);
            device->SetTextureStageState(0, D3DTSS_COLOROP, c.colourOp);
            device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
            // Each case is drawn twice, ten pixels apart: first without Z, then with Z writes on.
            // The Z function is ALWAYS, so the second draw cannot lose pixels to the depth test,
            // and a difference between the two can only come from how the key was handled.
            device->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
            quad(x, y);
            device->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
            device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
            quad(x, y + 10);
            x += 12;
        }
        y += 24;
    }
    device->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 0);
    device->SetTexture(0, nullptr);
    const TestImage image = Picture();
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 4; ++i)
            for (int ty = 0; ty < 8; ++ty)
                for (int tx = 0; tx < 8; ++tx) {
                    const int px = 4 + i * 12 + tx, py = 4 + row * 24 + ty;
                    EXPECT_EQ(image.At(px, py), image.At(px, py + 10)) << row << " " << i << " " << tx << "," << ty;
                    // Key of the row: magenta on the diagonals in row 0, the single texel (1, 1)
                    // in row 1. These pixels must still hold the clear colour 0x305070. Comparing
                    // the two draws alone would miss a mistake that both of them share.
                    const bool keyed = row == 0 ? (tx + ty) % 5 == 0 : tx == 1 && ty == 1;
                    if (keyed) {
                        EXPECT_EQ(image.At(px, py), Rgb(0x30, 0x50, 0x70)) << row << " " << i;
                    }
                }
    EXPECT_EQ(texture->Release(), 0u);
}

// A keyed picture's four corners drawn as one triangle twice over are not taken for a quad: the
// pixels are those of the triangle drawn once.
TEST_F(D3DFixture, AKeyedTriangleDrawnTwiceOverFourCornersStaysATriangle) {
    IDirectDrawSurface7* picture = NewTexture(dd, 16, PixelKind::XRGB8888);
    DDSURFACEDESC2 l;
    ASSERT_EQ(picture->Lock(nullptr, &l, DDLOCK_WAIT, nullptr), DD_OK);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The coloured block covers columns 4 to 11 and rows 6 to 13; everything around it is
            // 0, which is also the key set below. Blue is 0x60 throughout the block, so no texel
            // inside it can be taken for the key.
            const bool inside = x >= 4 && x < 12 && y >= 6 && y < 14;
            WritePixel(static_cast<std::uint8_t*>(l.lpSurface) + y * l.lPitch + x * 4, 4,
                       inside ? Rgb(x * 16, y * 16, 0x60) : 0u);
        }
    picture->Unlock(nullptr);
    DDCOLORKEY k{0, 0};
    picture->SetColorKey(DDCKEY_SRCBLT, &k);
    D3DVERTEXBUFFERDESC desc;
    desc.dwFVF = kTLVertex;
    desc.dwNumVertices = 4;
    IDirect3DVertexBuffer7* vb = nullptr;
    ASSERT_EQ(d3d->CreateVertexBuffer(&desc, &vb, 0), D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(vb->Lock(DDLOCK_WAIT, &data, nullptr), D3D_OK);
    const D3DTLVERTEX corners[4] = {TL(10, 10, 0xFFFFFFFF, 0, 0), TL(26, 10, 0xFFFFFFFF, 1, 0),
                                    TL(10, 26, 0xFFFFFFFF, 0, 1), TL(26, 26, 0xFFFFFFFF, 1, 1)};
    std::memcpy(data, corners, sizeof corners);
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    ClearAll(Rgb(0x20, 0x30, 0x40));
    device->SetTexture(0, picture);
    device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // Six indices are what a quad would have too, but these name only corners 0, 3 and 1, the
    // upper right half. Corner 2 is in the buffer and never used. Blending is off, so the second
    // triangle repeats the pixels of the first and the result equals a single draw.
    std::uint16_t twice[6] = {0, 3, 1, 0, 3, 1};
    ASSERT_EQ(device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, vb, 0, 4, twice, 6, 0), D3D_OK);
    D3DTLVERTEX once[3] = {corners[0], corners[3], corners[1]};
    // The single triangle goes 40 pixels to the right, where the 16-pixel squares do not overlap,
    // so the two can be compared pixel by pixel in one picture.
    for (D3DTLVERTEX& v : once) v.sx += 40;
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, kTLVertex, once, 3, 0), D3D_OK);
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 0);
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    const TestImage image = Picture();
    int wrong = 0;
    for (int y = 10; y < 26; ++y)
        for (int x = 10; x < 26; ++x)
            if (image.At(x, y) != image.At(x + 40, y)) ++wrong;
    EXPECT_EQ(wrong, 0);
    // Texel (10, 7) and texel (6, 12) are both in the coloured block. The first has x above y and
    // lies in the triangle; the second lies on corner 2's side, so it would show its colour if the
    // draw had been widened to the whole square.
    EXPECT_EQ(image.At(10 + 10, 10 + 7), Rgb(10 * 16, 7 * 16, 0x60)); // above the diagonal: drawn
    EXPECT_EQ(image.At(10 + 6, 10 + 12), Rgb(0x20, 0x30, 0x40));      // below it: not
    EXPECT_EQ(vb->Release(), 0u);
    EXPECT_EQ(picture->Release(), 0u);
}

// A picture with key-coloured margins, as most sprites have: each of its quads is drawn texel for
// texel, wherever, however large, mirrored or wrapped it is, and keyed blits of it likewise.
TEST_F(D3DFixture, KeyedSpritesWithKeyMarginsDrawTexelForTexel) {
    constexpr int kSide = 16;
    // The one description of the picture, used both to fill the surface and to work out the
    // expected pixels. A result of 0 means key, which is unambiguous because the coloured texels
    // have blue 0x60 or 0xE0. With extra set, a lone coloured texel at (15, 7) stretches the
    // coloured area out to the right edge, and holes at (x + y) % 4 == 0 put key texels inside the
    // block as well.
    auto texel = [](int x, int y, bool extra) -> std::uint32_t {
        if (extra && x == 15 && y == 7) return Rgb(0x90, 0x10, 0xE0);
        if (x < 4 || x >= 12 || y < 6 || y >= 14 || (x + y) % 4 == 0) return 0; // the key, black
        return Rgb(x * 16, y * 16, 0x60);
    };
    auto make = [&](bool extra) {
        IDirectDrawSurface7* t = NewTexture(dd, kSide, PixelKind::XRGB8888);
        DDSURFACEDESC2 l;
        EXPECT_EQ(t->Lock(nullptr, &l, DDLOCK_WAIT, nullptr), DD_OK);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                WritePixel(static_cast<std::uint8_t*>(l.lpSurface) + y * l.lPitch + x * 4, 4, texel(x, y, extra));
        t->Unlock(nullptr);
        DDCOLORKEY k{0, 0};
        t->SetColorKey(DDCKEY_SRCBLT, &k);
        return t;
    };
    IDirectDrawSurface7* pictures[2] = {make(false), make(true)};
    struct Case {
        int picture;
        float x, y, w, h, u0, u1, v0, v1;
        bool additive; // key texels as transparent black, else discarded
    };
    const float s = 0.5f / kSide;
    const Case cases[] = {
        {0, 10, 10, 16, 16, -s, 1 - s, -s, 1 - s, true},   // the sprites' half-texel shift, added
        {0, 40, 10, 16, 16, 0, 1, 0, 1, false},            // texel for texel, keyed
        {0, -6, -8, 16, 16, -s, 1 - s, -s, 1 - s, true},   // across the top left corner
        {0, 70, 4, 32, 32, 0, 1, 0, 1, false},             // twice the size
        {0, 10, 40, 16, 16, 1, 0, 1, 0, true},             // mirrored both ways
        {0, 40, 40, 16, 16, -3.0f / kSide, 13.0f / kSide, 0, 1, false},        // wrapped across
        {1, 40, 60, 16, 16, -3.0f / kSide, 13.0f / kSide, 2.0f / kSide, 18.0f / kSide, false},
        {0, 104, 10, 16, 16, 0, 2, 0, 1, true},            // two across in one
        {1, 120, 70, 16, 16, -s, 1 - s, -s, 1 - s, true},  // across the right edge
    };
    const std::uint32_t background = Rgb(0x20, 0x30, 0x40);
    ClearAll(background);
    TestImage expected;
    expected.width = kWidth;
    expected.height = kHeight;
    expected.pixels.assign(static_cast<std::size_t>(kWidth) * kHeight, background);
    device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 1);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    // Adds channel by channel and caps at 0xFF, as additive blending does. Texel row 13 has green
    // 0xD0, and with the background's 0x30 that is 0x100: without the cap it would carry into red.
    auto add = [](std::uint32_t a, std::uint32_t b) {
        std::uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8)
            out |= std::min<std::uint32_t>((a >> shift & 0xFF) + (b >> shift & 0xFF), 0xFF) << shift;
        return out;
    };
    for (const Case& c : cases) {
        device->SetTexture(0, pictures[c.picture]);
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, c.additive ? 1 : 0);
        D3DTLVERTEX v[4] = {TL(c.x, c.y, 0xFFFFFFFF, c.u0, c.v0), TL(c.x + c.w, c.y, 0xFFFFFFFF, c.u1, c.v0),
                            TL(c.x, c.y + c.h, 0xFFFFFFFF, c.u0, c.v1),
                            TL(c.x + c.w, c.y + c.h, 0xFFFFFFFF, c.u1, c.v1)};
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kTLVertex, v, 4, 0), D3D_OK);
        // Pixel k of the quad samples at its centre, past the edge the sprite nudge moves back.
        auto sampled = [](float t0, float t1, int n, int k) {
            // Texel under pixel k of an edge n pixels long. The extra 1/256 of a pixel settles
            // samples that fall exactly on a texel border. With the half-texel shift, pixel 0
            // comes to -0.5 + 0.5 + 0.004 and gives texel 0. At twice the size, pixels 0 and 1
            // give texel 0, and pixels 2 and 3 give texel 1. Mirrored, pixel 0 gives 15.496, texel
            // 15.
            const double t = (t0 + (t1 - t0) * (k + 0.5 + 1.0 / 256) / n) * kSide;
            // The remainder of a negative number is negative in C++, so kSide is added before the
            // second remainder. A coordinate of -2.5 has floor -3, which wraps to texel 13.
            return ((static_cast<int>(std::floor(t)) % kSide) + kSide) % kSide;
        };
        for (int j = 0; j < static_cast<int>(c.h); ++j)
            for (int k = 0; k < static_cast<int>(c.w); ++k) {
                const int px = static_cast<int>(c.x) + k, py = static_cast<int>(c.y) + j;
                // Two of the quads hang over the edge of the target. The expected picture is a
                // plain array, so those pixels must be dropped before it is indexed.
                if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) continue;
                const std::uint32_t t = texel(sampled(c.u0, c.u1, static_cast<int>(c.w), k),
                                              sampled(c.v0, c.v1, static_cast<int>(c.h), j), c.picture == 1);
                // A key texel leaves the background in both modes: discarded when blending is off,
                // and adding black when it is on. So the expected picture needs no case of its own
                // for it.
                if (t == 0) continue;
                std::uint32_t& p = expected.pixels[static_cast<std::size_t>(py) * kWidth + px];
                p = c.additive ? add(p, t) : t;
            }
    }
    // A texel written into the margin afterwards is drawn too.
    DDSURFACEDESC2 l;
    ASSERT_EQ(pictures[0]->Lock(nullptr, &l, DDLOCK_WAIT, nullptr), DD_OK);
    // One row down and four bytes in is texel (1, 1), well outside the coloured block. The picture
    // has been drawn several times by now, so if the extent of its coloured part was remembered,
    // that has to be worked out again after this Lock.
    WritePixel(static_cast<std::uint8_t*>(l.lpSurface) + l.lPitch + 4, 4, Rgb(0xF0, 0xF0, 0x10));
    pictures[0]->Unlock(nullptr);
    device->SetTexture(0, pictures[0]);
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    D3DTLVERTEX later[4] = {TL(4, 76, 0xFFFFFFFF, 0, 0), TL(20, 76, 0xFFFFFFFF, 1, 0), TL(4, 92, 0xFFFFFFFF, 0, 1),
                            TL(20, 92, 0xFFFFFFFF, 1, 1)};
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kTLVertex, later, 4, 0), D3D_OK);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (const std::uint32_t t = x == 1 && y == 1 ? Rgb(0xF0, 0xF0, 0x10) : texel(x, y, false))
                expected.pixels[static_cast<std::size_t>(76 + y) * kWidth + 4 + x] = t;
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 0);
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    // Keyed blits of all of it, of a part cutting into its margins, and of a part that is key only.
    const RECT from[] = {{0, 0, kSide, kSide}, {6, 2, 14, 9}, {0, 2, 4, kSide}};
    const int at[][2] = {{70, 60}, {92, 60}, {104, 60}};
    for (int i = 0; i < 3; ++i) {
        // The target has the same size as the source part, so the blit does not stretch and one
        // texel lands on one pixel.
        RECT to{at[i][0], at[i][1], at[i][0] + from[i].right - from[i].left, at[i][1] + from[i].bottom - from[i].top};
        RECT f = from[i];
        ASSERT_EQ(back->Blt(&to, pictures[0], &f, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
        for (int y = f.top; y < f.bottom; ++y)
            for (int x = f.left; x < f.right; ++x)
                if (const std::uint32_t t = x == 1 && y == 1 ? Rgb(0xF0, 0xF0, 0x10) : texel(x, y, false))
                    expected.pixels[static_cast<std::size_t>(to.top + y - f.top) * kWidth + to.left + x - f.left] = t;
    }
    const TestImage image = Picture();
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (image.At(x, y) != expected.At(x, y) && wrong++ < 8)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << image.At(x, y) << " for "
                              << expected.At(x, y);
    EXPECT_EQ(wrong, 0);
    for (IDirectDrawSurface7* p : pictures) EXPECT_EQ(p->Release(), 0u);
}

TEST_F(D3DFixture, BlendsByAlphaAndAdditively) {
    ClearAll(0x404040);
    // Blends by source alpha, as the fixture leaves the state. Alpha 0x80 gives red 128 + 32 = 160
    // and leaves 32 of the background's 64 in green and blue.
    FillTL(device, 10, 10, 40, 40, 0x80FF0000);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    // With ONE and ONE the small alpha 0x10 plays no part: green goes from 0x40 to 0x80 on the
    // bare background, and from 32 to 96 where the square lies over the red one.
    FillTL(device, 30, 30, 60, 60, 0x10004000);
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    FillTL(device, 70, 10, 100, 40, 0x10000080);
    const TestImage image = Picture();
    EXPECT_LE(Distance(image.At(15, 15), Rgb(160, 32, 32)), 1) << std::hex << image.At(15, 15);
    EXPECT_EQ(image.At(50, 50), Rgb(0x40, 0x80, 0x40));
    EXPECT_LE(Distance(image.At(35, 35), Rgb(160, 32 + 64, 32)), 1) << std::hex << image.At(35, 35);
    EXPECT_EQ(image.At(80, 20), Rgb(0, 0, 0x80));
    ExpectGolden("blending", image);
}

TEST_F(D3DFixture, FogsLinearlyByEyeDepth) {
    device->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0xFF0000FF);
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    // Only the emissive colour is set, so the quads are plain red whatever the lights do, and a
    // change in the picture comes from the fog.
    D3DMATERIAL7 m = Material({0, 0, 0, 1}, {0, 0, 0, 1}, {1, 0, 0, 1});
    device->SetMaterial(&m);
    ClearAll(0);
    // Eye depths 10, 25 and 40: unfogged, half and fully fogged (start 15, end 35).
    const float depths[] = {10, 25, 40};
    const float xs[] = {-0.3f, 0, 0.3f};
    for (int i = 0; i < 3; ++i) {
        // Position and size are multiplied by the depth w, which the perspective division takes
        // out again: the three quads come out equally large, side by side. The world z is w - 10
        // because the eye stands 10 units in front of z = 0.
        const float w = depths[i], h = 0.05f * w, x = xs[i] * w;
        D3DVERTEX v[4];
        Quad(v, x - h, h, x + h, -h, w - 10, -1);
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kVertex, v, 4, 0);
    }
    // Pre-transformed vertices at the rhw of the sprite draws (eye depth 5) are not fogged.
    FillTL(device, 56, 70, 72, 80, 0xFF00FF00);
    const TestImage image = Picture();
    // The fog factor is (35 - depth) / 20, held between 0 and 1. Depth 10 gives 1 and stays red;
    // depth 25 gives 0.5, so red and the blue fog colour are about 128 each; depth 40 gives 0, all
    // fog.
    EXPECT_LE(Distance(image.At(26, 48), Rgb(255, 0, 0)), 1) << std::hex << image.At(26, 48);
    EXPECT_LE(Distance(image.At(64, 48), Rgb(128, 0, 128)), 2) << std::hex << image.At(64, 48);
    EXPECT_LE(Distance(image.At(102, 48), Rgb(0, 0, 255)), 1) << std::hex << image.At(102, 48);
    EXPECT_EQ(image.At(64, 75), Rgb(0, 255, 0));
    ExpectGolden("fog", image);
}

TEST_F(D3DFixture, WireframeCullingAndFlatShading) {
    ClearAll(0);
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    // Left: wireframe triangle. Middle: two triangles under counter-clockwise culling, only the
    // clockwise one (on screen) stays. Right: a flat-shaded triangle takes its first vertex's colour.
    device->SetRenderState(D3DRENDERSTATE_FILLMODE, D3DFILL_WIREFRAME);
    D3DTLVERTEX wire[3] = {TL(4, 10, 0xFFFFFFFF), TL(40, 10, 0xFFFFFFFF), TL(4, 60, 0xFFFFFFFF)};
    device->DrawPrimitive(D3DPT_TRIANGLELIST, kTLVertex, wire, 3, 0);
    device->SetRenderState(D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
    // With y pointing down, going right and then down to the left is clockwise. The blue triangle
    // below goes down first and then up to the right, which is counter-clockwise, so D3DCULL_CCW
    // drops it.
    D3DTLVERTEX cw[3] = {TL(50, 10, 0xFFFF0000), TL(80, 10, 0xFFFF0000), TL(50, 40, 0xFFFF0000)};
    D3DTLVERTEX ccw[3] = {TL(50, 50, 0xFF0000FF), TL(50, 80, 0xFF0000FF), TL(80, 50, 0xFF0000FF)};
    device->DrawPrimitive(D3DPT_TRIANGLELIST, kTLVertex, cw, 3, 0);
    device->DrawPrimitive(D3DPT_TRIANGLELIST, kTLVertex, ccw, 3, 0);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
    // The strip's triangles start at vertex 0 (green) and vertex 1 (red). The probe for the second
    // one sits next to the white vertex 3, where shading by the last or nearest vertex would show.
    D3DTLVERTEX flat[4] = {TL(90, 10, 0xFF00FF00), TL(120, 10, 0xFFFF0000), TL(90, 40, 0xFF0000FF),
                           TL(120, 40, 0xFFFFFFFF)};
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kTLVertex, flat, 4, 0);
    device->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
    const TestImage image = Picture();
    EXPECT_EQ(image.At(10, 20), 0u);             // inside the wireframe triangle
    EXPECT_EQ(image.At(20, 10), Rgb(255, 255, 255)); // its top edge
    EXPECT_EQ(image.At(4, 30), Rgb(255, 255, 255));  // its left edge
    EXPECT_EQ(image.At(55, 15), Rgb(255, 0, 0));
    EXPECT_EQ(image.At(55, 55), 0u);
    EXPECT_EQ(image.At(95, 15), Rgb(0, 255, 0));  // first triangle: its first vertex
    EXPECT_EQ(image.At(117, 37), Rgb(255, 0, 0)); // second triangle of the strip: its first vertex
    ExpectGolden("wire_cull_flat", image);
}

TEST_F(D3DFixture, ZTestsNearerOverFartherInEitherOrder) {
    device->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    ClearAll(0);
    D3DMATERIAL7 red = Material({0, 0, 0, 1}, {0, 0, 0, 1}, {1, 0, 0, 1});
    D3DMATERIAL7 blue = Material({0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 1});
    D3DVERTEX v[4];
    // Left pair: far first; right pair: near first. Near is red at eye depth 12, far blue at 20.
    device->SetMaterial(&blue);
    // On screen the blue quad spans about columns 45 to 60 and the red one 48 to 63, so column 50
    // is covered by both and column 46 by blue alone. The right pair mirrors this, with 78 covered
    // by both and 82 by blue alone. Red must win in both, though it is drawn second on the left
    // and first on the right.
    Quad(v, -3.0f, 1, -0.5f, -1, 10, -1);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kVertex, v, 4, 0);
    device->SetMaterial(&red);
    Quad(v, -1.5f, 0.5f, 0, -0.5f, 2, -1);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kVertex, v, 4, 0);
    Quad(v, 0, 0.5f, 1.5f, -0.5f, 2, -1);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kVertex, v, 4, 0);
    device->SetMaterial(&blue);
    Quad(v, 0.5f, 1, 3.0f, -1, 10, -1);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kVertex, v, 4, 0);
    // A 2D draw with the Z test left on writes depth 0 and hides what comes behind it.
    FillTL(device, 60, 80, 70, 90, 0xFF00FF00);
    device->SetMaterial(&red);
    // This red quad covers the green fill and reaches above it. Row 85 lies in the fill and must
    // stay green, while row 75 is above it and shows that the red quad was really drawn.
    Quad(v, -0.5f, -3.0f, 0.5f, -5.5f, 2, -1);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kVertex, v, 4, 0);
    const TestImage image = Picture();
    EXPECT_EQ(image.At(50, 48), Rgb(255, 0, 0));
    EXPECT_EQ(image.At(78, 48), Rgb(255, 0, 0));
    EXPECT_EQ(image.At(46, 48), Rgb(0, 0, 255));
    EXPECT_EQ(image.At(82, 48), Rgb(0, 0, 255));
    EXPECT_EQ(image.At(65, 85), Rgb(0, 255, 0));
    EXPECT_EQ(image.At(65, 75), Rgb(255, 0, 0));
    ExpectGolden("ztest", image);
}

TEST_F(D3DFixture, PretransformedVerticesLandOnDirect3DPixelCentres) {
    ClearAll(0);
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    // The rectangle outline of the 2D drawing: (x1, y1), (x2, y1), (x2, y2), (x1, y2), (x1, y1 - 1).
    const D3DCOLOR c = 0xFFFFFFFF;
    // Direct3D leaves out the last pixel of a line. The strip therefore ends at (5, 4), one above
    // its start: the closing side then reaches down to row 5 with its last drawn pixel, and (5, 4)
    // itself stays black, which the loop below checks.
    D3DTLVERTEX outline[5] = {TL(5, 5, c), TL(15, 5, c), TL(15, 15, c), TL(5, 15, c), TL(5, 4, c)};
    ASSERT_EQ(device->DrawPrimitive(D3DPT_LINESTRIP, kTLVertex, outline, 5, 0), D3D_OK);
    FillTL(device, 20, 20, 30, 26, 0xFFFF0000);
    D3DTLVERTEX point = TL(40, 40, 0xFF00FF00);
    device->DrawPrimitive(D3DPT_POINTLIST, kTLVertex, &point, 1, 0);
    D3DTLVERTEX line[2] = {TL(50, 50, 0xFF0000FF), TL(60, 50, 0xFF0000FF)};
    device->DrawPrimitive(D3DPT_LINELIST, kTLVertex, line, 2, 0);
    const TestImage image = Picture();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool onOutline = x >= 5 && x <= 15 && y >= 5 && y <= 15 && (x == 5 || x == 15 || y == 5 || y == 15);
            const bool inFill = x >= 20 && x < 30 && y >= 20 && y < 26;
            EXPECT_EQ(image.At(x, y), onOutline ? Rgb(255, 255, 255) : inFill ? Rgb(255, 0, 0) : 0u) << x << "," << y;
        }
    EXPECT_EQ(image.At(40, 40), Rgb(0, 255, 0));
    // OR-ing the four neighbours checks them at once: the result is 0 only if all of them are
    // black, so the point is a single pixel.
    EXPECT_EQ(image.At(41, 40) | image.At(40, 41) | image.At(39, 40) | image.At(40, 39), 0u);
    for (int x = 48; x < 63; ++x) EXPECT_EQ(image.At(x, 50), x >= 50 && x < 60 ? Rgb(0, 0, 255) : 0u) << x;
    EXPECT_EQ(image.At(55, 49) | image.At(55, 51), 0u);
    ExpectGolden("pixel_centres", image);
}

IDirectDrawSurface7* MakeSprite(IDirectDraw7* dd) {
    // 16x16 yellow with a black (keyed) 4x4 centre, in the display's format.
    DDSURFACEDESC2 d;
    // DDSD_PIXELFORMAT is left out, so the surface takes the display's format. The code below asks
    // the locked surface what that is and sizes and converts its pixels accordingly, instead of
    // assuming four bytes.
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = d.dwHeight = 16;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    IDirectDrawSurface7* s = nullptr;
    EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), DD_OK);
    DDSURFACEDESC2 l;
    EXPECT_EQ(s->Lock(nullptr, &l, DDLOCK_WAIT, nullptr), DD_OK);
    PixelKind kind = PixelKind::XRGB8888;
    KindOfFormat(l.ddpfPixelFormat, &kind);
    const int bytes = LayoutOf(kind).bytes;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool hole = x >= 6 && x < 10 && y >= 6 && y < 10;
            WritePixel(static_cast<std::uint8_t*>(l.lpSurface) + y * l.lPitch + x * bytes, bytes,
                       FromArgb(kind, hole ? 0xFF000000 : 0xFFFFFF00));
        }
    s->Unlock(nullptr);
    DDCOLORKEY k{0, 0};
    s->SetColorKey(DDCKEY_SRCBLT, &k);
    return s;
}

TEST_F(D3DFixture, KeyedBlitsInterleaveWithDrawsInIssueOrder) {
    IDirectDrawSurface7* sprite = MakeSprite(dd);
    ClearAll(0x101010);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // Draws and blits take different ways into the back buffer, so whatever was drawn before a
    // blit must be in place before it, and later draws must come on top. The three layers overlap
    // here: red from 10 to 49, the sprite from 20 to 35, blue from 30 to 59.
    FillTL(device, 10, 10, 50, 50, 0xFFFF0000);
    ASSERT_EQ(back->BltFast(20, 20, sprite, nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
    FillTL(device, 30, 30, 60, 60, 0xFF0000FF);
    ASSERT_EQ(back->BltFast(70, 20, sprite, nullptr, DDBLTFAST_NOCOLORKEY), DD_OK);
    // Clipped at the right and bottom edges.
    ASSERT_EQ(back->BltFast(120, 88, sprite, nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    const TestImage image = Picture();
    EXPECT_EQ(image.At(22, 22), Rgb(255, 255, 0));
    EXPECT_EQ(image.At(27, 27), Rgb(255, 0, 0)); // the keyed centre shows the red quad
    EXPECT_EQ(image.At(33, 33), Rgb(0, 0, 255)); // the blue quad lies over the sprite
    EXPECT_EQ(image.At(12, 12), Rgb(255, 0, 0));
    EXPECT_EQ(image.At(77, 27), 0u);             // unkeyed: the black centre is copied
    EXPECT_EQ(image.At(72, 22), Rgb(255, 255, 0));
    // The sprite starts at (120, 88), so only its top left 8 x 8 pixels fit. Pixel (121, 89) is
    // its yellow (1, 1), and (127, 95) is (7, 7), inside the black centre, where the key lets the
    // background through.
    EXPECT_EQ(image.At(121, 89), Rgb(255, 255, 0));
    EXPECT_EQ(image.At(127, 95), Rgb(0x10, 0x10, 0x10)); // keyed
    EXPECT_EQ(image.At(119, 95), Rgb(0x10, 0x10, 0x10));
    ExpectGolden("blits_in_scene", image);
    EXPECT_EQ(sprite->Release(), 0u);
}

TEST_F(D3DFixture, BackBufferCopiesOntoItselfAsFromTheUnchangedPicture) {
    // A pattern written through Lock, then the field's shake (one copy) and noise (a copy per row).
    DDSURFACEDESC2 l;
    ASSERT_EQ(back->Lock(nullptr, &l, DDLOCK_WAIT, nullptr), DD_OK);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            WritePixel(static_cast<std::uint8_t*>(l.lpSurface) + y * l.lPitch + x * 4, 4,
                       Rgb(x * 2, y * 2, (x * 7 + y * 13) & 0xFF));
    ASSERT_EQ(back->Unlock(nullptr), DD_OK);
    TestImage expected = Picture();
    EXPECT_EQ(expected.At(5, 7), Rgb(10, 14, (35 + 91) & 0xFF));

    // Source and destination overlap, shifted by 3 columns and 2 rows. A copy running top to
    // bottom in place would read rows it had already overwritten. The expected picture reads from
    // one image and writes to another, so it shows a copy taken from an untouched source.
    RECT field{10, 10, 70, 60};
    ASSERT_EQ(back->BltFast(13, 12, back, &field, DDBLTFAST_NOCOLORKEY), DD_OK);
    TestImage shaken = expected;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x)
            shaken.pixels[static_cast<std::size_t>(12 + y) * width_ + 13 + x] = expected.At(10 + x, 10 + y);
    ASSERT_EQ(Picture().pixels, shaken.pixels);

    TestImage noisy = shaken;
    for (int y = 0; y < height_; ++y) {
        // The shift lies between -10 and 10: row 0 gets -10 and row 1 gets 37 % 21 - 10 = 6. The
        // source row is cut so that the target stays inside the picture: row 0 copies columns 10
        // to 127 to column 0, row 1 copies columns 0 to 121 to column 6. Pixels the copy does not
        // reach keep their old value.
        const int shift = (y * 37) % 21 - 10;
        RECT row{shift < 0 ? -shift : 0, y, shift < 0 ? width_ : width_ - shift, y + 1};
        ASSERT_EQ(back->BltFast(shift < 0 ? 0 : shift, y, back, &row, DDBLTFAST_NOCOLORKEY), DD_OK);
        for (int x = row.left; x < row.right; ++x)
            noisy.pixels[static_cast<std::size_t>(y) * width_ + x + shift] = shaken.At(x, y);
    }
    // A draw in between: the copies after it see it.
    FillTL(device, 0, 0, 8, 8, 0xFFFFFFFF);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) noisy.pixels[static_cast<std::size_t>(y) * width_ + x] = Rgb(255, 255, 255);
    // The white square was only just drawn, and this copy reads it, so the draw has to be finished
    // before the copy takes its source. The copy overlaps that source too, and leaves white from
    // (4, 4) to (11, 11).
    RECT corner{0, 0, 8, 8};
    ASSERT_EQ(back->BltFast(4, 4, back, &corner, DDBLTFAST_NOCOLORKEY), DD_OK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) noisy.pixels[static_cast<std::size_t>(4 + y) * width_ + 4 + x] = Rgb(255, 255, 255);
    const TestImage image = Picture();
    ASSERT_EQ(image.pixels, noisy.pixels);
    ExpectGolden("self_copy", image);
}

TEST_F(D3DFixture, ScenesNestOnceAndDrawingWorksOutsideThem) {
    EXPECT_EQ(device->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // The refused second BeginScene must leave the open scene as it is: a single EndScene
    // afterwards still succeeds, so the calls are not counted.
    EXPECT_EQ(device->BeginScene(), D3DERR_SCENE_IN_SCENE);
    FillTL(device, 0, 0, 4, 4, 0xFFFF0000);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    FillTL(device, 4, 0, 8, 4, 0xFF00FF00); // the HUD draws after the scene ended
    const TestImage image = Picture();
    EXPECT_EQ(image.At(1, 1), Rgb(255, 0, 0));
    EXPECT_EQ(image.At(5, 1), Rgb(0, 255, 0));
}

TEST_F(D3DFixture, ClearsRectanglesInsideTheViewport) {
    ClearAll(0);
    D3DVIEWPORT7 vp{16, 0, 96, 96, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&vp), D3D_OK);
    // The rectangle starts at column 0, but the viewport covers columns 16 to 111, so the clear
    // takes effect on columns 16 to 39 only. The red fill across the whole width is cut at both
    // ends of the viewport in the same way.
    D3DRECT r{0, 10, 40, 20};
    ASSERT_EQ(device->Clear(1, &r, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    // Draws are clipped to the viewport too.
    FillTL(device, 0, 30, 128, 40, 0xFFFF0000);
    const TestImage image = Picture();
    EXPECT_EQ(image.At(15, 15), 0u);
    EXPECT_EQ(image.At(16, 15), Rgb(0, 255, 0));
    EXPECT_EQ(image.At(39, 19), Rgb(0, 255, 0));
    EXPECT_EQ(image.At(40, 15), 0u);
    EXPECT_EQ(image.At(15, 35), 0u);
    EXPECT_EQ(image.At(16, 35), Rgb(255, 0, 0));
    EXPECT_EQ(image.At(112, 35), 0u);
    // A viewport that does not fit the target is refused.
    D3DVIEWPORT7 wide{static_cast<DWORD>(-16), 0, 96, 96, 0.0f, 1.0f};
    EXPECT_EQ(device->SetViewport(&wide), DDERR_INVALIDPARAMS);
    D3DVIEWPORT7 now;
    device->GetViewport(&now);
    EXPECT_EQ(now.dwX, 16u);
}

TEST_F(D3DFixture, LeavesTheFloatingPointControlStateAlone) {
    std::uint16_t cw = 0;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    const unsigned mxcsr = _mm_getcsr();
    ClearAll(0);
    device->BeginScene();
    D3DVERTEX v[4];
    Quad(v, -1, 1, 1, -1, 0, -2);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kVertex, v, 4, 0);
    FillTL(device, 0, 0, 10, 10, 0xFFFFFFFF);
    device->EndScene();
    (void)Picture();
    ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    std::uint16_t cwAfter = 0;
    __asm__ volatile("fnstcw %0" : "=m"(cwAfter));
    EXPECT_EQ(cwAfter, cw);
    // The low six bits of MXCSR are exception flags that ordinary arithmetic sets, so they are
    // masked out. What remains, such as the rounding mode and the exception masks, must be
    // unchanged. The x87 control word holds no such flags and is compared whole.
    EXPECT_EQ(_mm_getcsr() & ~0x3Fu, mxcsr & ~0x3Fu);
}

TEST_F(D3DFixture, ReportsFormatsAndCapabilities) {
    std::vector<DDPIXELFORMAT> formats;
    device->EnumTextureFormats(
        [](DDPIXELFORMAT* f, void* ctx) -> HRESULT {
            static_cast<std::vector<DDPIXELFORMAT>*>(ctx)->push_back(*f);
            return D3DENUMRET_OK;
        },
        &formats);
    ASSERT_FALSE(formats.empty());
    PixelKind first;
    ASSERT_TRUE(KindOfFormat(formats[0], &first));
    EXPECT_EQ(first, PixelKind::ARGB8888);
    EXPECT_EQ(formats[0].dwRGBAlphaBitMask, 0xFF000000u);
    DDCAPS caps;
    ASSERT_EQ(dd->GetCaps(&caps, nullptr), DD_OK);
    EXPECT_TRUE(caps.dwCaps & DDCAPS_3D);
    EXPECT_TRUE(caps.ddsCaps.dwCaps & DDSCAPS_3DDEVICE);
    std::vector<DDSURFACEDESC2> modes;
    dd->EnumDisplayModes(0, nullptr, &modes, [](DDSURFACEDESC2* m, void* ctx) -> HRESULT {
        static_cast<std::vector<DDSURFACEDESC2>*>(ctx)->push_back(*m);
        return DDENUMRET_OK;
    });
    int found = 0;
    // Bit 1 stands for a 16-bit 640 x 480 mode and bit 2 for a 32-bit one, so 3 means both were
    // listed, in any order and however often.
    for (const auto& m : modes)
        if (m.dwWidth == 640 && m.dwHeight == 480)
            found |= m.ddpfPixelFormat.dwRGBBitCount == 16 ? 1 : m.ddpfPixelFormat.dwRGBBitCount == 32 ? 2 : 0;
    EXPECT_EQ(found, 3);
    // The test has not taken the exclusive cooperative level a mode change needs, so the call must
    // be refused and the depth must still be 32 afterwards.
    EXPECT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DDERR_NOCOOPERATIVELEVELSET);
    EXPECT_EQ(ScreenBitsPerPixel(), 32);
    // Every device kind answers with the same renderer.
    IDirect3DDevice7* other = nullptr;
    ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DRGBDevice, back, &other), D3D_OK);
    EXPECT_EQ(other->Release(), 0u);
    // Retained Mode: inert objects with counts.
    IDirect3DRM* rm = nullptr;
    ASSERT_EQ(Direct3DRMCreate(&rm), DD_OK);
    void* out = nullptr;
    ASSERT_EQ(rm->QueryInterface(IID_IDirect3DRM3, &out), DD_OK);
    // The count of rm falls to 0 while the IDirect3DRM3 obtained from it is still used below, so
    // each of the two interfaces must keep its own count and outlive the other.
    EXPECT_EQ(rm->Release(), 0u);
    auto* rm3 = static_cast<IDirect3DRM3*>(out);
    IDirectDrawClipper* clipper = nullptr;
    ASSERT_EQ(dd->CreateClipper(0, &clipper, nullptr), DD_OK);
    IDirect3DRMDevice3* rmDevice = nullptr;
    ASSERT_EQ(rm3->CreateDeviceFromClipper(clipper, nullptr, 640, 480, &rmDevice), DD_OK);
    EXPECT_EQ(rmDevice->Release(), 0u);
    EXPECT_EQ(rm3->Release(), 0u);
    EXPECT_EQ(clipper->Release(), 0u);
}

class FullScreen16 : public D3DFixture {
protected:
    // Replaces the fixture's set-up with a 640 x 480 full-screen mode at 16 bits, so the device,
    // back and primary used by the test belong to that mode.
    void SetUp() override { Open(640, 480, true, 16); }
};

TEST_F(FullScreen16, BackBufferIsRgb565AndPresentsWithoutLoss) {
    EXPECT_EQ(ScreenBitsPerPixel(), 16);
    DDSURFACEDESC2 d;
    back->GetSurfaceDesc(&d);
    PixelKind kind;
    ASSERT_TRUE(KindOfFormat(d.ddpfPixelFormat, &kind));
    EXPECT_EQ(kind, PixelKind::RGB565);
    EXPECT_EQ(d.dwWidth, 640u);
    ClearAll(0);
    FillTL(device, 0, 0, 10, 10, 0xFFFF8040);
    DDSURFACEDESC2 l;
    ASSERT_EQ(back->Lock(nullptr, &l, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    // The opaque colour FF, 80, 40 becomes 31, 32 and 8 in the 5, 6 and 5 bits of the format,
    // which is 0xFC08. Pixels are two bytes here, hence the size passed to ReadPixel.
    EXPECT_EQ(ReadPixel(static_cast<std::uint8_t*>(l.lpSurface), 2), FromArgb(PixelKind::RGB565, 0xFFFF8040));
    back->Unlock(nullptr);
    EXPECT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(primary->IsLost(), DD_OK);
    EXPECT_EQ(back->IsLost(), DD_OK);
    EXPECT_EQ(back->Restore(), DD_OK);
    // A plain surface takes the display's format.
    DDSURFACEDESC2 p;
    // No pixel format is asked for. The same structure is then filled by GetSurfaceDesc, so the
    // format checked below is the one the surface was really given.
    p.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    p.dwWidth = 33;
    p.dwHeight = 7;
    p.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    IDirectDrawSurface7* plain = nullptr;
    ASSERT_EQ(dd->CreateSurface(&p, &plain, nullptr), DD_OK);
    plain->GetSurfaceDesc(&p);
    ASSERT_TRUE(KindOfFormat(p.ddpfPixelFormat, &kind));
    EXPECT_EQ(kind, PixelKind::RGB565);
    EXPECT_EQ(plain->Release(), 0u);
    EXPECT_EQ(dd->RestoreDisplayMode(), DD_OK);
    EXPECT_EQ(ScreenBitsPerPixel(), 32);
}

// Large untextured screen rectangles drawn without the Z test give the picture of the same
// rectangles under a Z test that always passes and writes nothing. Eight rectangles a batch make a
// fill as large as a fade or a panel.
TEST_F(D3DFixture, LargeScreenFillsAreTheSameUnderAZTestThatAlwaysPasses) {
    // Draws the whole sequence with or without the Z test and returns the picture. It sets the
    // blend and Z states it depends on and clears the target itself, so the second run does not
    // depend on what the first one left behind.
    auto draw = [&](bool zTest) {
        device->SetRenderState(D3DRENDERSTATE_ZENABLE, zTest ? D3DZB_TRUE : D3DZB_FALSE);
        device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
        device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
        ClearAll(0x102030);
        auto rects = [&](D3DCOLOR a, D3DCOLOR b, D3DCOLOR c, D3DCOLOR d) {
            for (int i = 0; i < 8; ++i) {
                // The eight rectangles step by 2 columns and 1 row. The last one starts at (14, 7)
                // and ends before (124, 87), so the corner pixel (127, 95) is never painted and
                // keeps the clear colour.
                const auto x = static_cast<float>(i * 2), y = static_cast<float>(i);
                D3DTLVERTEX v[4] = {TL(x, y, a), TL(x + 110, y, b), TL(x, y + 80, c), TL(x + 110, y + 80, d)};
                device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kTLVertex, v, 4, 0);
            }
        };
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        rects(0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF);
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        rects(0x20FFFFFF, 0x80000000, 0x40FF8000, 0xC00080FF);
        device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
        rects(0xFF102030, 0xFF000000, 0xFF030507, 0xFF201008);
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        return Picture();
    };
    const TestImage underZ = draw(true), withoutZ = draw(false);
    int differ = 0;
    for (std::size_t i = 0; i < withoutZ.pixels.size(); ++i)
        if (withoutZ.pixels[i] != underZ.pixels[i]) ++differ;
    EXPECT_EQ(differ, 0);
    // Guards against both pictures being equal because nothing was drawn: a pixel in the middle
    // must differ from the untouched corner.
    EXPECT_NE(withoutZ.At(60, 45), underZ.At(127, 95));
    EXPECT_EQ(withoutZ.At(127, 95), Rgb(0x10, 0x20, 0x30));
}

// Showing the back buffer puts its picture in the window, the newest one each time, kept in its
// aspect with black bars beside it when the window is wider.
TEST_F(D3DFixture, PresentShowsTheNewestPictureInTheWindow) {
    HRESULT error = DD_OK;
    const auto renderer = GlRenderer::ForWindow(form->SdlWindow(), &error);
    ASSERT_TRUE(renderer);
    auto show = [&](D3DCOLOR colour) {
        ClearAll(colour);
        ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    };
    int width = 0, height = 0;
    for (const D3DCOLOR colour : {0xFF0000u, 0x00FF00u, 0x0000FFu}) {
        show(colour);
        const std::vector<std::uint32_t> window = renderer->WindowPicture(&width, &height);
        ASSERT_EQ(width, kWidth);
        ASSERT_EQ(height, kHeight);
        // The upper byte of a window pixel is masked off, since only the colour is compared. The
        // first and last pixels stand for the whole window, which a clear fills evenly.
        EXPECT_EQ(window[0] & 0xFFFFFF, colour);
        EXPECT_EQ(window[window.size() - 1] & 0xFFFFFF, colour);
    }
    // A picture drawn over part of the last one shows both, the right way up.
    FillTL(device, 0, 0, 64, 10, 0xFFFFFFFF);
    ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    std::vector<std::uint32_t> window = renderer->WindowPicture(&width, &height);
    // The white strip covers rows 0 to 9 of the picture. Finding it at row 5 of the window shows
    // that row 0 is the top: a picture shown upside down would be blue there.
    EXPECT_EQ(window[static_cast<std::size_t>(5) * width + 10] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(window[static_cast<std::size_t>(50) * width + 100] & 0xFFFFFF, 0x0000FFu);
    // The window becomes 256 x 96 for a picture of 128 x 96. The height allows no enlargement, so
    // (256 - 128) / 2 = 64 black columns remain on either side: column 63 is still black and
    // column 64 is the picture's first.
    form->SetBounds(0, 0, kWidth * 2, kHeight);
    show(0x808080);
    window = renderer->WindowPicture(&width, &height);
    ASSERT_EQ(width, kWidth * 2);
    // The headless window keeps the surface it was made with: look only at its first 128 columns.
    EXPECT_EQ(window[static_cast<std::size_t>(48) * width + 10] & 0xFFFFFF, 0u);
    EXPECT_EQ(window[static_cast<std::size_t>(48) * width + 63] & 0xFFFFFF, 0u);
    EXPECT_EQ(window[static_cast<std::size_t>(48) * width + 64] & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(window[static_cast<std::size_t>(48) * width + 120] & 0xFFFFFF, 0x808080u);
}

// A frame of many batches, drawn straight after a picture was shown, reaches the window only when
// it is shown itself: the rasterizer may start on it early, never before the last picture is out.
TEST_F(D3DFixture, AFrameOfManyBatchesLeavesTheShownPictureAlone) {
    HRESULT error = DD_OK;
    const auto renderer = GlRenderer::ForWindow(form->SdlWindow(), &error);
    ASSERT_TRUE(renderer);
    int width = 0, height = 0;
    for (int round = 0; round < 3; ++round) {
        // The colour changes from round to round, so a window still showing an earlier round's
        // clear cannot pass for the new one.
        const D3DCOLOR shown = round == 1 ? 0x2040A0u : 0x30C050u;
        ClearAll(shown);
        ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
        // Blending on and off in turn: every strip is a batch of its own.
        for (int i = 0; i < 300; ++i) {
            device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, i & 1);
            const float x = static_cast<float>(i % kWidth);
            // The 300 strips go round the 128 columns more than twice, later ones covering earlier
            // ones. Alpha is OR-ed in as 0xFF, which also swallows any carry of the product into
            // the top byte, so the strips are opaque whether blending is on or off.
            FillTL(device, x, 0, x + 1, kHeight, 0xFF000000u | static_cast<D3DCOLOR>(i * 0x010307));
        }
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        // Read before the strips are shown, so the window must still be the plain clear colour.
        // The same comparison is made against the drawn picture once the second Blt has shown it.
        std::vector<std::uint32_t> window = renderer->WindowPicture(&width, &height);
        ASSERT_EQ(width, kWidth);
        int wrong = 0;
        for (const std::uint32_t p : window)
            if ((p & 0xFFFFFF) != shown) ++wrong;
        EXPECT_EQ(wrong, 0) << "round " << round;
        const TestImage drawn = Picture();
        ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
        window = renderer->WindowPicture(&width, &height);
        wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if ((window[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF) != drawn.At(x, y)) ++wrong;
        EXPECT_EQ(wrong, 0) << "round " << round;
        // Column 127 is last painted by strip 255, as strip 299 only gets to column 43. The
        // product 255 x 0x010307 is 0x10203F9, and the mask leaves 0x0203F9.
        EXPECT_EQ(drawn.At(kWidth - 1, 0), 255 * 0x010307u & 0xFFFFFF);
    }
}

// A window as large as the picture shows every pixel of it, and showing it changes nothing in it.
} // namespace

// Writes a pattern through Lock, draws over part of it, then compares the window with the picture
// at every pixel. The sizes must be those the fixture was opened with, as the window is expected
// to have them too. It is a member of D3DFixture, so it has to be defined in the namespace around
// the unnamed one, which is why that is closed before it and opened again after it.
void D3DFixture::ExpectWindowShowsThePicture(int pictureWidth, int pictureHeight) {
    HRESULT error = DD_OK;
    const auto renderer = GlRenderer::ForWindow(form->SdlWindow(), &error);
    ASSERT_TRUE(renderer);
    ClearAll(0);
    DDSURFACEDESC2 l;
    ASSERT_EQ(back->Lock(nullptr, &l, DDLOCK_WAIT, nullptr), DD_OK);
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x) {
            // Red repeats every 128 columns, but x ^ y in blue changes between neighbouring
            // pixels, so a picture shifted by one row or column does not match. The colour is
            // stored as four bytes, which needs a 32-bit back buffer.
            const std::uint32_t c = Rgb((x * 2) & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF);
            std::memcpy(static_cast<std::uint8_t*>(l.lpSurface) + y * l.lPitch + x * 4, &c, 4);
        }
    ASSERT_EQ(back->Unlock(nullptr), DD_OK);
    FillTL(device, 20, 30, 52, 62, 0xFFFFFF00); // and a draw over the written pixels
    const TestImage picture = Picture();
    int width = 0, height = 0;
    // The second round shows the picture again with no drawing in between. The back buffer must
    // therefore survive being shown, and the window must come out the same both times.
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
        const std::vector<std::uint32_t> window = renderer->WindowPicture(&width, &height);
        ASSERT_EQ(width, pictureWidth);
        ASSERT_EQ(height, pictureHeight);
        int wrong = 0;
        for (int y = 0; y < pictureHeight; ++y)
            for (int x = 0; x < pictureWidth; ++x)
                if ((window[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF) != picture.At(x, y) && wrong++ < 5)
                    ADD_FAILURE() << "window pixel " << x << "," << y << " is " << std::hex
                                  << (window[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF) << " for "
                                  << picture.At(x, y);
        EXPECT_EQ(wrong, 0);
        // Presenting leaves the picture as it was.
        const TestImage after = Picture();
        EXPECT_EQ(after.pixels, picture.pixels);
    }
    EXPECT_EQ(picture.At(20, 30), 0xFFFF00u);
    // A pixel just outside the yellow square, still with the written pattern: 19 x 2 = 38, 30 x 3
    // = 90 and 19 ^ 30 = 13. It shows that the draw was added to the locked pixels and did not
    // replace them.
    EXPECT_EQ(picture.At(19, 30), Rgb(38, 90, 19 ^ 30));
}

namespace {

TEST_F(D3DFixture, WindowOfThePictureSizeShowsItPixelForPixel) { ExpectWindowShowsThePicture(kWidth, kHeight); }

class WindowSized : public D3DFixture {
protected:
    // Opens the fixture at 640 x 480 and 32 bits, without the full-screen mode of FullScreen16.
    void SetUp() override { Open(640, 480, false, 32); }
};

// At the game's size the rasterizer copies most of the picture into the window on its fast path.
TEST_F(WindowSized, ShowsThePicturePixelForPixel) { ExpectWindowShowsThePicture(640, 480); }

// Frames shown one after another while the next ones are drawn, a texture change at every draw: the
// drawing and the showing reach the driver all the time, and the one never runs into the other.
// The window then shows the last picture drawn.
TEST_F(WindowSized, DrawingWhileThePictureIsShown) {
    HRESULT error = DD_OK;
    const auto renderer = GlRenderer::ForWindow(form->SdlWindow(), &error);
    ASSERT_TRUE(renderer);
    std::vector<IDirectDrawSurface7*> textures;
    for (int i = 0; i < 8; ++i) textures.push_back(MakeTexture(dd, 0xFFFF00FF));
    ClearAll(0);
    for (int frame = 0; frame < 1500; ++frame) {
        for (int i = 0; i < 48; ++i) {
            device->SetTexture(0, textures[static_cast<std::size_t>(i) % textures.size()]);
            // The remainders keep the 32-pixel quads inside the picture: x ends at 631 at most and
            // y at 471. The factor 7 moves the quads on from frame to frame, so the pictures shown
            // differ.
            const float x = static_cast<float>((frame * 7 + i * 13) % 600), y = static_cast<float>((i * 29) % 440);
            D3DTLVERTEX v[4] = {TL(x, y, 0xFFFFFFFF, 0, 0), TL(x + 32, y, 0xFFFFFFFF, 1, 0),
                                TL(x, y + 32, 0xFFFFFFFF, 0, 1), TL(x + 32, y + 32, 0xFFFFFFFF, 1, 1)};
            ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kTLVertex, v, 4, 0), D3D_OK);
        }
        ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    }
    device->SetTexture(0, nullptr);
    for (IDirectDrawSurface7* t : textures) t->Release();
    // The frames of the loop are not compared; they only have to be drawn and shown without an
    // error. This last picture is a known one, green with a blue quarter at the top left, and the
    // window must hold it and nothing of the frames before.
    ClearAll(0x00FF00);
    FillTL(device, 0, 0, 320, 240, 0xFF0000FF);
    ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    int width = 0, height = 0;
    const std::vector<std::uint32_t> window = renderer->WindowPicture(&width, &height);
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    EXPECT_EQ(window[static_cast<std::size_t>(100) * width + 100] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(window[static_cast<std::size_t>(400) * width + 600] & 0xFFFFFF, 0x00FF00u);
}

// Unkeyed blits copy texel for texel wherever they land, from pictures with and without alpha and
// from inside a larger picture; the pixels around the block keep what was there.
TEST_F(D3DFixture, PlainBlitsCopyTexelForTexelAtAnyPlace) {
    struct Case {
        PixelKind kind;
        int width, height;
        RECT from;
        int x, y;
    };
    const Case cases[] = {
        {PixelKind::XRGB8888, 40, 96, {0, 0, 40, 96}, 0, 0},    // a side panel's shape, at the corner
        {PixelKind::XRGB8888, 97, 61, {3, 5, 90, 60}, 11, 7},   // odd sizes inside the picture
        {PixelKind::RGB565, 33, 17, {1, 2, 33, 17}, 100, 85},   // cut at the right and bottom edges
        {PixelKind::ARGB8888, 21, 13, {0, 0, 21, 13}, 101, 3},  // with alpha: written opaque
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " " << c.width << "x" << c.height);
        DDSURFACEDESC2 d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.dwWidth = static_cast<DWORD>(c.width);
        d.dwHeight = static_cast<DWORD>(c.height);
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        d.ddpfPixelFormat = FormatOf(c.kind);
        IDirectDrawSurface7* picture = nullptr;
        ASSERT_EQ(dd->CreateSurface(&d, &picture, nullptr), DD_OK);
        const int bytes = LayoutOf(c.kind).bytes;
        auto raw = [&](int x, int y) {
            // The sums are not kept within eight bits, so they run into the channel above and into
            // the top byte. That does no harm, because the expected colour is worked out from this
            // same value. The top two bits also change with x, so the alpha or unused byte differs
            // from pixel to pixel, and a copy that let it affect the colour would show.
            const auto v = static_cast<std::uint32_t>((x * 37 + y * 11) << 16 | (x * 5 + y * 29) << 8 | (x ^ y) * 7);
            return bytes == 2 ? v & 0xFFFF : v | static_cast<std::uint32_t>(x & 3) << 30;
        };
        DDSURFACEDESC2 l;
        ASSERT_EQ(picture->Lock(nullptr, &l, DDLOCK_WAIT, nullptr), DD_OK);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                WritePixel(static_cast<std::uint8_t*>(l.lpSurface) + y * l.lPitch + x * bytes, bytes, raw(x, y));
        ASSERT_EQ(picture->Unlock(nullptr), DD_OK);
        ClearAll(0x123456);
        RECT from = c.from;
        // The RGB565 case is 32 x 15 pixels placed at (100, 85), of which 28 x 11 fit. The call
        // has to cut the block and still return DD_OK, not refuse it.
        ASSERT_EQ(back->BltFast(static_cast<DWORD>(c.x), static_cast<DWORD>(c.y), picture, &from, DDBLTFAST_NOCOLORKEY),
                  DD_OK);
        const TestImage image = Picture();
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Goes back from the screen pixel to the source pixel: in the second case column
                // 11 is source column 3. Looping over the whole screen rather than the block also
                // checks that the pixels around it keep the clear colour.
                const int sx = x - c.x + c.from.left, sy = y - c.y + c.from.top;
                const bool inside = sx >= c.from.left && sx < c.from.right && sy >= c.from.top && sy < c.from.bottom;
                const std::uint32_t want = inside ? ToArgb(c.kind, raw(sx, sy)) & 0xFFFFFF : 0x123456u;
                if (image.At(x, y) != want) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(picture->Release(), 0u);
    }
}

// A picture that has been drawn once may keep its pixels only in the sampling copy. Every way of
// reading or writing them afterwards sees exactly the bytes that were written: the bits a texel does
// not hold (XRGB's fourth byte), the alpha, and the key-coloured pixels of a copy drawn blackened.
TEST_F(D3DFixture, DrawnPicturesGiveBackExactlyThePixelsWrittenIntoThem) {
    struct Case {
        const char* name;
        PixelKind kind;
        bool keyedDraw; // drawn as a keyed blended texture (blackened) rather than blitted
        // A plain function pointer, so the patterns must be lambdas without captures. Being
        // functions of x and y, they can be worked out again at each comparison, and no copy of
        // the pixels has to be kept.
        std::uint32_t (*raw)(int x, int y);
    };
    const Case cases[] = {
        {"XRGB, fourth byte 0", PixelKind::XRGB8888, false,
         [](int x, int y) { return static_cast<std::uint32_t>(x * 9 << 16 | y * 7 << 8 | (x ^ y)); }},
        {"XRGB, fourth bytes differ", PixelKind::XRGB8888, false,
         [](int x, int y) { return static_cast<std::uint32_t>((x & 1) << 24 | x * 9 << 16 | y * 7); }},
        {"ARGB, alpha varies", PixelKind::ARGB8888, false,
         [](int x, int y) { return static_cast<std::uint32_t>((x * 16 + y) << 24 | y * 5 << 16 | x * 3); }},
        {"RGB565", PixelKind::RGB565, false, [](int x, int y) { return static_cast<std::uint32_t>(x * 2049 + y * 33); }},
        {"ARGB keyed, drawn blackened", PixelKind::ARGB8888, true,
         [](int x, int y) { return (x + y) % 3 == 0 ? 0xFFFF00FFu : 0xFF000000u | Rgb(x * 16, y * 16, 0x40); }},
    };
    constexpr int kSide = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DDSURFACEDESC2 d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.dwWidth = d.dwHeight = kSide;
        d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY;
        d.ddpfPixelFormat = FormatOf(c.kind);
        IDirectDrawSurface7* picture = nullptr;
        ASSERT_EQ(dd->CreateSurface(&d, &picture, nullptr), DD_OK);
        const int bytes = LayoutOf(c.kind).bytes;
        auto write = [&](std::uint32_t (*raw)(int, int)) {
            DDSURFACEDESC2 l;
            ASSERT_EQ(picture->Lock(nullptr, &l, DDLOCK_WAIT, nullptr), DD_OK);
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    WritePixel(static_cast<std::uint8_t*>(l.lpSurface) + y * l.lPitch + x * bytes, bytes, raw(x, y));
            ASSERT_EQ(picture->Unlock(nullptr), DD_OK);
        };
        // Compares the surface with the pattern through a read-only Lock. Patterns may have more
        // bits than a 16-bit pixel holds, so for two bytes only the lower 16 are compared.
        // Four-byte pixels are compared in full, including the top byte that XRGB has no use for.
        auto expectRaw = [&](IDirectDrawSurface7* s, std::uint32_t (*raw)(int, int), const char* when) {
            DDSURFACEDESC2 l;
            ASSERT_EQ(s->Lock(nullptr, &l, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
            int wrong = 0;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    if (ReadPixel(static_cast<const std::uint8_t*>(l.lpSurface) + y * l.lPitch + x * bytes, bytes) !=
                        (raw(x, y) & (bytes == 2 ? 0xFFFFu : 0xFFFFFFFFu)))
                        ++wrong;
            s->Unlock(nullptr);
            EXPECT_EQ(wrong, 0) << when;
        };
        auto draw = [&] {
            if (c.keyedDraw) {
                // The key includes the alpha byte, just as the pattern writes it. After the keyed
                // draw the surface must still give back 0xFFFF00FF for these pixels, not the black
                // they may have been drawn with.
                DDCOLORKEY k{0xFFFF00FF, 0xFFFF00FF};
                picture->SetColorKey(DDCKEY_SRCBLT, &k);
                device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 1);
                device->SetTexture(0, picture);
                D3DTLVERTEX v[4] = {TL(0, 0, 0xFFFFFFFF, 0, 0), TL(kSide, 0, 0xFFFFFFFF, 1, 0),
                                    TL(0, kSide, 0xFFFFFFFF, 0, 1), TL(kSide, kSide, 0xFFFFFFFF, 1, 1)};
                ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kTLVertex, v, 4, 0), D3D_OK);
                device->SetTexture(0, nullptr);
                device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 0);
            } else {
                ASSERT_EQ(back->BltFast(0, 0, picture, nullptr, DDBLTFAST_NOCOLORKEY), DD_OK);
            }
            // Reading the picture back forces the draw to be carried out, so the checks that
            // follow meet a surface that has really been used and not one still waiting to be
            // drawn.
            Picture(); // everything drawn so far is done
        };
        write(c.raw);
        draw();
        expectRaw(picture, c.raw, "read back after the first draw");
        // A copy on the CPU takes the same pixels.
        DDSURFACEDESC2 od = d;
        // Size and format stay those of the picture and only the memory kind changes, so the copy
        // needs no conversion and must match it byte for byte.
        od.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        IDirectDrawSurface7* copy = nullptr;
        ASSERT_EQ(dd->CreateSurface(&od, &copy, nullptr), DD_OK);
        ASSERT_EQ(copy->BltFast(0, 0, picture, nullptr, DDBLTFAST_NOCOLORKEY), DD_OK);
        expectRaw(copy, c.raw, "copied on the CPU");
        // Written again after it was drawn: the new pixels are read and drawn.
        write([](int x, int y) { return static_cast<std::uint32_t>(0xFF000000u | (x + y) * 0x010203u); });
        draw();
        expectRaw(picture, [](int x, int y) { return static_cast<std::uint32_t>(0xFF000000u | (x + y) * 0x010203u); },
                  "written again");
        if (!c.keyedDraw) {
            const TestImage image = Picture();
            // At (5, 3) the sum is 8, and 8 x 0x010203 gives 0xFF081018. A 16-bit surface keeps
            // only 0x1018, which is red 2, green 0 and blue 24 in its own fields, so the mask has
            // to come before ToArgb.
            const std::uint32_t raw = (0xFF000000u | 8 * 0x010203u) & (bytes == 2 ? 0xFFFFu : 0xFFFFFFFFu);
            EXPECT_EQ(image.At(5, 3), ToArgb(c.kind, raw) & 0xFFFFFF);
        }
        EXPECT_EQ(copy->Release(), 0u);
        EXPECT_EQ(picture->Release(), 0u);
    }
}

} // namespace
} // namespace d3dtest
