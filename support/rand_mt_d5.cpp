#include "support/rand_mt_d5.h"

#include "platform/win32/clock.h"
#include "support/rand_mt.h"

#include <limits>

void Seed(std::int32_t seed) { MTSeed(seed); }

double Random() { return MTDraw(); }

void Randomize() { Seed(static_cast<std::int32_t>(platform::GetTickCount())); }

std::int32_t RandomIntOfWord(std::uint32_t y, std::int32_t n) {
    // y * (n - 1) / 2^32 exactly; for n = -2^31 the product needs more than 64 bits.
    const __int128 p = static_cast<__int128>(y) * (static_cast<std::int64_t>(n) - 1);
    __int128 q = p >> 32; // floor
    const __int128 r = p - q * (__int128{1} << 32);
    const __int128 half = __int128{1} << 31;
    if (r > half || (r == half && (q & 1) != 0)) ++q;
    if (q < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(q);
}

float RandomSingleOfWord(std::uint32_t y) {
    // The double is exact; its conversion to single rounds to nearest, ties to even.
    return static_cast<float>(static_cast<double>(y) * 0x1p-32);
}

std::int32_t RandomInt(std::int32_t n) { return RandomIntOfWord(MTDrawWord(), n); }

float RandomSingle() { return RandomSingleOfWord(MTDrawWord()); }

void RandomizeAtStartup() { Randomize(); }
