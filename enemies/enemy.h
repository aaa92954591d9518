// Base of everything that can hurt the player or be shot.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tenemy : public tsprite {
public:
    // True while alive or dying, at depth exactly 0, started, and not marked body-safe.
    bool CanTouchPlayer() const;

    // Fields in declared order.
    std::uint8_t NoBodyContact = 0;
    std::uint8_t SmallFry = 0;
    std::int32_t EnemyValue = 0;
};
