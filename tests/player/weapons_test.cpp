// The shot, the blade swing with its hit boxes, the blade wave, the magazine and the eraser.
#include "display/s_mathpack.h"
#include "player/bladewave.h"
#include "player/magazine.h"
#include "player/player.h"
#include "player/playerinvisibleshot.h"
#include "player/playershot.h"
#include "player/shoteraser.h"
#include "player/sword.h"
#include "sprites/effectsupport.h"
#include "sprites/rectangleshadow.h"
#include "sprites/triangleparticle3d.h"
#include "tests/player/playerkit.h"

#include <cmath>
#include <set>

namespace {

using playerkit::DrawFixture;
using playerkit::DrawsTaken;
using playerkit::GameFixture;
using playerkit::MembersOf;
using playerkit::SoundFixture;


// ---- shot ----

using ShotTest = SoundFixture;

TEST_F(ShotTest, DrawAngleFollowsTheVelocity) {
    // The angle is compared as stored, without reduction to one turn: straight up is -4 quarter
    // turns, so -2 pi and not 0.
    const struct {
        TFloatPoint v;
        long double turns; // Rotation3D.z in quarter turns
    } cases[] = {{{0, -16}, -4}, {{16, 0}, -1}, {{0, 16}, -2}, {{-16, 0}, -3}};
    for (const auto& c : cases) {
        auto shot = Make<tplayershot>(10, 20);
        shot->SetVelocity(c.v);
        EXPECT_EQ(shot->Velocity.X, c.v.X);
        // The product is formed in long double and rounded to float once; rounding earlier could
        // miss the exact comparison by a last bit.
        EXPECT_EQ(shot->Rotation3D.Z, Single(c.turns * kPi / 2)) << c.v.X << "," << c.v.Y;
    }
}

TEST_F(ShotTest, LeavingTheFieldMakesNoSparkAndNoSound) {
    auto shot = Make<tplayershot>(180, 10);
    shot->SetVelocity({0, -16});
    EXPECT_EQ(DrawsTaken([&] {
                  // The limit of ten Moves ends the loop even if the shot never dies, so a failure
                  // shows up in the State check and not as a hang.
                  for (int n = 0; n < 10 && shot->State != tsprite::Dead; ++n) shot->Move();
              }),
              0);
    EXPECT_EQ(shot->State, tsprite::Dead);
    EXPECT_EQ(shot->LeftScreen, 1);
    EXPECT_EQ(Effects->Count(), 0);
    EXPECT_TRUE(Played().empty());
}

TEST_F(ShotTest, AHitMakesOneSparkAndOneSoundFromFiveDraws) {
    auto shot = Make<tplayershot>(100, 200);
    shot->SetVelocity({3, -16});
    // The 77 seeds the stream for this run. Two of the five draws set the spark's length and turn,
    // as replayed below; the other three are the particle's own spin.
    EXPECT_EQ(DrawsTaken([&] { shot->Kill(); }, 77), 5);
    EXPECT_EQ(shot->State, tsprite::Dead);
    // The spark's velocity from independent draws of the same seed.
    Seed(77);
    // The length is drawn before the turn. Swapping these two draws would give both values from
    // the wrong place in the stream.
    const float r = RandomSingle();
    // Y changes sign, from -16 on the screen to 16 in the world, where up is positive. The shot's
    // speed serves as Z, and the whole vector is then scaled to a length of r * 0.2.
    TVec3 w = SetVector3Length({3.0f, 16.0f, VectorLength({3, -16})}, Single(r * 0.2L));
    const std::int32_t turn = RandomInt(1024);
    // Subtracting 512 centres the drawn turn on zero, so the spark can swing to either side of the
    // shot's path.
    w = RotateZ4096(w, static_cast<std::int16_t>(turn - 512));
    const auto sparks = MembersOf<ttriangleparticle3d>(*Effects);
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_EQ(sparks[0]->InitialVelocity3D.X, w.X);
    EXPECT_EQ(sparks[0]->InitialVelocity3D.Y, w.Y);
    EXPECT_EQ(sparks[0]->InitialVelocity3D.Z, w.Z);
    EXPECT_EQ(sparks[0]->Position3D.X, ScreenToWorldXSquare(100));
    EXPECT_EQ(sparks[0]->Position3D.Z, 0.0f);
    EXPECT_EQ(sparks[0]->DieTime, 120);
    EXPECT_EQ(Played(), std::vector<std::string>{"solidnite"});
}

// ---- hit boxes and erasers ----

using BoxTest = GameFixture;

TEST_F(BoxTest, InvisibleShotIsAFrozenCentredBoxForTwoMoves) {
    // Half the size is cut to a whole number on both sides of the centre: 25 gives -12 to 12 and 7
    // gives -3 to 3, while 1 by 0 collapses to an empty box.
    const struct {
        int w, h;
        TRect box;
    } cases[] = {{24, 24, {-12, -12, 12, 12}}, {25, 7, {-12, -3, 12, 3}}, {1, 0, {0, 0, 0, 0}}};
    for (const auto& c : cases) {
        auto box = Make<tplayerinvisibleshot>(50, 60, c.w, c.h, 9, TFloatPoint{5.0f, -3.0f});
        EXPECT_EQ(box->HitBox.Left, c.box.Left);
        EXPECT_EQ(box->HitBox.Top, c.box.Top);
        EXPECT_EQ(box->HitBox.Right, c.box.Right);
        EXPECT_EQ(box->HitBox.Bottom, c.box.Bottom);
        EXPECT_EQ(box->Damage, 9);
        box->Move();
        EXPECT_EQ(box->State, tsprite::Alive);
        box->Move();
        EXPECT_EQ(box->State, tsprite::Dead);
        EXPECT_EQ(box->X, 50.0f); // the velocity is a push direction, not movement
        EXPECT_EQ(box->Y, 60.0f);
        EXPECT_EQ(box->Velocity.X, 5.0f);
    }
}

TEST_F(BoxTest, EraserSquareLivesTwoMoves) {
    auto eraser = Make<tshoteraser>(100, 100, 63);
    // 63 / 2 is cut to 31, so the square reaches from -31 to 31.
    EXPECT_EQ(eraser->HitBox.Left, -31);
    EXPECT_EQ(eraser->HitBox.Bottom, 31);
    eraser->Move();
    EXPECT_EQ(eraser->State, tsprite::Alive);
    eraser->Move();
    EXPECT_EQ(eraser->State, tsprite::Dead);
}

// ---- sword ----

class SwordTest : public GameFixture {
protected:
    // The base SetUp has to run first, because the ship is added to a list the test reaches
    // through the fixture. The fraction in 180.4 shows that the sword works from whole pixels: its
    // Base.X is expected to be 180.
    void SetUp() override {
        GameFixture::SetUp();
        ship = PlayerList->Add(Make<tplayer>(true, false, false));
        ship->X = 180.4f;
        ship->Y = 300.0f;
    }
    // Belongs to PlayerList. After PlayerList->FreeAll() this pointer must not be used any more.
    tplayer* ship = nullptr;
};

struct SweepCase {
    int facingX, facingY;
    // Angles count 1024 to the full turn from straight up, with negative values to the left: -256
    // points straight left and -384 down and to the left.
    int startAngle, endAngle;
    int firstTipSignX, firstTipSignY; // direction of the blade after the first Move
    // Expected Velocity of the hit boxes, which is a push direction and does not move them.
    TFloatPoint push;
};

// Gives -1, 0 or 1. A blade lying exactly on an axis would give 0 and so fail the expected signs
// of the sweep.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST_F(SwordTest, SweepForEachFacing) {
    const SweepCase cases[] = {
        {0, 0, -448, 64, -1, 1, {0.5f, -0.75f}},
        {1, 0, 448, -64, 1, 1, {-0.5f, -0.75f}},
        {0, 1, -128, 384, -1, -1, {1.0f, 0.5f}},
        {1, 1, 128, -384, 1, -1, {-1.0f, 0.5f}},
    };
    for (const SweepCase& c : cases) {
        // Both lists are emptied for each facing, since the counts below are totals for one whole
        // swing.
        PlayerWeapons->FreeAll();
        Effects->FreeAll();
        auto sword = Make<tsword>(TPoint{180, 300}, 77, 0, c.facingX, c.facingY);
        EXPECT_EQ(sword->Angle, c.startAngle);
        std::vector<int> states;
        // Each Move takes two steps of 32, so eight Moves cover 512: facing (0, 0) runs from -448
        // to 64, and facing (1, 0) runs the mirrored way from 448 to -64.
        for (int m = 1; m <= 8; ++m) {
            sword->Move();
            states.push_back(sword->State);
            if (m == 1) {
                EXPECT_EQ(Sign(sword->Tip.X - sword->Base.X), c.firstTipSignX) << c.facingX << c.facingY;
                EXPECT_EQ(Sign(sword->Tip.Y - sword->Base.Y), c.firstTipSignY) << c.facingX << c.facingY;
            }
        }
        EXPECT_EQ(states, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 2}));
        EXPECT_EQ(sword->Angle, c.endAngle);
        EXPECT_EQ(sword->Progress, 512);
        const auto boxes = MembersOf<tplayerinvisibleshot>(*PlayerWeapons);
        // Four boxes a Move for seven Moves make 28. The eighth Move, which ends the swing, lays
        // none.
        ASSERT_EQ(boxes.size(), 28u);
        for (auto* b : boxes) {
            // All boxes of one swing carry the serial of the sword that laid them, so they can be
            // told from those of another swing.
            EXPECT_EQ(b->GroupId, sword->Serial);
            EXPECT_EQ(b->Width, 24);
            EXPECT_EQ(b->Damage, 50);
            EXPECT_EQ(b->Velocity.X, c.push.X);
            EXPECT_EQ(b->Velocity.Y, c.push.Y);
        }
        // Shadows and sparks, unlike the boxes, also come from the last Move: 8 * 2 = 16 of each.
        EXPECT_EQ(MembersOf<trectangleshadow>(*Effects).size(), 16u);
        EXPECT_EQ(MembersOf<ttriangleparticle3d>(*Effects).size(), 16u);
        // The sword itself never moves from the field corner.
        EXPECT_EQ(sword->X, 0.0f);
        EXPECT_EQ(sword->HitBox.Right, 0);
    }
}

TEST_F(SwordTest, BoxesLieAlongTheBladeSixteenPixelsUpAndLeft) {
    // Created at (0, 0), away from the ship, to show that Move takes the base from the ship's
    // position and not from the creation point.
    auto sword = Make<tsword>(TPoint{0, 0}, 77, 0, 0, 0);
    sword->Move();
    // After two steps the blade is at -384: down and to the left, (-54, 54) rounded.
    EXPECT_EQ(sword->Base.X, 180);
    EXPECT_EQ(sword->Base.Y, 300);
    EXPECT_EQ(sword->Tip.X, 180 - 54);
    EXPECT_EQ(sword->Tip.Y, 300 + 54);
    const auto boxes = MembersOf<tplayerinvisibleshot>(*PlayerWeapons);
    // For the first box X is 180 - 13 - 16 = 151 and Y is 300 + 13 - 16 = 297. The fourth ends at
    // an offset of 52, a little short of the tip's 54, because the spacing is cut before it is
    // multiplied.
    ASSERT_EQ(boxes.size(), 4u);
    for (int i = 1; i <= 4; ++i) {
        // -54 div 4 is -13 (toward zero).
        EXPECT_EQ(boxes[i - 1]->X, static_cast<float>(180 - 13 * i - 16)) << i;
        EXPECT_EQ(boxes[i - 1]->Y, static_cast<float>(300 + 13 * i - 16)) << i;
    }
}

TEST_F(SwordTest, BoxSpacingTruncatesTowardZero) {
    // Facing (1, 1) with a 75-pixel blade points straight left in its 6th Move.
    auto sword = Make<tsword>(TPoint{180, 300}, 75, 0, 1, 1);
    for (int m = 1; m <= 6; ++m) sword->Move();
    // 128 - 6 * 64 = -256.
    EXPECT_EQ(sword->Angle, -256);
    EXPECT_EQ(sword->Tip.X - sword->Base.X, -75);
    EXPECT_EQ(sword->Tip.Y - sword->Base.Y, 0);
    const auto boxes = MembersOf<tplayerinvisibleshot>(*PlayerWeapons);
    ASSERT_EQ(boxes.size(), 24u);
    // The first five Moves laid boxes 0 to 19, so the sixth Move's start at index 20. The spacing
    // is -75 / 4 cut to -18, which puts the first at 180 - 18 - 16 = 146; rounding down to -19
    // would give 145.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(boxes[20 + i - 1]->X, static_cast<float>(180 - 18 * i - 16)) << i;
}

TEST_F(SwordTest, DamageFollowsTheBladeCeiling) {
    // The pairs follow 50 * max / 120 without cutting off the fraction: 59.25 gives 24.69 and
    // counts as 25, 119.25 gives 49.69 and counts as 50, and 90 gives 37.5 and counts as 38.
    const struct {
        float max;
        int damage;
    } cases[] = {{120.0f, 50}, {60.0f, 25}, {59.25f, 25}, {119.25f, 50}, {90.0f, 38}};
    for (const auto& c : cases) {
        PlayerWeapons->FreeAll();
        // Set before the sword is made and moved, so the boxes of its first Move already show the
        // new ceiling.
        ship->BladeGaugeMax = c.max;
        auto sword = Make<tsword>(TPoint{180, 300}, 77, 0, 0, 0);
        sword->Move();
        const auto boxes = MembersOf<tplayerinvisibleshot>(*PlayerWeapons);
        ASSERT_EQ(boxes.size(), 4u);
        EXPECT_EQ(boxes[0]->Damage, c.damage) << c.max;
    }
}

TEST_F(SwordTest, SixteenDrawsPerMoveAndSparksFromThem) {
    auto sword = Make<tsword>(TPoint{180, 300}, 77, 0, 0, 0);
    // Two sparks at eight draws each: two for the place, three for the velocity and three for the
    // spin.
    EXPECT_EQ(DrawsTaken([&] { sword->Move(); }, 99), 16);
    Effects->FreeAll();
    PlayerWeapons->FreeAll();
    auto fresh = Make<tsword>(TPoint{180, 300}, 77, 0, 0, 0);
    // Seeded after the construction, so that the replay below starts at the first draw of Move
    // itself.
    Seed(99);
    fresh->Move();
    const auto sparks = MembersOf<ttriangleparticle3d>(*Effects);
    ASSERT_EQ(sparks.size(), 2u);
    Seed(99);
    for (int n = 0; n < 2; ++n) {
        // Each draw has its own statement, because C++ leaves the order in which function
        // arguments are evaluated open. The span is negative here, as the tip lies to the left of
        // the base, and the offset then runs from the base towards the tip.
        const std::int32_t x = fresh->Base.X + RandomInt(fresh->Tip.X - fresh->Base.X);
        const std::int32_t y = fresh->Base.Y + RandomInt(fresh->Tip.Y - fresh->Base.Y);
        const float r1 = RandomSingle();
        const float r2 = RandomSingle();
        const float r3 = RandomSingle();
        // These values are not compared, but they must be taken from the stream, or the second
        // spark would be worked out from the wrong draws.
        for (int k = 0; k < 3; ++k) RandomSingle(); // the particle's own spin
        EXPECT_EQ(sparks[n]->Position3D.X, ScreenToWorldXSquare(static_cast<float>(x))) << n;
        EXPECT_EQ(sparks[n]->Position3D.Y, ScreenToWorldYSquare(static_cast<float>(y))) << n;
        // Maps a draw from 0 to 1 onto -0.05 to 0.05, with one rounding to float at the end.
        EXPECT_EQ(sparks[n]->InitialVelocity3D.X, Single(r1 * 0.1L - 0.05L));
        EXPECT_EQ(sparks[n]->InitialVelocity3D.Y, Single(r2 * 0.1L - 0.05L));
        EXPECT_EQ(sparks[n]->InitialVelocity3D.Z, Single(r3 * 0.1L - 0.05L));
        EXPECT_EQ(sparks[n]->DieTime, 240);
    }
}

TEST_F(SwordTest, ZeroSpanSparksMayLieOnePixelBeforeTheBase) {
    // A blade of length 0: both spans are 0, so each spark coordinate is Base - 1 or Base.
    auto sword = Make<tsword>(TPoint{180, 300}, 0, 0, 0, 0);
    std::set<float> xs;
    for (int m = 0; m < 7; ++m) sword->Move();
    for (auto* s : MembersOf<ttriangleparticle3d>(*Effects)) xs.insert(s->Position3D.X);
    const std::set<float> allowed{ScreenToWorldXSquare(179), ScreenToWorldXSquare(180)};
    // Tests membership alone: the seven Moves may yield either coordinate or both, and the test
    // does not ask for a particular mix.
    for (float x : xs) EXPECT_TRUE(allowed.count(x)) << x;
}

TEST_F(SwordTest, AfterimagesJoinTheStepsWithColoursByKind) {
    // The first step shows the plain colour. By the fourth, 22 (0x16) has been added to the
    // channels that are not full: 0x77 + 0x16 = 0x8D, and 0x00 becomes 0x16, while channels at
    // 0xFF stay there.
    const struct {
        int kind;
        std::int32_t first, fourth; // the fourth step has s = round(22.5) = 22
    } cases[] = {{0, 0x7777FF, 0x8D8DFF}, {1, 0x00FF00, 0x16FF16}, {2, 0xFFFF00, 0xFFFF16}};
    for (const auto& c : cases) {
        Effects->FreeAll();
        // Made ten pixels away from the ship, so that the first shadow visibly spans from the
        // creation point to the ship's base.
        auto sword = Make<tsword>(TPoint{170, 290}, 77, c.kind, 0, 0);
        sword->Move();
        sword->Move();
        const auto shadows = MembersOf<trectangleshadow>(*Effects);
        // Two Moves of two steps each, with one shadow for each step.
        ASSERT_EQ(shadows.size(), 4u);
        EXPECT_EQ(shadows[0]->Colour, c.first) << c.kind;
        EXPECT_EQ(shadows[3]->Colour, c.fourth) << c.kind;
        EXPECT_EQ(shadows[0]->DieCount, 64);
        // The first joins the creation point with the first step.
        EXPECT_EQ(shadows[0]->Corners[0].X, 170);
        EXPECT_EQ(shadows[0]->Corners[1].Y, 290);
        // Corners 0 and 1 hold the edge a step starts from, corners 2 and 3 the edge it reaches. X
        // is 180 because the new edge begins at the ship.
        EXPECT_EQ(shadows[0]->Corners[2].X, 180);
        // Each later one starts where the previous ended.
        EXPECT_EQ(shadows[1]->Corners[0].X, shadows[0]->Corners[2].X);
        EXPECT_EQ(shadows[1]->Corners[1].X, shadows[0]->Corners[3].X);
        EXPECT_EQ(shadows[1]->Corners[1].Y, shadows[0]->Corners[3].Y);
    }
}

TEST_F(SwordTest, WithoutAShipTheSwordWaitsUnchanged) {
    // Frees the ship too, so the fixture's pointer is stale from here on and the test adds a new
    // ship without using it.
    PlayerList->FreeAll();
    auto sword = Make<tsword>(TPoint{180, 300}, 77, 0, 0, 0);
    EXPECT_EQ(DrawsTaken([&] {
                  for (int m = 0; m < 3; ++m) sword->Move();
              }),
              0);
    EXPECT_EQ(sword->Progress, 0);
    EXPECT_EQ(sword->Angle, -448);
    EXPECT_EQ(sword->State, tsprite::Alive);
    EXPECT_EQ(Effects->Count(), 0);
    EXPECT_EQ(PlayerWeapons->Count(), 0);
    // A ship appears: the sweep begins where it stood.
    PlayerList->Add(Make<tplayer>(true, false, false));
    sword->Move();
    // One Move of two full steps, 2 * 32. The three Moves without a ship have not been made up
    // for.
    EXPECT_EQ(sword->Progress, 64);
}

TEST_F(SwordTest, AKilledSwordFadesItsStepsAndLaysNoBoxes) {
    auto sword = Make<tsword>(TPoint{180, 300}, 77, 0, 0, 0);
    sword->Move();
    const TPoint offset{sword->Tip.X - sword->Base.X, sword->Tip.Y - sword->Base.Y};
    // Removes the boxes of the Move before the kill, so that a count of 0 at the end proves the
    // dying sword laid none.
    PlayerWeapons->FreeAll();
    sword->Kill();
    EXPECT_EQ(sword->State, tsprite::Dying);
    // The base goes on following the ship while the sword dies, although the offset from base to
    // tip is frozen.
    ship->X = 200;
    sword->Move();
    // DieCount 7 of 8: each step advances round(28) and the blade keeps its last offset.
    EXPECT_EQ(sword->Progress, 64 + 28 + 28);
    EXPECT_EQ(sword->Tip.X - sword->Base.X, offset.X);
    EXPECT_EQ(sword->Tip.Y - sword->Base.Y, offset.Y);
    EXPECT_EQ(sword->Base.X, 200);
    EXPECT_EQ(PlayerWeapons->Count(), 0);
}

// ---- blade wave ----

using WaveTest = GameFixture;

TEST_F(WaveTest, RandomTurnAndShrinkUntilThe32ndMove) {
    EXPECT_EQ(DrawsTaken([] { Make<tbladewave>(10, 10); }), 1);
    Seed(5);
    const float r = RandomSingle();
    // Seeded a second time, so that the constructor takes the same draw that was just read into r.
    Seed(5);
    auto wave = Make<tbladewave>(100, 120);
    EXPECT_EQ(wave->Rotation3D.Z, Single(r * 2 * kPi));
    for (int m = 1; m <= 31; ++m) {
        wave->Move();
        ASSERT_EQ(wave->State, tsprite::Alive) << m;
    }
    // The corners keep equal distances from the centre, so the wave shrinks evenly and does not
    // lean to one side.
    for (const TVec3& c : wave->Corners) {
        EXPECT_EQ(std::fabs(c.X), std::fabs(wave->Corners[0].X));
        EXPECT_EQ(std::fabs(c.Y), std::fabs(wave->Corners[0].Y));
    }
    wave->Move();
    EXPECT_EQ(wave->State, tsprite::Dead);
    // A bound rather than an exact 0. A fresh wave has a corner at 0.4 in the drawing test, so
    // this asks for less than a tenth of that.
    EXPECT_LT(std::fabs(wave->Corners[0].X), 0.04f);
}

// ---- magazine ----

using MagazineTest = SoundFixture;

TEST_F(MagazineTest, BladesPlayRebladeHalfWayAndEveryKindEndsAfter64Frames) {
    const struct {
        int kind;
        bool reblade;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}};
    for (const auto& c : cases) {
        // A new driver for each kind keeps the channel counter of one case out of the next.
        driver = std::make_unique<tsonveldriver>(sonvel.get());
        for (const char* key : {"reblade", "other"})
            ASSERT_TRUE(driver->AddSound(sound.data(), static_cast<std::int32_t>(sound.size()), key));
        // Has to be set again in each pass: assigning a new driver destroys the one from the pass
        // before, which this global still pointed to.
        SoundDriver = driver.get();
        auto magazine = Make<tmagazine>(100, 100, TFloatPoint{1, -2}, TFloatColor{1, 0, 1, 0});
        magazine->Kind = c.kind;
        // The magazine begins in the Dying state, so the checks inside the loop ask for not Dead
        // instead of Alive.
        EXPECT_EQ(magazine->State, tsprite::Dying);
        std::vector<int> soundAt;
        for (int m = 1; m <= 64; ++m) {
            const int before = driver->NextEffectChannel();
            magazine->Move();
            // A sound is noticed by the driver's next effect channel moving on; m is then the
            // number of the Move that played it.
            if (driver->NextEffectChannel() != before) soundAt.push_back(m);
            if (m < 64) {
                ASSERT_NE(magazine->State, tsprite::Dead) << m;
            }
        }
        EXPECT_EQ(magazine->State, tsprite::Dead) << c.kind;
        // The list must match as a whole, so a second sound, or one a Move early, fails as well.
        EXPECT_EQ(soundAt, c.reblade ? std::vector<int>{32} : std::vector<int>{}) << c.kind;
    }
}

TEST_F(MagazineTest, CubesTumbleAndBladesSpin) {
    auto cube = Make<tmagazine>(100, 100, TFloatPoint{0, 0}, TFloatColor{1, 1, 1, 1});
    auto blade = Make<tmagazine>(100, 100, TFloatPoint{0, 0}, TFloatColor{1, 1, 1, 1});
    blade->Kind = tmagazine::BrokenBlade;
    for (int m = 0; m < 2; ++m) {
        cube->Move();
        blade->Move();
    }
    // After the first Move the angle is 0.05 rounded to float. The second adds the long double
    // 0.05 to that stored float and rounds again, which need not equal 0.1f.
    EXPECT_EQ(cube->Rotation3D.X, Single(static_cast<long double>(0.05f) + 0.05L));
    EXPECT_EQ(cube->Rotation3D.Y, Single(static_cast<long double>(0.025f) + 0.025L));
    EXPECT_EQ(cube->Rotation3D.Z, 0.0f);
    EXPECT_EQ(blade->Rotation3D.Z, Single(static_cast<long double>(0.2f) + 0.2L));
    EXPECT_EQ(blade->Rotation3D.X, 0.0f);
}

// ---- drawing ----

using WeaponDraw = DrawFixture;

TEST_F(WeaponDraw, ShotIsAnAdditiveQuadOfFourFifthsOfItsPicture) {
    auto shot = Make<tplayershot>(180, 240);
    // The picture is 16 by 32, and four fifths of that is 12.8 by 25.6.
    EXPECT_EQ(shot->Width, 13);  // round(12.8)
    EXPECT_EQ(shot->Height, 26); // round(25.6)
    shot->SetVelocity({0, -16});
    // Drops the calls recorded so far, so that the single primitive counted below comes from Draw.
    recorder->Clear();
    shot->Draw();
    ASSERT_EQ(recorder->primitives.size(), 1u);
    EXPECT_EQ(recorder->textures.back(), SurfaceOfSprite(Sprite103));
    EXPECT_EQ(manager->BlendMode, 1);
    EXPECT_EQ(manager->ColorKeyEnabled, 0);
    EXPECT_EQ(manager->ZEnabled, 0);
    EXPECT_EQ(manager->FogEnabled, 0);
    const auto& m = recorder->materials.back();
    EXPECT_EQ(m.dcvDiffuse.r, 1.0f);
    EXPECT_EQ(m.dcvDiffuse.a, 1.0f);
    const auto& v = recorder->primitives[0].v;
    EXPECT_FLOAT_EQ(v[1].x - v[0].x, ScreenToWorldWidth(13));
    // World Y grows upwards, so the top corner minus a bottom one gives a positive height.
    EXPECT_FLOAT_EQ(v[0].y - v[2].y, ScreenToWorldHeight(26));
    // The quad's corners are relative to the shot; its place in the field is in the world matrix,
    // in _41.
    EXPECT_FLOAT_EQ(recorder->worlds.back()._41, ScreenToWorldX(180) + WorldOffset.X);
}

TEST_F(WeaponDraw, SwordQuadLiesAlongTheBladeAndNeedsAShip) {
    auto sword = Make<tsword>(TPoint{180, 300}, 77, 0, 0, 0);
    sword->Draw();
    EXPECT_TRUE(recorder->calls.empty());

    tplayer* ship = PlayerList->Add(Make<tplayer>(true, false, false));
    ship->X = 180;
    ship->Y = 300;
    // Set by hand without a Move, so the picture has to come from the angle and the ship's
    // position.
    sword->Angle = 0; // straight up
    recorder->Clear();
    sword->Draw();
    ASSERT_EQ(recorder->primitives.size(), 1u);
    EXPECT_EQ(recorder->textures.back(), SurfaceOfSprite(Sprite259));
    EXPECT_EQ(manager->BlendMode, 2);
    EXPECT_EQ(manager->ColorKeyEnabled, 1);
    const auto& v = recorder->primitives[0].v;
    // The rectangle's long side from the ship upwards; the corners' x mirror with the half turn.
    EXPECT_FLOAT_EQ(v[0].x, ScreenToWorldX(188));
    EXPECT_FLOAT_EQ(v[0].y, ScreenToWorldY(300));
    EXPECT_FLOAT_EQ(v[1].x, ScreenToWorldX(172));
    EXPECT_FLOAT_EQ(v[2].y, ScreenToWorldY(223));
    const auto& m = recorder->materials.back();
    EXPECT_EQ(m.dcvDiffuse.g, 1.0f);
    EXPECT_EQ(m.dcvDiffuse.r, 0.0f);
    // No rotation, but the field offset.
    EXPECT_EQ(recorder->worlds.back()._11, 1.0f);
    EXPECT_EQ(recorder->worlds.back()._41, WorldOffset.X);
}

TEST_F(WeaponDraw, MagazineKinds) {
    // The third colour component is the green one, as the check of dcvDiffuse.g below shows.
    auto magazine = Make<tmagazine>(100, 100, TFloatPoint{0, 0}, TFloatColor{1, 0, 1, 0});
    for (int m = 0; m < 16; ++m) magazine->Move(); // fade fraction 48 / 64
    magazine->Kind = tmagazine::PurgedAfterBreak;
    magazine->Draw();
    EXPECT_TRUE(recorder->calls.empty());

    magazine->Kind = tmagazine::ShotMagazine;
    magazine->Draw();
    EXPECT_EQ(recorder->primitives.size(), 6u); // a cube
    EXPECT_EQ(recorder->textures.back(), nullptr);
    // 48 of 64 frames are left after 16 Moves, and 48 / 64 = 0.75.
    EXPECT_EQ(recorder->materials.back().dcvDiffuse.a, 0.75f);
    EXPECT_EQ(recorder->materials.back().dcvDiffuse.g, 1.0f);
    EXPECT_EQ(manager->ZEnabled, 1);
    EXPECT_EQ(manager->BlendMode, 0);

    // Without this the cube's six primitives would still be in the recorder and the count of one
    // would fail.
    recorder->Clear();
    magazine->Kind = tmagazine::PurgedBlade;
    magazine->Draw();
    ASSERT_EQ(recorder->primitives.size(), 1u);
    EXPECT_EQ(recorder->textures.back(), SurfaceOfSprite(Sprite259));
    EXPECT_EQ(manager->ZEnabled, 0);
    EXPECT_EQ(manager->ColorKeyEnabled, 1);
    const auto& v = recorder->primitives[0].v;
    EXPECT_FLOAT_EQ(v[1].x - v[0].x, ScreenToWorldWidth(16));
    EXPECT_FLOAT_EQ(v[0].y - v[2].y, ScreenToWorldHeight(96));
}

TEST_F(WeaponDraw, EraserOutlineAndBladeWave) {
    auto eraser = Make<tshoteraser>(100, 50, 32);
    eraser->Draw();
    ASSERT_EQ(recorder->primitives.size(), 1u);
    const auto& line = recorder->primitives[0].tl;
    // Four corners and the first one again, which closes the outline.
    ASSERT_EQ(line.size(), 5u);
    EXPECT_EQ(line[0].color, 0x7700FF00u);
    // Half of 32 is taken from 100 to give 84, and 140 moves it from the field to the screen. The
    // Y of 50 - 16 = 34 has no such offset.
    EXPECT_EQ(line[0].sx, 140.0f + 84);
    EXPECT_EQ(line[0].sy, 34.0f);

    recorder->Clear();
    auto wave = Make<tbladewave>(100, 50);
    wave->Draw();
    ASSERT_EQ(recorder->primitives.size(), 1u);
    EXPECT_EQ(recorder->textures.back(), SurfaceOfSprite(Sprite305));
    EXPECT_EQ(manager->BlendMode, 1);
    // These corner values stay the same wherever the wave is, being relative to its centre.
    EXPECT_EQ(recorder->primitives[0].v[0].y, -12.0f);
    EXPECT_EQ(recorder->primitives[0].v[3].x, 0.4f);
}

} // namespace
