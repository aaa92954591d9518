// A ring in 3D with its creator's rotation, growing and fading.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tslowshockwave : public tsprite {
public:
    tslowshockwave(std::int32_t x, std::int32_t y, TFloatPoint velocity, float rx, float ry, float rz,
                   std::int32_t life, std::int32_t maxSize, std::int32_t sprite);

    void Draw() override;

    std::int32_t MaxSize = 0;
    std::int32_t Sprite = 0;
};
