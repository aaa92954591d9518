// Converging burst: on its first Move it sends 64 streaks from around it that all reach its
// position when their life ends, then vanishes.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tparticlecoreex : public tsprite {
public:
    tparticlecoreex(std::int32_t x, std::int32_t y, std::int32_t life, std::int32_t sprite);

    void Move() override;

    // Picture of the streaks.
    std::int32_t Sprite = 0;
};
