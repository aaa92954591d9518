/*
 * Carries a small enemy from fading in, through flight, to a tumbling death. The constructor
 * starts it in Appearing, Activate gives it a slow course towards the ship, and Move then turns
 * the model according to State without aiming again. Kill starts the dying drift, while Vanish
 * adds the explosion unless LeftScreen is set.
 */
#include "enemies/zab.h"

#include "enemies/enemyfire.h"
#include "sheets/bitmapcontroler.h"
#include "sprites/effectsupport.h"
#include "sprites/spriteindices.h"
#include "sprites/sharedscenery.h"
#include "support/rand_mt_d5.h"

namespace {
} // namespace

tzab::tzab(std::int32_t x, std::int32_t y, std::int32_t value) {
    SmallFry = 1;
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Width = 8;
    Height = 8;
    HitBox = {-8, -8, 8, 8};
    HitPoints = 1;
    MaxHitPoints = 1;
    ScoreValue = 100;
    EnemyValue = value;
    State = Appearing;
    // AppearTime and AppearCount start equal so that Draw begins at alpha 0.
    AppearTime = 60;
    AppearCount = 60;
    DieTime = 1;
    DieCount = 1;
    const float rx = RandomSingle();
    Rotation3D.X = rx;
    const float ry = RandomSingle();
    Rotation3D.Y = ry;
}

void tzab::Activate() {
    tenemy::Activate();
    if (const tsprite* player = GetPlayer())
        Velocity = AimFrom(*this, *player, 0.5f);
    else
        Velocity = {0.0f, 0.5f};
    // Stays set until Move finds a speed of 2 or more; the launch speed is only 0.5.
    Boost104 = 1;
}

void tzab::Vanish() {
    tenemy::Vanish();
    if (!LeftScreen) SmallEnemyExplosion(*this);
}

void tzab::Kill() {
    tenemy::Kill();
    SmallEnemyDyingDrift(*this, DeathSpin);
}

void tzab::Move() {
    tenemy::Move();
    if (VectorLength(Velocity) >= 2) Boost104 = 0;
    if (State == Alive) {
        Rotation3D.X = Single(Rotation3D.X - 0.04L);
        Rotation3D.Y = Single(Rotation3D.Y - 0.02L);
    } else if (State == Dying) {
        Drag98 = 1;
        // DeathSpin picks the tumble: 0 turns fast, 1 at a quarter of that rate, and other values
        // leave the rotation alone.
        if (DeathSpin == 0)
            Rotation3D.X = Single(Rotation3D.X - 0.2L);
        else if (DeathSpin == 1)
            Rotation3D.X = Single(Rotation3D.X - 0.05L);
        // Leaving depth 0 also stops the shooting, because ZabShoot returns unless Z is exactly 0.
        SetZ(Single(Z + 0.05L));
    }
    if (ShotKind == 1 && Age % 60 == 0) ZabShoot();
}

void tzab::ZabShoot() {
    if (Z != 0) return;
    const tsprite* player = GetPlayer();
    if (!player) return;
    if (RoundedDistance(*this, *player) < 128) return;
    const float r = RandomSingle();
    // Speeds start at 2.2 and approach 4.4; r = 0.5 gives 3.3.
    const float speed = Single(2.2L + 2.2L * r);
    FireEnemyShot(RoundX(), RoundY(), AimFrom(*this, *player, speed), Sprite106);
    PlaySound("enemyshot");
}

void tzab::Draw() {
    tenemy::Draw();
    tbitmapcontroler* b = BitmapControler;
    if (!b) return;
    float alpha = 1.0f;
    // The zero test guards the division. With AppearTime 60, a count of 60 gives alpha 0 and a
    // count of 15 gives 0.75.
    if (State == Appearing && AppearTime != 0)
        alpha = Single(1 - static_cast<ext>(AppearCount) / AppearTime);
    b->SetBlendAlpha();
    b->SetFogEnable(false);
    b->SetZEnable(true);
    b->SetMaterialColor(alpha, 1, 1, 1);
    b->SelectTexture(-1);
    b->DrawQuads3D(ZabVertices, 24,
                   EulerMatrixOffset(Rotation3D.X, Rotation3D.Y, Rotation3D.Z, WorldX(), WorldY(), 0));
}
