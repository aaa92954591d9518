// An invisible charge-up that fires a beam unless its owner is knocked back first.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tbeamgenerator : public tsprite {
public:
    // A target of (0, 0) stands for the ship's position when it fires; GroupId holds the owner.
    tbeamgenerator(std::int32_t x, std::int32_t y, std::int32_t chargeTime, TFloatPoint target,
                   std::int32_t ownerSerial);

    void Move() override;

    // Fields in declared order.
    std::int32_t ChargeTime = 0;
    TFloatPoint Target{0.0f, 0.0f};
};
