/*
 * Runs the cube as a small state machine on Step: choose a drift, wait until drag has stopped it,
 * then call Act on every frame. Act selects a firing pattern by Behaviour and times it with Age,
 * so Move takes care of how Age advances. Bullets go through Shot or FireEnemyShot into
 * EnemyBullets. Kill sets the drift and the DeathSpin that Move then uses for the tumble, and
 * Vanish adds the explosion.
 */
#include "enemies/bit.h"

#include "enemies/enemyfire.h"
#include "enemies/enemyshot.h"
#include "player/lockonlaser.h"
#include "sheets/bitmapcontroler.h"
#include "shell/mainformstate.h"
#include "sprites/bomb.h"
#include "sprites/effectsupport.h"
#include "sprites/lightparticle.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"

namespace {
// Spin angles grow without limit, but cutting them to 16 bits does no harm: 65536 is a whole
// number of 1024-unit turns, so 65546 becomes 10, the same direction.
std::int16_t Turn(std::int32_t angle) { return static_cast<std::int16_t>(angle); }
} // namespace

tbit::tbit(std::int32_t x, std::int32_t y, std::int32_t value) {
    SmallFry = 1;
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Width = 9;
    Height = 9;
    HitBox = {-10, -10, 10, 10};
    HitPoints = 160;
    MaxHitPoints = 160;
    ScoreValue = 0;
    DieTime = 1;
    DieCount = 1;
    EnemyValue = value;
    NoBodyContact = 1;
    Rotation3D.X = RandomSingle();
    Rotation3D.Y = RandomSingle();
}

void tbit::Shot(TFloatPoint velocity, std::int32_t shape) {
    if (tenemyshot* s = FireEnemyShot(RoundX(), RoundY(), velocity, Sprite106)) s->SetShape(shape);
}

void tbit::Move() {
    tenemy::Move();
    if (State == Alive) {
        Rotation3D.X = Single(Rotation3D.X - 0.04L);
        Rotation3D.Y = Single(Rotation3D.Y - 0.02L);
    } else if (State == Dying) {
        Rotation3D.X = Single(Rotation3D.X - (DeathSpin == 0 ? 0.2L : 0.05L));
        SetZ(Single(Z + 0.05L));
    }
    if (Impulse.X != 0 || Impulse.Y != 0) {
        // Takes back the frame counted by the base Move, so the Age-based firing rhythm stands
        // still while the cube is being pushed.
        --Age;
        return;
    }
    if (Wait > 0) {
        --Wait;
        return;
    }
    // The steps are separate tests, not an else chain, so a scripted cube passes from step 0
    // through 1 to its first Act within one Move.
    if (Step == 0) {
        if (!Scripted) {
            // Sideways the cube heads for the centre line at 0 to 7. Vertically it goes down at 2
            // to 4 in the top quarter, up at 2 to 4 in the second, and up at 5 to 10 in the lower
            // half, which keeps it mostly in the upper field.
            const std::int32_t sign = RoundX() < FieldCentreX ? 1 : -1;
            const std::int32_t y = RoundY();
            const std::int32_t vx = sign * RandomInt(8);
            std::int32_t vy = 0;
            if (y < FieldCentreY / 2)
                vy = 2 + RandomInt(3);
            else if (y < FieldCentreY)
                vy = -2 - RandomInt(3);
            else
                vy = -5 - RandomInt(6);
            Velocity = {static_cast<float>(vx), static_cast<float>(vy)};
            // Without drag the cube would not slow down, and step 1 waits for IsStopped before it
            // lets the cube act.
            Drag96 = 1;
        }
        Step = 1;
    }
    if (Step == 1 && (Scripted || IsStopped())) {
        ShotCount = 0;
        Step = 2;
    }
    if (Step == 2) Act();
}

void tbit::Act() {
    const std::int32_t level = Level;
    switch (Behaviour) {
    case 0:
        if (Age % 5 == 0) {
            const tplayer* player = GetPlayer();
            // ShotCount is 0 whenever step 2 begins, so with a ship present the first due frame
            // aims, sets Step back to 0 and still fires below. After 15 waiting frames a new
            // course is chosen, or the old one kept if scripted, which makes one aimed shot per
            // round.
            if (player && ShotCount % 3 == 0) {
                AimDirection = {static_cast<float>(player->RoundX() - RoundX()),
                                static_cast<float>(player->RoundY() - RoundY())};
                Wait = 15;
                Step = 0;
            }
            if (player) {
                Shot(SetVectorLength(AimDirection, 5.6f), 1);
                PlaySound("enemyshot");
            }
            ++ShotCount;
        }
        break;
    case 1:
    case 2:
        if (Age % 2 == 0) {
            if (Behaviour == 1)
                SpinAngle += level == 0 ? 20 : 40;
            else
                SpinAngle -= level == 0 ? 20 : 30;
            const TFloatPoint v = SetVectorLength(UpVector, 2.4f);
            Shot(RotateVector1024(v, Turn(SpinAngle)), 1);
            // 512 of 1024 units is half a turn, so the two bullets leave in opposite directions
            // and form a two-armed spiral. At 20 units every second frame, one revolution takes
            // about 102 frames.
            Shot(RotateVector1024(v, Turn(SpinAngle + 512)), 1);
            ++ShotCount;
        }
        break;
    case 3:
    case 4:
        // 4 of 1024 units a frame closes a circle in 256 frames; the speed gain of 2 percent at
        // each volley widens it.
        Velocity = RotateVector1024(Velocity, Behaviour == 3 ? 4 : -4);
        if (Age % 5 == 0) {
            const TFloatPoint v = SetVectorLength(Velocity, 0.4f);
            // A quarter turn to each side sends the pair out across the flight path. They start at
            // 0.4 and, under behaviour 5, speed up to the Speed set here, which replaces the
            // constructor's 7.
            for (const std::int16_t turn : {std::int16_t{256}, std::int16_t{-256}}) {
                if (tenemyshot* s = FireEnemyShot(RoundX(), RoundY(), RotateVector1024(v, turn), Sprite106)) {
                    s->SetShape(2);
                    s->SetBehaviour(5);
                    s->Speed = 2.4f;
                }
            }
            MultiplyVelocity(1.02f);
            ++ShotCount;
        }
        break;
    case 5:
        if (Age % 3 == 0) {
            const std::int32_t step = level == 0 ? 50 : 70;
            // The two angles move by equal steps in opposite directions, giving two spirals that
            // cross each other.
            SpinAngle += step;
            SecondAngle -= step;
            const TFloatPoint v = SetVectorLength(UpVector, 1.6f);
            Shot(RotateVector1024(v, Turn(SpinAngle)), 1);
            Shot(RotateVector1024(v, Turn(SecondAngle)), 1);
            ++ShotCount;
        }
        break;
    case 6:
        if (Age % 60 == 0) {
            if (const tplayer* player = GetPlayer()) {
                auto laser = Make<tlockonlaser>(RoundX(), RoundY(), 0.0f, player->Serial, -1, 1);
                if (EnemyBullets) EnemyBullets->Add(std::move(laser));
            }
        }
        break;
    default:
        break;
    }
}

void tbit::Kill() {
    tenemy::Kill();
    // DeathSpin is passed by reference and comes back as 0 or 1, which Move reads as the fast or
    // the slow tumble.
    SmallEnemyDyingDrift(*this, DeathSpin);
}

void tbit::Vanish() {
    tenemy::Vanish();
    // A cube that merely left the field gets no explosion or sound.
    if (LeftScreen) return;
    const std::int32_t x = RoundX(), y = RoundY();
    auto bomb = Make<tbomb>(x, y, 256, 256, AddVectors(Velocity, ExplosionOffset), Sprite141);
    if (Effects) Effects->Add(std::move(bomb));
    const std::int32_t burst = RandomInt(4);
    if (burst == 0) LightBurst(x, y);
    PlaySound("bomb5");
}

void tbit::Draw() {
    tenemy::Draw();
    tbitmapcontroler* b = BitmapControler;
    if (!b) return;
    b->SetBlendAlpha();
    b->SetFogEnable(false);
    b->SetZEnable(true);
    b->SetMaterialColor(1, 1, 1, 1);
    b->SelectTexture(-1);
    // One matrix serves all six faces, so the cube turns as a single body.
    const D3DMATRIX m = EulerMatrixOffset(Rotation3D.X, Rotation3D.Y, Rotation3D.Z, WorldX(), WorldY(), 0);
    for (std::int32_t face = 0; face < 6; ++face) b->DrawBoxFace(m, face, WorldHeight(), 0.06f);
}
