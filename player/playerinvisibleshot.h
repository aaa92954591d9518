// An invisible, motionless hit box that lives two frames. Velocity is the direction in which the
// enemy it hits is pushed, GroupId the Serial of its maker.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tplayerinvisibleshot : public tsprite {
public:
    tplayerinvisibleshot(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                         std::int32_t damage, TFloatPoint velocity);

    void Move() override;

    std::int32_t FramesLeft = 0;
};
