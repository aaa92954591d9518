/*
 * Draws a textured quad whose side length and opacity both come from one fade value, using the
 * rotation fixed at construction.
 */
#include "sprites/slowshockwave.h"

#include "sheets/bitmapcontroler.h"
#include "sprites/effectsupport.h"

tslowshockwave::tslowshockwave(std::int32_t x, std::int32_t y, TFloatPoint velocity, float rx, float ry, float rz,
                               std::int32_t life, std::int32_t maxSize, std::int32_t sprite) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Velocity = velocity;
    Rotation3D = {rx, ry, rz};
    DieCount = life;
    DieTime = life;
    MaxSize = maxSize;
    Sprite = sprite;
    // Starting in Dying makes Move run the count-down from the first frame and exempts the ring
    // from removal at the field's edge.
    State = Dying;
}

void tslowshockwave::Draw() {
    const float f = FadeOf(*this);
    // At a fade of 0.75 and MaxSize 400 the side is 100 pixels.
    const auto s = static_cast<float>(Round((1 - static_cast<ext>(f)) * MaxSize));
    tbitmapcontroler& bc = *BitmapControler;
    bc.SetBlendAlpha();
    bc.SetFogEnable(false);
    bc.SetZEnable(false);
    bc.SetMaterialColor(f, 0, 1, 0);
    bc.SelectTexture(Sprite);
    const auto rectangle = MakeRectangle(ScreenToWorldWidth(s), ScreenToWorldHeight(s));
    // The centre is rounded to whole pixels before conversion, so the ring moves in pixel steps.
    bc.DrawQuad3D(rectangle, EulerMatrixOffset(Rotation3D.X, Rotation3D.Y, Rotation3D.Z,
                                               ScreenToWorldX(static_cast<float>(RoundX())),
                                               ScreenToWorldY(static_cast<float>(RoundY())), 0));
}
