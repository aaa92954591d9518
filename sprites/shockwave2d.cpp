/*
 * One fade value drives both the side length and the alpha, so the picture spreads and thins in
 * step with the dying count-down.
 */
#include "sprites/shockwave2d.h"

#include "sheets/bitmapcontroler.h"
#include "sprites/effectsupport.h"

tshockwave2d::tshockwave2d(std::int32_t x, std::int32_t y, TFloatPoint velocity, std::int32_t life,
                           std::int32_t maxSize, std::int32_t sprite) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Velocity = velocity;
    DieCount = life;
    DieTime = life;
    MaxSize = maxSize;
    Sprite = sprite;
    State = Dying;
}

void tshockwave2d::Draw() {
    const float f = FadeOf(*this);
    // With a fade of 0.25 and MaxSize 200 the side is 150 and the alpha 64 (63.75 rounded).
    const auto s = static_cast<std::int32_t>(Round((1 - static_cast<ext>(f)) * MaxSize));
    const auto alpha = static_cast<std::int32_t>(Round(static_cast<ext>(f) * 255));
    BitmapControler->DrawSprite(Sprite, RoundX() - s / 2, RoundY() - s / 2, s, s, alpha);
}
