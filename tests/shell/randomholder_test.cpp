// The table of pre-drawn values: filled from the seeded game generator, handed out in order, reset
// to the start, and safe past its end.
#include "shell/randomholder.h"
#include "support/rand_mt_d5.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RandomHolder, HoldsTheSeededDrawsInOrderAndLeavesTheGeneratorAfterThem) {
    Seed(9801);
    std::vector<std::int32_t> expected;
    for (int i = 0; i < trandomholder::kSize; ++i) expected.push_back(RandomInt(8));
    const double after = Random();

    Seed(1); // the table seeds the generator itself
    trandomholder holder(9801, 8);
    EXPECT_EQ(Random(), after);
    ASSERT_EQ(holder.Index, 0);
    EXPECT_EQ(std::vector<std::int32_t>(holder.Items.begin(), holder.Items.end()), expected);
    for (std::int32_t v : holder.Items) ASSERT_TRUE(v >= 0 && v <= 7);
}

TEST(RandomHolder, NextWalksTheTableResetRestartsItAndThePastEndGivesNothing) {
    trandomholder holder(9801, 8);
    const trandomholder copy = holder;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(holder.Next(), copy.Items[static_cast<std::size_t>(i)]);
    EXPECT_EQ(holder.Index, 5);
    holder.Reset();
    EXPECT_EQ(holder.Index, 0);
    EXPECT_EQ(holder.Next(), copy.Items[0]);

    holder.Index = trandomholder::kSize - 1;
    EXPECT_EQ(holder.Next(), copy.Items[trandomholder::kSize - 1]);
    EXPECT_EQ(holder.Next(), -1);
    EXPECT_EQ(holder.Next(), -1);
    holder.Reset();
    EXPECT_EQ(holder.Next(), copy.Items[0]);
}

TEST(RandomHolder, TheSameSeedGivesTheSameTableEveryTime) {
    const trandomholder a(9801, 8);
    Seed(5);
    Random();
    const trandomholder b(9801, 8);
    EXPECT_EQ(a.Items, b.Items);
    const trandomholder c(9802, 8);
    EXPECT_NE(a.Items, c.Items);
}

} // namespace
