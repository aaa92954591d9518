// Keeps the x87 control word and MXCSR as the caller had them across calls into the graphics
// libraries, which may change them.
#pragma once
#include <cstdint>
#include <xmmintrin.h>

namespace platform {

class FpuGuard {
public:
    FpuGuard() {
        __asm__ volatile("fnstcw %0" : "=m"(control_));
        mxcsr_ = _mm_getcsr();
    }
    ~FpuGuard() {
        __asm__ volatile("fldcw %0" : : "m"(control_));
        _mm_setcsr(mxcsr_);
    }
    FpuGuard(const FpuGuard&) = delete;
    FpuGuard& operator=(const FpuGuard&) = delete;

private:
    std::uint16_t control_ = 0;
    std::uint32_t mxcsr_ = 0;
};

} // namespace platform
