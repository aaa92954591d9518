// A white beam 800 pixels long from its centre, sweeping round and narrowing to a line as it fades.
#pragma once
#include "sprites/sprite.h"

#include <array>
#include <cstdint>

class tcirclelight : public tsprite {
public:
    // The speed is drawn from the random stream (one draw).
    tcirclelight(std::int32_t x, std::int32_t y, std::int32_t startAngle, std::int32_t life);

    void Move() override;
    void Draw() override;

    std::int32_t Speed = 0; // angle steps of 1024 to the turn, per frame
    std::int32_t Angle = 0;
    std::int32_t Colour = -1; // ARGB
    std::array<TFloatPoint, 2> FarCorners{{{-256.0f, -800.0f}, {256.0f, -800.0f}}};
};
