/*
 * The table is filled whole at construction, so later draws from the generator cannot change what
 * Next hands out.
 */
#include "shell/randomholder.h"

#include "support/rand_mt_d5.h"

trandomholder::trandomholder(std::int32_t seed, std::int32_t range) {
    Seed(seed);
    for (std::int32_t& item : Items) item = RandomInt(range);
    Index = 0;
}

std::int32_t trandomholder::Next() {
    if (Index < 0 || Index >= kSize) return -1;
    const std::int32_t value = Items[static_cast<std::size_t>(Index)];
    ++Index;
    return value;
}
