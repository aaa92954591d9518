/*
 * Holds a damaging box at one place for two calls of Move and then vanishes; it has no drawing of
 * its own.
 */
#include "player/playerinvisibleshot.h"

tplayerinvisibleshot::tplayerinvisibleshot(std::int32_t x, std::int32_t y, std::int32_t width,
                                           std::int32_t height, std::int32_t damage, TFloatPoint velocity) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Width = width;
    Height = height;
    Damage = damage;
    State = Alive;
    // Halves are rounded down, so a width of 5 gives -2 to 2.
    HitBox = {-(width / 2), -(height / 2), width / 2, height / 2};
    FramesLeft = 2;
    Frozen = 1;
    Velocity = velocity;
}

void tplayerinvisibleshot::Move() {
    tsprite::Move();
    --FramesLeft;
    if (FramesLeft == 0) Vanish();
}
