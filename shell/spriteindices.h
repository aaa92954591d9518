// Sprite indices of the start-up pictures that the per-frame routine draws, each named after its
// SPRITE resource number (-1 until loaded), and the y of the bottom line.
#pragma once
#include <cstdint>

inline std::int32_t Sprite170 = -1;
inline std::int32_t Sprite306 = -1;
inline std::int32_t Sprite307 = -1;
inline std::int32_t Sprite309 = -1;
inline std::int32_t Sprite310 = -1;
inline std::int32_t Sprite312 = -1;

// FieldHeight - 24 once the pictures are loaded.
inline std::int32_t BottomLineY = 0;
