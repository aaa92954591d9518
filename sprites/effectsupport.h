// Small pieces shared by the effect classes.
#pragma once
#include "sprites/sprite.h"
#include "support/numeric.h"

#include <cstdint>
#include <string>

inline constexpr ext kPi = 3.14159265358979323846264338327950288L;

// The fade fraction DieCount / DieTime as a single; 0 when there is no dying time.
float FadeOf(const tsprite& sprite);

// Plays an effect by name through the game's sound driver, when there is one.
void PlaySound(const std::string& key);

// The colour value with alpha a in the top byte.
inline std::uint32_t WithAlpha(std::int64_t a, std::uint32_t rgb) {
    return (static_cast<std::uint32_t>(a) << 24) + rgb;
}
