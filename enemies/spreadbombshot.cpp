/*
 * Flies a small spinning cube towards a fixed point and replaces it there with a spread bomb. Move
 * only detects arrival and calls Vanish; Vanish reads the hit points to tell an arrival, with the
 * initial 1 still left, from a cube that was shot down. New sprites go to the global lists, and a
 * missing list just drops them.
 */
#include "enemies/spreadbombshot.h"

#include "player/spreadbomb.h"
#include "sprites/bomb.h"
#include "sprites/effectsupport.h"
#include "sprites/pointparticle.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"

#include <cstdlib>

namespace {
} // namespace

tspreadbombshot::tspreadbombshot(std::int32_t x, std::int32_t y, TFloatPoint velocity, TPoint target,
                                 std::int32_t /*sprite*/) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Width = 20;
    Height = 20;
    CubeSize = 10;
    Velocity = velocity;
    Target = target;
    HitPoints = 1;
}

void tspreadbombshot::Move() {
    tsprite::Move();
    // Arrival is a box test: both axes must be at most 7 pixels off. With the target at 100, 200,
    // the position 107, 193 counts and 108, 200 does not.
    if (std::abs(Target.X - RoundX()) < 8 && std::abs(Target.Y - RoundY()) < 8) Vanish();
    Rotation3D.X = Single(Rotation3D.X - 0.04L);
    Rotation3D.Y = Single(Rotation3D.Y - 0.02L);
}

void tspreadbombshot::Vanish() {
    tsprite::Vanish();
    const std::int32_t x = RoundX(), y = RoundY();
    if (HitPoints > 0) {
        auto blast = Make<tspreadbomb>(x, y, ZeroVector, 24, 384, Sprite186);
        if (EnemyBullets) EnemyBullets->Add(std::move(blast));
        for (int i = 0; i < 16; ++i) {
            const float r = RandomSingle();
            const std::int32_t angle = RandomInt(1024);
            // Angles are in 1024ths of a turn, so the sparks scatter all round. A random value of
            // 0.5 gives the speed 1 + 3 * 0.5 = 2.5.
            const TFloatPoint v = SetVectorLength(RotateVector1024(UpVector, static_cast<std::int16_t>(angle)),
                                                  Single(1 + 3 * static_cast<ext>(r)));
            auto spark = Make<tpointparticle>(x, y, v, 128);
            if (Effects) Effects->Add(std::move(spark));
        }
        auto bomb = Make<tbomb>(x, y, 256, 256, ZeroVector, Sprite141);
        if (Effects) Effects->Add(std::move(bomb));
    } else {
        // A cube that was shot down hands its own velocity on to the explosion, while the arrival
        // branch leaves its bomb standing still.
        auto bomb = Make<tbomb>(x, y, 256, 256, AddVectors(Velocity, ExplosionOffset), Sprite141);
        if (Effects) Effects->Add(std::move(bomb));
        const std::int32_t sound = RandomInt(2);
        PlaySound(sound == 0 ? "bomb" : "bomb4");
    }
}

void tspreadbombshot::Draw() {
    tsprite::Draw();
    tbitmapcontroler* b = BitmapControler;
    if (!b) return;
    b->SetBlendOpaque();
    b->SetMaterialColor(1, 0, 0.5f, 0);
    b->SetFogEnable(false);
    b->SelectTexture(-1);
    b->SetZEnable(true);
    const D3DMATRIX m = EulerMatrixOffset(Rotation3D.X, Rotation3D.Y, Rotation3D.Z,
                                          ScreenToWorldX(static_cast<float>(RoundX())),
                                          ScreenToWorldY(static_cast<float>(RoundY())), 0);
    b->DrawCube(m, ScreenToWorldSize(static_cast<float>(CubeSize)));
}
