// The flat textured ring that hovers in the 3D scene under the boss.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tring : public tsprite {
public:
    tring(std::int32_t bossSerial, std::int32_t sprite);

    void Draw() override;
    void Move() override;

    // Fields in declared order.
    std::uint8_t Visible = 0; // the boss was found alive and started
    std::int32_t Sprite = 0;
    std::int32_t BossSerial = 0;
};
