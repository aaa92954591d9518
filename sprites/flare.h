// An additive flash of the flare picture, shrinking from full size to a quarter.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tflare : public tsprite {
public:
    tflare(std::int32_t x, std::int32_t y, std::int32_t size, std::int32_t life);

    void Draw() override;
};
