/*
 * Slides a picture in at a fixed velocity, which Move clears.
 */
#include "sprites/cutin.h"

#include "sheets/bitmapcontroler.h"

tcutin::tcutin(std::int32_t /*x*/, std::int32_t y, std::int32_t sprite, std::int32_t life) {
    X = -384;
    Y = static_cast<float>(y);
    Sprite = sprite;
    DieCount = life;
    DieTime = life;
    Velocity = {32.0f, 0.0f};
    Persistent = 1;
    State = Dying;
}

void tcutin::Move() {
    tsprite::Move();
    // Twelve steps of 32 pixels make the 384 from start to x 0.
    if (Age == 12) Velocity = {0.0f, 0.0f};
}

void tcutin::Draw() { BitmapControler->DrawSprite(Sprite, RoundX(), RoundY(), -1, -1, 255); }
