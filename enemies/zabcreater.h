// An invisible control object that spawns small homing enemies on a turning ring or at random places.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tzabcreater : public tsprite {
public:
    // Mode 0: a ring of radius 224 turning clockwise; mode 1: random places.
    explicit tzabcreater(std::int32_t mode);

    void Move() override;

    // Fields in declared order.
    std::int32_t Angle = 0;
    std::int32_t Spawned = 0;
    std::int32_t Limit = 0; // 0: no limit
    std::int32_t ShotKind = 0;
    std::int32_t Mode = 0;
    std::int32_t Score = 0;

private:
    void Spawn(std::int32_t x, std::int32_t y);
};
