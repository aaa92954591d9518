// One blade swing: the blade sweeps half a turn around the ship in eight frames, leaving
// afterimages and sparks and laying four hit boxes along the blade in each frame but the last.
#pragma once
#include "sheets/bitmapcontroler.h"
#include "sprites/sprite.h"

#include <array>
#include <cstdint>

class tsword : public tsprite {
public:
    // position: the ship's rounded position; kind 0 normal, 1 power mode, 2 power mode without end.
    tsword(TPoint position, std::int32_t length, std::int32_t kind, std::int32_t facingX, std::int32_t facingY);

    void Move() override;
    void Draw() override;

    // Fields in declared order.
    std::array<TFloatPoint, 4> Corners{};
    std::int32_t FacingY = 0;
    std::int32_t Kind = 0;
    TPoint Base{0, 0};
    TPoint Tip{0, 0};
    std::int32_t Progress = 0;
    std::int32_t SweepTotal = 0;
    std::int32_t Angle = 0;
    TFloatPoint BladeVector{0.0f, 0.0f};
    std::int32_t FacingX = 0;

private:
    void Step(std::int32_t shipX, std::int32_t shipY);
};
