/*
 * Draws a square in 3D that grows to Width as its life runs out. The constructor fixes the
 * orientation from the direction given, or from a random one if that is zero; Draw then works out
 * only the size and the place.
 */
#include "sprites/shockwave.h"

#include "sheets/bitmapcontroler.h"
#include "sprites/effectsupport.h"
#include "support/rand_mt_d5.h"

tshockwave::tshockwave(std::int32_t x, std::int32_t y, TFloatPoint velocity, std::int32_t life, std::int32_t size,
                       TFloatPoint direction, std::int32_t sprite) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Velocity = velocity;
    DieCount = life;
    DieTime = life;
    Width = size;
    Sprite = sprite;
    State = Dying;
    // The random stream is used only in this case, so passing a direction leaves it untouched.
    if (direction.X == 0 && direction.Y == 0) {
        const std::int32_t angle = RandomInt(1024);
        direction = RotateVector1024(UpVector, static_cast<std::int16_t>(angle));
    }
    const std::int16_t heading = VectorAngle1024(direction);
    // Converts 1024 steps to radians: heading 256 gives kPi / 2.
    Rotation3D = {static_cast<float>(static_cast<ext>(heading) / 1024 * 2 * kPi), static_cast<float>(kPi / 2),
                  static_cast<float>(kPi / 2)};
}

void tshockwave::Draw() {
    const float f = FadeOf(*this);
    // The fraction is inverted to make it grow: Width 200 with DieCount 45 of 60 gives 50.
    const auto s = static_cast<std::int32_t>(Round((1 - static_cast<ext>(f)) * Width));
    tbitmapcontroler& bc = *BitmapControler;
    bc.SetBlendAdditive();
    bc.SetFogEnable(false);
    bc.SetZEnable(false);
    bc.SetMaterialColor(1, 0, 1, 0);
    bc.SelectTexture(Sprite);
    const auto square = MakeSquare(ScreenToWorldSize(static_cast<float>(s)));
    bc.DrawQuad3D(square, EulerMatrixOffset(Rotation3D.X, Rotation3D.Y, Rotation3D.Z,
                                            ScreenToWorldX(static_cast<float>(RoundX())),
                                            ScreenToWorldY(static_cast<float>(RoundY())), 0));
}
