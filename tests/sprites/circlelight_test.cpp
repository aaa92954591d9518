// The boss's light beams: the random speed, the sweep and the triangle that narrows as it fades.
#include "sprites/circlelight.h"
#include "support/rand_mt_d5.h"
#include "tests/sprites/effectdrawkit.h"

namespace {

using effectkit::Drawn;
using effectkit::Moves;
using Lights = effectkit::EffectsFixture;

// Checks a fading light beam through its constructor, Move and Draw, reading its fields directly
// and its triangles from the recording device. Reseeding the shared random generator before
// construction makes the speed predictable. Move turns the beam by Speed and counts DieCount down,
// and Draw scales the far half-width by DieCount over DieTime before rotating, so each expected
// triangle depends on the Moves made before it.
TEST_F(Lights, SpeedIsOneDrawFromSixToThirteen) {
    for (std::int32_t seed : {1, 77, 4096, 123456789}) {
        // The two draws are taken first and replayed after reseeding. The first, 0 to 7, plus 6
        // must be the speed; the second must still come next, which fails if the constructor takes
        // more or fewer than one number.
        Seed(seed);
        const std::int32_t drawn = RandomInt(8);
        const std::int32_t next = RandomInt(1000);
        Seed(seed);
        auto light = Make<tcirclelight>(180, 100, 300, 18);
        EXPECT_EQ(light->Speed, drawn + 6) << seed;
        EXPECT_EQ(RandomInt(1000), next) << seed;
        EXPECT_GE(light->Speed, 6);
        EXPECT_LE(light->Speed, 13);
        EXPECT_EQ(light->Angle, 300);
        EXPECT_EQ(light->Colour, -1);
        EXPECT_EQ(light->State, tsprite::Dying);
        EXPECT_EQ(light->DieTime, 18);
        EXPECT_EQ(light->FarCorners[0].X, -256.0f);
        EXPECT_EQ(light->FarCorners[1].X, 256.0f);
        EXPECT_EQ(light->FarCorners[1].Y, -800.0f);
    }
}

TEST_F(Lights, BeamSweepsAtItsSpeedAndNarrowsAsItFades) {
    Seed(3);
    auto light = Make<tcirclelight>(180, 240, 0, 4);
    light->Speed = 256; // a quarter turn a frame
    // The manager caches render states, so fog has to be on for the draw to send 28=0. Clear drops
    // the calls made by this set-up.
    manager->SetFogEnable(true);
    recorder->Clear();
    light->Draw(); // f = 1, angle 0: straight up, 512 wide at the far end
    light->Move(); // f = 0.75, angle 256: pointing right
    EXPECT_EQ(light->Angle, 256);
    light->Draw();
    Moves(*light, 1); // f = 0.5, angle 512: pointing down
    light->Draw();
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].statesBefore, (std::vector<std::string>{"28=0"}));
    struct Corner {
        float x, y;
    };
    // The field starts at screen x 140, so the apex 180 lands on 320. With 1024 angle units to a
    // turn, angle 256 takes (x, y) to (-y, x): the corner (-192, -800) becomes (800, -192) from
    // the apex.
    const Corner expected[3][3] = {
        {{320, 240}, {320 - 256, 240 - 800}, {320 + 256, 240 - 800}},
        {{320, 240}, {320 + 800, 240 - 192}, {320 + 800, 240 + 192}},
        {{320, 240}, {320 + 128, 240 + 800}, {320 - 128, 240 + 800}},
    };
    for (int i = 0; i < 3; ++i) {
        const Drawn& d = draws[static_cast<std::size_t>(i)];
        EXPECT_EQ(d.type, platform::D3DPT_TRIANGLELIST);
        EXPECT_EQ(d.sprite, -1);
        ASSERT_EQ(d.tl.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(d.tl[static_cast<std::size_t>(k)].sx, expected[i][k].x) << i << "," << k;
            EXPECT_EQ(d.tl[static_cast<std::size_t>(k)].sy, expected[i][k].y) << i << "," << k;
            EXPECT_EQ(d.tl[static_cast<std::size_t>(k)].color, 0xFFFFFFFFu);
        }
    }
    // Two Moves have already taken DieCount from 4 to 2; these two bring it to 0.
    Moves(*light, 2);
    EXPECT_EQ(light->State, tsprite::Dead);
}

// With DieTime 512 the half-width is DieCount / 2, so odd counts fall exactly on a tie. Getting 0
// from 0.5 rules out rounding halves up, and 2 from 1.5 rules out truncation.
TEST_F(Lights, NarrowedCornerRoundsToEven) {
    Seed(3);
    auto light = Make<tcirclelight>(0, 0, 0, 512);
    light->DieCount = 1; // 256 * 1/512 = 0.5 rounds to 0: the beam is a line
    recorder->Clear();
    light->Draw();
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].tl[1].sx, 140.0f);
    EXPECT_EQ(draws[0].tl[2].sx, 140.0f);
    light->DieCount = 3; // 1.5 rounds to 2
    recorder->Clear();
    light->Draw();
    EXPECT_EQ(Draws()[0].tl[1].sx, 138.0f);
    EXPECT_EQ(Draws()[0].tl[2].sx, 142.0f);
}

} // namespace
