// A fading quad fixed at four play-field points: the after-images of the sword.
#pragma once
#include "sheets/bitmapcontroler.h"
#include "sprites/sprite.h"

#include <array>
#include <cstdint>

class trectangleshadow : public tsprite {
public:
    // The dying time is one and a half lives, so a fresh shadow starts at two thirds alpha.
    trectangleshadow(TPoint corner1, TPoint corner2, TPoint corner3, TPoint corner4, TFloatPoint velocity,
                     std::int32_t life, std::int32_t colour);

    void Draw() override;

    // RGB in the low 24 bits.
    std::int32_t Colour = 0;
    // Play-field pixels, in strip order; X and Y do not move them.
    std::array<TPoint, 4> Corners{};
};
