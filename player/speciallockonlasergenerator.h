// The launcher of the ray-and-shot special: an invisible sprite in Effects that, when its delay
// runs out, sends 16 or 24 green lasers round the enemies.
#pragma once
#include "sprites/sprite.h"

#include <array>
#include <cstdint>

class tspeciallockonlasergenerator : public tsprite {
public:
    // kind is the special's level, 1..3.
    tspeciallockonlasergenerator(std::int32_t x, std::int32_t y, std::int32_t delay, std::int32_t kind);

    void Vanish() override;

    // Lasers in a volley of the kind; 0 for a kind outside 1..3.
    static std::int32_t LaserCount(std::int32_t kind);

    // Fields in declared order.
    std::int32_t Kind = 0;
    // Score multiplier by the target's place in Enemies.
    std::array<std::int32_t, 24> MultiplierTable{};
};
