// A table of values drawn once from the game generator and handed out in order, so that every game
// reads the same sequence.
#pragma once
#include <array>
#include <cstdint>

class trandomholder {
public:
    static constexpr std::int32_t kSize = 8192;

    // Seeds the game generator with seed, then fills the table in order with RandomInt(range).
    trandomholder(std::int32_t seed, std::int32_t range);

    // The value at Index, then Index + 1; -1 once the table is used up.
    std::int32_t Next();
    void Reset() { Index = 0; }

    std::int32_t Index = 0;
    std::array<std::int32_t, kSize> Items{};
};
