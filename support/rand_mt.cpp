/*
 * Produces a stream of 32-bit words from one state of 624 words that its callers share. MTDrawWord
 * hands them out in order and calls Regenerate when they are used up. MTSeed only fills the state
 * and leaves the first round to the next draw.
 */
#include "support/rand_mt.h"

namespace {
constexpr int N = 624;
constexpr int M = 397;
constexpr std::uint32_t UpperMask = 0x80000000u;
constexpr std::uint32_t LowerMask = 0x7FFFFFFFu;
constexpr std::uint32_t Matrix[2] = {0u, 0x9908B0DFu};

// Constant-initialised, so no start-up code can draw before the index reads "never seeded".
constinit std::uint32_t words[N] = {};
// Below N it is the next word; N asks for a new round, N + 1 for seeding as well.
constinit std::int32_t drawIndex = N + 1;

void Regenerate() {
    int k = 0;
    for (; k < N - M; ++k) {
        const std::uint32_t y = (words[k] & UpperMask) | (words[k + 1] & LowerMask);
        words[k] = words[k + M] ^ (y >> 1) ^ Matrix[y & 1u];
    }
    // From here k + M would pass the end, so the index wraps to words already renewed in this
    // round.
    for (; k < N - 1; ++k) {
        const std::uint32_t y = (words[k] & UpperMask) | (words[k + 1] & LowerMask);
        words[k] = words[k + (M - N)] ^ (y >> 1) ^ Matrix[y & 1u];
    }
    const std::uint32_t y = (words[N - 1] & UpperMask) | (words[0] & LowerMask);
    words[N - 1] = words[M - 1] ^ (y >> 1) ^ Matrix[y & 1u];
    drawIndex = 0;
}
} // namespace

void MTSeed(std::int32_t seed) {
    words[0] = static_cast<std::uint32_t>(seed) & LowerMask;
    for (int i = 1; i < N; ++i) words[i] = 69069u * words[i - 1];
    drawIndex = N;
}

std::uint32_t MTDrawWord() {
    if (drawIndex >= N) {
        if (drawIndex == N + 1) MTSeed(4357);
        Regenerate();
    }
    std::uint32_t y = words[drawIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

double MTDraw() { return static_cast<double>(MTDrawWord()) * 0x1p-32; }
