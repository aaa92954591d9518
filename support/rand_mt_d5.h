// The game's random stream: every random decision of the game draws from here.
#pragma once
#include <cstdint>

void Seed(std::int32_t seed);
// One draw in [0, 1).
double Random();
// Seeds from the millisecond tick count.
void Randomize();
// One draw u; the integer nearest to u * (n - 1), ties to even (n = 2 gives 0 for u <= 0.5).
std::int32_t RandomInt(std::int32_t n);
// One draw rounded to single precision; 1.0 for the 128 largest words.
float RandomSingle();

// The rules above for a given tempered word y (u = y / 2^32), exact integer arithmetic.
std::int32_t RandomIntOfWord(std::uint32_t y, std::int32_t n);
float RandomSingleOfWord(std::uint32_t y);

// Seeds the stream once at program start; the program's entry calls it first.
void RandomizeAtStartup();
