// The fade fraction as the particles draw with it.
#pragma once
#include "sprites/sprite.h"

// DieCount / DieTime stored as a single; 0 for a zero dying time, whose fraction does not exist.
inline float ParticleFade(const tsprite& s) {
    if (s.DieTime == 0) return 0.0f;
    return static_cast<float>(s.FadeFraction());
}
