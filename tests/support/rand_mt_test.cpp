/*
 * Pins the random generator to fixed answers: raw words, doubles, singles and bounded integers.
 * The generator is one stream shared by the whole program, so a test that expects exact values
 * calls Seed first, and the order and number of later calls decide which word each call gets.
 * RandomIntOfWord and RandomSingleOfWord take the word as an argument, which lets the rounding
 * tests pick awkward words without searching for a seed that yields them.
 */
#include "support/rand_mt.h"
#include "support/rand_mt_d5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {
// Reseeds the shared stream, so the result depends on the seed alone, and a stream the caller had
// running is lost.
std::vector<std::uint32_t> Words(std::int32_t seed, int count) {
    Seed(seed);
    std::vector<std::uint32_t> out;
    for (int i = 0; i < count; ++i) out.push_back(MTDrawWord());
    return out;
}
} // namespace

// Known answers of the 1998 reference MT19937 with the 69069 seeding, computed independently.
TEST(Random, StreamMatchesTheReferenceGenerator) {
    struct Case {
        std::int32_t seed;
        std::uint32_t first[5];
        // MT19937 makes its words in blocks of 624, so draws 623 and 624 end the first block and
        // 625 and 626 open the second. Draw 1248 is the last word of the second block.
        std::uint32_t draw623to626[4]; // across the first regeneration
        std::uint32_t draw1248;
    } cases[] = {
        {4357, {0xd13c8af5, 0xffc27482, 0x82a6958b, 0x21ac240a, 0x09110bba},
         {0xe2870523, 0x2b9061bd, 0x8472d5cf, 0xf4d070ab}, 0xdcdf92bb},
        {24, {0xd1ababda, 0x12b2fa5e, 0xd0cbdfd9, 0xa41c904a, 0x20af150a},
         {0xaf0ecaf7, 0x88f3ed62, 0x429fc628, 0x70c826ad}, 0x41748f64},
        {9801, {0x3a7f338b, 0xab254db3, 0x43b8aa54, 0x02656e9f, 0xc0d73be8},
         {0x714e6b85, 0xf998fdf8, 0xb3ed0ca8, 0x06cc43a1}, 0xf13da7d5},
        {0x7FFFFFFF, {0xa60d1915, 0xbd044769, 0xc5b8ff3c, 0xa74699eb, 0xf43231af},
         {0x075f5be4, 0x15e89a24, 0x7d2cb26d, 0xda87706c}, 0x43182990},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint32_t> w = Words(c.seed, 1248);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(w[i], c.first[i]) << "seed " << c.seed << " draw " << i + 1;
        // Draws are numbered from 1 and the vector from 0, so draw 623 is w[622].
        for (int i = 0; i < 4; ++i) EXPECT_EQ(w[622 + i], c.draw623to626[i]) << "seed " << c.seed << " draw " << 623 + i;
        EXPECT_EQ(w[1247], c.draw1248) << "seed " << c.seed;
    }
}

TEST(Random, DrawIsTheWordTimesTwoToTheMinus32) {
    Seed(24);
    // Random and MTDraw read the same stream: the first takes word one, the second word two. A
    // 32-bit word scaled by a power of two is exact in a double, so plain equality is right here.
    EXPECT_EQ(Random(), 0xd1ababda * 0x1p-32);
    EXPECT_EQ(MTDraw(), 0x12b2fa5e * 0x1p-32);
}

TEST(Random, TopBitOfTheSeedIsIgnored) {
    for (std::int32_t s : {24, 0, 1, 9801}) {
        // The bit is set in unsigned arithmetic and cast back: 24 becomes 0x80000018, a negative
        // seed. The 700 draws run past the first block of 624, so regenerated words are compared
        // too.
        const std::int32_t high = static_cast<std::int32_t>(static_cast<std::uint32_t>(s) | 0x80000000u);
        EXPECT_EQ(Words(s, 700), Words(high, 700)) << s;
    }
}

// The seeding multiplies by 69069, so a zero seed fills the state with zeros, and regenerating
// from zeros gives zeros again. The second seed is zero once its top bit is ignored.
TEST(Random, SeedZeroGivesZeroForever) {
    for (std::int32_t s : {0, static_cast<std::int32_t>(0x80000000u)}) {
        Seed(s);
        for (int i = 0; i < 1300; ++i) {
            ASSERT_EQ(Random(), 0.0);
            ASSERT_EQ(RandomSingle(), 0.0f);
            ASSERT_EQ(RandomInt(1000), 0);
            ASSERT_EQ(RandomInt(-7), 0);
        }
    }
}

// One seeded stream through a mix of calls; every call takes exactly one draw.
TEST(Random, MixedCallsMatchKnownAnswers) {
    enum class Op { Int, Single };
    // A Single entry leaves n and intResult unused, an Int entry singleResult. Even RandomInt(1),
    // which can only return 0, must use up its word, or the answers after it would shift.
    struct Call { Op op; std::int32_t n; std::int32_t intResult; float singleResult; } calls[] = {
        {Op::Int, 10, 7, 0.0f},                       // y = d1ababda
        {Op::Single, 0, 0, 0x1.2b2fa6p-4f},           // y = 12b2fa5e
        {Op::Int, 2, 1, 0.0f},                        // y = d0cbdfd9
        {Op::Int, 0, -1, 0.0f},                       // y = a41c904a (u > 0.5)
        {Op::Int, 1, 0, 0.0f},                        // y = 20af150a
        {Op::Int, -5, -3, 0.0f},                      // y = 74f4fc6c
        {Op::Int, 1000000, 226, 0.0f},                // y = 000ed4e2
        {Op::Single, 0, 0, 0x1.6ad39ap-2f},           // y = 5ab4e64e
        {Op::Int, 2147483647, 1994511101, 0.0f},      // y = edc3a5fd
        {Op::Int, INT32_MIN, -139695923, 0.0f},       // y = 10a72e66
        {Op::Int, 3, 0, 0.0f},                        // y = 3e366545
        {Op::Single, 0, 0, 0x1.9bbe3p-3f},            // y = 3377c60c
    };
    Seed(24);
    int i = 0;
    for (const Call& c : calls) {
        if (c.op == Op::Int)
            EXPECT_EQ(RandomInt(c.n), c.intResult) << "call " << i;
        else
            EXPECT_EQ(RandomSingle(), c.singleResult) << "call " << i;
        ++i;
    }
}

// The result is y * (n - 1) / 2^32, rounded with ties to even. For y = 0x80000000 and n = 6 that
// is 0.5 * 5 = 2.5, giving 2. So n - 1 can be returned, and an n below 1 gives zero or negative
// results.
TEST(Random, RandomIntRoundsTheExactProductToNearestEven) {
    struct Case { std::uint32_t y; std::int32_t n; std::int32_t out; } cases[] = {
        {0x80000000u, 2, 0},  // u = 0.5: the tie goes to 0
        {0x80000001u, 2, 1},
        {0x7FFFFFFFu, 2, 0},
        {0x80000000u, 4, 2},  // 1.5 -> 2
        {0x80000000u, 6, 2},  // 2.5 -> 2
        {0x80000000u, 0, 0},  // -0.5 -> 0
        {0x80000001u, 0, -1},
        {0x80000000u, -2, -2}, // -1.5 -> -2
        {0xFFFFFFFFu, 2, 1},
        {0xFFFFFFFFu, 10, 9},
        {0u, 10, 0},
        {0xFFFFFFFFu, 1, 0},
        {0x40000000u, 3, 0},  // 0.5 -> 0
        {0xC0000000u, 3, 2},  // 1.5 -> 2
        {0xFFFFFFFFu, 2147483647, 2147483646},
        {0xFFFFFFFFu, INT32_MIN, INT32_MIN}, // y * (n - 1) does not fit 64 bits
        {0xFFFFFFFEu, INT32_MIN, INT32_MIN},
        {0x00000001u, INT32_MIN, -1}, // -0.50000000023
        // Products that a double would round to the wrong side of the half.
        {0x66afc7d8u, 1030916146, 413520775},
        {0xca577c8cu, 1511066926, 1194343427},
        {0x83ec1ba9u, 1149852768, 592543821},
        {0x00000003u, 1431655766, 1},  // 3 * 1431655765 / 2^32 = 0.99999999977 -> 1
    };
    for (const Case& c : cases) EXPECT_EQ(RandomIntOfWord(c.y, c.n), c.out) << std::hex << c.y << " n " << std::dec << c.n;
}

// A float holds 24 significant bits, so the largest words are rounded to multiples of 256.
// 0xFFFFFF7F is 2^32 - 129 and goes down to 2^32 - 256; from 2^32 - 128 up the result is 1.0.
// Callers must therefore expect 1.0 itself, which Random does not reach.
TEST(Random, RandomSingleReachesOneForTheLargestWords) {
    struct Case { std::uint32_t y; float out; } cases[] = {
        {0xFFFFFF7Fu, 0x1.fffffep-1f},
        {0xFFFFFF80u, 1.0f}, // 2^32 - 128: the tie rounds to even, up to 1
        {0xFFFFFFFFu, 1.0f},
        {0x80000000u, 0.5f},
        {0x00000001u, 0x1p-32f},
        {0u, 0.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(RandomSingleOfWord(c.y), c.out) << std::hex << c.y;
}

TEST(Random, SameCallsRepeatAndOneExtraCallShiftsTheRest) {
    auto run = [](bool extra) {
        Seed(77);
        std::vector<std::int32_t> out;
        for (int i = 0; i < 50; ++i) {
            // Takes the word that would have made the eleventh value, so a[10] has no counterpart
            // in the run with the extra call.
            if (extra && i == 10) RandomSingle();
            out.push_back(RandomInt(1000));
        }
        return out;
    };
    const auto a = run(false), b = run(false), c = run(true);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + 10, c.begin()));
    // From there the runs are one place apart: c[10] equals a[11], and so on to the end of a.
    EXPECT_TRUE(std::equal(a.begin() + 11, a.end(), c.begin() + 10)) << "the extra draw moves every later value by one";
}

TEST(Random, RandomizeSeedsFromTheTickCount) {
    Randomize(); // seeds; the stream then runs like any seeded one
    // The seed differs from run to run, so only the range can be checked.
    const double u = Random();
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
}
