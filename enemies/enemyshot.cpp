/*
 * Flies a bullet through an optional burst and then a behaviour made of Step and Wait: typically
 * slow down, pause, and leave in a new direction. Direction changes go through SetVelocity, which
 * also turns the picture, so code that sets Velocity directly would leave the two out of line.
 * Shape affects only the size and the spin, not the hit box.
 */
#include "enemies/enemyshot.h"

#include "enemies/enemyfire.h"
#include "sheets/bitmapcontroler.h"
#include "sprites/effectsupport.h"
#include "sprites/lightparticle.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"

tenemyshot::tenemyshot(std::int32_t x, std::int32_t y, TFloatPoint velocity, std::int32_t /*sprite*/) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    SetShape(0);
    Sprite = Sprite252;
    // The qualified name states which version runs: inside a constructor, an override in a derived
    // class would not be called anyway.
    tenemyshot::SetVelocity(velocity);
    Speed = 7.0f;
    BaseVelocity = velocity;
    HitBox = {-5, -5, 5, 5};
    HitPoints = 1;
}

void tenemyshot::SetVelocity(TFloatPoint v) {
    tenemy::SetVelocity(v);
    // Converts 1024 units a turn to radians with the sign reversed: an angle of 256 gives minus
    // half pi.
    Rotation3D.Z = static_cast<float>(-2 * kPi * VectorAngle1024(Velocity) / 1024);
}

void tenemyshot::SetShape(std::int32_t shape) {
    Shape = shape;
    switch (shape) {
    case 0: Width = 8, Height = 14; break;
    case 1: Width = 16, Height = 8; break;
    case 2: Width = 13, Height = 13; break;
    default: break;
    }
}

void tenemyshot::BurstStart() {
    BurstActive = 1;
    MultiplyVelocity(3.0f);
}

void tenemyshot::Move() {
    tenemy::Move();
    if (BurstActive) {
        MultiplyVelocity(0.9f);
        // From three times the base speed, a factor of 0.9 a frame drops below it after about 11
        // frames. Setting BaseVelocity then removes the small undershoot.
        if (VectorLength(BaseVelocity) > VectorLength(Velocity)) {
            BurstActive = 0;
            SetVelocity(BaseVelocity);
        }
    }
    // The pause holds back the behaviour and the spin at the end, but not the base movement or the
    // burst above.
    if (Wait > 0) {
        --Wait;
        return;
    }
    switch (Behaviour) {
    case 1:
    case 2:
        if (Step == 0) {
            MultiplyVelocity(0.9f);
            if (IsStopped()) {
                // Saves what is left of the velocity, as its direction is needed after the pause
                // for the quarter turn at full Speed.
                BaseVelocity = Velocity;
                Wait = 10;
                Step = 1;
            }
        } else if (Step == 1) {
            SetShape(1);
            const std::int16_t turn = Behaviour == 1 ? -256 : 256;
            SetVelocity(RotateVector1024(SetVectorLength(BaseVelocity, Speed), turn));
            Step = 2;
        }
        break;
    case 3:
        if (Step == 0) {
            MultiplyVelocity(0.9f);
            // Age 30 starts the pause, ages 31 to 40 use it up, and the new course is taken at 41.
            if (Age == 30) {
                Wait = 10;
                Step = 1;
            }
        } else if (Step == 1) {
            // Aims at where the ship is after the pause; without a ship the bullet goes on in its
            // old direction.
            if (const tsprite* player = GetPlayer())
                SetVelocity(AimFrom(*this, *player, Speed));
            else
                SetVelocity(SetVectorLength(Velocity, Speed));
            Step = 2;
        }
        break;
    case 4:
        if (Step == 0) {
            MultiplyVelocity(0.9f);
            if (Age == 30) {
                Wait = 10;
                Step = 1;
            }
        } else if (Step == 1) {
            SetShape(1);
            // TurnVelocity starts as (0, 0), so whoever selects behaviour 4 must also set it, or
            // the bullet stands still.
            SetVelocity(TurnVelocity);
            Step = 2;
        }
        break;
    case 5:
        // At 1 percent a frame, a bullet going from 0.4 to a Speed of 2.4 needs about 180 frames.
        if (VectorLength(Velocity) < Speed) MultiplyVelocity(1.01f);
        break;
    default:
        break;
    }
    if (Shape == 0) Rotation3D.Z = static_cast<float>(Rotation3D.Z + 0.15L);
}

void tenemyshot::Vanish() {
    tenemy::Vanish();
    // Only a bullet that ends inside the field leaves a light, thrown up to an eighth of a turn
    // off its course.
    if (LeftScreen) return;
    const std::int32_t turn = RandomInt(256) - 128;
    auto light = Make<tlightparticle>(RoundX(), RoundY(), 64, 64,
                                      RotateVector1024(Velocity, static_cast<std::int16_t>(turn)), 64, Sprite112);
    if (Effects) Effects->Add(std::move(light));
}

void tenemyshot::Draw() {
    tenemy::Draw();
    tbitmapcontroler* b = BitmapControler;
    if (!b) return;
    b->SetBlendOpaque();
    b->SetColorKeyEnable(true);
    b->SetFogEnable(false);
    b->SetZEnable(false);
    b->SetMaterialColor(1, 0, 1, 0);
    b->SelectTexture(Sprite);
    const auto quad = Shape == 2 ? MakeRectangle(WorldWidth(), WorldWidthByHeight())
                                 : MakeRectangle(ScreenToWorldWidth(static_cast<float>(Width)),
                                                 ScreenToWorldHeight(static_cast<float>(Height)));
    b->DrawQuad3D(quad, EulerMatrixOffset(Rotation3D.X, Rotation3D.Y, Rotation3D.Z, WorldX(), WorldY(), 0));
}
