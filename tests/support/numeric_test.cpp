/*
 * Checks that Round takes an extended value to the nearest 64-bit integer and sends halves to the
 * even neighbour: 2.5 gives 2.
 */
#include "support/numeric.h"

#include <gtest/gtest.h>

TEST(Numeric, RoundGoesToNearestWithTiesToEven) {
    struct Case { ext in; std::int64_t out; } cases[] = {
        {0.5L, 0}, {1.5L, 2}, {2.5L, 2}, {-0.5L, 0}, {-1.5L, -2}, {-2.5L, -2},
        {0.49999999999999999L, 0}, {2.6L, 3}, {-2.6L, -3}, {1e10L, 10000000000LL}, {3.0L, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(Round(c.in), c.out) << static_cast<double>(c.in);
}
