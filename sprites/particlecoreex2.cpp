/*
 * Follows an enemy and feeds streaks into Effects. Each Move first copies the position of the
 * enemy with the matching Serial, then, on even values of Age, picks start points around it and
 * aims a streak from each towards it.
 */
#include "sprites/particlecoreex2.h"

#include "sprites/flatlightparticle.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"

tparticlecoreex2::tparticlecoreex2(std::int32_t x, std::int32_t y, std::int32_t life, std::int32_t targetSerial,
                                   std::int32_t sprite) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    DieCount = life;
    DieTime = life;
    TargetSerial = targetSerial;
    Sprite = sprite;
    State = Dying;
}

void tparticlecoreex2::Move() {
    tsprite::Move();
    if (Enemies) {
        // The last match wins.
        for (std::int32_t i = 0; i < Enemies->Count(); ++i) {
            const tsprite* e = Enemies->Items(i);
            // Looked up by Serial in each frame, so no pointer to an enemy is kept that could
            // outlive it.
            if (e->Serial == TargetSerial) {
                X = e->X;
                Y = e->Y;
            }
        }
    }
    if (Age % 2 != 0) return;
    for (int k = 0; k < 3; ++k) {
        const std::int32_t cx = RoundX(), cy = RoundY();
        std::int32_t px = 0, py = 0;
        float distance = 0.0f;
        // Repeats until the point is far enough away, so the number of random draws varies.
        do {
            px = cx - 384 + RandomInt(768);
            py = cy - 384 + RandomInt(768);
            distance = Distance({static_cast<float>(px), static_cast<float>(py)},
                                {static_cast<float>(cx), static_cast<float>(cy)});
        } while (distance < 128);
        const TFloatPoint v =
            SetVectorLength({static_cast<float>(cx - px), static_cast<float>(cy - py)}, 2.0f);
        // It dies just before it reaches the core.
        const auto life = static_cast<std::int32_t>(Round(static_cast<ext>(distance) / 2 * 0.95L));
        // A distance of 200 gives a life of 95, in which speed 2 covers 190 pixels.
        auto streak = Make<tflatlightparticle>(px, py, v, life, Sprite);
        if (Effects) Effects->Add(std::move(streak));
    }
}
