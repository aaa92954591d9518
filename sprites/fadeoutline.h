// The boss warning's red line: drawn out from the left edge at 8 pixels a frame, then fading.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tfadeoutline : public tsprite {
public:
    static constexpr std::int32_t Growing = 0;
    static constexpr std::int32_t Fading = 1;

    explicit tfadeoutline(std::int32_t y);

    void Move() override;
    void Draw() override;

    std::int32_t LinePhase = Growing;
};
