// The small tumbling plate enemy with eleven movement types.
#pragma once
#include "enemies/enemy.h"

#include <cstdint>

class tsugar : public tenemy {
public:
    tsugar(std::int32_t x, std::int32_t y, std::int32_t value, std::int32_t type);

    // Type 10 enters from a circle of radius 240 around the field centre at the given angle.
    static std::unique_ptr<tsugar> CreateRingEntry(std::int32_t type, std::int32_t angle, std::int32_t value);

    void Vanish() override;
    void Kill() override;
    void Draw() override;
    void Move() override;

    // Aimed bullets; nothing unless at depth 0 with a ship at least 128 pixels away.
    void ShootAtPlayer();
    void ShootAtPlayerSlow();

    // Fields in declared order.
    std::int32_t ShotSprite = 0;
    std::int32_t DeathSpin = 0;
    std::int32_t MoveType = 0;
    std::int32_t Step = 0;

private:
    void Shoot(ext base, ext spread);
    // The ordinary shot chance of the shooting steps.
    void ShotChance();
    void MoveByType();
};
