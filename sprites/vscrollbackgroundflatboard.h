// One small tumbling board of the stream in the near background; each board appends the next one
// above it, so the stream fills the field and beyond at once and then grows as it scrolls down.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tvscrollbackgroundflatboard : public tsprite {
public:
    // Draws OffsetX, Depth and the turn about z from the game generator, in this order.
    tvscrollbackgroundflatboard(TFloatPoint velocity, float x, float y, TFloatColor colour, std::int32_t height);

    void Move() override;
    void Draw() override;

    TFloatColor Colour{0.0f, 0.0f, 0.0f, 0.0f};
    float OffsetX = 0.0f;
    float OffsetY = 0.0f;
    float Depth = 0.0f;
    std::int32_t Margin = 1024;
    std::uint8_t HasSuccessor = 0;
};
