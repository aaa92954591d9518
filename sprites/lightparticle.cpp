/*
 * Draws blobs that shrink with the fade fraction, and builds a burst of them along one random
 * line.
 */
#include "sprites/lightparticle.h"

#include "sheets/bitmapcontroler.h"
#include "sprites/particlefade.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"

tlightparticle::tlightparticle(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                               TFloatPoint velocity, std::int32_t life, std::int32_t sprite) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Size = {width, height};
    Width = width;
    Height = height;
    Velocity = velocity;
    DieCount = life;
    DieTime = life;
    Sprite = sprite;
    State = Dying;
}

void tlightparticle::Draw() {
    if (!IsStarted() || !BitmapControler) return;
    const float f = ParticleFade(*this);
    // Computed from the full Size in each frame, so rounding errors do not build up.
    const auto w = static_cast<std::int32_t>(Round(static_cast<ext>(f) * Size.Width));
    const auto h = static_cast<std::int32_t>(Round(static_cast<ext>(f) * Size.Height));
    // Half the scaled size is taken off to keep the blob centred: 8 wide at fraction 0.5 is drawn
    // 4 wide, 2 to the left.
    BitmapControler->DrawSpriteAdditive(Sprite, RoundX() - w / 2, RoundY() - h / 2, w, h);
}

void LightBurst(std::int32_t x, std::int32_t y) {
    const std::int32_t angle = RandomInt(1024);
    // Chosen once before the loop, so that the blobs share one direction and differ only in speed.
    const TFloatPoint d = RotateVector1024(UpVector, static_cast<std::int16_t>(angle));
    for (std::int32_t n = 16; n >= 1; --n) {
        auto blob = Make<tlightparticle>(x, y, 8, 8, SetVectorLength(d, static_cast<float>(n)), 32, Sprite112);
        if (Effects) Effects->Add(std::move(blob));
    }
}
