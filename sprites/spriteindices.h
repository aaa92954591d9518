// Sprite indices of the start-up pictures, each named after its SPRITE resource number; -1 until
// the start-up loads them.
#pragma once
#include <cstdint>

inline std::int32_t Sprite250 = -1;
inline std::int32_t Sprite311 = -1;
