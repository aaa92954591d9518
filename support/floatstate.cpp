#include "support/floatstate.h"

#include "platform/win32/dialogs.h"

#include <cstdio>

FloatState ReadFloatState() {
    FloatState s{};
    __asm__ volatile("fnstcw %0" : "=m"(s.x87Control));
    __asm__ volatile("stmxcsr %0" : "=m"(s.mxcsr));
    return s;
}

bool IsDefaultFloatState(const FloatState& s) {
    // x87: all six exceptions masked, 64-bit precision (PC = 11), round to nearest (RC = 00).
    const bool x87 = (s.x87Control & 0x0F3Fu) == 0x033Fu;
    // SSE: all six exceptions masked, round to nearest, no flush-to-zero, no denormals-are-zero.
    const bool sse = (s.mxcsr & 0xFFC0u) == 0x1F80u;
    return x87 && sse;
}

void CheckFloatState() {
#ifndef NDEBUG
    const FloatState s = ReadFloatState();
    if (!IsDefaultFloatState(s)) {
        char text[96];
        std::snprintf(text, sizeof text, "floating-point state changed: x87 control %04x, mxcsr %08x",
                      static_cast<unsigned>(s.x87Control), static_cast<unsigned>(s.mxcsr));
        platform::Halt(3, text);
    }
#endif
}
