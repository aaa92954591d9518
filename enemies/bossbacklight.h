// Two growing additive glows behind the dying boss; at the end circle lights and a white flash.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tbossbacklight : public tsprite {
public:
    tbossbacklight(std::int32_t x, std::int32_t y, std::int32_t life, std::int32_t glowA, std::int32_t glowB,
                   std::int32_t bossSerial);

    void Vanish() override;
    void Draw() override;
    void Move() override;

    // Fields in declared order.
    std::int32_t BossSerial = 0;
    std::int32_t GlowA = 0;
    std::int32_t GlowB = 0;
    float GlowAWidth = 0.0f;
    float GlowAHeight = 0.0f;
    float GlowBWidth = 0.0f;
    float GlowBHeight = 0.0f;
};
