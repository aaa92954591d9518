#include "sprites/particlecoreex.h"

#include "sprites/flatlightparticle.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"

tparticlecoreex::tparticlecoreex(std::int32_t x, std::int32_t y, std::int32_t life, std::int32_t sprite) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    DieCount = life;
    DieTime = life;
    Sprite = sprite;
    State = Dying;
}

void tparticlecoreex::Move() {
    tsprite::Move();
    // The first Move, dormant or not.
    if (Age != 1) return;
    const std::int32_t cx = RoundX(), cy = RoundY();
    for (int i = 0; i < 64; ++i) {
        const std::int32_t px = cx - 384 + RandomInt(768);
        const std::int32_t py = cy - 384 + RandomInt(768);
        RandomInt(8); // taken from the stream, unused
        // A zero life has no speed to arrive with: the streaks are left out, the draws still taken.
        if (DieTime == 0) continue;
        const TFloatPoint v{static_cast<float>(static_cast<ext>(cx - px) / DieTime),
                            static_cast<float>(static_cast<ext>(cy - py) / DieTime)};
        auto streak = Make<tflatlightparticle>(px, py, v, DieTime, Sprite);
        if (Effects) Effects->Add(std::move(streak));
    }
    Vanish();
}
