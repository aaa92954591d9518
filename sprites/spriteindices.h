// Picture indices of the start-up sprite table, filled at start-up; -1 until then.
#pragma once
#include <cstdint>

inline std::int32_t Sprite171 = -1;
inline std::int32_t Sprite267 = -1;
inline std::int32_t Sprite268 = -1;
inline std::int32_t Sprite269 = -1;
inline std::int32_t Sprite270 = -1;
inline std::int32_t Sprite271 = -1;
