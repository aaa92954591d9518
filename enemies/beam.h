// A growing enemy laser: its head flies at 32 pixels a frame, and during the first half of its
// life it lays short-lived hit boxes from the head back to its start.
#pragma once
#include "sprites/sprite.h"

#include <array>
#include <cstdint>

class tbeam : public tsprite {
public:
    static constexpr std::int32_t kMaxLength = 2048;

    // The last argument has no effect.
    tbeam(std::int32_t x, std::int32_t y, std::int32_t width, TFloatPoint velocity, std::int32_t life,
          std::int32_t last);

    void Draw() override;
    void Move() override;

    // Fields in declared order.
    std::uint8_t Started = 0;
    std::int32_t BaseWidth = 0;
    std::array<TFloatPoint, 4> Corners{}; // in the beam's own frame
    float Length = 0.0f;
};
