// Easing object behind the floor's speed: given a new target, its Factor falls while its angles
// travel to the midpoint and climbs back while they travel on to the target.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tscrollvectorcontroler : public tsprite {
public:
    static constexpr std::int32_t Idle = -1;
    static constexpr std::int32_t SpeedingUp = 0;
    static constexpr std::int32_t SlowingDown = 1;

    tscrollvectorcontroler();

    // Restarts the easing from the current angles towards (tx, ty, tz).
    void SetTarget(float tx, float ty, float tz);
    void Move() override;

    float Factor = 1.0f;
    TVec3 Angles{0.0f, 0.0f, 0.0f};
    TVec3 TargetAngles{0.0f, 0.0f, 0.0f};
    TVec3 Midpoint{0.0f, 0.0f, 0.0f};
    std::int32_t EasePhase = Idle;
    TVec3 AngleStep{0.0f, 0.0f, 0.0f}; // change of Angles per frame
};
