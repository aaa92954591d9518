// An ejected shot magazine (a tumbling cube) or a purged or broken blade (a spinning bar) that
// fades over 64 frames.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tmagazine : public tsprite {
public:
    static constexpr std::int32_t ShotMagazine = 0;
    static constexpr std::int32_t PurgedBlade = 1;
    static constexpr std::int32_t BrokenBlade = 2;
    static constexpr std::int32_t PurgedAfterBreak = 3; // invisible

    tmagazine(std::int32_t x, std::int32_t y, TFloatPoint velocity, TFloatColor colour);

    void Move() override;
    void Draw() override;

    // Set by the creator after construction.
    std::int32_t Kind = ShotMagazine;
    TFloatColor Colour{0.0f, 0.0f, 0.0f, 0.0f};
};
