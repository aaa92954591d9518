/*
 * Checks that the x87 control word and the SSE control register are recognised as default or
 * changed, and that default rounding and long double precision hold. The tests load altered values
 * straight into the processor, so each change must be undone or confined to a child process.
 */
#include "support/floatstate.h"
#include "support/numeric.h"

#include <gtest/gtest.h>

#include <cfenv>

namespace {
void SetX87Control(std::uint16_t cw) { __asm__ volatile("fldcw %0" : : "m"(cw)); }
void SetMxcsr(std::uint32_t v) { __asm__ volatile("ldmxcsr %0" : : "m"(v)); }
} // namespace

TEST(FloatState, TheProgramStartsInTheDefaultState) {
    EXPECT_TRUE(IsDefaultFloatState(ReadFloatState()));
    CheckFloatState(); // passes quietly
}

TEST(FloatState, ChangesOfRoundingPrecisionMasksOrFlushAreSeen) {
    const FloatState saved = ReadFloatState();
    struct Case { const char* what; std::uint16_t x87; std::uint32_t mxcsr; bool ok; } cases[] = {
        {"default", 0x037F, 0x1F80, true},
        {"sticky SSE flags are ignored", 0x037F, 0x1F80 | 0x3F, true},
        {"x87 53-bit precision", 0x027F, 0x1F80, false},
        {"x87 24-bit precision", 0x007F, 0x1F80, false},
        {"x87 round down", 0x077F, 0x1F80, false},
        {"x87 invalid unmasked", 0x037E, 0x1F80, false},
        {"SSE round up", 0x037F, 0x5F80, false},
        {"SSE flush to zero", 0x037F, 0x9F80, false},
        {"SSE denormals are zero", 0x037F, 0x1FC0, false},
        {"SSE divide unmasked", 0x037F, 0x1D80, false},
    };
    for (const Case& c : cases) {
        SetX87Control(c.x87);
        SetMxcsr(c.mxcsr);
        const FloatState s = ReadFloatState();
        // The saved state goes back before the EXPECT macros run, so the test framework never
        // works with altered rounding or an unmasked exception.
        SetX87Control(saved.x87Control);
        SetMxcsr(saved.mxcsr);
        EXPECT_EQ(s.x87Control, c.x87) << c.what;
        EXPECT_EQ(IsDefaultFloatState(s), c.ok) << c.what;
    }
    EXPECT_TRUE(IsDefaultFloatState(ReadFloatState()));
}

TEST(FloatState, RoundingIsToNearestEvenInTheDefaultState) {
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_EQ(Round(2.5L), 2);
    EXPECT_EQ(Round(3.5L), 4);
    // volatile keeps the division from being folded at compile time, so it runs under the
    // processor's current precision.
    volatile ext one = 1.0L;
    const ext third = one / 3.0L;
    EXPECT_NE(static_cast<double>(third), third) << "long double keeps 64 mantissa bits";
}

#ifndef NDEBUG
TEST(FloatStateDeathTest, DebugBuildsHaltOnAChangedState) {
    // This style runs the statement in a freshly started process, so the control word changed
    // there does not reach the later tests here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SetX87Control(0x027F);
            CheckFloatState();
        },
        "floating-point state changed");
}
#endif
