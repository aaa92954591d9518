// The ordinary enemy bullet: three shapes and five optional flight behaviours.
#pragma once
#include "enemies/enemy.h"

#include <cstdint>

class tenemyshot : public tenemy {
public:
    // The sprite argument has no effect: the texture is always the bullet picture.
    tenemyshot(std::int32_t x, std::int32_t y, TFloatPoint velocity, std::int32_t sprite);

    // Also turns the drawn quad to the flight direction.
    void SetVelocity(TFloatPoint v) override;
    void Vanish() override;
    void Draw() override;
    void Move() override;

    // 0: 8x14, spins; 1: 16x8 and 2: 13x13, along the velocity. Another value keeps the size.
    void SetShape(std::int32_t shape);
    void SetBehaviour(std::int32_t behaviour) { Behaviour = behaviour; }
    // Leaves at three times its speed and slows back to the length of BaseVelocity.
    void BurstStart();

    // Fields in declared order.
    std::uint8_t BurstActive = 0;
    TFloatPoint BaseVelocity{0.0f, 0.0f};
    std::int32_t Behaviour = 0;
    std::int32_t Shape = 0;
    TFloatPoint TurnVelocity{0.0f, 0.0f};
    float Speed = 0.0f;
    std::int32_t Step = 0;
    std::int32_t Wait = 0;
    std::int32_t Sprite = 0;
};
