// A flat ring picture growing from nothing to its full size while it fades out.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tshockwave2d : public tsprite {
public:
    tshockwave2d(std::int32_t x, std::int32_t y, TFloatPoint velocity, std::int32_t life, std::int32_t maxSize,
                 std::int32_t sprite);

    void Draw() override;

    std::int32_t MaxSize = 0; // pixels
    std::int32_t Sprite = 0;
};
