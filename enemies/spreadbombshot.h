// A small cube that flies to a point and turns into an enemy spread bomb there.
#pragma once
#include "sheets/bitmapcontroler.h"
#include "sprites/sprite.h"

#include <cstdint>

class tspreadbombshot : public tsprite {
public:
    // The sprite argument has no effect.
    tspreadbombshot(std::int32_t x, std::int32_t y, TFloatPoint velocity, TPoint target, std::int32_t sprite);

    // With hit points left (it arrived or left the field) it becomes a spread bomb; destroyed
    // (hit points 0) it only explodes.
    void Vanish() override;
    void Draw() override;
    void Move() override;

    // Fields in declared order.
    std::int32_t CubeSize = 0;
    TPoint Target{0, 0};
};
