/*
 * Spins a discarded part of the ship's weapons while it fades out. The sprite starts out Dying
 * with a count of 64, and Kind, which the creator sets afterwards, picks the rotation in Move, the
 * picture in Draw and whether a sound plays.
 */
#include "player/magazine.h"

#include "sheets/bitmapcontroler.h"
#include "sprites/effectsupport.h"
#include "sprites/spriteindices.h"

namespace {


} // namespace

tmagazine::tmagazine(std::int32_t x, std::int32_t y, TFloatPoint velocity, TFloatColor colour) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Velocity = velocity;
    Colour = colour;
    DieCount = 64;
    DieTime = 64;
    State = Dying;
}

void tmagazine::Move() {
    tsprite::Move();
    if (Kind == ShotMagazine) {
        Rotation3D.X = Single(Rotation3D.X + 0.05L);
        Rotation3D.Y = Single(Rotation3D.Y + 0.025L);
    } else {
        Rotation3D.Z = Single(Rotation3D.Z + 0.2L);
    }
    // With a DieTime of 64 the sound comes when DieCount is 32. The test is for equality, so it
    // holds at a single count, and PurgedAfterBreak gets the sound although Draw shows nothing for
    // it.
    if ((Kind == PurgedBlade || Kind == PurgedAfterBreak) && DieCount == DieTime / 2) PlaySound("reblade");
}

void tmagazine::Draw() {
    if (!BitmapControler || Kind == PurgedAfterBreak) return;
    tbitmapcontroler& bc = *BitmapControler;
    const float f = FadeOf(*this);
    bc.SetBlendAlpha();
    bc.SetMaterialColor(f, Colour.R, Colour.G, Colour.B);
    bc.SetFogEnable(false);
    if (Kind == ShotMagazine) {
        bc.SetColorKeyEnable(false);
        // The cube's faces must hide one another, so it needs the depth test; the flat bar is
        // drawn without it.
        bc.SetZEnable(true);
        bc.SelectTexture(-1);
        bc.DrawCube(EulerMatrixOffset(Rotation3D.X, Rotation3D.Y, Rotation3D.Z,
                                      ScreenToWorldX(static_cast<float>(RoundX())),
                                      ScreenToWorldY(static_cast<float>(RoundY())), 0),
                    0.03f);
    } else {
        bc.SetColorKeyEnable(true);
        bc.SetZEnable(false);
        bc.SelectTexture(Sprite259);
        const auto bar = MakeRectangle(ScreenToWorldWidth(16), ScreenToWorldHeight(96));
        bc.DrawQuad3D(bar, EulerMatrixOffset(Rotation3D.X, Rotation3D.Y, Rotation3D.Z, WorldX(), WorldY(), 0));
    }
}
