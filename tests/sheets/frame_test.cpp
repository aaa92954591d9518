// Whole frames drawn through the real device: sprites in every mode, blend and size code with the
// plain-surface fallback and the primitives, and a 3D scene of quads and a cube under the game's
// camera. Compared with golden pictures kept at half size; VALMORINE_UPDATE_GOLDENS=1 rewrites them.
// Every run leaves what it drew in the scratch folder for a person to look at.
#include "display/lumextexture.h"
#include "tests/sheets/sheetkit.h"

#include <cstdlib>

namespace {

using sheetkit::Image;

const std::string kGoldenFolder = std::filesystem::path(__FILE__).parent_path().string() + "/golden/";

class Frame : public sheetkit::SheetsFixture {
protected:
    void SetUp() override {
        SheetsFixture::SetUp();
        // A 64x32 texture: a red-to-yellow ramp with a magenta key border, a white frame one pixel in.
        sheetkit::RegisterPicture(701, 64, 32, [](int x, int y) -> std::uint32_t {
            if (x == 0 || y == 0 || x == 63 || y == 31) return 0xFF00FF;
            if (x == 1 || y == 1 || x == 62 || y == 30) return 0xFFFFFF;
            return 0xFF0000u | static_cast<std::uint32_t>(x * 4) << 8;
        });
        // A 48x24 plain surface: blue with a magenta key corner region and a green stripe.
        sheetkit::RegisterPicture(702, 48, 24, [](int x, int y) -> std::uint32_t {
            if (x < 8 && y < 8) return 0xFF00FF;
            if (y >= 10 && y < 14) return 0x00C000;
            return 0x2040C0;
        });
        // A 32x32 glow for the additive draws.
        sheetkit::RegisterPicture(703, 32, 32, [](int x, int y) -> std::uint32_t {
            const int d = std::abs(x - 16) + std::abs(y - 16);
            const int v = d > 16 ? 0 : 255 - d * 15;
            return static_cast<std::uint32_t>(v / 2) << 16 | static_cast<std::uint32_t>(v) << 8 | static_cast<std::uint32_t>(v);
        });
        texture = manager->LoadSprite(701, "SPRITE", 0);
        surface = manager->LoadSprite(702, "SPRITE", 0);
        glow = manager->LoadSprite(703, "SPRITE", 3);
        ASSERT_NE(manager->TextureOf(texture), nullptr);
        ASSERT_NE(manager->SurfaceOf(surface), nullptr);
        ASSERT_NE(manager->TextureOf(glow), nullptr);
    }

    void Begin(D3DCOLOR background) {
        real->Clear(0, nullptr, platform::D3DCLEAR_TARGET | platform::D3DCLEAR_ZBUFFER, background, 1.0f, 0);
        real->BeginScene();
    }

    void Compare(const std::string& name) {
        real->EndScene();
        const Image drawn = sheetkit::ReadBack(*lumex);
        ASSERT_EQ(drawn.width, 640);
        ASSERT_EQ(drawn.height, 480);
        const Image half = sheetkit::Shrink(drawn, 2);
        const std::string saved = sheetkit::Scratch() + name + "_drawn.png";
        sheetkit::WritePng(saved, drawn);
        last = drawn;
        const std::string golden = kGoldenFolder + name + ".png";
        if (const char* update = std::getenv("VALMORINE_UPDATE_GOLDENS"); update && std::string(update) == "1") {
            std::filesystem::create_directories(kGoldenFolder);
            ASSERT_TRUE(sheetkit::WritePng(golden, half));
            return;
        }
        Image expected;
        ASSERT_TRUE(sheetkit::ReadPng(golden, expected)) << "no golden " << golden << "; drawn: " << saved;
        EXPECT_LT(sheetkit::Mismatch(half, expected, 24), 0.01) << "drawn: " << saved;
    }

    std::int32_t texture = -1, surface = -1, glow = -1;
    Image last;
};

TEST_F(Frame, SpritesInEveryModeBlendAndSizeCode) {
    Begin(0xFF202020);
    // A checker behind the field shows blending.
    for (int y = 0; y < 480; y += 40)
        for (int x = 0; x < 360; x += 40)
            if ((x / 40 + y / 40) % 2 == 0) manager->FillRect(x, y, x + 40, y + 40, 0xFF404860);
    // Size codes: own size, -2 wide, -2 tall, -4, explicit.
    manager->DrawSprite(texture, 8, 8, -1, -1, 255);
    manager->DrawSprite(texture, 80, 8, -2, -1, 255);
    manager->DrawSprite(texture, 216, 8, -1, -2, 255);
    manager->DrawSprite(texture, 8, 80, -4, -4, 255);
    manager->DrawSprite(texture, 280, 8, 70, 20, 255);
    // Alpha 128 and the key-less form (its texture still keyed).
    manager->DrawSprite(texture, 280, 80, -1, -1, 128);
    manager->DrawSpriteNoKey(texture, 280, 120, -1, -1, 255);
    // Additive glows over each other.
    manager->DrawSpriteAdditive(glow, 8, 220, -1, -1);
    manager->DrawSpriteAdditive(glow, 24, 220, -1, -1);
    manager->DrawSpriteAdditive(glow, 40, 220, 64, 64);
    // Regions of the texture and a panel.
    manager->DrawSpriteRegion(texture, 120, 220, 16, 8, 32, 16, 255);
    manager->DrawSpriteRegion(texture, 160, 220, 48, 16, 32, 32, 255); // past the edge: wraps
    manager->DrawSpriteRegion(-1, 200, 220, 0, 0, 100, 20, 160);
    // The plain surface: keyed, without key, a block of it, an oversize block (nothing), clipped.
    manager->DrawSprite(surface, 8, 300, -1, -1, 255);
    manager->DrawSpriteNoKey(surface, 64, 300, -1, -1, 255);
    manager->DrawSprite(surface, 120, 300, 20, 12, 255);
    manager->DrawSprite(surface, 150, 300, -2, -1, 255);
    manager->DrawSpriteAdditive(surface, 200, 300, -1, -1);
    manager->DrawSpriteRegion(surface, 260, 300, 10, 10, 5, 5, 255);
    manager->DrawSprite(surface, 480, 460, -1, -1, 255); // clipped by the back buffer's edge
    // Primitives.
    manager->DrawRectOutline(10, 360, 60, 400, 0xFFFFFF00);
    manager->FillQuad(80, 360, 140, 370, 70, 400, 150, 410, 0xC000FFFF);
    const std::array<TPoint, 4> quad = {{{170, 360}, {230, 360}, {170, 410}, {230, 410}}};
    const std::array<D3DCOLOR, 4> corners = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x40FFFFFF};
    manager->FillQuadGradient(quad, corners);
    manager->DrawQuadOutline(quad, 0xFFFFFFFF);
    const std::array<TPoint, 4> quad2 = {{{250, 360}, {300, 365}, {245, 400}, {310, 410}}};
    manager->FillQuadPoints(quad2, 0x80FF8000);
    const std::array<TPoint, 3> tri = {{{320, 360}, {355, 400}, {300, 410}}};
    manager->FillTriangle(tri, 0xFFFF00FF);
    manager->DrawLine(10, 420, 350, 470, 0xFFFFFFFF);
    std::array<TPoint, 48> strip{};
    std::array<D3DCOLOR, 48> stripColours{};
    for (int i = 0; i < 48; ++i) {
        strip[i] = {10 + 7 * i, 440 + (i % 2) * 20};
        stripColours[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 5) << 16 | 0xFF;
    }
    manager->DrawLineStrip(strip, stripColours, 48);
    for (int i = 0; i < 20; ++i) manager->DrawPoint(20 + 4 * i, 410, 0xFFFFFF, 255);
    // The HUD draws in screen pixels over the whole screen.
    real->SetViewport(&ScreenViewport);
    const TPoint saved = DrawOffset;
    DrawOffset = {0, 0};
    // The mirrored draws ignore the offset: screen x 10 on the left panel.
    manager->DrawSpriteMirrored(texture, 10, 300, -1, -1, 255);
    manager->DrawSpriteMirroredAdditive(glow, 10, 340, -1, -1);
    manager->DrawSprite(texture, 540, 400, -1, -1, 255);
    manager->FillRect(520, 10, 630, 30, 0xFF008000);
    DrawOffset = saved;
    Compare("sprites2d");
    if (HasFailure()) return;
    // Spot checks on the drawn frame at full size.
    EXPECT_EQ(sheetkit::PixelAt(last, 148 + 1, 8 + 1), 0xFFFFFFu); // the frame, texel for texel
    EXPECT_EQ(sheetkit::PixelAt(last, 148 + 2, 8 + 2), 0xFF0800u); // the ramp's first texels
    EXPECT_EQ(sheetkit::PixelAt(last, 148, 8), 0x404860u);         // keyed border: the checker behind
    EXPECT_EQ(sheetkit::PixelAt(last, 148 + 2, 300 + 2), 0x202020u);            // keyed surface corner
    EXPECT_EQ(sheetkit::PixelAt(last, 204 + 2, 300 + 2), 0xFF00FFu);            // the same without key
    EXPECT_EQ(sheetkit::PixelAt(last, 290 + 20, 300 + 12), 0x202020u);          // the oversize block drew nothing
}

TEST_F(Frame, QuadsAndACubeUnderTheGamesCamera) {
    Begin(0xFF000000);
    manager->SetZEnable(true);
    manager->SetCullMode(0);
    // A lit cube, turned, at the centre.
    manager->SelectTexture(-1);
    manager->SetBlendOpaque();
    manager->SetMaterialColor(1, 0.9f, 0.5f, 0.2f);
    manager->DrawCube(EulerMatrix(0.5f, 0.7f, 0.2f, 0, 0, 0), 1.0f);
    // A textured quad behind it to the left, at half alpha.
    manager->SetBlendAlpha();
    manager->SetColorKeyEnable(true);
    manager->SetMaterialColor(0.5f, 1, 1, 1);
    manager->SelectTexture(texture);
    manager->DrawQuad3D(MakeRectangle(3, 1.5f), EulerMatrix(0, 0.4f, 0, -2.5f, 2, 1));
    // A flat square seen from above, wireframe outline on it.
    manager->SelectTexture(-1);
    manager->SetMaterialColor(1, 0.2f, 0.8f, 0.3f);
    manager->DrawQuad3DWithDepth(MakeSquare(1.5f), EulerMatrix(0.9f, 0, 0, 2.5f, 2.5f, 0));
    manager->SetMaterialColor(1, 1, 1, 1);
    manager->DrawQuadOutline3D(MakeSquare(1.8f), EulerMatrix(0.9f, 0, 0, 2.5f, 2.5f, 0));
    const std::array<TVec3, 3> tri = {{{0, 0.8f, 0}, {0.8f, -0.6f, 0}, {-0.8f, -0.6f, 0}}};
    manager->FillTriangle3D(tri, EulerMatrix(0, 0, 0.3f, -2.5f, -2.5f, 0), {0.8f, 0.2f, 0.4f, 1});
    manager->DrawTriangleOutline3D(tri, EulerMatrix(0, 0, 0.3f, 2.5f, -2.5f, 0));
    // The shared cube arrays drawn four vertices at a time.
    D3DVERTEX box[24];
    manager->BuildBoxVertices(box, 0.4f, 0.2f);
    manager->SetMaterialColor(1, 0.3f, 0.6f, 1);
    manager->DrawQuads3D(box, 24, EulerMatrix(0.3f, 0.3f, 0, 0, -3.5f, 0));
    // Sprites from screen rectangles under the last world matrix (identity here).
    manager->SetZEnable(false);
    const D3DMATRIX identity = EulerMatrix(0, 0, 0, 0, 0, 0);
    manager->DrawStrip3D(std::span<const D3DVERTEX>(box, 0), 0, identity);
    manager->DrawSprite3D(20, 380, 120, 460, 0, 0, 0.4f, 0xC0FFFFFF, texture);
    manager->DrawSprite3DAdditive(140, 380, 220, 460, 0.5f, 0, 0, glow);
    manager->DrawTexturedQuadAdditive(240, 380, 340, 390, 250, 460, 330, 470, glow);
    Compare("scene3d");
}

} // namespace
