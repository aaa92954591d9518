// What the manager's draws send to the device: the render-state trace of sequences of draws, the
// vertices of the 2D and 3D draws, materials, transforms and the mode restrictions.
#include "display/lumextexture.h"
#include "tests/sheets/sheetkit.h"

#include <cmath>
#include <functional>
#include <map>

namespace {

using sheetkit::Primitive;
using sheetkit::SheetsFixture;

// Turns a recorded "27=1" into "ALPHABLEND=1" so that a failed comparison can be read. A state
// missing from the table keeps its number, so an unexpected one still shows up in the trace and
// fails the row. The line must contain '=': without it eq is npos and the last substr throws.
std::string Named(const std::string& line) {
    static const std::map<std::string, std::string> names = {
        {"7", "ZENABLE"},   {"8", "FILLMODE"},          {"9", "SHADEMODE"}, {"19", "SRCBLEND"},
        {"20", "DESTBLEND"}, {"22", "CULLMODE"},         {"27", "ALPHABLEND"}, {"28", "FOG"},
        {"41", "COLORKEY"},
    };
    const std::size_t eq = line.find('=');
    const std::string state = line.substr(0, eq);
    const auto it = names.find(state);
    return (it == names.end() ? state : it->second) + line.substr(eq);
}

// Holds one sprite of each storage kind. The 64x32 picture has texture dimensions and gets a
// texture; 40x24 does not and stays a plain surface. Tests use the two indices to reach both paths
// of the same draw call.
class Draws : public SheetsFixture {
protected:
    void SetUp() override {
        SheetsFixture::SetUp();
        sheetkit::RegisterPicture(601, 64, 32, [](int x, int) { return x < 32 ? 0xFF0000u : 0x00FF00u; });
        sheetkit::RegisterPicture(602, 40, 24, [](int, int) { return 0x2040C0u; });
        texture = manager->LoadSprite(601, "SPRITE", 0);
        surface = manager->LoadSprite(602, "SPRITE", 0);
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on with
        // a sprite of the wrong kind.
        ASSERT_NE(manager->TextureOf(texture), nullptr);
        ASSERT_NE(manager->SurfaceOf(surface), nullptr);
        // Loading may leave entries of its own in the recorder; clearing last lets each test count
        // from its first draw.
        recorder->Clear();
    }
    std::vector<std::string> States() const {
        std::vector<std::string> out;
        for (const std::string& s : recorder->States()) out.push_back(Named(s));
        return out;
    }
    std::int32_t texture = -1, surface = -1;
};

D3DMATRIX Identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1;
    return m;
}

// ---- the state trace ----

TEST_F(Draws, StateTraceOfDrawSequences) {
    // The four-point shapes are in strip order: top left, top right, bottom left, bottom right.
    const std::array<TPoint, 4> quad = {{{0, 0}, {10, 0}, {0, 10}, {10, 10}}};
    const std::array<TPoint, 3> tri = {{{0, 0}, {10, 0}, {0, 10}}};
    const std::array<TVec3, 3> tri3 = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    const std::array<TVec3, 4> quad3 = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}};
    const D3DMATRIX m = Identity();
    // One row is a sequence of calls on a new manager and the exact list of state changes it may
    // send. An empty list is a claim too: the sequence must send none.
    struct Row {
        const char* sequence;
        std::function<void(tbitmapcontroler&)> run;
        std::vector<std::string> states;
    };
    // The manager remembers what it last set and sends only changes, so the rows repeat calls to
    // show the second one silent. The first row sends nothing because alpha blending already
    // counts as set after creation. For fill modes, 1 becomes FILLMODE=2 without a shade mode, 0
    // becomes solid with SHADEMODE=2, 2 becomes solid with SHADEMODE=1, and 7 sends nothing by
    // itself.
    const std::vector<Row> rows = {
        {"SetBlendAlpha after creation", [](auto& c) { c.SetBlendAlpha(); }, {}},
        {"SetBlendAdditive twice, then SetBlendAlpha",
         [](auto& c) {
             // A change of blend mode goes out as a group of three. That is why ALPHABLEND=1
             // appears again on the way from additive (2 and 2, one plus one) to alpha (5 and 6,
             // source alpha and its inverse), although its value has not changed.
             c.SetBlendAdditive();
             c.SetBlendAdditive();
             c.SetBlendAlpha();
         },
         {"ALPHABLEND=1", "SRCBLEND=2", "DESTBLEND=2", "ALPHABLEND=1", "SRCBLEND=5", "DESTBLEND=6"}},
        {"SetBlendOpaque twice", [](auto& c) { c.SetBlendOpaque(), c.SetBlendOpaque(); }, {"ALPHABLEND=0"}},
        {"SetFillMode 1 then 0", [](auto& c) { c.SetFillMode(1), c.SetFillMode(0); },
         {"FILLMODE=2", "FILLMODE=3", "SHADEMODE=2"}},
        {"SetFillMode 2 twice", [](auto& c) { c.SetFillMode(2), c.SetFillMode(2); }, {"FILLMODE=3", "SHADEMODE=1"}},
        {"SetFillMode 7 then 0", [](auto& c) { c.SetFillMode(7), c.SetFillMode(0); }, {"FILLMODE=3", "SHADEMODE=2"}},
        {"SetCullMode 0 after creation, 1 twice, 5, 0",
         [](auto& c) { c.SetCullMode(0), c.SetCullMode(1), c.SetCullMode(1), c.SetCullMode(5), c.SetCullMode(0); },
         {"CULLMODE=3", "CULLMODE=1"}},
        {"colour key, fog and Z on twice each",
         [](auto& c) {
             // The first pass sends all three in call order, and the second must add nothing.
             for (int i = 0; i < 2; ++i) c.SetColorKeyEnable(true), c.SetFogEnable(true), c.SetZEnable(true);
         },
         {"COLORKEY=1", "FOG=1", "ZENABLE=1"}},
        {"DrawSprite of a texture twice",
         [this](auto& c) { c.DrawSprite(texture, 0, 0, -1, -1, 255), c.DrawSprite(texture, 5, 5, -1, -1, 128); },
         {"COLORKEY=1"}},
        {"DrawSpriteAdditive then DrawSprite",
         [this](auto& c) { c.DrawSpriteAdditive(texture, 0, 0, -1, -1), c.DrawSprite(texture, 0, 0, -1, -1, 255); },
         {"ALPHABLEND=1", "SRCBLEND=2", "DESTBLEND=2", "ALPHABLEND=1", "SRCBLEND=5", "DESTBLEND=6", "COLORKEY=1"}},
        {"fog and Z on, then FillRect",
         [](auto& c) { c.SetFogEnable(true), c.SetZEnable(true), c.FillRect(0, 0, 5, 5, 0xFFFFFFFF); },
         {"FOG=1", "ZENABLE=1", "FOG=0", "ZENABLE=0"}},
        {"Z on, then DrawLine, DrawPoint, FillQuadPoints (Z and fog untouched)",
         [&quad](auto& c) {
             // Both states are on beforehand, so a draw that switched either off would add a line
             // to the trace. The neighbouring rows show the difference: FillRect turns off fog and
             // Z, FillTriangle only fog. None of them puts the state back, so a caller that needs
             // it must set it again.
             c.SetZEnable(true), c.SetFogEnable(true);
             c.DrawLine(0, 0, 5, 5, 0xFFFFFFFF), c.DrawPoint(1, 1, 0xFFFFFF, 255), c.FillQuadPoints(quad, 0xFF00FF00);
         },
         {"ZENABLE=1", "FOG=1"}},
        {"fog on, FillTriangle (fog off, Z untouched)",
         [&tri](auto& c) { c.SetFogEnable(true), c.SetZEnable(true), c.FillTriangle(tri, 0xFFFFFFFF); },
         {"FOG=1", "ZENABLE=1", "FOG=0"}},
        {"Z on, DrawSpriteRegion of a texture",
         [this](auto& c) { c.SetZEnable(true), c.DrawSpriteRegion(texture, 0, 0, 0, 0, 10, 10, 255); },
         {"ZENABLE=1", "ZENABLE=0"}},
        {"colour key on, primitives never touch it",
         [&quad](auto& c) {
             // With the key on first, a primitive that cleared it would show up as COLORKEY=0.
             // FillTriangle3D, in the next row, does exactly that, and turns Z on as well.
             c.SetColorKeyEnable(true);
             c.FillRect(0, 0, 1, 1, 0), c.DrawRectOutline(0, 0, 1, 1, 0), c.FillQuad(0, 0, 1, 0, 0, 1, 1, 1, 0);
             c.FillQuadGradient(quad, std::array<D3DCOLOR, 4>{}), c.DrawQuadOutline(quad, 0);
         },
         {"COLORKEY=1"}},
        {"FillTriangle3D after creation, then again",
         [&](auto& c) { c.SetColorKeyEnable(true), c.FillTriangle3D(tri3, m, {1, 1, 0, 0}), c.FillTriangle3D(tri3, m, {1, 1, 0, 0}); },
         {"COLORKEY=1", "ZENABLE=1", "COLORKEY=0"}},
        {"DrawQuad3DWithDepth twice", [&](auto& c) { c.DrawQuad3DWithDepth(quad3, m), c.DrawQuad3DWithDepth(quad3, m); },
         {"ZENABLE=1"}},
        {"DrawSprite3DAdditive then DrawSprite3D",
         [this](auto& c) {
             // The 3D sprites choose their blend mode themselves, as the 2D ones do, but unlike
             // DrawSprite they do not switch the colour key on.
             c.DrawSprite3DAdditive(0, 0, 10, 10, 0, 0, 0, texture), c.DrawSprite3D(0, 0, 10, 10, 0, 0, 0, 0xFFFFFFFF, texture);
         },
         {"ALPHABLEND=1", "SRCBLEND=2", "DESTBLEND=2", "ALPHABLEND=1", "SRCBLEND=5", "DESTBLEND=6"}},
        {"plain-surface sprites send nothing",
         [this](auto& c) {
             // A sprite without a texture must leave the remembered states alone. Even the
             // additive draw sends no blend change for it.
             c.DrawSprite(surface, 0, 0, -1, -1, 255), c.DrawSpriteAdditive(surface, 0, 0, -1, -1);
             c.DrawSpriteNoKey(surface, 0, 0, -1, -1, 255), c.DrawSpriteRegion(surface, 0, 0, 0, 0, 5, 5, 255);
         },
         {}},
    };
    // A new manager for each row starts with fresh remembered states, so no row depends on the one
    // before it.
    for (const Row& row : rows) {
        tbitmapcontroler fresh(lumex.get(), 2, 360, 480, 0);
        // The same pictures at the same indices as the fixture's manager.
        ASSERT_EQ(fresh.LoadSprite(601, "SPRITE", 0), texture);
        // The lambdas use the fixture's indices, so the pictures must be loaded in the same order
        // as in SetUp. Otherwise a row would draw the other kind of sprite.
        ASSERT_EQ(fresh.LoadSprite(602, "SPRITE", 0), surface);
        // Clearing after the loads leaves only what the row itself sends.
        recorder->Clear();
        row.run(fresh);
        // The lists are compared whole, so order, repeats and extra states all matter.
        EXPECT_EQ(States(), row.states) << row.sequence;
    }
}

TEST_F(Draws, CallOrderOfOneSpriteAndOnePanel) {
    // With the key already on, DrawSprite has no state to change, and only the texture and the
    // primitive remain to be seen.
    manager->SetColorKeyEnable(true);
    recorder->Clear();
    manager->DrawSprite(texture, 10, 20, -1, -1, 255);
    // "DP 5 4" is primitive type 5, a triangle strip, with 4 vertices.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"TEX", "DP 5 4"}));
    ASSERT_EQ(recorder->textures.size(), 1u);
    EXPECT_EQ(recorder->textures[0], manager->TextureOf(texture)->Surface);
    recorder->Clear();
    manager->DrawSpriteRegion(-1, 0, 0, 0, 0, 100, 20, 128);
    // Index -1 stands for a panel: a filled strip, then a line strip of 5 points around it, each
    // with the texture deselected first so that the plain colour shows.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"TEX 0", "DP 5 4", "TEX 0", "DP 3 5"}));
    recorder->Clear();
    manager->DrawSpriteRegion(texture, 0, 0, 0, 0, 10, 10, 255);
    // A region draw deselects its texture afterwards, which DrawSprite does not do.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"TEX", "DP 5 4", "TEX 0"}));
}

// Unlike render states, materials and textures are not compared with the last value sent. Two
// equal calls give two entries, so a caller in a loop pays for each.
TEST_F(Draws, MaterialAndTextureSelectionAreSentOnEveryCall) {
    manager->SetMaterialColor(1, 1, 1, 1);
    manager->SetMaterialColor(1, 1, 1, 1);
    manager->SelectTexture(texture);
    manager->SelectTexture(texture);
    manager->SelectTexture(surface); // no texture there: none
    manager->SelectTexture(-1);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"MAT", "MAT", "TEX", "TEX", "TEX 0", "TEX 0"}));
    // The order is alpha, red, green, blue. Ambient gets half of each colour but the full alpha
    // (red 0.8 gives 0.4), emissive is black with the same alpha, and specular stays zero. Halving
    // a float is exact, so the checks can use plain equality.
    manager->SetMaterialColor(0.5f, 0.8f, 0.4f, 0.2f);
    const platform::D3DMATERIAL7& mat = recorder->materials.back();
    EXPECT_EQ(mat.dcvDiffuse.r, 0.8f);
    EXPECT_EQ(mat.dcvDiffuse.g, 0.4f);
    EXPECT_EQ(mat.dcvDiffuse.b, 0.2f);
    EXPECT_EQ(mat.dcvDiffuse.a, 0.5f);
    EXPECT_EQ(mat.dcvAmbient.r, 0.4f);
    EXPECT_EQ(mat.dcvAmbient.g, 0.2f);
    EXPECT_EQ(mat.dcvAmbient.b, 0.1f);
    EXPECT_EQ(mat.dcvAmbient.a, 0.5f);
    EXPECT_EQ(mat.dcvEmissive.r, 0.0f);
    EXPECT_EQ(mat.dcvEmissive.a, 0.5f);
    EXPECT_EQ(mat.dcvSpecular.a, 0.0f);
    EXPECT_EQ(mat.dvPower, 0.0f);
}

// ---- 2D vertices ----

TEST_F(Draws, DrawSpriteVerticesAtItsOwnSize) {
    // The expected x includes the drawing offset of 140: 10 + 140 = 150 on the left and 150 + 64 =
    // 214 on the right. Y has no offset, so it runs from 20 to 52.
    manager->DrawSprite(texture, 10, 20, -1, -1, 255);
    ASSERT_EQ(recorder->primitives.size(), 1u);
    const auto& v = recorder->primitives[0].tl;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(recorder->primitives[0].fvf, D3DFVF_TLVERTEX);
    const float xs[4] = {150, 214, 150, 214}, ys[4] = {20, 20, 52, 52};
    // Texture coordinates are shifted back by half a texel on each axis: u runs from -0.0078125 to
    // 0.9921875 over 64 texels, v from -0.015625 to 0.984375 over 32.
    const float u0 = -0.5f / 64, u1 = 1 - 0.5f / 64, v0 = -0.5f / 32, v1 = 1 - 0.5f / 32;
    const float us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(v[k].sx, xs[k]) << k;
        EXPECT_EQ(v[k].sy, ys[k]) << k;
        EXPECT_EQ(v[k].sz, 0.0f);
        EXPECT_EQ(v[k].rhw, 0.2f);
        EXPECT_EQ(v[k].color, 0xFF00FF00u);
        EXPECT_EQ(v[k].specular, 0u);
        EXPECT_FLOAT_EQ(v[k].tu, us[k]) << k;
        EXPECT_FLOAT_EQ(v[k].tv, vs[k]) << k;
    }
}

// Each axis is decoded separately: -1 is the sprite's own size, -2 twice and -4 four times that,
// and a positive value is taken as pixels. So (30, -4) on the 64x32 sprite is 30 wide and 128
// high. For the additive draw -2 and -4 are plain sizes, which puts the far corner at 138, -4,
// left of and above the start.
TEST_F(Draws, SizeCodes) {
    struct Case {
        std::int32_t w, h;
        float right, bottom; // of a sprite at (0, 0): screen x 140
        bool additive;
    } cases[] = {
        {-1, -1, 140 + 64, 32, false}, {-2, -1, 140 + 128, 32, false}, {-1, -2, 140 + 64, 64, false},
        {-4, -4, 140 + 256, 128, false}, {30, -4, 140 + 30, 128, false}, {-4, 7, 140 + 256, 7, false},
        // The additive draw knows only -1.
        {-1, -1, 140 + 64, 32, true}, {-2, -4, 140 - 2, -4, true},
    };
    for (const Case& c : cases) {
        recorder->Clear();
        if (c.additive)
            manager->DrawSpriteAdditive(texture, 0, 0, c.w, c.h);
        else
            manager->DrawSprite(texture, 0, 0, c.w, c.h, 200);
        ASSERT_EQ(recorder->primitives.size(), 1u);
        const auto& v = recorder->primitives[0].tl;
        // Vertex 3 is the bottom right corner, so it shows width and height together.
        EXPECT_EQ(v[3].sx, c.right) << c.w << "," << c.h;
        EXPECT_EQ(v[3].sy, c.bottom) << c.w << "," << c.h;
        // The alpha argument fills the top byte, so 200 becomes 0xC8. The additive draw takes no
        // alpha and always uses 0xFF.
        EXPECT_EQ(v[0].color, c.additive ? 0xFF00FF00u : 0xC800FF00u);
    }
}

// x stays 10 here where DrawSprite would give 150, so callers must pass screen positions that
// already include any offset. The picture is turned by its texture coordinates alone: u is 1 at
// the left edge and 0 at the right, without the half-texel shift.
TEST_F(Draws, MirroredDrawsIgnoreTheOffsetAndSwapLeftAndRight) {
    manager->DrawSpriteMirrored(texture, 10, 20, -1, -1, 255);
    manager->DrawSpriteMirroredAdditive(texture, 10, 20, -2, -1); // -2 is no size code here
    ASSERT_EQ(recorder->primitives.size(), 2u);
    const auto& v = recorder->primitives[0].tl;
    EXPECT_EQ(v[0].sx, 10.0f);
    EXPECT_EQ(v[1].sx, 74.0f);
    EXPECT_EQ(v[0].tu, 1.0f);
    EXPECT_EQ(v[1].tu, 0.0f);
    EXPECT_EQ(v[2].tv, 1.0f);
    // Taken as a plain width, -2 gives 10 - 2 = 8.
    EXPECT_EQ(recorder->primitives[1].tl[1].sx, 8.0f);
    EXPECT_EQ(recorder->primitives[1].tl[0].color, 0xFF00FF00u);
}

TEST_F(Draws, RegionTextureCoordinatesAndPanel) {
    // The arguments after the index are the target position, the source position and the size.
    // Source x 16 to 48 of 64 gives u 0.25 to 0.75, and source y 8 to 24 of 32 gives the same for
    // v. There is no half-texel shift, so the values are exact. Alpha 100 is 0x64.
    manager->DrawSpriteRegion(texture, 10, 20, 16, 8, 32, 16, 100);
    ASSERT_EQ(recorder->primitives.size(), 1u);
    const auto& v = recorder->primitives[0].tl;
    const float xs[4] = {150, 182, 150, 182}, ys[4] = {20, 20, 36, 36};
    const float us[4] = {0.25f, 0.75f, 0.25f, 0.75f}, vs[4] = {0.25f, 0.25f, 0.75f, 0.75f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(v[k].sx, xs[k]);
        EXPECT_EQ(v[k].sy, ys[k]);
        EXPECT_EQ(v[k].tu, us[k]);
        EXPECT_EQ(v[k].tv, vs[k]);
        EXPECT_EQ(v[k].color, 0x6400FF00u);
        EXPECT_EQ(v[k].rhw, 0.2f);
    }
    recorder->Clear();
    // The panel fill is a darker green than its outline, 0x7700 against 0xFF00, and both carry
    // alpha 128 as 0x80.
    manager->DrawSpriteRegion(-1, 0, 0, 0, 0, 100, 20, 128);
    ASSERT_EQ(recorder->primitives.size(), 2u);
    EXPECT_EQ(recorder->primitives[0].type, 5u);
    EXPECT_EQ(recorder->primitives[0].tl[0].color, 0x80007700u);
    EXPECT_EQ(recorder->primitives[0].tl[0].sx, 140.0f);
    EXPECT_EQ(recorder->primitives[0].tl[3].sx, 240.0f);
    EXPECT_EQ(recorder->primitives[0].tl[3].sy, 20.0f);
    EXPECT_EQ(recorder->primitives[1].type, 3u);
    EXPECT_EQ(recorder->primitives[1].tl[0].color, 0x8000FF00u);
    recorder->Clear();
    // Only -1 means the panel; other negative indices must not reach the device at all.
    manager->DrawSpriteRegion(-2, 0, 0, 0, 0, 100, 20, 128);
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(Draws, PrimitiveVertexOrders) {
    // One row is a single draw, with its primitive type, screen points in the order sent, and the
    // colour shared by its vertices. The types are Direct3D's: 1 points, 2 lines, 3 line strip, 4
    // triangles, 5 triangle strip.
    struct Case {
        const char* what;
        std::function<void()> draw;
        std::uint32_t type;
        std::vector<std::pair<float, float>> points;
        D3DCOLOR colour;
    };
    // Points are given in strip order, which suits a fill but would cross over as an outline.
    // DrawQuadOutline therefore sends corners 0, 1, 3, 2 and 0 again.
    const std::array<TPoint, 4> q = {{{1, 2}, {11, 2}, {1, 12}, {11, 12}}};
    const std::array<TPoint, 3> t = {{{1, 2}, {11, 2}, {1, 12}}};
    // The points include the x offset of 140, so FillQuad's last corner (30, 40) arrives as (170,
    // 40). DrawRectOutline ends one pixel above its first corner, at y -1, and not on it.
    // DrawPoint takes colour and alpha apart and joins them: 0xFFFFFF with 128 gives 0x80FFFFFF.
    const std::vector<Case> cases = {
        {"DrawRectOutline", [&] { manager->DrawRectOutline(0, 0, 10, 10, 0x11223344); }, 3,
         {{140, 0}, {150, 0}, {150, 10}, {140, 10}, {140, -1}}, 0x11223344},
        {"FillRect", [&] { manager->FillRect(0, 0, 10, 5, 0x80FF0000); }, 5,
         {{140, 0}, {150, 0}, {140, 5}, {150, 5}}, 0x80FF0000},
        {"FillQuad", [&] { manager->FillQuad(0, 0, 10, 1, 2, 20, 30, 40, 0xFF0000FF); }, 5,
         {{140, 0}, {150, 1}, {142, 20}, {170, 40}}, 0xFF0000FF},
        {"FillQuadPoints", [&] { manager->FillQuadPoints(q, 0x7F000000); }, 5,
         {{141, 2}, {151, 2}, {141, 12}, {151, 12}}, 0x7F000000},
        {"DrawQuadOutline", [&] { manager->DrawQuadOutline(q, 0xFFFFFFFF); }, 3,
         {{141, 2}, {151, 2}, {151, 12}, {141, 12}, {141, 2}}, 0xFFFFFFFF},
        {"FillTriangle", [&] { manager->FillTriangle(t, 0x01020304); }, 4, {{141, 2}, {151, 2}, {141, 12}}, 0x01020304},
        {"DrawLine", [&] { manager->DrawLine(1, 2, 3, 4, 0xFF00FF00); }, 2, {{141, 2}, {143, 4}}, 0xFF00FF00},
        {"DrawPoint", [&] { manager->DrawPoint(5, 5, 0xFFFFFF, 128); }, 1, {{145, 5}}, 0x80FFFFFF},
    };
    for (const Case& c : cases) {
        // Without this, element 0 would still be the primitive of the first row.
        recorder->Clear();
        c.draw();
        ASSERT_EQ(recorder->primitives.size(), 1u) << c.what;
        const Primitive& p = recorder->primitives[0];
        EXPECT_EQ(p.type, c.type) << c.what;
        EXPECT_EQ(p.fvf, D3DFVF_TLVERTEX) << c.what;
        ASSERT_EQ(p.tl.size(), c.points.size()) << c.what;
        for (std::size_t k = 0; k < c.points.size(); ++k) {
            EXPECT_EQ(p.tl[k].sx, c.points[k].first) << c.what << " " << k;
            EXPECT_EQ(p.tl[k].sy, c.points[k].second) << c.what << " " << k;
            EXPECT_EQ(p.tl[k].color, c.colour) << c.what;
            EXPECT_EQ(p.tl[k].rhw, 0.2f) << c.what;
            EXPECT_EQ(p.tl[k].sz, 0.0f) << c.what;
        }
    }
    // A gradient gives each corner its own colour.
    recorder->Clear();
    const std::array<D3DCOLOR, 4> colours = {1, 2, 3, 4};
    manager->FillQuadGradient(q, colours);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(recorder->primitives[0].tl[k].color, colours[k]);
}

// The number drawn is the smallest of the count, both span lengths and 64, and a count of zero or
// less draws nothing. So count 10 with only 3 colours draws 3 points, and neither span is read
// past its end.
TEST_F(Draws, LineStripStaysInside64Points) {
    std::vector<TPoint> points(100);
    std::vector<D3DCOLOR> colours(100);
    // Position and colour both grow with i, so the last vertex alone tells where the strip was
    // cut. For 64 points it sits at 140 + 63 = 203, 126 with colour 0xFF00003F.
    for (int i = 0; i < 100; ++i) points[i] = {i, 2 * i}, colours[i] = 0xFF000000u + i;
    struct Case {
        std::size_t points, colours;
        std::int32_t count;
        std::size_t drawn;
    } cases[] = {{100, 100, 0, 0}, {100, 100, -5, 0}, {100, 100, 48, 48}, {100, 100, 64, 64},
                 {100, 100, 65, 64}, {100, 100, 100, 64}, {5, 100, 10, 5}, {100, 3, 10, 3}};
    for (const Case& c : cases) {
        recorder->Clear();
        manager->DrawLineStrip(std::span(points.data(), c.points), std::span(colours.data(), c.colours), c.count);
        if (c.drawn == 0) {
            EXPECT_TRUE(recorder->primitives.empty()) << c.count;
            // There is no primitive to look into, so the checks below must be skipped.
            continue;
        }
        ASSERT_EQ(recorder->primitives.size(), 1u) << c.count;
        const auto& v = recorder->primitives[0].tl;
        ASSERT_EQ(v.size(), c.drawn) << c.count;
        EXPECT_EQ(recorder->primitives[0].type, 3u);
        EXPECT_EQ(v.back().sx, float(140 + c.drawn - 1));
        EXPECT_EQ(v.back().sy, float(2 * (c.drawn - 1)));
        EXPECT_EQ(v.back().color, 0xFF000000u + std::uint32_t(c.drawn - 1));
    }
}

TEST_F(Draws, TheHudOffsetDrawsInScreenPixels) {
    // The offset is read when drawing, not when the manager is created. A change made here takes
    // effect at once, and x 10 stays 10 where it was 150 before.
    DrawOffset = {0, 0};
    manager->DrawSprite(texture, 10, 20, -1, -1, 255);
    manager->FillRect(3, 4, 5, 6, 0);
    EXPECT_EQ(recorder->primitives[0].tl[0].sx, 10.0f);
    EXPECT_EQ(recorder->primitives[0].tl[0].sy, 20.0f);
    EXPECT_EQ(recorder->primitives[1].tl[0].sx, 3.0f);
}

TEST_F(Draws, NegativeAndEmptyIndicesDrawNothing) {
    // The values cover -1, another negative number and an index past the loaded sprites. Each draw
    // must give up before it selects a texture or sends a vertex.
    for (std::int32_t index : {-1, -5, 5000}) {
        manager->DrawSprite(index, 0, 0, -1, -1, 255);
        manager->DrawSpriteNoKey(index, 0, 0, -1, -1, 255);
        manager->DrawSpriteAdditive(index, 0, 0, -1, -1);
        manager->DrawSpriteMirrored(index, 0, 0, -1, -1, 255);
        manager->DrawSpriteMirroredAdditive(index, 0, 0, -1, -1);
    }
    // The region draw is tested only past the end, because -1 would draw the panel.
    manager->DrawSpriteRegion(5000, 0, 0, 0, 0, 5, 5, 255);
    EXPECT_TRUE(recorder->calls.empty());
}

// The second constructor argument is the mode; the managers in the trace rows get 2. In mode 1 the
// first group of calls returns without a primitive while the second group still draws, so code
// that runs in both modes can rely only on the second.
TEST_F(Draws, ModeOneDrawsOnlyTheUnrestrictedCalls) {
    tbitmapcontroler plain(lumex.get(), 1, 360, 480, 0);
    const std::array<TPoint, 4> q = {{{1, 2}, {11, 2}, {1, 12}, {11, 12}}};
    const std::array<TPoint, 3> t = {{{1, 2}, {11, 2}, {1, 12}}};
    plain.DrawRectOutline(0, 0, 5, 5, 0);
    plain.FillQuadPoints(q, 0);
    plain.FillTriangle(t, 0);
    plain.DrawLine(0, 0, 1, 1, 0);
    plain.DrawPoint(0, 0, 0, 0);
    plain.DrawSprite3D(0, 0, 5, 5, 0, 0, 0, 0, -1);
    plain.DrawSprite3DAdditive(0, 0, 5, 5, 0, 0, 0, -1);
    plain.DrawTexturedQuadAdditive(0, 0, 1, 0, 0, 1, 1, 1, -1);
    // This check has to come before the second group. The recorder is not cleared in between, so
    // the later total of 5 belongs entirely to the calls that follow.
    EXPECT_TRUE(recorder->primitives.empty());
    plain.FillRect(0, 0, 5, 5, 0);
    plain.FillQuad(0, 0, 1, 0, 0, 1, 1, 1, 0);
    plain.FillQuadGradient(q, std::array<D3DCOLOR, 4>{});
    plain.DrawQuadOutline(q, 0);
    const std::array<TPoint, 2> line = {{{0, 0}, {1, 1}}};
    const std::array<D3DCOLOR, 2> lc = {0, 0};
    plain.DrawLineStrip(line, lc, 2);
    EXPECT_EQ(recorder->primitives.size(), 5u);
}

// ---- 3D ----

TEST_F(Draws, SetPerspectiveSendsViewAndProjectionOnChangeOnly) {
    // The angle is remembered, so the second call sends neither matrix. The first one does send,
    // which shows that a new manager does not count 45 as already set.
    manager->SetPerspective(45);
    manager->SetPerspective(45);
    ASSERT_EQ(recorder->views.size(), 1u);
    ASSERT_EQ(recorder->projections.size(), 1u);
    // This is far / (far - near) for a near plane at 0.1 and a far plane at 5000. The same planes
    // give _43 as -q * 0.1, and _34 of 1 copies the depth into w for the perspective division.
    const float q = 5000.0f / 4999.9f;
    const D3DMATRIX& v = recorder->views[0];
    const D3DMATRIX& p = recorder->projections[0];
    EXPECT_EQ(v._43, 10.0f);
    EXPECT_EQ(v._11, 1.0f);
    EXPECT_EQ(v._44, 1.0f);
    EXPECT_EQ(v._41, 0.0f);
    EXPECT_EQ(p._11, 2.0f);
    EXPECT_EQ(p._22, 2.0f);
    EXPECT_EQ(p._33, q);
    EXPECT_EQ(p._34, 1.0f);
    EXPECT_EQ(p._43, -q * 0.1f);
    EXPECT_EQ(p._44, 0.0f);
    EXPECT_NEAR(p._33, 1.00002f, 1e-6);
    // Distance and scale change together: 10 with scale 2 and 5 with scale 1 both show 5 units
    // each way at world z 0. Changing only one of them would shift world positions against the
    // screen.
    manager->SetPerspective(90);
    ASSERT_EQ(recorder->views.size(), 2u);
    EXPECT_EQ(recorder->views[1]._43, 5.0f);
    EXPECT_EQ(recorder->projections[1]._11, 1.0f);
    EXPECT_EQ(recorder->projections[1]._22, 1.0f);
    EXPECT_EQ(manager->Perspective, 90);
    // An unknown angle is not refused: it counts as a change, sends both matrices again and uses
    // the values of 45.
    manager->SetPerspective(30); // any other value: the 45 camera
    EXPECT_EQ(recorder->views[2]._43, 10.0f);
    EXPECT_EQ(recorder->projections[2]._11, 2.0f);
}

TEST_F(Draws, VertexDrawsSendTheWorldAndOneStripPerQuad) {
    D3DVERTEX box[24];
    manager->BuildBoxVertices(box, 1, 1);
    D3DMATRIX m = Identity();
    // The shift marks the matrix, so the recorded world can be told from a plain identity.
    m._41 = 3;
    manager->DrawQuads3D(box, 24, m);
    // The world goes out once for the whole array, then each group of four vertices as its own
    // strip. One strip over all 24 would join the faces with stray triangles.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"WORLD", "DP 5 4", "DP 5 4", "DP 5 4", "DP 5 4", "DP 5 4",
                                                         "DP 5 4"}));
    EXPECT_EQ(recorder->worlds[0]._41, 3.0f);
    for (int s = 0; s < 6; ++s) {
        const auto& v = recorder->primitives[s].v;
        EXPECT_EQ(recorder->primitives[s].fvf, D3DFVF_VERTEX);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(v[k].x, box[4 * s + k].x);
    }
    // A count past the array draws only the groups it holds.
    recorder->Clear();
    // The count is cut to the span and then to whole groups: 22 vertices give 5 quads, and the
    // last 2 are left out.
    manager->DrawQuads3D(std::span<const D3DVERTEX>(box, 22), 26, m);
    EXPECT_EQ(recorder->primitives.size(), 5u);
    recorder->Clear();
    // DrawStrip3D sends everything as one strip and need not keep to groups of four, so a span of
    // 6 with count 10 draws 6.
    manager->DrawStrip3D(box, 10, m);
    manager->DrawStrip3D(std::span<const D3DVERTEX>(box, 6), 10, m);
    ASSERT_EQ(recorder->primitives.size(), 2u);
    EXPECT_EQ(recorder->primitives[0].v.size(), 10u);
    EXPECT_EQ(recorder->primitives[1].v.size(), 6u);
}

TEST_F(Draws, CubeAndBoxFaces) {
    const D3DMATRIX m = Identity();
    manager->DrawCube(m, 0.5f);
    // DrawCube sends the world again for each face, six times in all, where DrawQuads3D sends it
    // once.
    EXPECT_EQ(recorder->worlds.size(), 6u);
    ASSERT_EQ(recorder->primitives.size(), 6u);
    for (const Primitive& p : recorder->primitives) {
        ASSERT_EQ(p.v.size(), 4u);
        for (const D3DVERTEX& v : p.v) {
            // The size is half the edge, so each coordinate of each corner is 0.5 away from the
            // centre.
            EXPECT_EQ(std::fabs(v.x), 0.5f);
            EXPECT_EQ(std::fabs(v.y), 0.5f);
            EXPECT_EQ(std::fabs(v.z), 0.5f);
            EXPECT_EQ(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 2.0f);
        }
    }
    recorder->Clear();
    // Valid faces are 0 to 5. For any other number even the world matrix must be held back, so the
    // whole call list is checked and not just the primitives.
    manager->DrawBoxFace(m, 6, 1, 1);
    manager->DrawBoxFace(m, -1, 1, 1);
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(Draws, QuadAndOutlineVertices) {
    const std::array<TVec3, 4> p = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}};
    const D3DMATRIX m = Identity();
    // These four draws are told apart below by their place in the recorder, so their order must
    // match indices 0 to 3.
    manager->DrawQuad3D(p, m);
    manager->DrawQuad3DWithDepth(p, m);
    manager->DrawQuadOutline3D(p, m);
    const std::array<TVec3, 3> t = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    manager->DrawTriangleOutline3D(t, m);
    ASSERT_EQ(recorder->primitives.size(), 4u);
    EXPECT_EQ(recorder->primitives[0].v[3].tu, 1.0f);
    EXPECT_EQ(recorder->primitives[0].v[3].tv, 1.0f);
    // The two quad draws differ in their normals: z is -2 for DrawQuad3D and -1 for
    // DrawQuad3DWithDepth, so they are not interchangeable under lighting.
    EXPECT_EQ(recorder->primitives[0].v[0].nz, -2.0f);
    EXPECT_EQ(recorder->primitives[1].v[0].nz, -1.0f);
    const auto& o = recorder->primitives[2];
    EXPECT_EQ(o.type, 3u);
    ASSERT_EQ(o.v.size(), 5u);
    // The outline visits corners 0, 1, 3, 2, 0, and each corner keeps its texture coordinates when
    // it is reordered.
    const float ox[5] = {0, 1, 1, 0, 0}, oy[5] = {0, 0, 1, 1, 0};
    const float ou[5] = {0, 1, 1, 0, 0}, ov[5] = {0, 0, 1, 1, 0};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(o.v[k].x, ox[k]);
        EXPECT_EQ(o.v[k].y, oy[k]);
        EXPECT_EQ(o.v[k].tu, ou[k]);
        EXPECT_EQ(o.v[k].tv, ov[k]);
    }
    const auto& tr = recorder->primitives[3];
    // Three corners and the first one again, since a line strip does not close itself.
    ASSERT_EQ(tr.v.size(), 4u);
    EXPECT_EQ(tr.v[2].y, 1.0f);
    EXPECT_EQ(tr.v[3].x, 0.0f);
    EXPECT_EQ(tr.v[2].tv, 1.0f);
    EXPECT_EQ(tr.v[3].tu, 0.0f);
}

TEST_F(Draws, FillTriangle3DMaterialAndVertices) {
    const std::array<TVec3, 3> t = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    // The colour starts with alpha, as in SetMaterialColor, and ambient is again half of diffuse:
    // green 0.5 gives 0.25.
    manager->FillTriangle3D(t, Identity(), {0.5f, 1, 0.5f, 0});
    ASSERT_EQ(recorder->materials.size(), 1u);
    EXPECT_EQ(recorder->materials[0].dcvDiffuse.r, 1.0f);
    EXPECT_EQ(recorder->materials[0].dcvDiffuse.a, 0.5f);
    EXPECT_EQ(recorder->materials[0].dcvAmbient.g, 0.25f);
    ASSERT_EQ(recorder->primitives.size(), 1u);
    EXPECT_EQ(recorder->primitives[0].v.size(), 3u);
    EXPECT_EQ(recorder->primitives[0].v[0].nz, -1.0f);
    // The triangle is drawn in its material colour alone, so a texture left over from an earlier
    // draw must not stay selected.
    EXPECT_EQ(recorder->textures.back(), nullptr);
}

TEST_F(Draws, ScreenRectangleSprites) {
    // The full 360x480 field maps to -5 to 5 in x and 5 to -5 in y. The 2D drawing offset plays no
    // part here.
    manager->DrawSprite3D(0, 0, 360, 480, 0, 0, 0, 0x80FF0000, texture);
    ASSERT_EQ(recorder->primitives.size(), 1u);
    EXPECT_TRUE(recorder->worlds.empty()); // drawn under the device's world matrix
    const auto& v = recorder->primitives[0].v;
    const float xs[4] = {-5, 5, -5, 5}, ys[4] = {5, 5, -5, -5};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(v[k].x, xs[k]) << k;
        EXPECT_FLOAT_EQ(v[k].y, ys[k]) << k;
        EXPECT_EQ(v[k].z, 0.0f);
    }
    EXPECT_EQ(v[3].tu, 1.0f);
    EXPECT_EQ(v[3].tv, 1.0f);
    const platform::D3DMATERIAL7& m = recorder->materials[0];
    // The packed colour goes unhalved into all three parts, unlike SetMaterialColor, which halves
    // ambient and leaves emissive black. Alpha 0x80 is 128 / 255, rounded to float once.
    for (const platform::D3DCOLORVALUE& c : {m.dcvDiffuse, m.dcvAmbient, m.dcvEmissive}) {
        EXPECT_EQ(c.r, 1.0f);
        EXPECT_EQ(c.g, 0.0f);
        EXPECT_EQ(c.b, 0.0f);
        EXPECT_EQ(c.a, static_cast<float>(128.0L / 255));
    }
    EXPECT_EQ(recorder->textures.back(), manager->TextureOf(texture)->Surface);

    recorder->Clear();
    // An index without a texture does not stop this draw; the quad goes out untextured. The
    // corners are free points in strip order, so the fourth, (180, 240), lands in the middle of
    // the field at 0, 0.
    manager->DrawTexturedQuadAdditive(0, 0, 360, 0, 0, 480, 180, 240, surface); // no texture there
    const auto& w = recorder->primitives[0].v;
    EXPECT_EQ(w[1].x, 5.0f);
    EXPECT_EQ(w[2].y, -5.0f);
    EXPECT_EQ(w[3].x, 0.0f);
    EXPECT_EQ(w[3].y, 0.0f);
    // The normal points along negative x, not along z as in the quad draws.
    EXPECT_EQ(w[0].nx, -2.0f);
    EXPECT_EQ(w[0].nz, 0.0f);
    EXPECT_EQ(w[2].tv, 1.0f);
    EXPECT_EQ(recorder->textures.back(), nullptr);
    // The call takes no colour, so the material is fixed: opaque green in diffuse, ambient and
    // emissive alike.
    const platform::D3DMATERIAL7& g = recorder->materials[0];
    EXPECT_EQ(g.dcvDiffuse.r, 0.0f);
    EXPECT_EQ(g.dcvDiffuse.g, 1.0f);
    EXPECT_EQ(g.dcvAmbient.g, 1.0f);
    EXPECT_EQ(g.dcvEmissive.a, 1.0f);
}

} // namespace
