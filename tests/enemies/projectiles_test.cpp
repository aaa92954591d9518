// Enemy bullets and their behaviours, the mine, the beam charge-up and beam, and the spread-bomb shot.
#include "enemies/beam.h"
#include "enemies/beamgenerator.h"
#include "enemies/enemyshot.h"
#include "enemies/spreadbombshot.h"
#include "enemies/sugar.h"
#include "enemies/trapshot.h"
#include "player/playerinvisibleshot.h"
#include "player/spreadbomb.h"
#include "sprites/bomb.h"
#include "sprites/flare.h"
#include "sprites/flatlightparticle.h"
#include "sprites/lightparticle.h"
#include "sprites/particlecoreex.h"
#include "sprites/pointparticle.h"
#include "tests/enemies/enemykit.h"

#include <cmath>

using namespace enemykit;

namespace {

// Steps enemy bullets, mines, beams and spread-bomb shots through their lives and checks
// velocities, timing and what they leave behind. Bullets and beams live in EnemyBullets and their
// visual remains in Effects, so counts in those lists show what a Move or Vanish produced.
// Velocities are mostly compared bit for bit, which is why expected values follow the same order
// of operations in long double and round to float once. Draws are predicted by a Stream built just
// before the call. Angles count 1024 to the turn, and this constant converts them to radians for
// the expected rotation of a quad.
constexpr long double kPi = 3.14159265358979323846264338327950288L;

class Projectiles : public EnemyFixture {};

TEST_F(Projectiles, BulletConstructionTurnsTheQuad) {
    Stream s(1, 2);
    auto b = Make<tenemyshot>(10, 20, TFloatPoint{0.0f, 3.0f}, 999);
    EXPECT_TRUE(s.InStep()); // no draws
    EXPECT_EQ(b->Sprite, Sprite252);
    EXPECT_EQ(b->Shape, 0);
    EXPECT_EQ(b->Width, 8);
    EXPECT_EQ(b->Height, 14);
    EXPECT_EQ(b->Speed, 7.0f);
    EXPECT_EQ(b->HitPoints, 1);
    EXPECT_EQ(b->HitBox.Right, 5);
    EXPECT_EQ(b->BaseVelocity.Y, 3.0f);
    // Straight down is angle 256, a quarter turn from +x with y growing downwards, and the quad
    // turns by its negative: -pi / 2.
    EXPECT_EQ(b->Rotation3D.Z, Single(-2 * kPi * 256 / 1024));
    b->SetShape(2);
    EXPECT_EQ(b->Width, 13);
    // Shape 7 has no size of its own, so the width of 13 set by shape 2 stays, although Shape
    // itself changes.
    b->SetShape(7); // keeps the size
    EXPECT_EQ(b->Shape, 7);
    EXPECT_EQ(b->Width, 13);
}

TEST_F(Projectiles, BurstSlowsBackToItsSpeed) {
    auto* b = EnemyBullets->Add(Make<tenemyshot>(180, 240, TFloatPoint{0.0f, 2.0f}, 0));
    // A burst starts at three times the velocity, here 2 to 6, and falls by a tenth each Move.
    b->BurstStart();
    EXPECT_EQ(b->Velocity.Y, 6.0f);
    int frames = 0;
    float y = 6.0f;
    while (b->BurstActive && frames < 50) {
        b->Move();
        // The factor is the float 0.9f widened to long double, not 0.9L; the difference would show
        // in the bit comparison.
        y = Single(y * static_cast<long double>(0.9f));
        ++frames;
        // On the last frame the decayed value, about 1.88, is replaced by the original 2.0, so it
        // no longer equals y.
        if (b->BurstActive) {
            EXPECT_EQ(Bits(b->Velocity.Y), Bits(y));
        }
    }
    EXPECT_EQ(frames, 11); // 6 * 0.9^11 < 2
    EXPECT_EQ(b->Velocity.Y, 2.0f);
}

TEST_F(Projectiles, TurningBehavioursSecondLegHasTheSpeed) {
    for (std::int32_t behaviour : {1, 2}) {
        for (bool burst : {false, true}) {
            SCOPED_TRACE(behaviour * 10 + burst);
            EnemyBullets->FreeAll();
            auto* b = EnemyBullets->Add(Make<tenemyshot>(180, 240, TFloatPoint{3.0f, 0.0f}, 0));
            b->SetBehaviour(behaviour);
            // A speed other than the constructor's 7 and the first leg's 3 shows that the second
            // leg takes its length from Speed.
            b->Speed = 5.0f;
            if (burst) b->BurstStart();
            int f = 0;
            while (b->Step == 0 && f < 200) b->Move(), ++f;
            ASSERT_EQ(b->Step, 1);
            // Stopped does not mean a zero velocity: a small remainder is kept in Velocity and
            // BaseVelocity. It carries the direction the second leg is turned from, so clearing it
            // would lose the heading.
            EXPECT_TRUE(b->IsStopped());
            EXPECT_EQ(b->Wait, 10);
            const TFloatPoint base = b->BaseVelocity;
            EXPECT_EQ(Bits(base.X), Bits(b->Velocity.X));
            // The wait: neither turn nor spin.
            const float spin = b->Rotation3D.Z;
            for (int i = 0; i < 10; ++i) {
                b->Move();
                EXPECT_EQ(b->Rotation3D.Z, spin);
                EXPECT_EQ(b->Step, 1);
            }
            // After ten waiting Moves the eleventh makes the turn and changes the shape.
            b->Move();
            EXPECT_EQ(b->Step, 2);
            EXPECT_EQ(b->Shape, 1);
            const TFloatPoint v =
                RotateVector1024(SetVectorLength(base, 5.0f), static_cast<std::int16_t>(behaviour == 1 ? -256 : 256));
            EXPECT_EQ(Bits(b->Velocity.X), Bits(v.X));
            EXPECT_EQ(Bits(b->Velocity.Y), Bits(v.Y));
            EXPECT_NEAR(VectorLength(b->Velocity), 5.0f, 1e-5);
            // A quarter turn anticlockwise from +x is up the screen.
            EXPECT_NEAR(b->Velocity.Y, behaviour == 1 ? -5.0f : 5.0f, 1e-4);
            // The plain spin is replaced by a quad turned to the new heading.
            EXPECT_EQ(b->Rotation3D.Z, Single(-2 * kPi * VectorAngle1024(b->Velocity) / 1024));
        }
    }
}

TEST_F(Projectiles, AimingBehaviourTurnsAtAgeForty) {
    for (bool ship : {true, false}) {
        SCOPED_TRACE(ship);
        EnemyBullets->FreeAll();
        PlayerList->FreeAll();
        if (ship) AddPlayer(300, 400);
        auto* b = EnemyBullets->Add(Make<tenemyshot>(100, 100, TFloatPoint{-2.0f, 1.0f}, 0));
        b->SetBehaviour(3);
        // The 30th Move ends the first leg and sets the wait, Moves 31 to 40 use it up, and the
        // 41st makes the turn.
        for (int f = 1; f <= 30; ++f) b->Move();
        EXPECT_EQ(b->Step, 1);
        EXPECT_EQ(b->Wait, 10);
        for (int f = 31; f <= 40; ++f) b->Move();
        EXPECT_EQ(b->Step, 1);
        const TFloatPoint before = b->Velocity;
        b->Move();
        EXPECT_EQ(b->Step, 2);
        // With a ship the new velocity points from the bullet's rounded place to it, at the
        // default speed of 7. Without one the bullet keeps its heading and only its length is
        // brought to 7.
        const TFloatPoint v = ship ? SetVectorLength({static_cast<float>(300 - b->RoundX()),
                                                     static_cast<float>(400 - b->RoundY())},
                                                    7.0f)
                                   : SetVectorLength(before, 7.0f);
        EXPECT_EQ(Bits(b->Velocity.X), Bits(v.X));
        EXPECT_EQ(Bits(b->Velocity.Y), Bits(v.Y));
        if (!ship) {
            // Slowing down has scaled both parts alike, so the original heading survives to the
            // second leg.
            EXPECT_EQ(VectorAngle1024(b->Velocity), VectorAngle1024({-2.0f, 1.0f}));
        }
    }
}

TEST_F(Projectiles, SwitchingBehaviourTakesTheTurnVelocity) {
    auto* b = EnemyBullets->Add(Make<tenemyshot>(100, 100, TFloatPoint{0.0f, 4.0f}, 0));
    b->SetBehaviour(4);
    // The switch copies this vector as it is. Its length is about 2.92, so the speed of 7 is not
    // applied to it.
    b->TurnVelocity = {1.5f, -2.5f};
    for (int f = 1; f <= 41; ++f) b->Move();
    EXPECT_EQ(b->Step, 2);
    EXPECT_EQ(b->Shape, 1);
    EXPECT_EQ(b->Velocity.X, 1.5f);
    EXPECT_EQ(b->Velocity.Y, -2.5f);
}

TEST_F(Projectiles, AcceleratingBehaviourStopsAtItsSpeed) {
    auto* b = EnemyBullets->Add(Make<tenemyshot>(100, 100, TFloatPoint{0.0f, 1.0f}, 0));
    b->SetBehaviour(5);
    b->Speed = 2.4f;
    float y = 1.0f;
    for (int f = 0; f < 200; ++f) {
        b->Move();
        // Growth stops once the speed is no longer below the limit, so the last step may pass it
        // by less than 1 %. From 1.0 that is the 88th Move, at about 2.4004, and the remaining
        // Moves must leave the value alone.
        if (y < 2.4f) y = Single(y * static_cast<long double>(1.01f));
        ASSERT_EQ(Bits(b->Velocity.Y), Bits(y));
        // Without this the bullet would travel about 400 pixels in 200 Moves and leave the
        // 480-pixel field.
        b->Y = 100; // keep it in the field
    }
    EXPECT_GE(b->Velocity.Y, 2.4f);
    EXPECT_LT(b->Velocity.Y, Single(2.4L * 1.01L));
}

TEST_F(Projectiles, PlainBulletSpinsAndVanishesIntoALight) {
    auto* b = EnemyBullets->Add(Make<tenemyshot>(100, 100, TFloatPoint{0.0f, 1.0f}, 0));
    const float z = b->Rotation3D.Z;
    b->Move();
    EXPECT_EQ(b->Rotation3D.Z, Single(z + 0.15L));
    Stream s(14, 2);
    b->Vanish();
    // The one word turns the light's velocity by -128 to 127 units, up to 45 degrees either way
    // from the bullet's own.
    const std::int32_t turn = s.Int(256) - 128;
    EXPECT_TRUE(s.InStep());
    auto lights = Members<tlightparticle>(*Effects);
    ASSERT_EQ(lights.size(), 1u);
    const TFloatPoint v = RotateVector1024({0.0f, 1.0f}, static_cast<std::int16_t>(turn));
    EXPECT_EQ(Bits(lights[0]->Velocity.X), Bits(v.X));
    EXPECT_EQ(lights[0]->DieTime, 64);
    EXPECT_EQ(lights[0]->Width, 64);
    EXPECT_EQ(lights[0]->Sprite, Sprite112);
    // Leaving the field: no effect, no draw.
    auto gone = Make<tenemyshot>(100, 100, TFloatPoint{0.0f, 1.0f}, 0);
    // LeftScreen is set by hand to take the path of a bullet that left the field. The Effects
    // count of 1 below is the light of the first bullet.
    gone->LeftScreen = 1;
    Stream t(15, 2);
    gone->Vanish();
    EXPECT_TRUE(t.InStep());
    EXPECT_EQ(Effects->Count(), 1);
}

// ---- mine ----

TEST_F(Projectiles, MineBurstsNearTheShipFromAgeSixty) {
    AddPlayer(100, 291); // 191 below
    auto* m = EnemyBullets->Add(Make<ttrapshot>(100, 100, ZeroVector));
    // The ship is within reach from the start, yet 59 Moves do nothing: the mine reacts from the
    // 60th on.
    for (int f = 1; f < 60; ++f) {
        m->Move();
        ASSERT_EQ(m->State, tsprite::Alive);
    }
    m->Move();
    EXPECT_EQ(m->State, tsprite::Dead);
    // The dead mine is still in the list and counts as one, so more than one means that bullets
    // were added.
    EXPECT_GT(EnemyBullets->Count(), 1);
}

TEST_F(Projectiles, MineOutsideTheBoxStays) {
    AddPlayer(292, 100); // 192 to the right
    auto* m = EnemyBullets->Add(Make<ttrapshot>(100, 100, ZeroVector));
    // 99 Moves go well past the 60 after which the mine reacts, so it is the distance that keeps
    // it quiet. 191 pixels was near enough, 192 is not.
    for (int f = 1; f < 100; ++f) m->Move();
    EXPECT_EQ(m->State, tsprite::Alive);
}

TEST_F(Projectiles, MineFanAnglesAndDrawOrder) {
    AddPlayer(180, 400);
    for (std::int32_t fan : {0, 1}) {
        SCOPED_TRACE(fan);
        EnemyBullets->FreeAll();
        Effects->FreeAll();
        auto m = Make<ttrapshot>(180, 100, ZeroVector);
        // The first word chooses the fan, so the seed is searched for the fan wanted. The burst
        // then takes 32 words for 16 sparks, which with the word for InStep makes 34 of the 40.
        Stream s(SeedWhereFirst(2, fan), 40);
        m->Vanish(); // as when a cancelling weapon kills it
        EXPECT_EQ(s.Int(2), fan);
        auto bullets = Members<tenemyshot>(*EnemyBullets);
        // Fan 0 sends five bullets 45 degrees apart with the middle one straight at the ship. Fan
        // 1 sends four at 22.5 and 67.5 degrees to either side, leaving the direct line open.
        const std::vector<int> turns = fan == 0 ? std::vector<int>{-256, -128, 0, 128, 256}
                                                : std::vector<int>{-192, -64, 64, 192};
        ASSERT_EQ(bullets.size(), turns.size());
        const TFloatPoint aim = SetVectorLength({0.0f, 300.0f}, 3.2f);
        for (size_t i = 0; i < turns.size(); ++i) {
            const TFloatPoint v = RotateVector1024(aim, static_cast<std::int16_t>(turns[i]));
            EXPECT_EQ(Bits(bullets[i]->Velocity.X), Bits(v.X)) << i;
            EXPECT_EQ(Bits(bullets[i]->Velocity.Y), Bits(v.Y)) << i;
            EXPECT_EQ(bullets[i]->X, 180.0f);
        }
        auto sparks = Members<tpointparticle>(*Effects);
        ASSERT_EQ(sparks.size(), 16u);
        for (int i = 0; i < 16; ++i) {
            const float r = s.Single();
            const std::int32_t a = s.Int(1024);
            const TFloatPoint v =
                RotateVector1024(SetVectorLength(UpVector, Single(4 + 4.0L * r)), static_cast<std::int16_t>(a));
            EXPECT_EQ(Bits(sparks[i]->Velocity.X), Bits(v.X));
            EXPECT_EQ(Bits(sparks[i]->Velocity.Y), Bits(v.Y));
            EXPECT_EQ(sparks[i]->DieTime, 64);
        }
        EXPECT_TRUE(s.InStep());
    }
}

// Both conditions are checked before the fan is drawn, so a refused burst takes no word and leaves
// neither bullets nor sparks.
TEST_F(Projectiles, MineBurstNeedsDepthZeroAndAShip) {
    auto m = Make<ttrapshot>(180, 100, ZeroVector);
    Stream s(3, 2);
    m->Vanish(); // no ship
    EXPECT_TRUE(s.InStep());
    AddPlayer(180, 200);
    auto deep = Make<ttrapshot>(180, 100, ZeroVector);
    deep->SetZ(1.0f);
    Stream t(4, 2);
    deep->Vanish();
    EXPECT_TRUE(t.InStep());
    EXPECT_EQ(EnemyBullets->Count(), 0);
    EXPECT_EQ(Effects->Count(), 0);
}

// ---- beam charge-up ----

struct BeamSetup {
    // Both objects belong to their lists, so owner dangles as soon as a test calls
    // Enemies->FreeAll() and must not be read after that.
    tsugar* owner;
    tbeamgenerator* gen;
};

class Beams : public EnemyFixture {
protected:
    // The generator gets the owner's Serial instead of a pointer, so it can notice that the owner
    // is gone. A zero target means aiming at the ship; any other target given here is used in its
    // place.
    BeamSetup Charge(std::int32_t chargeTime, TFloatPoint target) {
        auto* owner = Enemies->Add(Make<tsugar>(180, 100, 0, 8));
        auto* gen = Effects->Add(Make<tbeamgenerator>(180, 100, chargeTime, target, owner->Serial));
        return {owner, gen};
    }
};

TEST_F(Beams, ChargeEffectThenABeamAtTheShip) {
    AddPlayer(180, 400);
    auto [owner, gen] = Charge(30, ZeroVector);
    EXPECT_EQ(gen->GroupId, owner->Serial);
    Stream s(50, 200);
    gen->Move(); // Age 1
    auto cores = Members<tparticlecoreex>(*Effects);
    ASSERT_EQ(cores.size(), 1u);
    // The core lasts as long as the charge, 30 frames.
    EXPECT_EQ(cores[0]->DieTime, 30);
    EXPECT_EQ(cores[0]->Sprite, Sprite112);
    EXPECT_TRUE(s.InStep()); // its streaks come with its own first Move
    cores[0]->Move();
    EXPECT_EQ(Members<tflatlightparticle>(*Effects).size(), 64u);
    // Moves 2 to 29 only wait; the 30th fires the beam and ends the generator.
    for (int f = 2; f < 30; ++f) gen->Move();
    EXPECT_EQ(EnemyBullets->Count(), 0);
    gen->Move();
    EXPECT_EQ(gen->State, tsprite::Dead);
    auto beams = Members<tbeam>(*EnemyBullets);
    ASSERT_EQ(beams.size(), 1u);
    EXPECT_EQ(beams[0]->BaseWidth, 25);
    EXPECT_EQ(beams[0]->DieTime, 96);
    EXPECT_EQ(beams[0]->Velocity.X, 0.0f);
    EXPECT_EQ(beams[0]->Velocity.Y, 32.0f);
    // Firing replaced the zero target with the ship's place.
    EXPECT_EQ(gen->Target.Y, 400.0f);
}

TEST_F(Beams, KnockedBackOwnerCancels) {
    AddPlayer(180, 400);
    auto [owner, gen] = Charge(10, ZeroVector);
    for (int f = 1; f < 5; ++f) gen->Move();
    // The push comes after the fourth of ten Moves, and the next Move already ends the charge
    // without a beam.
    owner->Push({3.0f, 0.0f}, 0);
    gen->Move();
    EXPECT_EQ(gen->State, tsprite::Dead);
    EXPECT_EQ(EnemyBullets->Count(), 0);
}

TEST_F(Beams, OwnerGoneOnTheFiringFrameStillFires) {
    AddPlayer(100, 400);
    auto [owner, gen] = Charge(10, TFloatPoint{300.0f, 300.0f});
    for (int f = 1; f < 10; ++f) gen->Move();
    // The owner goes after the ninth Move, so the tenth is the firing frame and the missing owner
    // no longer stops the beam. One frame earlier the generator would just be removed, as the next
    // test shows for the second Move.
    Enemies->FreeAll();
    gen->Move();
    EXPECT_EQ(gen->State, tsprite::Dead);
    auto beams = Members<tbeam>(*EnemyBullets);
    ASSERT_EQ(beams.size(), 1u);
    const TFloatPoint v = SetVectorLength({120.0f, 200.0f}, 32.0f); // to the given target, not the ship
    EXPECT_EQ(Bits(beams[0]->Velocity.X), Bits(v.X));
    EXPECT_EQ(Bits(beams[0]->Velocity.Y), Bits(v.Y));
}

TEST_F(Beams, OwnerGoneBeforeFiringRemovesIt) {
    auto [owner, gen] = Charge(10, TFloatPoint{300.0f, 300.0f});
    gen->Move();
    Enemies->FreeAll();
    gen->Move();
    EXPECT_EQ(gen->State, tsprite::Dead);
    EXPECT_EQ(EnemyBullets->Count(), 0);
}

TEST_F(Beams, WithoutAShipItLingersUntilItsOwnerGoes) {
    auto [owner, gen] = Charge(10, ZeroVector);
    // The firing frame is the tenth Move. Finding no ship there, the generator neither fires nor
    // dies, and it does not try again later.
    for (int f = 1; f <= 40; ++f) gen->Move();
    EXPECT_EQ(gen->State, tsprite::Alive);
    EXPECT_EQ(EnemyBullets->Count(), 0);
    AddPlayer(180, 400); // too late: the firing frame has passed
    gen->Move();
    EXPECT_EQ(EnemyBullets->Count(), 0);
    Enemies->FreeAll();
    gen->Move();
    EXPECT_EQ(gen->State, tsprite::Dead);
}

// ---- beam ----

TEST_F(Beams, LifeOfABeam) {
    // A beam is Dying from the start, so its 96 frames are counted down by DieCount, and its width
    // follows that count.
    auto* beam = EnemyBullets->Add(Make<tbeam>(180, 0, 25, TFloatPoint{0.0f, 32.0f}, 96, 0));
    EXPECT_EQ(beam->State, tsprite::Dying);
    EXPECT_EQ(beam->Persistent, 1);
    // One Stream serves the whole loop, as frame 48 is the only one that draws: 1536 / 8 + 1 = 193
    // sparks at two words each make 386 of the 400.
    Stream s(70, 400);
    for (int frame = 1; frame <= 96; ++frame) {
        SCOPED_TRACE(frame);
        const std::int32_t before = EnemyBullets->Count();
        const std::int32_t effectsBefore = Effects->Count();
        beam->Move();
        const float length = 32.0f * frame;
        EXPECT_EQ(beam->Length, length);
        // The width shrinks with the frames left: 25 * 95 / 96 rounds to 25 on frame 1, and 12.5
        // on frame 48 goes to 12 because ties round to even.
        const std::int32_t width = static_cast<std::int32_t>(std::llrint(25.0L * (96 - frame) / 96));
        EXPECT_EQ(beam->Width, width);
        const std::int32_t h = width / 2;
        EXPECT_EQ(beam->Corners[3].X, static_cast<float>(h));
        EXPECT_EQ(beam->Corners[3].Y, 2048.0f);
        // The reach grows 32 pixels a frame and meets the quad's 2048 on frame 64.
        const long reach = std::min(2048L, static_cast<long>(length));
        // Boxes in the first half of the life.
        auto boxes = Members<tplayerinvisibleshot>(*EnemyBullets);
        const std::int32_t added = EnemyBullets->Count() - before;
        if (frame <= 48) {
            // One box stands at the beam's own place and one every 32 pixels back along it: 2
            // boxes on frame 1, 49 on frame 48.
            ASSERT_EQ(added, reach / 32 + 1);
            for (std::int32_t j = 0; j < added; ++j) {
                const tplayerinvisibleshot* b = boxes[boxes.size() - added + j];
                EXPECT_EQ(b->X, static_cast<float>(std::llrint(beam->RoundX() - 0.0L)));
                EXPECT_EQ(b->Y, static_cast<float>(beam->RoundY() - 32 * j));
                EXPECT_EQ(b->Width, 3 * h);
                EXPECT_EQ(b->Damage, 0);
                EXPECT_EQ(b->Velocity.Y, 32.0f);
            }
        } else {
            EXPECT_EQ(added, 0);
        }
        // Particles only when the count reaches half.
        const std::int32_t sparks = Effects->Count() - effectsBefore - (frame == 1 ? 1 : 0);
        if (frame == 48) {
            ASSERT_EQ(sparks, reach / 8 + 1);
            auto all = Members<tpointparticle>(*Effects);
            for (std::int32_t j = 0; j < sparks; ++j) {
                const float r = s.Single();
                const std::int32_t turn = s.Int(256) - 128;
                // Effects is not emptied between frames, but no other frame makes point particles,
                // so the sparks start at index 0.
                const tpointparticle* p = all[static_cast<size_t>(j)];
                EXPECT_EQ(p->Y, static_cast<float>(beam->RoundY() - 8 * j));
                const TFloatPoint v = RotateVector1024(SetVectorLength({0.0f, 32.0f}, Single(1 + 3.0L * r)),
                                                       static_cast<std::int16_t>(turn));
                EXPECT_EQ(Bits(p->Velocity.X), Bits(v.X));
                EXPECT_EQ(p->DieTime, 128);
            }
        } else {
            EXPECT_EQ(sparks, 0);
        }
        if (frame == 1) {
            auto flares = Members<tflare>(*Effects);
            ASSERT_EQ(flares.size(), 1u);
            EXPECT_EQ(flares[0]->Width, 512);
            EXPECT_EQ(flares[0]->DieTime, 70);
            EXPECT_EQ(beam->Started, 1);
        }
        beam->Y = 0; // keep the head in place for the test of the boxes
        // This clears the frame's boxes and also frees the beam, so a new one is put into the
        // state the old one had reached. Started must be set, or a second flare would appear, and
        // Length comes from the local because the old beam is gone.
        EnemyBullets->FreeAll();
        beam = EnemyBullets->Add(Make<tbeam>(180, 0, 25, TFloatPoint{0.0f, 32.0f}, 96, 0));
        beam->Started = 1;
        beam->Age = frame;
        beam->DieCount = 96 - frame;
        beam->Length = length;
    }
    EXPECT_TRUE(s.InStep());
}

TEST_F(Beams, BeamVanishesWhenAllCornersAreOutside) {
    auto* beam = EnemyBullets->Add(Make<tbeam>(180, 100, 25, TFloatPoint{0.0f, -32.0f}, 96, 0));
    Stream s(3, 2);
    // Move sets the corners, which are relative to the beam's place; Draw then tests them against
    // the field. That is why changing X and drawing again is enough to take the beam outside.
    beam->Move();
    beam->Draw();
    EXPECT_EQ(beam->State, tsprite::Dying);
    beam->X = 600; // far right, pointing up: nothing of it in the field
    beam->Draw();
    EXPECT_EQ(beam->State, tsprite::Dead);
    EXPECT_EQ(beam->LeftScreen, 1);
    EXPECT_TRUE(s.InStep());
}

TEST_F(Beams, BeamColourFadesToWhite) {
    // Drawn through a recording of the quad is in the draw tests; here the width sequence.
    auto* beam = EnemyBullets->Add(Make<tbeam>(180, 0, 25, TFloatPoint{0.0f, 32.0f}, 96, 0));
    std::vector<std::int32_t> widths;
    for (int f = 0; f < 96; ++f) {
        beam->Move();
        // The beam would move 32 pixels down each frame; the width depends on the count alone.
        beam->Y = 0;
        widths.push_back(beam->Width);
    }
    EXPECT_EQ(widths.front(), 25);
    EXPECT_EQ(widths[47], 12); // 25 * 48 / 96 = 12.5, ties to even
    EXPECT_EQ(widths.back(), 0);
    EXPECT_EQ(beam->State, tsprite::Dead);
}

// ---- spread-bomb shot ----

TEST_F(Projectiles, SpreadBombShotArrivesAndBecomesABomb) {
    auto* shot = EnemyBullets->Add(Make<tspreadbombshot>(100, 100, TFloatPoint{4.0f, 0.0f}, TPoint{130, 103}, 0));
    EXPECT_EQ(shot->CubeSize, 10);
    EXPECT_EQ(shot->HitPoints, 1);
    Stream s(88, 40);
    int frames = 0;
    while (shot->State != tsprite::Dead && frames < 20) shot->Move(), ++frames;
    // At 120 the shot is still 10 short, at 124 it is 6 away.
    EXPECT_EQ(frames, 6); // 124 is the first x within 8 of 130 (within 8 of y 103 already)
    auto bombs = Members<tspreadbomb>(*EnemyBullets);
    ASSERT_EQ(bombs.size(), 1u);
    EXPECT_EQ(bombs[0]->X, 124.0f);
    EXPECT_EQ(bombs[0]->BlastSize, 384);
    EXPECT_EQ(bombs[0]->Sprite, Sprite186);
    auto sparks = Members<tpointparticle>(*Effects);
    ASSERT_EQ(sparks.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        const float r = s.Single(); // the length is drawn before the direction
        const std::int32_t a = s.Int(1024);
        // Here the unit vector is turned first and then given its length, the reverse of the
        // mine's sparks. The order matters for equality in the last bit.
        const TFloatPoint v =
            SetVectorLength(RotateVector1024(UpVector, static_cast<std::int16_t>(a)), Single(1 + 3.0L * r));
        EXPECT_EQ(Bits(sparks[i]->Velocity.X), Bits(v.X));
        EXPECT_EQ(Bits(sparks[i]->Velocity.Y), Bits(v.Y));
        EXPECT_EQ(sparks[i]->DieTime, 128);
    }
    EXPECT_TRUE(s.InStep()); // no sound draw
    auto explosions = Members<tbomb>(*Effects);
    ASSERT_EQ(explosions.size(), 1u);
    // The explosion follows the 16 sparks in the list and stands still, although the shot was
    // moving at 4.
    EXPECT_EQ(Effects->Items(16), explosions[0]);
    EXPECT_EQ(explosions[0]->Velocity.X, 0.0f);
}

TEST_F(Projectiles, SpreadBombShotDestroyedOnlyExplodes) {
    auto shot = Make<tspreadbombshot>(100, 100, TFloatPoint{4.0f, 0.0f}, TPoint{300, 300}, 0);
    // With no hit points left, Vanish takes the path of a shot that was destroyed: an explosion,
    // but neither a spread bomb nor sparks.
    shot->HitPoints = 0;
    ExplosionOffset = {0.0f, 2.0f};
    Stream s(9, 2);
    shot->Vanish();
    // The value is dropped; reading it moves the Stream on by one word, so InStep confirms that
    // exactly one was drawn.
    s.Int(2);
    EXPECT_TRUE(s.InStep());
    EXPECT_EQ(EnemyBullets->Count(), 0);
    auto explosions = Members<tbomb>(*Effects);
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_EQ(Effects->Count(), 1);
    // Unlike on arrival, the explosion drifts on with the shot's (4, 0) plus ExplosionOffset (0,
    // 2).
    EXPECT_EQ(explosions[0]->Velocity.X, 4.0f);
    EXPECT_EQ(explosions[0]->Velocity.Y, 2.0f);
}

TEST_F(Projectiles, SpreadBombShotLeavingTheFieldStillMakesABomb) {
    // At 30 pixels a Move from x = 350 the shot is soon beyond the right edge, long before it
    // could come near 900. Unlike a plain bullet, it still leaves its bomb behind.
    auto* shot = EnemyBullets->Add(Make<tspreadbombshot>(350, 100, TFloatPoint{30.0f, 0.0f}, TPoint{900, 100}, 0));
    int frames = 0;
    while (shot->State != tsprite::Dead && frames < 20) shot->Move(), ++frames;
    EXPECT_EQ(shot->LeftScreen, 1);
    EXPECT_EQ(Members<tspreadbomb>(*EnemyBullets).size(), 1u);
}

} // namespace
