#include "sprites/bomb.h"

#include "sheets/bitmapcontroler.h"

tbomb::tbomb(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, TFloatPoint velocity,
             std::int32_t firstSprite) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Width = width;
    Height = height;
    Velocity = velocity;
    FirstSprite = firstSprite;
    AnimFrame = 0;
    AnimFrameCount = 15;
    AnimInterval = 2;
    State = Alive;
}

void tbomb::Move() {
    tsprite::Move();
    // Gone on reaching the last cell, without a dying phase.
    if (IsStarted() && AnimFrame == AnimFrameCount - 1) State = Dead;
}

void tbomb::Draw() {
    if (!IsStarted() || State != Alive || !BitmapControler) return;
    // The unscaled half size: a scaled explosion keeps its top-left corner.
    const auto w = static_cast<std::int32_t>(Round(static_cast<ext>(Width) * Scale));
    const auto h = static_cast<std::int32_t>(Round(static_cast<ext>(Height) * Scale));
    BitmapControler->DrawSpriteAdditive(FirstSprite + AnimFrame, RoundX() - Width / 2, RoundY() - Height / 2, w, h);
}
