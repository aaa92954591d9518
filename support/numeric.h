// The game's number rules: extended precision and round-to-nearest-even conversions.
#pragma once
#include <cfloat>
#include <cmath>
#include <cstdint>

// Expressions the game evaluates in extended precision use this type.
using ext = long double;
static_assert(LDBL_MANT_DIG == 64, "extended precision needs the x87 80-bit long double");

// Float to integer: round to nearest, ties to even (the default rounding mode, never changed).
inline std::int64_t Round(ext x) { return std::llrint(x); }

// Stores an extended-precision value as a single, rounding to nearest.
inline float Single(ext x) { return static_cast<float>(x); }
