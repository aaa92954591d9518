/*
 * Runs a small enemy whose whole path follows from the type given at creation. The constructor
 * sets the starting velocity, depth and strength; Move then handles the death tumble, brings the
 * depth down to 0 and hands over to MoveByType. There Step separates the entry from the part that
 * follows, and several paths restart Age between the two to time their stay. Shots go through
 * Shoot, which needs depth 0, so an enemy still descending cannot fire.
 */
#include "enemies/sugar.h"

#include "enemies/enemyfire.h"
#include "sheets/bitmapcontroler.h"
#include "shell/mainformstate.h"
#include "sprites/effectsupport.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"

#include <cmath>

namespace {


TFloatPoint TowardCentre(ext x, ext y) {
    return {Single(FieldCentreX - x), Single(FieldCentreY - y)};
}

} // namespace

tsugar::tsugar(std::int32_t x, std::int32_t y, std::int32_t value, std::int32_t type) {
    SmallFry = 1;
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Width = 24;
    Height = 24;
    MoveType = type;
    switch (type) {
    case 0:
    case 1: Velocity = {0.0f, 25.0f}; break;
    case 2: Velocity = {28.0f, -8.0f}; break;
    case 3: Velocity = {-28.0f, -8.0f}; break;
    case 4:
    case 5: Velocity = SetVectorLength(TowardCentre(x, y), 13.0f); break;
    case 6: Velocity = {3.0f, 10.0f}; break;
    case 7: Velocity = {-3.0f, 10.0f}; break;
    case 8: Velocity = {2.0f, 10.0f}; break;
    case 9: Velocity = {-2.0f, 10.0f}; break;
    default: break;
    }
    // These types start at depth 10 and cannot shoot until Move has brought them down to 0, which
    // takes about 100 moves at 0.1 each.
    if (type >= 0 && type <= 5) {
        SetZ(10.0f);
        Drag96 = 1;
    }
    EnemyValue = value;
    ShotSprite = Sprite106;
    AnimFrame = 0;
    AnimFrameCount = 2;
    AnimInterval = 10 + RandomInt(50);
    HitBox = {-12, -12, 12, 12};
    // Type 10 matches neither branch; CreateRingEntry gives it its hit points and score
    // afterwards.
    if (type == 8 || type == 9) {
        HitPoints = 20;
        ScoreValue = 500;
    } else if (type >= 0 && type <= 7) {
        HitPoints = 5;
        ScoreValue = 100;
    }
    MaxHitPoints = HitPoints;
    DieTime = 16 + RandomInt(16);
    DieCount = DieTime;
}

// The offset is an upward vector as long as half the field height, turned by the angle in 1024ths
// of a turn. With 240 and angle 256 the enemy starts 240 to the right of the centre and moves at
// -10, 0 towards it. Other types are returned as the constructor made them at 0, 0.
std::unique_ptr<tsugar> tsugar::CreateRingEntry(std::int32_t type, std::int32_t angle, std::int32_t value) {
    auto s = Make<tsugar>(0, 0, value, type);
    if (type == 10) {
        const TFloatPoint offset =
            RotateVector1024({0.0f, static_cast<float>(-FieldCentreY)}, static_cast<std::int16_t>(angle));
        s->X = Single(static_cast<ext>(FieldCentreX) + offset.X);
        s->Y = Single(static_cast<ext>(FieldCentreY) + offset.Y);
        s->Velocity = SetVectorLength({-offset.X, -offset.Y}, 10.0f);
        s->Entering = 1;
        s->HitPoints = 5;
        s->MaxHitPoints = 5;
        s->ScoreValue = 500;
    }
    return s;
}

void tsugar::Vanish() {
    tenemy::Vanish();
    // An enemy that left the screen goes without an explosion.
    if (!LeftScreen) SmallEnemyExplosion(*this);
}

void tsugar::Kill() {
    tenemy::Kill();
    SmallEnemyDyingDrift(*this, DeathSpin);
}

void tsugar::Shoot(ext base, ext spread) {
    if (Z != 0) return;
    const float r = RandomSingle();
    // The speed is drawn before the ship and distance tests, so a shot that is then dropped still
    // uses up a random number. With base 3, spread 3 and a draw of 0.5 the speed is 4.5.
    const float speed = Single(base + spread * r);
    const tsprite* player = GetPlayer();
    if (!player) return;
    if (RoundedDistance(*this, *player) < 128) return;
    FireEnemyShot(RoundX(), RoundY(), AimFrom(*this, *player, speed), ShotSprite);
    PlaySound("enemyshot");
}

void tsugar::ShootAtPlayer() {
    if (Level == 0)
        Shoot(3, 3);
    else
        Shoot(2, 2);
}

void tsugar::ShootAtPlayerSlow() {
    if (Level == 0)
        Shoot(2, 2);
    else
        Shoot(1.5L, 1.5L);
}

// Called once per move by the shooting steps: a 1 in 14 chance on level 0, 1 in 28 on level 1 and
// no shot on other levels. At speed 16 or more it returns before drawing a number.
void tsugar::ShotChance() {
    if (VectorLength(Velocity) >= 16) return;
    std::int32_t n;
    if (Level == 0)
        n = 14;
    else if (Level == 1)
        n = 28;
    else
        return;
    const std::int32_t chance = RandomInt(n);
    if (chance == 0) ShootAtPlayer();
}

void tsugar::Move() {
    tenemy::Move();
    if (State == Dying) {
        Drag98 = 1;
        if (DeathSpin == 0) {
            Rotation3D.X = Single(Rotation3D.X - 0.2L);
        } else if (DeathSpin == 1) {
            Rotation3D.X = Single(Rotation3D.X - 0.1L);
            Rotation3D.Z = Single(Rotation3D.Z - 0.03L);
        }
        SetZ(Single(Z + 0.05L));
        // A dying enemy leaves here, so neither the descent nor the movement script acts on it any
        // more.
        return;
    }
    if (State == Alive) {
        Rotation3D.X = Single(Rotation3D.X - 0.04L);
        Rotation3D.Y = Single(Rotation3D.Y - 0.02L);
    }
    ext depthStep = 0;
    if (MoveType >= 0 && MoveType <= 5)
        depthStep = 0.1L;
    else if (MoveType == 6 || MoveType == 7)
        depthStep = 0.2L;
    if (depthStep != 0 && Z > 0) {
        // The last step is cut off to land on exactly 0, because Shoot compares the depth with 0
        // and a small remainder would keep the enemy silent.
        if (Z < depthStep)
            SetZ(0.0f);
        else
            SetZ(Single(Z - depthStep));
    }
    MoveByType();
}

void tsugar::MoveByType() {
    switch (MoveType) {
    case 0:
    case 1:
        if (Step == 0) {
            if (IsStopped()) {
                // Restarting Age makes the wait in the next step count from the moment of the
                // stop, not from creation.
                Age = 0;
                Step = 1;
            }
        } else if (Step == 1) {
            ShotChance();
            if (Age >= 30) {
                // It leaves upwards and to the side it already stands on, away from the centre
                // line.
                Velocity = X <= FieldCentreX ? TFloatPoint{-0.2f, -0.1f} : TFloatPoint{0.2f, -0.1f};
                Drag96 = 0;
                Boost104 = 1;
                Step = 2;
            }
        }
        break;
    case 2:
    case 3:
        if (Step == 0) {
            // A steady upward pull bends the path until the sideways speed has fallen below 0.7.
            Velocity = AddVectors(Velocity, {0.0f, -0.14f});
            if (std::fabs(Velocity.X) < 0.7L) {
                Age = 0;
                Step = 1;
            }
        } else if (Step == 1) {
            ShotChance();
            // The test is for equality and relies on Age passing through 60; Step 0 set it back to
            // 0.
            if (Age == 60) {
                Velocity = MoveType == 2 ? TFloatPoint{0.1f, -0.05f} : TFloatPoint{-0.1f, -0.05f};
                Drag96 = 0;
                Boost104 = 1;
                Step = 2;
            }
        }
        break;
    case 4:
    case 5:
        if (Step == 0) {
            if (IsStopped()) {
                const TFloatPoint toCentre = {static_cast<float>(FieldCentreX - RoundX()),
                                              static_cast<float>(FieldCentreY - RoundY())};
                Velocity = SetVectorLength(toCentre, 0.1f);
                // 512 is half a turn, so type 4 backs away from the centre while type 5 heads
                // through it.
                if (MoveType == 4) Velocity = RotateVector1024(Velocity, 512);
                Drag96 = 0;
                Persistent = 0;
                Step = 1;
            }
        } else if (Step == 1) {
            // Growth of 2 percent a move doubles the speed in about 35 moves.
            MultiplyVelocity(1.02f);
            ShotChance();
        }
        break;
    case 6:
    case 7:
        if (Step == 0) {
            if (VectorLength(Velocity) < 0.1L) {
                Drag96 = 0;
                Step = 1;
            }
        } else if (Step == 1) {
            ShotChance();
            Velocity = AddVectors(Velocity, MoveType == 6 ? TFloatPoint{-0.002f, 0.01f} : TFloatPoint{0.002f, 0.01f});
            MultiplyVelocity(1.02f);
        }
        break;
    case 8:
    case 9:
        ShotChance();
        if (Step == 0) {
            // Only the vertical speed is scaled, so the sideways drift stays. From 10 it takes 79
            // moves at 0.96 to get below 0.4; then the sign flips and the enemy climbs away ever
            // faster.
            Velocity.Y = Single(Velocity.Y * 0.96L);
            if (Velocity.Y < 0.4L) {
                Velocity.Y = -Velocity.Y;
                Step = 1;
            }
        } else if (Step == 1) {
            Velocity.Y = Single(Velocity.Y * 1.04L);
        }
        break;
    case 10:
        if (Step == 0) {
            // From 10 the factor 0.92 needs 56 moves to bring the speed below 0.1. The enemy then
            // turns round and speeds up by 8 percent a move.
            MultiplyVelocity(0.92f);
            if (VectorLength(Velocity) < 0.1L) {
                Step = 1;
                ReverseVelocity();
            }
        } else if (Step == 1) {
            // Returning ring enemies fire on level 0 only, with a 1 in 10 chance per move while
            // slower than 16.
            if (Level == 0 && VectorLength(Velocity) < 16) {
                const std::int32_t chance = RandomInt(10);
                if (chance == 0) ShootAtPlayerSlow();
            }
            MultiplyVelocity(1.08f);
        }
        break;
    default:
        break;
    }
}

void tsugar::Draw() {
    tenemy::Draw();
    tbitmapcontroler* b = BitmapControler;
    if (!b) return;
    b->SetBlendOpaque();
    b->SetFogEnable(false);
    b->SetZEnable(true);
    b->SetMaterialColor(1, 1, 1, 1);
    b->SelectTexture(-1);
    const D3DMATRIX m = EulerMatrixOffset(Rotation3D.X, Rotation3D.Y, Rotation3D.Z, WorldX(), WorldY(), 0);
    const float size = Single(static_cast<ext>(ScreenToWorldWidth(static_cast<float>(Width))) * Scale);
    for (std::int32_t face = 0; face < 6; ++face) b->DrawBoxFace(m, face, size, 0.025f);
}
