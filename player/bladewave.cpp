/*
 * Shows a bar that starts 0.8 wide and 24 long, turned by one random angle chosen at construction.
 * Each move shrinks the corners until the sprite vanishes, and drawing adds its light to the
 * picture with the depth test off.
 */
#include "player/bladewave.h"

#include "sheets/bitmapcontroler.h"
#include "sprites/effectsupport.h"
#include "sprites/spriteindices.h"
#include "support/rand_mt_d5.h"

#include <cmath>

tbladewave::tbladewave(std::int32_t x, std::int32_t y) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    const float r = RandomSingle();
    Rotation3D.Z = static_cast<float>(r * (2 * kPi));
    Corners = {TVec3{-0.4f, -12.0f, 0.0f}, TVec3{0.4f, -12.0f, 0.0f}, TVec3{-0.4f, 12.0f, 0.0f},
               TVec3{0.4f, 12.0f, 0.0f}};
}

void tbladewave::Move() {
    tsprite::Move();
    for (TVec3& c : Corners) {
        c.X = static_cast<float>(c.X * 0.93L);
        c.Y = static_cast<float>(c.Y * 0.93L);
        // Each move keeps 93 percent, so a half width of 0.4 first drops below 0.04 on the 32nd
        // move.
        if (std::fabs(c.X) < 0.04L) Vanish();
    }
}

void tbladewave::Draw() {
    if (!BitmapControler) return;
    tbitmapcontroler& bc = *BitmapControler;
    bc.SetBlendAdditive();
    bc.SetColorKeyEnable(false);
    bc.SetFogEnable(false);
    bc.SetZEnable(false);
    bc.SetMaterialColor(1, 0, 1, 0);
    bc.SelectTexture(Sprite305);
    bc.DrawQuad3D(Corners, EulerMatrixOffset(Rotation3D.X, Rotation3D.Y, Rotation3D.Z, WorldX(), WorldY(), 0));
}
