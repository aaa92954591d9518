/*
 * Covers a square with a hit box for two calls of Move. The faint green outline is taken from
 * GetHitBox, so it shows the very area that counts.
 */
#include "player/shoteraser.h"

#include "sheets/bitmapcontroler.h"

tshoteraser::tshoteraser(std::int32_t x, std::int32_t y, std::int32_t size) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    HitBox = {-(size / 2), -(size / 2), size / 2, size / 2};
    FramesLeft = 2;
}

void tshoteraser::Move() {
    tsprite::Move();
    --FramesLeft;
    if (FramesLeft == 0) Vanish();
}

void tshoteraser::Draw() {
    if (!BitmapControler) return;
    TRect box;
    GetHitBox(box);
    BitmapControler->DrawRectOutline(box.Left, box.Top, box.Right, box.Bottom, 0x7700FF00u);
}
