// A spear thrown at one enemy: it flies straight, lays bullet erasers and light behind it and
// strikes its target with a flash, a shock wave and a shake.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tspear : public tsprite {
public:
    tspear(std::int32_t x, std::int32_t y, TFloatPoint velocity, std::int32_t targetSerial, std::int32_t level);

    void Kill() override;
    void Draw() override;
    void Move() override;

    std::int32_t Level = 0;
    std::int32_t TargetSerial = 0;
};
