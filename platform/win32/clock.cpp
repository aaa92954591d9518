/*
 * Supplies two equal millisecond counters, the local calendar time and a sleep. The counters add a
 * shared atomic offset to a steady clock, so a change of the system's time does not move them,
 * while the calendar time follows the system clock.
 */
#include "platform/win32/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace platform {
namespace {
std::atomic<std::uint32_t> clockOffset{0};

std::uint32_t ElapsedMilliseconds() {
    using namespace std::chrono;
    // Set once, by whichever counter is called first, so both count from the same start.
    static const steady_clock::time_point start = steady_clock::now();
    const auto ms = duration_cast<milliseconds>(steady_clock::now() - start).count();
    // Keeps the low 32 bits, which wrap after about 49.7 days. With an offset of 0xFFFFFC18 the
    // counters reach 0 after 1000 ms.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}
} // namespace

std::uint32_t timeGetTime() { return ElapsedMilliseconds() + clockOffset.load(); }
std::uint32_t GetTickCount() { return ElapsedMilliseconds() + clockOffset.load(); }
void SetClockOffset(std::uint32_t offset) { clockOffset.store(offset); }

void GetLocalTime(SYSTEMTIME* time) {
    using namespace std::chrono;
    // Read once, so the seconds and the milliseconds belong to the same instant.
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    time->wYear = static_cast<std::uint16_t>(tm.tm_year + 1900);
    time->wMonth = static_cast<std::uint16_t>(tm.tm_mon + 1);
    time->wDayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
    time->wDay = static_cast<std::uint16_t>(tm.tm_mday);
    time->wHour = static_cast<std::uint16_t>(tm.tm_hour);
    time->wMinute = static_cast<std::uint16_t>(tm.tm_min);
    time->wSecond = static_cast<std::uint16_t>(tm.tm_sec);
    time->wMilliseconds = static_cast<std::uint16_t>(
        duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
}

void Sleep(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace platform
