// The floating-point unit's state: round to nearest, 64-bit x87 precision, exceptions masked.
#pragma once
#include <cstdint>

struct FloatState {
    std::uint16_t x87Control;
    std::uint32_t mxcsr;
};

FloatState ReadFloatState();
// Rounding, precision, exception masks and flush modes as the program starts; sticky flags ignored.
bool IsDefaultFloatState(const FloatState& state);
// Debug builds halt with the state when it is not the default; release builds do nothing.
void CheckFloatState();
