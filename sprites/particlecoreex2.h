// Following fountain: sits on an enemy and, every other frame, sends three streaks towards itself
// from at least 128 pixels away.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tparticlecoreex2 : public tsprite {
public:
    tparticlecoreex2(std::int32_t x, std::int32_t y, std::int32_t life, std::int32_t targetSerial,
                     std::int32_t sprite);

    void Move() override;

    // Serial of the member of Enemies it follows; it stays put while there is none.
    std::int32_t TargetSerial = 0;
    // Picture of the streaks.
    std::int32_t Sprite = 0;
};
