// An additive streak, a third of its picture's width by its full height, turned along its velocity.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tflatlightparticle : public tsprite {
public:
    // Width and Height are the picture's size.
    tflatlightparticle(std::int32_t x, std::int32_t y, TFloatPoint velocity, std::int32_t life, std::int32_t sprite);

    void Draw() override;

    std::int32_t Sprite = 0;
};
