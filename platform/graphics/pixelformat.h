// The pixel formats the DirectDraw stand-in offers, their masks, conversions and the CPU copy.
#pragma once
#include "platform/graphics/ddraw.h"

#include <cstdint>

namespace platform {

enum class PixelKind { RGB565, XRGB8888, ARGB8888, ARGB1555, ARGB4444 };

struct PixelLayout {
    int bytes;                 // per pixel
    DWORD a, r, g, b;          // masks
    int abits, rbits, gbits, bbits;
    int ashift, rshift, gshift, bshift;
};

const PixelLayout& LayoutOf(PixelKind kind);
DDPIXELFORMAT FormatOf(PixelKind kind);
// The kind whose bit count and masks the format names exactly; false for anything else.
bool KindOfFormat(const DDPIXELFORMAT& format, PixelKind* kind);

// Raw pixel to 0xAARRGGBB, each channel widened by bit replication; no alpha channel reads as 255.
std::uint32_t ToArgb(PixelKind kind, std::uint32_t raw);
// 0xAARRGGBB to a raw pixel, each channel cut to its width (the inverse of ToArgb on its results).
std::uint32_t FromArgb(PixelKind kind, std::uint32_t argb);
// The colour bits a colour key compares: red, green and blue; alpha and unused bits never count.
std::uint32_t KeyMask(PixelKind kind);

std::uint32_t ReadPixel(const std::uint8_t* p, int bytes);
void WritePixel(std::uint8_t* p, int bytes, std::uint32_t value);

struct PixelBuffer {
    std::uint8_t* bits;
    int pitch;
    int width, height;
};

// Copies the block (sx, sy, w, h) of src to (dx, dy) of dst, both of one pixel format and inside
// their buffers; with a key, source pixels whose colour bits equal the key's are skipped.
// The two blocks may overlap in one buffer: the copy acts as if the source went through a temporary.
void CopyBlock(const PixelBuffer& dst, int dx, int dy, const PixelBuffer& src, int sx, int sy, int w, int h,
               PixelKind kind, bool keyed, std::uint32_t key);

} // namespace platform
