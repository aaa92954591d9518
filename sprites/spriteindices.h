// Picture indices of the start-up table, one variable per SPRITE number; -1 until loaded.
#pragma once
#include <cstdint>

inline std::int32_t Sprite112 = -1;
inline std::int32_t Sprite239 = -1;
