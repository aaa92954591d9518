// The rapid shot.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tplayershot : public tsprite {
public:
    tplayershot(std::int32_t x, std::int32_t y);

    // Also turns the picture towards the direction of flight.
    void SetVelocity(TFloatPoint v) override;
    // A spark and "solidnite", unless the shot left the field.
    void Vanish() override;
    void Draw() override;
};
