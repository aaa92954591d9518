// The tiny homing enemy: fades in for 60 frames, then flies at the ship, speeding up.
#pragma once
#include "enemies/enemy.h"

#include <cstdint>

class tzab : public tenemy {
public:
    tzab(std::int32_t x, std::int32_t y, std::int32_t value);

    void Activate() override;
    void Vanish() override;
    void Kill() override;
    void Draw() override;
    void Move() override;

    // An aimed bullet; nothing unless at depth 0 with a ship at least 128 pixels away.
    void ZabShoot();

    // Fields in declared order.
    std::int32_t ShotKind = 0;
    std::int32_t DeathSpin = 0;
};
