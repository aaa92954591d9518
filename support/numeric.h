// The game's number rules: extended precision and round-to-nearest-even conversions.
#pragma once
#include <cfloat>
#include <cmath>
#include <cstdint>

// Expressions the game evaluates in extended precision use this type.
using ext = long double;
static_assert(LDBL_MANT_DIG == 64, "extended precision needs the x87 80-bit long double");

// Float to integer: round to nearest, ties to even (the default rounding mode, never changed).
// The x87 store that the library's llrint makes, without the call (out of range and NaN alike
// give the most negative value).
inline std::int64_t Round(ext x) {
#if defined(__x86_64__) || defined(__i386__)
    std::int64_t r;
    __asm__("fistpll %0" : "=m"(r) : "t"(x) : "st");
    return r;
#else
    return std::llrint(x);
#endif
}

// Stores an extended-precision value as a single, rounding to nearest.
inline float Single(ext x) { return static_cast<float>(x); }
