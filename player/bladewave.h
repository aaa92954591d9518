// The slash flash of a blade hit: a long bar at a random turn that shrinks away.
#pragma once
#include "sprites/sprite.h"

#include <array>
#include <cstdint>

class tbladewave : public tsprite {
public:
    tbladewave(std::int32_t x, std::int32_t y);

    void Move() override;
    void Draw() override;

    // World units, strip order.
    std::array<TVec3, 4> Corners{};
};
