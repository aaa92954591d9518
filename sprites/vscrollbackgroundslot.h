// One segment of the column of models in the near background; each segment appends the next
// one above it while the column scrolls down.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tvscrollbackgroundslot : public tsprite {
public:
    tvscrollbackgroundslot(TFloatPoint velocity, float x, float y);

    void Move() override;
    void Draw() override;

    std::int32_t ModelSlot = 0; // slot of the sprite-sheet manager's model ring
    std::int32_t Margin = 1024;
    std::uint8_t HasSuccessor = 0;
};
