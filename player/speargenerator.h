// Throws a spear at its target when its delay runs out; lives in Effects.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tspeargenerator : public tsprite {
public:
    tspeargenerator(std::int32_t x, std::int32_t y, std::int32_t delay, std::int32_t targetSerial,
                    std::int32_t level);

    void Vanish() override;

    std::int32_t Level = 0;
    std::int32_t TargetSerial = 0;
};
