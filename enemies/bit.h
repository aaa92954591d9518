// The boss's small option cube: roams and shoots at the ship, or turns on the spot spraying bullets.
#pragma once
#include "enemies/enemy.h"

#include <cstdint>

class tbit : public tenemy {
public:
    tbit(std::int32_t x, std::int32_t y, std::int32_t value);

    void Vanish() override;
    void Kill() override;
    void Draw() override;
    void Move() override;

    // Fields in declared order.
    std::uint8_t Scripted = 0; // keeps the velocity it was given and acts at once
    TFloatPoint AimDirection{0.0f, 0.0f};
    std::int32_t SpinAngle = 0;
    std::int32_t SecondAngle = 0;
    std::int32_t Wait = 0;
    std::int32_t ShotCount = 0;
    std::int32_t Behaviour = 0; // 0..6
    std::int32_t DeathSpin = 0;
    std::int32_t Step = 0; // 0 choose a course, 1 wait to settle, 2 act

private:
    void Act();
    void Shot(TFloatPoint velocity, std::int32_t shape);
};
