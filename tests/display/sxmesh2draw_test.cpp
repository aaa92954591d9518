// A small model drawn solid and as wireframe under the game's display set-up, through the real
// renderer, compared with a golden picture. The picture drawn is written to the build folder as
// "sxmesh2_drawn.png" for a person to look at.
#include "display/geometry.h"
#include "display/lumexgensurface.h"
#include "display/sxmesh2.h"

#include "meshkit.h"
#include "tests/platform/pngimage.h"
#include "platform/graphics/d3d.h"
#include "platform/win32/streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

using namespace platform;
using namespace meshkit;

namespace {

// A four-sided pyramid with a square base, one colour and one normal per face. With the Z test
// off, as the set-up leaves it, the faces are stored farthest first for the pose they are drawn in.
ModelFile Pyramid(const D3DMATRIX& pose) {
    const TVec3 apex{0, 1.8f, 0};
    const TVec3 base[4] = {{-1.3f, -1.0f, -1.3f}, {1.3f, -1.0f, -1.3f}, {1.3f, -1.0f, 1.3f}, {-1.3f, -1.0f, 1.3f}};
    const std::uint32_t colours[4] = {0xFFE04030, 0xFF40D060, 0xFF3070F0, 0xFFE0D040};
    struct Face {
        TVec3 a, b, c;
        std::uint32_t colour;
    };
    std::vector<Face> faces;
    for (int i = 0; i < 4; ++i) faces.push_back({base[i], apex, base[(i + 1) % 4], colours[i]});
    faces.push_back({base[0], base[1], base[2], 0xFFB0B0B0});
    faces.push_back({base[0], base[2], base[3], 0xFFB0B0B0});
    auto depth = [&pose](const Face& f) {
        const float x = (f.a.X + f.b.X + f.c.X) / 3, y = (f.a.Y + f.b.Y + f.c.Y) / 3, z = (f.a.Z + f.b.Z + f.c.Z) / 3;
        return x * pose._13 + y * pose._23 + z * pose._33;
    };
    std::stable_sort(faces.begin(), faces.end(), [&](const Face& l, const Face& r) { return depth(l) > depth(r); });
    ModelFile m;
    for (const Face& f : faces) {
        const float ux = f.b.X - f.a.X, uy = f.b.Y - f.a.Y, uz = f.b.Z - f.a.Z;
        const float vx = f.c.X - f.a.X, vy = f.c.Y - f.a.Y, vz = f.c.Z - f.a.Z;
        float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
        nx /= length;
        ny /= length;
        nz /= length;
        const auto first = static_cast<std::uint16_t>(m.vertices.size());
        for (const TVec3& p : {f.a, f.b, f.c}) m.vertices.push_back(Vertex(p.X, p.Y, p.Z, nx, ny, nz, f.colour));
        m.indices.insert(m.indices.end(), {first, static_cast<std::uint16_t>(first + 1),
                                           static_cast<std::uint16_t>(first + 2)});
    }
    return m;
}

// The play viewport of the back buffer.
TestImage ReadPlayArea(TLumex& lumex) {
    TestImage image;
    IDirectDrawSurface7* surface = lumex.BackBuffer->Surface;
    DDSURFACEDESC2 desc;
    if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return image;
    const DDPIXELFORMAT& f = desc.ddpfPixelFormat;
    const int bytes = static_cast<int>(f.dwRGBBitCount / 8);
    auto channel = [](std::uint32_t pixel, std::uint32_t mask) -> std::uint8_t {
        if (!mask) return 0;
        const int shift = std::countr_zero(mask);
        const std::uint32_t max = mask >> shift;
        return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / max);
    };
    const int x0 = static_cast<int>(PlayViewport.dwX), y0 = static_cast<int>(PlayViewport.dwY);
    image.width = static_cast<int>(PlayViewport.dwWidth);
    image.height = static_cast<int>(PlayViewport.dwHeight);
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = static_cast<const std::uint8_t*>(desc.lpSurface) +
                                    static_cast<std::ptrdiff_t>(y + y0) * desc.lPitch + (x + x0) * bytes;
            std::uint32_t pixel = 0;
            for (int k = 0; k < bytes; ++k) pixel |= std::uint32_t{p[k]} << (8 * k);
            image.pixels[static_cast<std::size_t>(y) * image.width + x] =
                std::uint32_t{channel(pixel, f.dwRBitMask)} << 16 | std::uint32_t{channel(pixel, f.dwGBitMask)} << 8 |
                channel(pixel, f.dwBBitMask);
        }
    surface->Unlock(nullptr);
    return image;
}

} // namespace

TEST(MeshDraw, SolidAndWireframeUnderTheDisplaySetupMatchTheGolden) {
    platform::SetExeFolder(Scratch());
    Display<> display;
    display.Create();
    TLumex& lumex = *display.lumex;
    IDirect3DDevice7* device = lumex.Device;
    ASSERT_NE(device, nullptr);

    const D3DMATRIX solidPose = EulerMatrix(-0.4f, 0.6f, 0.0f, -2.4f, 0.0f, 0.0f);
    const D3DMATRIX wirePose = EulerMatrix(-0.4f, 0.6f, 0.0f, 2.4f, 0.0f, 0.0f);
    TSXMesh2 mesh(&lumex);
    const std::vector<std::uint8_t> bytes = Pyramid(solidPose).Bytes();
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    stream.SetPosition(0);
    mesh.LoadFromStream(stream);
    mesh.Optimize();

    // What the drawing layer sets before a model: a white material, no texture.
    D3DMATERIAL7 material;
    material.dcvDiffuse = {1, 1, 1, 1};
    material.dcvAmbient = {0.5f, 0.5f, 0.5f, 1};
    material.dcvEmissive = {0, 0, 0, 1};
    device->SetMaterial(&material);
    device->SetTexture(0, nullptr);

    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
    device->BeginScene();
    mesh.DrawSolid(solidPose);
    mesh.DrawWireframe(wirePose);
    device->EndScene();

    DWORD fill = 0;
    device->GetRenderState(D3DRENDERSTATE_FILLMODE, &fill);
    EXPECT_EQ(fill, D3DFILL_SOLID);

    const TestImage drawn = ReadPlayArea(lumex);
    ASSERT_EQ(drawn.width, 480);
    ASSERT_EQ(drawn.height, 480);
    ASSERT_TRUE(WritePng("sxmesh2_drawn.png", drawn));

    // Independent of the golden: the solid model covers its centre, the background stays where
    // nothing is drawn, and the wireframe's inside shows the background between its edges.
    EXPECT_EQ(drawn.At(5, 5), 0x102030u);
    auto background = [&](int x, int y) { return drawn.At(x, y) == 0x102030u; };
    int solidCovered = 0, wireCovered = 0;
    for (int y = 100; y < 380; ++y)
        for (int x = 0; x < 240; ++x) {
            solidCovered += !background(x, y);
            wireCovered += !background(x + 240, y);
        }
    EXPECT_GT(solidCovered, 8000);
    EXPECT_GT(wireCovered, 300);
    EXPECT_LT(wireCovered, solidCovered / 4);

    TestImage golden;
    ASSERT_TRUE(ReadPng(DISPLAY_GOLDEN_DIR "/sxmesh2_solid_wireframe.png", &golden))
        << "no golden picture; look at sxmesh2_drawn.png in the build folder";
    ASSERT_EQ(golden.width, drawn.width);
    ASSERT_EQ(golden.height, drawn.height);
    // Rasterizers may round an edge pixel differently: a few pixels may differ, none by much inside.
    int differing = 0;
    for (std::size_t i = 0; i < drawn.pixels.size(); ++i) {
        int worst = 0;
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>(drawn.pixels[i] >> shift & 0xFF);
            const int b = static_cast<int>(golden.pixels[i] >> shift & 0xFF);
            worst = std::max(worst, std::abs(a - b));
        }
        differing += worst > 12;
    }
    EXPECT_LE(differing, drawn.width * drawn.height / 500) << "compare sxmesh2_drawn.png with the golden picture";
}
