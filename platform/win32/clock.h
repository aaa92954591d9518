// Millisecond clocks and local time.
#pragma once
#include <cstdint>

namespace platform {

// Milliseconds since the first call, as a 32-bit counter that wraps.
std::uint32_t timeGetTime();
std::uint32_t GetTickCount();

// Added to both counters; lets a test put the clock just before its wrap.
void SetClockOffset(std::uint32_t offset);

struct SYSTEMTIME {
    std::uint16_t wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
void GetLocalTime(SYSTEMTIME* time);

// Gives the processor away for about this many milliseconds.
void Sleep(std::uint32_t milliseconds);

} // namespace platform
