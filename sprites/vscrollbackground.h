// A picture tile of the far background scrolling down the field; before it leaves the top edge
// clear it puts its successor above it at the front of FarBackground.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tvscrollbackground : public tsprite {
public:
    // (x, y) is the tile's top-left corner; its size is the picture's.
    tvscrollbackground(std::int32_t sprite, float x, float y, TFloatPoint velocity);

    void Move() override;
    void Draw() override;

    std::int32_t Sprite = -1;
    std::uint8_t HasSuccessor = 0;
};
