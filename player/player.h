// The ship.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tplayer : public tsprite {
public:
    tplayer(bool bladeOnly, bool unlimitedPower, bool unarmed);

    void Move() override;
    void Draw() override;

    // True while a power mode runs or the gauge holds at least 60.
    bool CanSpendBladeGauge() const;
    void RefillBladeGauge();
    bool IsBladeGaugeFull() const;
    void ResetBladeGauge();
    void AddBladeGauge(std::int32_t amount);

    // Fields in declared order.
    std::uint8_t Unarmed = 0;
    std::int32_t BladeGauge = 0;
    float BladeGaugeMax = 0.0f;
    std::int32_t PowerTimer = 0;
    std::int32_t PowerTime = 0;
    std::int32_t Bank = 0;
    std::int32_t SightDistance = 0;
    std::int32_t FacingX = 0;
    std::int32_t FacingY = 0;
};

// The ship: the first member of PlayerList, or null when the list is empty.
tplayer* GetPlayer();
