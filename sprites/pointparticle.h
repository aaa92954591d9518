// A one-pixel dot: sparks, trails and the background stars.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tpointparticle : public tsprite {
public:
    // A negative life keeps it alive (State 0) at full alpha until it leaves the field.
    tpointparticle(std::int32_t x, std::int32_t y, TFloatPoint velocity, std::int32_t life);

    void Draw() override;

    // Its low 24 bits are the red, green and blue drawn.
    std::int32_t Colour = 0;
};
