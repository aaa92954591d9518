// What each particle sends to the device when it draws: render states, texture, material, world
// matrix and vertices, recorded on the real headless display.
#include "display/lumextexture.h"
#include "sprites/bomb.h"
#include "sprites/flare.h"
#include "sprites/flatlightparticle.h"
#include "sprites/lightparticle.h"
#include "sprites/particlecoreex.h"
#include "sprites/particlecoreex2.h"
#include "sprites/pointparticle.h"
#include "sprites/rectangleshadow.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "sprites/triangleparticle.h"
#include "sprites/triangleparticle3d.h"
#include "support/rand_mt_d5.h"
#include "tests/sheets/sheetkit.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using platform::D3DPT_LINESTRIP;
using platform::D3DPT_POINTLIST;
using platform::D3DPT_TRIANGLESTRIP;

// Kept in long double so that the expected streak angle is worked out at full width before Single
// narrows it.
constexpr long double kPi = 3.14159265358979323846264338327950288L;

// In the default rounding mode halves go to the even neighbour, which the expected sizes depend
// on: 21.5 gives 22, but 64.5 gives 64.
std::int32_t RoundInt(long double x) { return static_cast<std::int32_t>(std::nearbyintl(x)); }

// Swaps the state number before the '=' for its name and keeps the value, so "27=1" becomes
// "ALPHABLEND=1". A number not in the table stays as it is. The line must contain an '=', because
// the second substr throws without one.
std::string Named(const std::string& line) {
    static const std::map<std::string, std::string> names = {
        {"7", "ZENABLE"}, {"19", "SRCBLEND"}, {"20", "DESTBLEND"}, {"27", "ALPHABLEND"},
        {"28", "FOG"},    {"41", "COLORKEY"},
    };
    const std::size_t eq = line.find('=');
    const auto it = names.find(line.substr(0, eq));
    return (it == names.end() ? line.substr(0, eq) : it->second) + line.substr(eq);
}

// Compares bit for bit with no tolerance, so even 0.0 and -0.0 differ. The expected matrix must
// therefore be built by the same arithmetic as the particle's.
bool SameMatrix(const D3DMATRIX& a, const D3DMATRIX& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class ParticleDraws : public sheetkit::SheetsFixture {
protected:
    void SetUp() override {
        SheetsFixture::SetUp();
        ASSERT_NE(Effects, nullptr); // the manager made the lists
        sheetkit::RegisterPicture(7112, 32, 64, [](int, int) { return 0xFFFFFFu; });
        sheetkit::RegisterPicture(7239, 64, 64, [](int, int) { return 0xFFC080u; });
        // The 15 bomb cells differ only in their grey level. The test tells them apart by texture,
        // not by colour.
        for (int i = 0; i < 15; ++i)
            sheetkit::RegisterPicture(7141 + i, 16, 16, [i](int, int) { return 0x010101u * (i * 16 + 8); });
        Sprite112 = manager->LoadSprite(7112, "SPRITE", 0);
        Sprite239 = manager->LoadSprite(7239, "SPRITE", 0);
        // The bomb is given only the index of its first cell, so the others must follow it without
        // a gap.
        for (int i = 0; i < 15; ++i) {
            const std::int32_t index = manager->LoadSprite(7141 + i, "SPRITE", 0);
            if (i == 0) firstCell = index;
            ASSERT_EQ(index, firstCell + i);
        }
        // Texture() dereferences what TextureOf returns, so a picture that failed to load has to
        // stop the test here.
        ASSERT_NE(manager->TextureOf(Sprite112), nullptr);
        ASSERT_NE(manager->TextureOf(Sprite239), nullptr);
        // Loading may leave calls in the log, and the tests compare whole call lists.
        recorder->Clear();
    }
    void TearDown() override {
        Sprite112 = -1;
        Sprite239 = -1;
        SheetsFixture::TearDown();
    }

    // Every cached state the opposite of what the particles ask for, so that each sends its own.
    void StatesAgainst(bool additive) {
        // The argument names the blend the particle is about to ask for, and the other one is set
        // here. A state that already had the wanted value would send no call and be missing from
        // the expected list.
        if (additive)
            manager->SetBlendAlpha();
        else
            manager->SetBlendAdditive();
        manager->SetZEnable(true);
        manager->SetFogEnable(true);
        manager->SetColorKeyEnable(true);
        // Drops the calls made by the setters above, so that what follows comes from the particle
        // alone.
        recorder->Clear();
    }
    std::vector<std::string> Calls() const {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. "RS 27=1" loses its first three characters and goes through Named, while other
        // calls such as "TEX 0" or "DP 5 4" are kept whole.
        for (const std::string& c : recorder->calls) out.push_back(c.rfind("RS ", 0) == 0 ? Named(c.substr(3)) : c);
        return out;
    }
    platform::IDirectDrawSurface7* Texture(std::int32_t index) const { return manager->TextureOf(index)->Surface; }
    // The rectangle of a 2D quad, screen pixels.
    static std::array<float, 4> Rect(const sheetkit::Primitive& p) {
        // In a four-vertex strip, vertex 0 is the top left corner and vertex 3 the bottom right,
        // which gives left, top, right, bottom. A shorter primitive makes at() throw.
        return {p.tl.at(0).sx, p.tl.at(0).sy, p.tl.at(3).sx, p.tl.at(3).sy};
    }

    std::int32_t firstCell = -1;
};

// In Direct3D, blend factor 5 is the source alpha, 6 is its inverse and 2 is one. Since whole
// lists are compared, the order of the three calls is checked as well as their values.
const std::vector<std::string> kAlphaStates = {"ALPHABLEND=1", "SRCBLEND=5", "DESTBLEND=6"};
const std::vector<std::string> kAdditiveStates = {"ALPHABLEND=1", "SRCBLEND=2", "DESTBLEND=2"};

// The first list is taken by value, so the shared constants above stay unchanged.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- 2D dots, quads and sprites ----

TEST_F(ParticleDraws, PointParticleDrawsOneDotFadingWithItsLife) {
    struct Case {
        std::int32_t life, moves, alpha;
        std::int32_t colour;
        std::uint32_t rgb;
    } cases[] = {
        {10, 0, 255, -1, 0xFFFFFF},
        {10, 3, RoundInt(Single(7.0L / 10) * 255.0L), -1, 0xFFFFFF},
        {64, 1, RoundInt(Single(63.0L / 64) * 255.0L), static_cast<std::int32_t>(0xFFFFFF00u), 0xFFFF00},
        {0, 5, 255, 0x12345678, 0x345678}, // no dying time: full alpha, for ever
        {-1, 5, 255, -1, 0xFFFFFF},        // a star
    };
    // The alpha is the share of life left times 255: 7/10 gives 178 and 63/64 gives 251. The top
    // byte of Colour is dropped in favour of it, so 0x12345678 is drawn as 0xFF345678.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.life) + "/" + std::to_string(c.moves));
        auto p = Make<tpointparticle>(20, 30, TFloatPoint{0, 0}, c.life);
        p->Colour = c.colour;
        for (int i = 0; i < c.moves; ++i) p->Move();
        StatesAgainst(false);
        p->Draw();
        // "TEX 0" is a draw with no texture. "DP 1 1" is the primitive type, here a point list,
        // followed by the number of vertices.
        EXPECT_EQ(Calls(), Join(kAlphaStates, {"TEX 0", "DP 1 1"}));
        ASSERT_EQ(recorder->primitives.size(), 1u);
        const D3DTLVERTEX& v = recorder->primitives[0].tl.at(0);
        EXPECT_EQ(recorder->primitives[0].type, static_cast<std::uint32_t>(D3DPT_POINTLIST));
        EXPECT_EQ(v.sx, 160.0f);
        EXPECT_EQ(v.sy, 30.0f);
        EXPECT_EQ(v.color, static_cast<std::uint32_t>(c.alpha) << 24 | c.rgb);
    }
    // A vanished particle must not touch the device at all, not even to set its blend states.
    auto dead = Make<tpointparticle>(20, 30, TFloatPoint{0, 0}, 10);
    dead->Vanish();
    recorder->Clear();
    dead->Draw();
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(ParticleDraws, ShadowFadesFromTwoThirdsAtItsFixedCorners) {
    // The alpha starts at two thirds because the life of 64 is divided by 96, one and a half times
    // itself: 255 * 64 / 96 = 170, or 0xAA, which replaces the 0xAB of the colour given. The
    // velocity of 5, 5 is there to show that it does not shift the corners.
    auto s = Make<trectangleshadow>(TPoint{10, 20}, TPoint{30, 20}, TPoint{12, 40}, TPoint{28, 44},
                                    TFloatPoint{5, 5}, 64, static_cast<std::int32_t>(0xAB102030u));
    StatesAgainst(false);
    s->Draw();
    EXPECT_EQ(Calls(), Join(kAlphaStates, {"TEX 0", "DP 5 4"}));
    const sheetkit::Primitive& p = recorder->primitives.at(0);
    EXPECT_EQ(p.tl.at(0).color, 0xAA102030u); // 170
    const float corners[4][2] = {{150, 20}, {170, 20}, {152, 40}, {168, 44}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.tl.at(i).sx, corners[i][0]);
        EXPECT_EQ(p.tl.at(i).sy, corners[i][1]);
    }
    s->Move(); // moved before it is first drawn, as the sword's are
    recorder->Clear();
    s->Draw();
    const sheetkit::Primitive& q = recorder->primitives.at(0);
    EXPECT_EQ(q.tl.at(0).color >> 24, static_cast<std::uint32_t>(RoundInt(255.0L * Single(63.0L / 96))));
    EXPECT_EQ(q.tl.at(0).color >> 24, 167u);
    EXPECT_EQ(q.tl.at(3).sx, 168.0f); // the corners stay
}

TEST_F(ParticleDraws, BombShowsCellsZeroToThirteenAndNeverTheLast) {
    tspritelist list;
    list.Add(Make<tbomb>(100, 120, 16, 16, TFloatPoint{0, 0}, firstCell));
    std::vector<std::int32_t> shown;
    for (int frame = 1; frame <= 30; ++frame) {
        recorder->Clear();
        // Pass moves the bomb before drawing it, so frame n is drawn after n Moves.
        list.Pass(true);
        std::int32_t cell = -1;
        // A frame in which no cell's texture was set leaves the value at -1, which stands for
        // nothing drawn.
        for (std::size_t i = 0; i < recorder->textures.size(); ++i)
            for (int k = 0; k < 15; ++k)
                if (recorder->textures[i] == Texture(firstCell + k)) cell = k;
        shown.push_back(cell);
    }
    // The cell is the number of Moves divided by two, rounded down. Cell 0 is therefore seen for
    // one frame only, cells 1 to 13 for two each, and the 28th Move, which would reach cell 14,
    // ends the bomb.
    std::vector<std::int32_t> expected = {0};
    for (int k = 1; k <= 13; ++k) expected.insert(expected.end(), {k, k});
    expected.insert(expected.end(), {-1, -1, -1}); // gone in its 28th frame, freed after
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(ParticleDraws, ScaledBombKeepsItsTopLeftCorner) {
    // Odd and uneven sizes bring out the rounding. The corner is found from half the unscaled
    // size, cut to a whole number (255 / 2 = 127), while only the width and height are scaled.
    // Halving the scaled size would move the corner.
    auto bomb = Make<tbomb>(101, 99, 255, 129, TFloatPoint{0, 0}, firstCell);
    bomb->Scale = 0.5f;
    StatesAgainst(true);
    bomb->Draw();
    std::vector<std::string> expected = Join(kAdditiveStates, {"FOG=0", "TEX", "DP 5 4"});
    EXPECT_EQ(Calls(), expected);
    // x 101 - 127, y 99 - 64; sizes Round(127.5) = 128, Round(64.5) = 64.
    const std::array<float, 4> r = Rect(recorder->primitives.at(0));
    EXPECT_EQ(r, (std::array<float, 4>{140 - 26, 35, 140 - 26 + 128, 35 + 64}));
    EXPECT_EQ(recorder->textures.back(), Texture(firstCell));
    // Not before it has started, nor once it is no longer alive.
    bomb->StartDelay = 5;
    recorder->Clear();
    bomb->Draw();
    EXPECT_TRUE(recorder->calls.empty());
    // The delay goes back to zero so that only the state can stop the next draw. Each of the two
    // conditions is thus tried alone.
    bomb->StartDelay = 0;
    bomb->State = tsprite::Dying;
    bomb->Draw();
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(ParticleDraws, LightBlobShrinksAboutItsCentre) {
    auto blob = Make<tlightparticle>(100, 200, 64, 32, TFloatPoint{0, 0}, 64, Sprite112);
    StatesAgainst(true);
    blob->Draw();
    EXPECT_EQ(Calls(), Join(kAdditiveStates, {"FOG=0", "TEX", "DP 5 4"}));
    EXPECT_EQ(recorder->textures.back(), Texture(Sprite112));
    EXPECT_EQ(Rect(recorder->primitives.at(0)), (std::array<float, 4>{240 - 32, 200 - 16, 240 + 32, 200 + 16}));
    // After 21 Moves 43/64 of the life is left, so 64 by 32 becomes 43 by 22. The position is the
    // centre: the left edge is 240 - 21 = 219 and the right edge 219 + 43 = 262, the odd pixel
    // falling to the right.
    for (int i = 0; i < 21; ++i) blob->Move();
    recorder->Clear();
    blob->Draw();
    const float f = Single(43.0L / 64);
    const std::int32_t w = RoundInt(static_cast<long double>(f) * 64), h = RoundInt(static_cast<long double>(f) * 32);
    EXPECT_EQ(w, 43);
    EXPECT_EQ(h, 22); // 21.5 to even
    EXPECT_EQ(Rect(recorder->primitives.at(0)),
              (std::array<float, 4>{static_cast<float>(240 - w / 2), static_cast<float>(200 - h / 2),
                                    static_cast<float>(240 - w / 2 + w), static_cast<float>(200 - h / 2 + h)}));
    blob->StartDelay = 100;
    recorder->Clear();
    blob->Draw();
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(ParticleDraws, FlareShrinksToAQuarter) {
    auto flare = Make<tflare>(180, 240, 128, 30);
    StatesAgainst(true);
    flare->Draw();
    EXPECT_EQ(Calls(), Join(kAdditiveStates, {"FOG=0", "TEX", "DP 5 4"}));
    EXPECT_EQ(recorder->textures.back(), Texture(Sprite239));
    EXPECT_EQ(Rect(recorder->primitives.at(0)), (std::array<float, 4>{320 - 64, 240 - 64, 320 + 64, 240 + 64}));
    struct Case {
        // The size runs from the whole 128 down to a quarter as the life goes: with 20 of 30 left
        // it is 128 * (0.75 * 2/3 + 0.25) = 96, and with none left 32. The last case draws after
        // the Move that ended the flare, and still expects a quad.
        int moves;
        std::int32_t size;
    } cases[] = {{10, RoundInt(128 * (0.75L * Single(20.0L / 30) + 0.25L))}, {30, 32}};
    // The count carries over between the cases, so the second one adds 20 Moves to the same flare
    // instead of starting again.
    int done = 0;
    for (const Case& c : cases) {
        while (done < c.moves) flare->Move(), ++done;
        recorder->Clear();
        flare->Draw();
        const std::array<float, 4> r = Rect(recorder->primitives.at(0));
        EXPECT_EQ(r[2] - r[0], static_cast<float>(c.size));
        EXPECT_EQ(r[0], static_cast<float>(320 - c.size / 2));
        EXPECT_EQ(r[1], static_cast<float>(240 - c.size / 2));
    }
    EXPECT_EQ(flare->State, tsprite::Dead);
}

// ---- 3D triangles and streaks ----

TEST_F(ParticleDraws, Triangle3DFillsAWhiteTriangleAtItsPose) {
    // A fixed seed makes every run use the same random sequence. The expected pose and vertices
    // are read back from the particle, so the test does not depend on which values the seed gives.
    Seed(77);
    auto t = Make<ttriangleparticle3d>(TVec3{0.01f, 0.0f, 0.0f}, 90.0f, 60.0f, 0.25f, 0.05f, 8);
    t->Move();
    t->Move();
    StatesAgainst(false);
    t->Draw();
    EXPECT_EQ(Calls(), Join(kAlphaStates, {"FOG=0", "COLORKEY=0", "TEX 0", "MAT", "WORLD", "DP 5 3"}));
    const platform::D3DMATERIAL7& mat = recorder->materials.at(0);
    // The fade travels in the material's diffuse alpha: two Moves of a life of 8 leave 6/8 = 0.75.
    EXPECT_EQ(mat.dcvDiffuse.a, 0.75f);
    EXPECT_EQ(mat.dcvDiffuse.r, 1.0f);
    EXPECT_EQ(mat.dcvDiffuse.g, 1.0f);
    EXPECT_EQ(mat.dcvDiffuse.b, 1.0f);
    D3DMATRIX pose;
    t->GetPoseMatrix(pose);
    EXPECT_TRUE(SameMatrix(recorder->worlds.at(0), pose));
    EXPECT_TRUE(SameMatrix(pose, EulerMatrix(t->Rotation3D.X, t->Rotation3D.Y, t->Rotation3D.Z, t->Position3D.X,
                                             t->Position3D.Y, t->Position3D.Z)));
    const sheetkit::Primitive& p = recorder->primitives.at(0);
    // The vertices go out exactly as stored. Turning and placing the triangle is left to the world
    // matrix.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.v.at(i).x, t->Vertices[i].X);
        EXPECT_EQ(p.v.at(i).y, t->Vertices[i].Y);
        EXPECT_EQ(p.v.at(i).z, t->Vertices[i].Z);
    }
    // The Z test stays on: it was on already and nothing turned it off.
    EXPECT_EQ(manager->ZEnabled, 1);
}

TEST_F(ParticleDraws, TriangleOutlineShrinksAsItFadesExceptInRingMode) {
    // SpinSeed is a global, so it is set here to keep earlier tests from influencing this one.
    SpinSeed = 0;
    auto t = Make<ttriangleparticle>(100, 200, 24, 16, TFloatPoint{0, 0}, 64);
    for (int i = 0; i < 16; ++i) t->Move();
    // With 48 of 64 left, the normal side is 24 * 0.75 = 18 pixels, taken from the width and not
    // the height of 16. In ring mode the side is a fixed 64 pixels, but the alpha still fades to
    // 0.75.
    struct Case {
        std::uint8_t ring;
        float side;
    } cases[] = {{0, ScreenToWorldSize(Single(24 * static_cast<long double>(Single(48.0L / 64))))},
                 {1, ScreenToWorldSize(64.0f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ring);
        t->RingMode = c.ring;
        StatesAgainst(false);
        t->Draw();
        EXPECT_EQ(Calls(), Join(kAlphaStates, {"COLORKEY=0", "FOG=0", "ZENABLE=0", "MAT", "TEX 0", "WORLD", "DP 3 4"}));
        const platform::D3DMATERIAL7& mat = recorder->materials.at(0);
        EXPECT_EQ(mat.dcvDiffuse.a, 0.75f);
        EXPECT_EQ(mat.dcvDiffuse.r, 1.0f);
        EXPECT_EQ(mat.dcvDiffuse.b, 1.0f);
        // The position given is the top left corner, so half of 24 by 16 is added to place the
        // outline's centre: 100, 200 becomes 112, 208.
        EXPECT_TRUE(SameMatrix(recorder->worlds.at(0),
                               EulerMatrixOffset(t->Rotation3D.X, t->Rotation3D.Y, t->Rotation3D.Z,
                                                 ScreenToWorldX(112.0f), ScreenToWorldY(208.0f), 0.0f)));
        // The first three corners of the square, closed back to the first.
        const std::array<TVec3, 4> square = MakeSquare(c.side);
        const sheetkit::Primitive& p = recorder->primitives.at(0);
        // A line strip of four vertices has three edges, so corner 0 is sent twice to close the
        // triangle.
        const int order[4] = {0, 1, 2, 0};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(p.v.at(i).x, square[order[i]].X);
            EXPECT_EQ(p.v.at(i).y, square[order[i]].Y);
        }
    }
    t->StartDelay = 100;
    recorder->Clear();
    t->Draw();
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(ParticleDraws, StreakIsTurnedAlongItsVelocityAtAThirdOfThePictureWidth) {
    // Angles count 1024 to a full turn. The velocities of length 2 and 3 show that only the
    // direction matters to the turn.
    struct Case {
        TFloatPoint velocity;
        std::int32_t angle;
    } cases[] = {{{1, 0}, 0}, {{0, 1}, 256}, {{-2, 0}, 512}, {{0, -3}, 768}, {{1, 1}, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        auto s = Make<tflatlightparticle>(90, 150, c.velocity, 20, Sprite112);
        EXPECT_EQ(s->Width, 32);
        EXPECT_EQ(s->Height, 64);
        StatesAgainst(true);
        s->Draw();
        EXPECT_EQ(Calls(), Join(kAdditiveStates, {"MAT", "FOG=0", "COLORKEY=0", "ZENABLE=0", "TEX", "WORLD", "DP 5 4"}));
        EXPECT_EQ(recorder->textures.back(), Texture(Sprite112));
        const platform::D3DMATERIAL7& mat = recorder->materials.at(0);
        EXPECT_EQ(mat.dcvDiffuse.a, 1.0f);
        EXPECT_EQ(mat.dcvDiffuse.r, 0.0f);
        EXPECT_EQ(mat.dcvDiffuse.g, 1.0f);
        EXPECT_EQ(mat.dcvDiffuse.b, 0.0f);
        // Checks the table's angle against the helper before the expected rotation is built from
        // it.
        ASSERT_EQ(VectorAngle1024(c.velocity), c.angle);
        // The extra 256 is a quarter turn that lays the upright picture along its path. For a
        // velocity to the right the angle is 0, and z becomes -(256 / 1024 * 2) * pi, or minus
        // half pi.
        const float z = Single(-(static_cast<long double>(c.angle + 256) / 1024 * 2) * kPi);
        EXPECT_EQ(s->Rotation3D.Z, z);
        EXPECT_TRUE(SameMatrix(recorder->worlds.at(0),
                               EulerMatrixOffset(0.0f, 0.0f, z, ScreenToWorldX(90.0f), ScreenToWorldY(150.0f), 0.0f)));
        // The width is a third of the picture's 32 pixels, cut down to 10, while the height stays
        // at the full 64. The matrix above uses 90, 150 unchanged, so the position is the centre
        // of the streak.
        const std::array<TVec3, 4> quad = MakeRectangle(ScreenToWorldWidth(10.0f), ScreenToWorldHeight(64.0f));
        const sheetkit::Primitive& p = recorder->primitives.at(0);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(p.v.at(i).x, quad[i].X);
            EXPECT_EQ(p.v.at(i).y, quad[i].Y);
        }
    }
}

TEST_F(ParticleDraws, EmittersDrawNothingThemselves) {
    auto burst = Make<tparticlecoreex>(100, 100, 30, Sprite112);
    auto fountain = Make<tparticlecoreex2>(100, 100, 30, -1, Sprite112);
    // Clearing after both emitters are made leaves only their Draw calls to be judged.
    recorder->Clear();
    burst->Draw();
    fountain->Draw();
    EXPECT_TRUE(recorder->calls.empty());
    // Their streaks take the picture's size.
    Seed(5);
    burst->Move();
    // Only the burst has moved, so all 64 streaks are its own. The ASSERT also makes sure that
    // Items(0) exists before it is read.
    ASSERT_EQ(Effects->Count(), 64);
    EXPECT_EQ(Effects->Items(0)->Width, 32);
    EXPECT_EQ(Effects->Items(0)->Height, 64);
}

} // namespace
