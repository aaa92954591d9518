// An additive explosion animation of 15 consecutive cells, of which the last is never shown.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tbomb : public tsprite {
public:
    tbomb(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, TFloatPoint velocity,
          std::int32_t firstSprite);

    void Move() override;
    void Draw() override;

    // Sprite index of the first cell.
    std::int32_t FirstSprite = 0;
};
