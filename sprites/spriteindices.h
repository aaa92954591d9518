// Picture indices of the start-up table, one variable per SPRITE number; -1 until loaded.
#pragma once
#include <cstdint>

inline std::int32_t Sprite103 = -1;
inline std::int32_t Sprite106 = -1;
inline std::int32_t Sprite108 = -1;
inline std::int32_t Sprite109 = -1;
inline std::int32_t Sprite112 = -1;
inline std::int32_t Sprite141 = -1;
inline std::int32_t Sprite157 = -1;
inline std::int32_t Sprite165 = -1;
inline std::int32_t Sprite166 = -1;
inline std::int32_t Sprite167 = -1;
inline std::int32_t Sprite168 = -1;
inline std::int32_t Sprite171 = -1;
inline std::int32_t Sprite186 = -1;
inline std::int32_t Sprite211 = -1;
inline std::int32_t Sprite239 = -1;
inline std::int32_t Sprite252 = -1;
inline std::int32_t Sprite259 = -1;
inline std::int32_t Sprite267 = -1;
inline std::int32_t Sprite268 = -1;
inline std::int32_t Sprite269 = -1;
inline std::int32_t Sprite270 = -1;
inline std::int32_t Sprite271 = -1;
inline std::int32_t Sprite305 = -1;
