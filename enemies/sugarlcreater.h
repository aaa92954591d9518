// An invisible control object that sends three large cubes in from an upper corner.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tsugarlcreater : public tsprite {
public:
    // Kind 0 from the upper left, 1 from the upper right; another kind makes nothing.
    explicit tsugarlcreater(std::int32_t kind);

    void Move() override;

    // Fields in declared order.
    std::int32_t Kind = 0;
    std::int32_t Remaining = 0;
};
