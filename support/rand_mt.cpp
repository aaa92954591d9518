/*
 * Draws 32-bit words from a state of N words that is rewritten in one pass when the index reaches
 * its end. Seeding fills the words and sets the index to N, so the next draw regenerates before it
 * reads. The free functions share one stream without a lock, so the sequence each caller sees
 * depends on the order of all draws.
 */
#include "support/rand_mt.h"

namespace {
constexpr int M = 397;
constexpr std::uint32_t UpperMask = 0x80000000u;
constexpr std::uint32_t LowerMask = 0x7FFFFFFFu;
constexpr std::uint32_t Matrix[2] = {0u, 0x9908B0DFu};

// Constant-initialised, so no start-up code can draw before the index reads "never seeded".
constinit tmtstream game;
} // namespace

void tmtstream::Regenerate() {
    int k = 0;
    for (; k < N - M; ++k) {
        const std::uint32_t y = (words_[k] & UpperMask) | (words_[k + 1] & LowerMask);
        words_[k] = words_[k + M] ^ (y >> 1) ^ Matrix[y & 1u];
    }
    for (; k < N - 1; ++k) {
        const std::uint32_t y = (words_[k] & UpperMask) | (words_[k + 1] & LowerMask);
        // k + (M - N) is k - 227, a word this pass has already renewed, so the loops must run
        // upwards.
        words_[k] = words_[k + (M - N)] ^ (y >> 1) ^ Matrix[y & 1u];
    }
    const std::uint32_t y = (words_[N - 1] & UpperMask) | (words_[0] & LowerMask);
    words_[N - 1] = words_[M - 1] ^ (y >> 1) ^ Matrix[y & 1u];
    drawIndex_ = 0;
}

void tmtstream::Seed(std::int32_t seed) {
    words_[0] = static_cast<std::uint32_t>(seed) & LowerMask;
    for (int i = 1; i < N; ++i) words_[i] = 69069u * words_[i - 1];
    drawIndex_ = N;
}

std::uint32_t tmtstream::DrawWord() {
    if (drawIndex_ >= N) {
        if (drawIndex_ == N + 1) Seed(4357);
        Regenerate();
    }
    std::uint32_t y = words_[drawIndex_++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

void MTSeed(std::int32_t seed) { game.Seed(seed); }

std::uint32_t MTDrawWord() { return game.DrawWord(); }

double MTDraw() { return static_cast<double>(MTDrawWord()) * 0x1p-32; }
