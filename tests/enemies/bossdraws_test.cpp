// What the boss, its bits, ring and back light send to the device.
#include "enemies/bit.h"
#include "enemies/bossbacklight.h"
#include "enemies/ring.h"
#include "enemies/sugarp.h"
#include "sprites/spritelist.h"
#include "tests/sheets/sheetkit.h"

#include <algorithm>

namespace {

// Draws one object at a time through a recording device and compares the resulting render states,
// materials and primitives with fixed expectations. The tests construct an object, set its fields
// directly instead of stepping the game, and hand it to DrawFresh. That helper primes the shared
// manager, empties the recorder and draws, so the recorder holds one draw's output when the
// assertions read it.
class BossDraws : public sheetkit::SheetsFixture {
protected:
    void SetUp() override {
        sheetkit::SheetsFixture::SetUp();
        // Lists that already exist are kept, so creation happens just when the global is null.
        if (!Enemies) CreateObjectLists();
    }
    void DrawFresh(tsprite& s) {
        manager->SetBlendAdditive();
        manager->SetFogEnable(false);
        manager->SetZEnable(false);
        manager->SetColorKeyEnable(true);
        // Clearing comes after the state setters, so whatever they record cannot be mistaken for
        // output of Draw.
        recorder->Clear();
        s.Draw();
    }
};

TEST_F(BossDraws, BossIsOpaqueBlackWithFogAndHiddenBeforeItStartsAndAtItsEnd) {
    auto b = Make<tsugarp>(180, 100, 0, 9600);
    b->StartDelay = 5;
    DrawFresh(*b);
    EXPECT_TRUE(recorder->calls.empty());
    b->StartDelay = 0;
    DrawFresh(*b);
    EXPECT_EQ(manager->BlendMode, 2);
    EXPECT_EQ(manager->FogEnabled, 1);
    EXPECT_EQ(manager->ZEnabled, 1);
    EXPECT_EQ(manager->ColorKeyEnabled, 0);
    ASSERT_FALSE(recorder->materials.empty());
    const auto& m = recorder->materials.back().dcvDiffuse;
    EXPECT_EQ(m.a, 1.0f);
    EXPECT_EQ(m.r, 0.0f);
    EXPECT_EQ(m.g, 0.0f);
    EXPECT_EQ(m.b, 0.0f);
    // DieCount matters here together with the Dying state: at 18 the boss must send nothing at
    // all.
    b->State = tsprite::Dying;
    b->DieCount = 18;
    DrawFresh(*b);
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(BossDraws, BitIsSixWhiteBlendedFaces) {
    auto bit = Make<tbit>(100, 100, 0);
    DrawFresh(*bit);
    EXPECT_EQ(manager->BlendMode, 0);
    EXPECT_EQ(manager->FogEnabled, 0);
    EXPECT_EQ(manager->ZEnabled, 1);
    EXPECT_EQ(recorder->primitives.size(), 6u);
    EXPECT_EQ(recorder->materials.back().dcvDiffuse.g, 1.0f);
}

TEST_F(BossDraws, RingDrawsOneQuadOnlyWhenVisibleAndBackLightTwoGlows) {
    auto ring = Make<tring>(12345, -1);
    DrawFresh(*ring);
    EXPECT_TRUE(recorder->primitives.empty());
    ring->Visible = 1;
    DrawFresh(*ring);
    EXPECT_EQ(recorder->primitives.size(), 1u);
    EXPECT_EQ(manager->ColorKeyEnabled, 0);
    EXPECT_EQ(manager->BlendMode, 0);

    // The picture is registered before the load that asks for its number; both glows then share
    // one sprite handle.
    sheetkit::RegisterPicture(9115, 64, 64, [](int, int) { return 0x808080u; });
    std::int32_t glow = -1;
    manager->LoadSpriteOnce(glow, 9115, "SPRITE", 0);
    auto light = Make<tbossbacklight>(100, 100, 360, glow, glow, 12345);
    light->GlowAWidth = light->GlowAHeight = 25.0f;
    light->GlowBWidth = light->GlowBHeight = 9.0f;
    DrawFresh(*light);
    EXPECT_EQ(manager->BlendMode, 1);
    ASSERT_EQ(recorder->primitives.size(), 2u);
    // Centred on the rounded position: 25 wide starts 12 to the left, 9 wide 4 (ties to even).
    float minX = 1e9f;
    for (const auto& v : recorder->primitives[0].tl) minX = std::min(minX, v.sx);
    float minX2 = 1e9f;
    for (const auto& v : recorder->primitives[1].tl) minX2 = std::min(minX2, v.sx);
    // Subtracting the left edges cancels the common centre: (c - 4) - (c - 12) = 8.
    EXPECT_EQ(minX2 - minX, 8.0f);
}

} // namespace
