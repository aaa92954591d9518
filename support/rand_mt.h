// The Mersenne Twister MT19937 behind the game's one random stream.
#pragma once
#include <cstdint>

// Fills the state from the seed (its top bit cleared) by the multiplier 69069.
void MTSeed(std::int32_t seed);
// One tempered word; seeds with 4357 first when the stream was never seeded.
std::uint32_t MTDrawWord();
// One draw: the tempered word times 2^-32, in [0, 1).
double MTDraw();
