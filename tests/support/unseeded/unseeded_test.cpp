// Runs in its own program, so nothing has drawn or seeded before it.
#include "support/rand_mt.h"
#include "support/rand_mt_d5.h"

#include <gtest/gtest.h>

TEST(UnseededRandom, FirstDrawSeedsWith4357) {
    std::uint32_t unseeded[700];
    for (std::uint32_t& w : unseeded) w = MTDrawWord();
    EXPECT_EQ(unseeded[0], 0xd13c8af5u);
    Seed(4357);
    for (int i = 0; i < 700; ++i) ASSERT_EQ(MTDrawWord(), unseeded[i]) << i;
}
