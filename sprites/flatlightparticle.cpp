/*
 * Draws a streak as a textured 3D quad, so that it can be turned along its velocity. The
 * constructor takes the size from the picture; Draw sets the render state, works out the turn and
 * places the quad in world coordinates.
 */
#include "sprites/flatlightparticle.h"

#include "sheets/bitmapcontroler.h"

#include <array>

namespace {

constexpr ext Pi = 3.14159265358979323846264338327950288L;

} // namespace

tflatlightparticle::tflatlightparticle(std::int32_t x, std::int32_t y, TFloatPoint velocity, std::int32_t life,
                                       std::int32_t sprite) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Width = BitmapControler ? BitmapControler->GetWidth(sprite) : -1;
    Height = BitmapControler ? BitmapControler->GetHeight(sprite) : -1;
    Velocity = velocity;
    DieCount = life;
    DieTime = life;
    Sprite = sprite;
    State = Dying;
}

void tflatlightparticle::Draw() {
    if (!BitmapControler) return;
    tbitmapcontroler& bc = *BitmapControler;
    bc.SetBlendAdditive();
    bc.SetMaterialColor(1.0f, 0.0f, 1.0f, 0.0f);
    bc.SetFogEnable(false);
    bc.SetColorKeyEnable(false);
    bc.SetZEnable(false);
    bc.SelectTexture(Sprite);
    // The long side follows the velocity.
    const std::int32_t angle = VectorAngle1024(Velocity);
    // Adding 256 is a quarter of the 1024 steps: angle 0 gives 0.25 of a turn, so Z is -Pi / 2.
    Rotation3D.Z = static_cast<float>(-(static_cast<ext>(angle + 256) / 1024 * 2) * Pi);
    // The division is in whole pixels: a width of 64 gives 21.
    const std::array<TVec3, 4> quad =
        MakeRectangle(ScreenToWorldWidth(static_cast<float>(Width / 3)), ScreenToWorldHeight(static_cast<float>(Height)));
    bc.DrawQuad3D(quad, EulerMatrixOffset(Rotation3D.X, Rotation3D.Y, Rotation3D.Z, WorldX(), WorldY(), 0.0f));
}
