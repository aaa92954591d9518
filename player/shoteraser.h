// A square that lives two frames and cancels the enemy bullets it overlaps.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tshoteraser : public tsprite {
public:
    tshoteraser(std::int32_t x, std::int32_t y, std::int32_t size);

    void Move() override;
    void Draw() override;

    std::int32_t FramesLeft = 0;
};
