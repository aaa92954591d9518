/*
 * Runs a large cube through three steps: brake after entering, fire a burst, then speed up and
 * leave. Both constructors prepare the same body, and Direction, which they set, later picks the
 * leaving velocity. Move pauses the script during a knock-back, and ShotCount ends the burst.
 * Vanish adds the explosion unless the cube left the screen.
 */
#include "enemies/sugarl.h"

#include "enemies/enemyfire.h"
#include "sheets/bitmapcontroler.h"
#include "shell/mainformstate.h"
#include "sprites/bomb.h"
#include "sprites/effectsupport.h"
#include "sprites/lightparticle.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"

namespace {
} // namespace

// Direction is multiplied by 128 because a full turn is 1024. Direction 3 gives 384, which turns
// the upward 10 into about 7 right and 7 down. Values outside 0 to 7 set no velocity here.
tsugarl::tsugarl(Directed, std::int32_t direction, std::int32_t x, std::int32_t y, std::int32_t hitPoints) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Width = 51;
    Height = 51;
    CubeSize = 26;
    Direction = direction;
    if (direction >= 0 && direction <= 7)
        Velocity = RotateVector1024({0.0f, -10.0f}, static_cast<std::int16_t>(128 * direction));
    EnemyValue = 0;
    HitBox = {-32, -32, 32, 32};
    HitPoints = hitPoints;
    MaxHitPoints = hitPoints;
    ScoreValue = 5000;
    Entering = 1;
    DieTime = 16 + RandomInt(16);
    DieCount = DieTime;
}

tsugarl::tsugarl(FromCorner, std::int32_t /*x*/, std::int32_t /*y*/, TFloatPoint /*velocity*/,
                 std::int32_t /*spriteA*/, std::int32_t /*spriteB*/) {
    Width = 51;
    Height = 51;
    CubeSize = 26;
    Direction = RandomInt(2);
    if (Direction == 0) {
        // Half the width is 25 in integer division, so the cube starts at X = -26, just outside
        // the left edge.
        X = static_cast<float>(-Width + Width / 2);
        Y = -51.0f;
        Velocity = {4.0f, 5.0f};
    } else {
        X = static_cast<float>(FieldWidth + 25);
        Y = -51.0f;
        Velocity = {-4.0f, 5.0f};
    }
    // The Direction of 0 or 1 drawn above is also read by Move: 1 gets a new leaving velocity
    // there, 0 does not.
    Entering = 1;
    EnemyValue = RandomInt(2);
    AnimFrame = 0;
    AnimFrameCount = 2;
    AnimInterval = 10 + RandomInt(50);
    HitBox = {-32, -32, 32, 32};
    HitPoints = 640;
    MaxHitPoints = 640;
    ScoreValue = 5000;
    DieTime = 16 + RandomInt(16);
    DieCount = DieTime;
    MaxImpulse = 4.0f;
}

void tsugarl::Move() {
    tenemy::Move();
    Rotation3D.X = Single(Rotation3D.X - 0.02L);
    Rotation3D.Y = Single(Rotation3D.Y - 0.01L);
    if (State != Alive) return;
    if (Impulse.X != 0 || Impulse.Y != 0) {
        --Age; // the clock stands still while knocked back
        return;
    }
    // A direction of 8 or more gets no script: no braking, no burst and no leaving speed.
    if (Direction >= 8) return;
    switch (Step) {
    case 0:
        // From the directed speed of 10, the factor 0.96 takes 79 moves to get below 0.4; from a
        // corner, at about 6.4, it takes 68.
        MultiplyVelocity(0.96f);
        if (VectorLength(Velocity) < 0.4L) {
            ShotCount = 0;
            Step = 1;
        }
        break;
    case 1: {
        MultiplyVelocity(0.96f);
        const float r = RandomSingle();
        const float speed = Single(1.5L + 3 * static_cast<ext>(r));
        const std::int32_t interval = Level == 0 ? 4 : 8;
        // Both settings last about as long: 30 shots every 4 moves or 15 every 8 make roughly 120
        // moves.
        const std::int32_t burst = Level == 0 ? 30 : 15;
        if (Age % interval == 0) {
            if (const tsprite* player = GetPlayer()) {
                const TFloatPoint aim = AimFrom(*this, *player, speed);
                // The turn runs from -192 to 191, up to about 67 degrees to either side of the
                // ship.
                const std::int32_t turn = RandomInt(384) - 192;
                FireEnemyShot(RoundX() - 8, RoundY() - 8, RotateVector1024(aim, static_cast<std::int16_t>(turn)),
                              Sprite106);
                PlaySound("enemy_machinegun");
            }
            // Counted even when there is no ship to shoot at, so the burst still ends and the cube
            // moves on.
            ++ShotCount;
        }
        if (ShotCount >= burst) {
            Step = 2;
            // Directions 0 and 4 match neither branch and keep what is left of their entry
            // velocity, which step 2 speeds up again.
            if (Direction >= 1 && Direction <= 3)
                Velocity = {-0.5f, 0.25f};
            else if (Direction >= 5 && Direction <= 7)
                Velocity = {0.5f, 0.25f};
        }
        break;
    }
    case 2:
        MultiplyVelocity(1.02f);
        break;
    default:
        break;
    }
}

void tsugarl::Vanish() {
    tenemy::Vanish();
    if (LeftScreen) return;
    const std::int32_t x = RoundX(), y = RoundY();
    for (int i = 0; i < 16; ++i) {
        const float r = RandomSingle();
        // The speed is set on an upward vector and the heading is drawn afterwards; a draw of 0.5
        // gives speed 4.
        const TFloatPoint v = SetVectorLength(UpVector, Single(2 + 4 * static_cast<ext>(r)));
        const std::int32_t angle = RandomInt(1024);
        auto light = Make<tlightparticle>(x, y, 32, 32, RotateVector1024(v, static_cast<std::int16_t>(angle)), 17,
                                          Sprite112);
        if (Effects) Effects->Add(std::move(light));
    }
    PlaySound("bomb5");
    auto bomb = Make<tbomb>(x, y, 512, 512, AddVectors(Velocity, ExplosionOffset), Sprite141);
    if (Effects) Effects->Add(std::move(bomb));
}

void tsugarl::Draw() {
    tenemy::Draw();
    tbitmapcontroler* b = BitmapControler;
    if (!b) return;
    b->SetBlendAlpha();
    b->SetMaterialColor(1, 1, 1, 1);
    b->SetFogEnable(false);
    b->SelectTexture(-1);
    b->SetZEnable(true);
    const D3DMATRIX m = EulerMatrixOffset(Rotation3D.X, Rotation3D.Y, Rotation3D.Z,
                                          ScreenToWorldX(static_cast<float>(RoundX())),
                                          ScreenToWorldY(static_cast<float>(RoundY())), 0);
    b->DrawCube(m, ScreenToWorldWidth(static_cast<float>(CubeSize)));
}
