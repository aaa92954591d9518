// The special attack's picture: slides in from x -384 to x 0 in twelve frames and stays until its
// life ends. The per-frame routine keeps moving it while the game is frozen.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tcutin : public tsprite {
public:
    // x is not used: the picture always starts at x -384.
    tcutin(std::int32_t x, std::int32_t y, std::int32_t sprite, std::int32_t life);

    void Move() override;
    void Draw() override;

    std::int32_t Sprite = 0;
};
