/*
 * Draws one pixel whose alpha follows the remaining life.
 */
#include "sprites/pointparticle.h"

#include "sheets/bitmapcontroler.h"

tpointparticle::tpointparticle(std::int32_t x, std::int32_t y, TFloatPoint velocity, std::int32_t life) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Width = 1;
    Height = 1;
    Velocity = velocity;
    DieCount = life;
    DieTime = life;
    State = life >= 0 ? Dying : Alive;
    Colour = -1;
}

void tpointparticle::Draw() {
    if (State == Dead || !BitmapControler) return;
    std::int32_t alpha = 255;
    // A DieTime of 0 skips the division and leaves alpha at 255, whereas ParticleFade would give
    // 0.
    if (DieTime != 0) {
        // A life of -1 puts -1 in both counters, whose quotient 1 gives alpha 255.
        const float f = static_cast<float>(FadeFraction());
        alpha = static_cast<std::int32_t>(Round(static_cast<ext>(f) * 255));
    }
    BitmapControler->DrawPoint(RoundX(), RoundY(), static_cast<std::uint32_t>(Colour) & 0x00FFFFFFu, alpha);
}
