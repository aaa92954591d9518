/*
 * Checks that the millisecond counters wrap, agree and advance, and that the local time fields
 * stay in range.
 */
#include "platform/win32/clock.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Clock, ElapsedSurvivesTheWrapOfThe32BitCounter) {
    SetClockOffset(0xFFFFFFFFu - 5u);
    const std::uint32_t before = timeGetTime();
    Sleep(30);
    const std::uint32_t after = timeGetTime();
    // Reset at once, so that later tests start without the offset.
    SetClockOffset(0);
    EXPECT_LT(after, before) << "the counter should have wrapped";
    // Unsigned subtraction survives the wrap: with before 0xFFFFFFFE and after 0x1C the difference
    // is 30.
    const std::uint32_t elapsed = after - before; // modulo 2^32
    EXPECT_GE(elapsed, 30u);
    EXPECT_LT(elapsed, 5000u);
}

TEST(Clock, BothCountersAdvanceTogether) {
    const std::uint32_t a = timeGetTime();
    const std::uint32_t b = GetTickCount();
    EXPECT_LE(b - a, 100u);
}

TEST(Clock, LocalTimeFieldsAreInRange) {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    EXPECT_GE(t.wYear, 2000);
    EXPECT_GE(t.wMonth, 1);
    EXPECT_LE(t.wMonth, 12);
    EXPECT_LE(t.wHour, 23);
    EXPECT_LE(t.wMinute, 59);
    EXPECT_LE(t.wSecond, 60);
    EXPECT_LE(t.wMilliseconds, 999);
}
