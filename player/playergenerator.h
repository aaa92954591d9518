#pragma once
#include "sprites/sprite.h"

#include <cstdint>

// The respawn delay: waits 30 frames, then puts a new ship into PlayerList.
class tplayergenerator : public tsprite {
public:
    tplayergenerator(bool bladeOnly, bool unlimitedPower, bool unarmed);

    void Vanish() override;

    std::uint8_t BladeOnly = 0;
    std::uint8_t UnlimitedPower = 0;
    std::uint8_t Unarmed = 0;
};
