/*
 * Draws one additive picture centred on the position, its size following the fade fraction.
 */
#include "sprites/flare.h"

#include "sheets/bitmapcontroler.h"
#include "sprites/particlefade.h"
#include "sprites/spriteindices.h"

tflare::tflare(std::int32_t x, std::int32_t y, std::int32_t size, std::int32_t life) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Width = size;
    Height = size;
    DieCount = life;
    DieTime = life;
    State = Dying;
}

void tflare::Draw() {
    if (!BitmapControler) return;
    const float f = ParticleFade(*this);
    // A Width of 64 gives 64 at fraction 1, 40 at 0.5 and 16 at 0.
    const auto s = static_cast<std::int32_t>(Round(Width * (0.75L * f + 0.25L)));
    BitmapControler->DrawSpriteAdditive(Sprite239, RoundX() - s / 2, RoundY() - s / 2, s, s);
}
