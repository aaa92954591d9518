/*
 * Turns a triangle about the sprite's position: Move adds Speed to Angle, and Draw builds the two
 * far corners anew from the fade fraction and that angle.
 */
#include "sprites/circlelight.h"

#include "sheets/bitmapcontroler.h"
#include "sprites/effectsupport.h"
#include "support/rand_mt_d5.h"

tcirclelight::tcirclelight(std::int32_t x, std::int32_t y, std::int32_t startAngle, std::int32_t life) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Angle = startAngle;
    const std::int32_t speed = RandomInt(8);
    Speed = speed + 6;
    DieCount = life;
    DieTime = life;
    State = Dying;
}

void tcirclelight::Move() {
    tsprite::Move();
    // Added as unsigned because signed overflow would be undefined.
    Angle = static_cast<std::int32_t>(static_cast<std::uint32_t>(Angle) + static_cast<std::uint32_t>(Speed));
}

void tcirclelight::Draw() {
    const float f = FadeOf(*this);
    const std::int32_t cx = RoundX(), cy = RoundY();
    std::array<TPoint, 3> points{{{cx, cy}, {0, 0}, {0, 0}}};
    for (std::size_t i = 0; i < 2; ++i) {
        // Narrowed before the turn, so only the width shrinks: at fraction 0.5 the corners lie at
        // X -128 and 128, still at Y -800.
        const TFloatPoint narrowed{static_cast<float>(Round(static_cast<ext>(FarCorners[i].X) * f)), FarCorners[i].Y};
        // The cast drops multiples of 65536, which are whole turns.
        const TFloatPoint turned = RotateVector1024(narrowed, static_cast<std::int16_t>(Angle));
        points[i + 1] = {static_cast<std::int32_t>(Round(static_cast<ext>(cx) + turned.X)),
                         static_cast<std::int32_t>(Round(static_cast<ext>(cy) + turned.Y))};
    }
    BitmapControler->FillTriangle(points, static_cast<D3DCOLOR>(Colour));
}
