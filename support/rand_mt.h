// The Mersenne Twister MT19937 behind the game's one random stream.
#pragma once
#include <cstdint>

// One MT19937 stream.
class tmtstream {
public:
    constexpr tmtstream() = default;
    // Fills the state from the seed (its top bit cleared) by the multiplier 69069.
    void Seed(std::int32_t seed);
    // One tempered word; seeds with 4357 first when the stream was never seeded.
    std::uint32_t DrawWord();

private:
    static constexpr int N = 624;
    void Regenerate();
    std::uint32_t words_[N] = {};
    std::int32_t drawIndex_ = N + 1; // N + 1: never seeded
};

// The game's stream.
void MTSeed(std::int32_t seed);
std::uint32_t MTDrawWord();
// One draw: the tempered word times 2^-32, in [0, 1).
double MTDraw();
