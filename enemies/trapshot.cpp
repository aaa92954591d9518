/*
 * Flies a one-hit, spinning mine that ends in a spray of enemy shots. Move calls Vanish once the
 * ship is close, and a Vanish from another cause takes the same path into TrapBurst. The base
 * Vanish runs first, and LeftScreen then decides whether the burst follows.
 */
#include "enemies/trapshot.h"

#include "enemies/enemyfire.h"
#include "sheets/bitmapcontroler.h"
#include "sprites/effectsupport.h"
#include "sprites/pointparticle.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"

#include <cstdlib>

namespace {

// Offsets in 1024ths of a turn: 128 is 45 degrees, so the middle shot goes straight at the ship
// and the outer two at right angles to that line.
constexpr std::int16_t kFanOfFive[5] = {-256, -128, 0, 128, 256};
// No zero here: the inner pair passes 22.5 degrees to either side of the ship's direction.
constexpr std::int16_t kFanOfFour[4] = {-192, -64, 64, 192};
} // namespace

ttrapshot::ttrapshot(std::int32_t x, std::int32_t y, TFloatPoint velocity) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Width = 16;
    Height = 16;
    Velocity = velocity;
    HitBox = {-5, -5, 5, 5};
    Damage = 1;
    HitPoints = 1;
}

void ttrapshot::Move() {
    tenemy::Move();
    if (Age >= 60) {
        if (const tsprite* player = GetPlayer()) {
            // Each axis is tested alone, so the trigger zone is a square: offsets of 191 and 191
            // set it off, 192 and 0 do not.
            if (std::abs(player->RoundX() - RoundX()) < 192 && std::abs(player->RoundY() - RoundY()) < 192) Vanish();
        }
    }
    Rotation3D.X = Single(Rotation3D.X + 0.05L);
    Rotation3D.Y = Single(Rotation3D.Y + 0.025L);
}

void ttrapshot::Vanish() {
    tenemy::Vanish();
    if (!LeftScreen) TrapBurst();
}

void ttrapshot::TrapBurst() {
    if (Z != 0) return;
    const tsprite* player = GetPlayer();
    if (!player) return;
    const TFloatPoint aim = AimFrom(*this, *player, 3.2f);
    const std::int32_t fan = RandomInt(2);
    const std::int16_t* turns = fan == 0 ? kFanOfFive : kFanOfFour;
    // Must match the length of the table chosen above, since the loop has no other bound.
    const int count = fan == 0 ? 5 : 4;
    for (int i = 0; i < count; ++i) FireEnemyShot(RoundX(), RoundY(), RotateVector1024(aim, turns[i]), Sprite106);
    for (int i = 0; i < 16; ++i) {
        // Scales the spark's speed from 4 towards 8; r = 0.5 gives 6.
        const float r = RandomSingle();
        const TFloatPoint v = SetVectorLength(UpVector, Single(4 + 4 * static_cast<ext>(r)));
        const std::int32_t angle = RandomInt(1024);
        auto spark = Make<tpointparticle>(RoundX(), RoundY(), RotateVector1024(v, static_cast<std::int16_t>(angle)), 64);
        if (Effects) Effects->Add(std::move(spark));
    }
    PlaySound("crash");
}

void ttrapshot::Draw() {
    tenemy::Draw();
    tbitmapcontroler* b = BitmapControler;
    if (!b) return;
    b->SetBlendAlpha();
    b->SetMaterialColor(1, 0, 1, 0);
    b->SetFogEnable(false);
    b->SelectTexture(-1);
    b->SetZEnable(true);
    const D3DMATRIX m = EulerMatrixOffset(Rotation3D.X, Rotation3D.Y, Rotation3D.Z,
                                          ScreenToWorldX(static_cast<float>(RoundX())),
                                          ScreenToWorldY(static_cast<float>(RoundY())), 0);
    b->DrawCube(m, 0.1f);
}
