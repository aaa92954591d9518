// Rings: the flat ring's growth and fade, the 3D ring's random direction and its draw, the slow
// ring's fading material, and which rings the special attack's removal takes.
#include "sprites/shockwave.h"
#include "sprites/shockwave2d.h"
#include "sprites/shockwave2dex.h"
#include "sprites/slowshockwave.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"
#include "tests/sprites/effectdrawkit.h"

#include <cmath>

namespace {

using effectkit::Drawn;
using effectkit::Moves;

// Fixture with one 64 by 64 picture that has a texture, shared by the ring tests through its
// sprite number.
class Rings : public effectkit::EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // tested here before the manager is used.
        if (HasFatalFailure()) return;
        ring = Picture(9101, 64, 64);
        ASSERT_NE(manager->TextureOf(ring), nullptr);
        // Forgets what making the texture recorded, so that a test sees only its own draws.
        recorder->Clear();
    }
    std::int32_t ring = -1;
};

TEST_F(Rings, FlatRingGrowsCentredWhileItFades) {
    auto w = Make<tshockwave2d>(100, 200, TFloatPoint{1.0f, 0.0f}, 4, 150, ring);
    EXPECT_EQ(w->State, tsprite::Dying);
    EXPECT_EQ(w->DieCount, 4);
    EXPECT_EQ(w->DieTime, 4);
    EXPECT_EQ(w->MaxSize, 150);
    EXPECT_EQ(w->Sprite, ring);
    struct Row {
        int moves, size, alpha, x;
    };
    // Size Round((1 - f) * 150), alpha Round(f * 255), centred by size div 2 (37.5 -> 38, 112.5 -> 112).
    const Row rows[] = {{0, 0, 255, 100}, {1, 38, 191, 101}, {2, 75, 128, 102}, {3, 112, 64, 103}};
    // A row advances the ring by a single Move, so the moves column must rise by one from row to
    // row; the zero row draws the ring as made.
    for (const Row& r : rows) {
        recorder->Clear();
        if (r.moves) w->Move();
        w->Draw();
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u) << r.moves;
        const Drawn& d = draws[0];
        EXPECT_EQ(d.sprite, ring);
        // Field x 0 lies at screen x 140, while y has no offset. The half size is an integer
        // division: size 75 at x 102 gives 140 + 102 - 37 = 205.
        EXPECT_EQ(d.Left(), 140 + r.x - r.size / 2) << r.moves;
        EXPECT_EQ(d.Top(), 200 - r.size / 2) << r.moves;
        EXPECT_EQ(d.Right() - d.Left(), r.size) << r.moves;
        EXPECT_EQ(d.Alpha(), static_cast<std::uint32_t>(r.alpha)) << r.moves;
    }
    // The fourth Move brings DieCount from 1 to 0, which ends the ring.
    w->Move();
    EXPECT_EQ(w->State, tsprite::Dead);
}

TEST_F(Rings, SpecialAttackRingIsAFlatRingOfItsOwnClass) {
    auto ex = Make<tshockwave2dex>(10, 20, TFloatPoint{0.0f, 0.0f}, 36, 1024, ring);
    EXPECT_EQ(ex->MaxSize, 1024);
    EXPECT_EQ(ex->DieCount, 36);
    tsprite* s = ex.get();
    // The cast starts from tsprite so that it is decided by the run-time class, as it is for
    // sprites held in a list.
    EXPECT_NE(dynamic_cast<tshockwave2d*>(s), nullptr);
    auto plain = Make<tshockwave2d>(10, 20, TFloatPoint{0.0f, 0.0f}, 36, 1024, ring);
    EXPECT_EQ(dynamic_cast<tshockwave2dex*>(static_cast<tsprite*>(plain.get())), nullptr);
}

TEST_F(Rings, RemovalOfShockWavesTakesOnlyThe3DRing) {
    tspritelist list;
    // A 3D ring with a zero direction takes a random number, so the seed keeps the run repeatable.
    Seed(5);
    list.Add(Make<tshockwave2d>(0, 0, TFloatPoint{0.0f, 0.0f}, 10, 10, ring));
    list.Add(Make<tshockwave>(0, 0, TFloatPoint{0.0f, 0.0f}, 10, 10, TFloatPoint{0.0f, 0.0f}, ring));
    list.Add(Make<tslowshockwave>(0, 0, TFloatPoint{0.0f, 0.0f}, 0.25f, 0.0f, 0.0f, 10, 10, ring));
    list.Add(Make<tshockwave>(0, 0, TFloatPoint{0.0f, 0.0f}, 10, 10, TFloatPoint{1.0f, 0.0f}, ring));
    list.Add(Make<tshockwave2dex>(0, 0, TFloatPoint{0.0f, 0.0f}, 10, 10, ring));
    // Both 3D rings go, whether their direction was random or given; the other three classes stay
    // in their old order.
    EXPECT_EQ(list.ExtractAll<tshockwave>(), 2);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_NE(dynamic_cast<tshockwave2d*>(list[0]), nullptr);
    EXPECT_NE(dynamic_cast<tslowshockwave*>(list[1]), nullptr);
    EXPECT_NE(dynamic_cast<tshockwave2dex*>(list[2]), nullptr);
}

TEST_F(Rings, RingWithoutDirectionDrawsOneRandomAngle) {
    // Independent draws of the same stream.
    Seed(20240611);
    const std::int32_t first = RandomInt(1024);
    // The second number marks the place in the stream: a constructor that drew twice, or not at
    // all, would make the later RandomInt(1000) differ.
    const std::int32_t next = RandomInt(1000);

    Seed(20240611);
    auto w = Make<tshockwave>(50, 60, TFloatPoint{0.0f, 0.0f}, 24, 768, TFloatPoint{0.0f, 0.0f}, ring);
    EXPECT_EQ(RandomInt(1000), next) << "exactly one draw";
    // Angles here have 1024 steps to a turn, so heading * pi / 512 is the angle in radians; a
    // heading of 256 gives pi / 2.
    const std::int16_t heading = VectorAngle1024(RotateVector1024(UpVector, static_cast<std::int16_t>(first)));
    EXPECT_EQ(w->Rotation3D.X, static_cast<float>(heading * 3.14159265358979323846L / 512));
    EXPECT_EQ(w->Rotation3D.Y, static_cast<float>(3.14159265358979323846L / 2));
    EXPECT_EQ(w->Rotation3D.Z, static_cast<float>(3.14159265358979323846L / 2));
    EXPECT_EQ(w->Width, 768);
    EXPECT_EQ(w->State, tsprite::Dying);

    // A given direction draws nothing.
    Seed(20240611);
    auto given = Make<tshockwave>(50, 60, TFloatPoint{0.0f, 0.0f}, 24, 768, TFloatPoint{0.0f, 3.0f}, ring);
    // The stream still stands at its first number, so the constructor took none.
    EXPECT_EQ(RandomInt(1024), first);
    // The length 3 does not matter: straight along positive y is a quarter turn, 256 steps.
    EXPECT_EQ(VectorAngle1024({0.0f, 3.0f}), 256);
    EXPECT_EQ(given->Rotation3D.X, static_cast<float>(3.14159265358979323846L / 2));
}

TEST_F(Rings, RingIn3DGrowsWithoutFadingUnderItsPose) {
    auto w = Make<tshockwave>(0, 0, TFloatPoint{0.0f, 0.0f}, 4, 768, TFloatPoint{1.0f, 0.0f}, ring);
    // Halves round to the even neighbour, so these two positions go in opposite directions.
    w->X = 100.5f; // drawn at the rounded position: 100
    w->Y = 241.5f; // 242
    w->Move();     // f = 0.75: side Round(0.25 * 768) = 192 pixels = 4 world units
    // Alpha blending, Z and fog are set against what the ring needs; the recorder is cleared
    // afterwards, so the states found below were set by Draw itself.
    manager->SetBlendAlpha();
    manager->SetZEnable(true);
    manager->SetFogEnable(true);
    recorder->Clear();
    w->Draw();
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    const Drawn& d = draws[0];
    EXPECT_EQ(d.sprite, ring);
    EXPECT_EQ(d.statesBefore,
              (std::vector<std::string>{"27=1", "19=2", "20=2", "28=0", "7=0"})); // additive, fog off, Z off
    // Alpha stays at 1 although a quarter of the dying time is gone.
    EXPECT_EQ(d.material.dcvDiffuse.a, 1.0f);
    EXPECT_EQ(d.material.dcvDiffuse.r, 0.0f);
    EXPECT_EQ(d.material.dcvDiffuse.g, 1.0f);
    EXPECT_EQ(d.material.dcvDiffuse.b, 0.0f);
    ASSERT_EQ(d.v.size(), 4u);
    EXPECT_EQ(d.v[1].x - d.v[0].x, 4.0f);
    // World y points up, so the top corner v[0] has the larger y. 192 pixels at 48 to a unit make
    // 4.
    EXPECT_EQ(d.v[0].y - d.v[2].y, 4.0f);
    const D3DMATRIX m = EulerMatrixOffset(w->Rotation3D.X, w->Rotation3D.Y, w->Rotation3D.Z, ScreenToWorldX(100.0f),
                                          ScreenToWorldY(242.0f), 0);
    // The comparison is bytewise, so the rounded position and the three angles must give exactly
    // the same floats.
    EXPECT_EQ(std::memcmp(&d.world, &m, sizeof m), 0);
}

TEST_F(Rings, SlowRingFadesThroughItsMaterial) {
    auto w = Make<tslowshockwave>(180, 240, TFloatPoint{0.0f, 0.0f}, 0.25f, -0.75f, 0.0f, 8, 800, ring);
    EXPECT_EQ(w->Rotation3D.X, 0.25f);
    EXPECT_EQ(w->Rotation3D.Y, -0.75f);
    EXPECT_EQ(w->MaxSize, 800);
    // Two of 8 dying frames are gone, leaving 6 / 8; the side is (1 - 0.75) * 800.
    Moves(*w, 2); // f = 0.75: 200 pixels
    manager->SetBlendAdditive();
    recorder->Clear();
    w->Draw();
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    const Drawn& d = draws[0];
    EXPECT_EQ(d.statesBefore[0], "27=1"); // back to alpha blending
    // The remaining fraction goes into the material's alpha, where the other 3D ring keeps 1.
    EXPECT_EQ(d.material.dcvDiffuse.a, 0.75f);
    EXPECT_EQ(d.material.dcvDiffuse.g, 1.0f);
    ASSERT_EQ(d.v.size(), 4u);
    EXPECT_EQ(d.v[1].x - d.v[0].x, ScreenToWorldWidth(200.0f));
    EXPECT_EQ(d.v[0].y - d.v[2].y, ScreenToWorldHeight(200.0f));
    const D3DMATRIX m = EulerMatrixOffset(0.25f, -0.75f, 0.0f, ScreenToWorldX(180.0f), ScreenToWorldY(240.0f), 0);
    EXPECT_EQ(std::memcmp(&d.world, &m, sizeof m), 0);
}

} // namespace
