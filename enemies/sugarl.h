// The large cube: drifts in, fires machine-gun bursts at the ship, then leaves.
#pragma once
#include "enemies/enemy.h"

#include <cstdint>

class tsugarl : public tenemy {
public:
    struct Directed {};
    struct FromCorner {};

    // Enters along direction 0..7 (eighths of a turn from straight up, clockwise).
    tsugarl(Directed, std::int32_t direction, std::int32_t x, std::int32_t y, std::int32_t hitPoints);
    // Enters from a random upper corner; the five arguments are ignored.
    tsugarl(FromCorner, std::int32_t x, std::int32_t y, TFloatPoint velocity, std::int32_t spriteA,
            std::int32_t spriteB);

    void Vanish() override;
    void Draw() override;
    void Move() override;

    // Fields in declared order.
    std::int32_t CubeSize = 0;
    std::int32_t Direction = 0;
    std::int32_t ShotCount = 0;
    std::int32_t Step = 0;
};
