// The lock-on sight: rides ahead of the ship and locks what it overlaps.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tlockonsite : public tsprite {
public:
    tlockonsite();

    void Move() override;
    void Draw() override;

    // Direction of the sight in 1024 steps per turn; 0 is straight ahead.
    std::int32_t SightAngle = 0;
};
