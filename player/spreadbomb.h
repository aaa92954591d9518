// A blast disc that grows for 12 frames, hitting what it overlaps, then fades while growing on.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tspreadbomb : public tsprite {
public:
    tspreadbomb(std::int32_t x, std::int32_t y, TFloatPoint velocity, std::int32_t life, std::int32_t blastSize,
                std::int32_t sprite);

    void Move() override;
    // Also sets the hit box the next collision test uses.
    void Draw() override;

    // Side of the disc drawn now, in pixels.
    std::int32_t DrawnSide() const;

    // Fields in declared order.
    std::uint8_t Started = 0;
    std::int32_t GrowCount = 0;
    std::int32_t GrowTime = 0;
    std::int32_t BlastSize = 0;
    std::int32_t Sprite = 0;
};
