// A mine that bursts into an aimed fan when the ship comes near or when it is destroyed.
#pragma once
#include "enemies/enemy.h"

#include <cstdint>

class ttrapshot : public tenemy {
public:
    ttrapshot(std::int32_t x, std::int32_t y, TFloatPoint velocity);

    void Vanish() override;
    void Draw() override;
    void Move() override;

    // Five or four bullets fanned about the ship's direction, sparks and a sound; nothing unless at
    // depth 0 with a ship.
    void TrapBurst();
};
