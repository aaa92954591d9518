// One device-independent bitmap: its 40-byte information header, a 256-entry colour table and the
// pixel rows, stored bottom-up for a positive height, each row padded to four bytes.
#pragma once
#include "platform/graphics/ddraw.h"

#include <array>
#include <cstdint>
#include <vector>

struct tbitmapinfoheader {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0; // uncompressed RGB
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

struct trgbquad {
    std::uint8_t rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};

// The largest side a picture may have: the largest surface the display makes.
constexpr std::int32_t kMaxDibSide = platform::kMaxSurfaceSide;

class tinternaldib {
public:
    // A new bitmap: 1 × 1 pixels, 8 bits per pixel, 2 colours used.
    tinternaldib();

    // New blank pixels and colour table of this shape. A shape outside the rules (width 1..4096,
    // height ±1..4096, 1, 4, 8 or 24 bits, 0..256 colours) ends the program.
    void Allocate(std::int32_t width, std::int32_t height, int bitCount, std::uint32_t coloursUsed);

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; } // magnitude of the header's height
    int BitCount() const { return header_.biBitCount; }
    std::uint32_t Stride() const { return StrideOf(width_, header_.biBitCount); }
    std::uint32_t ImageSize() const { return static_cast<std::uint32_t>(pixels_.size()); }

    tbitmapinfoheader& Header() { return header_; }
    const tbitmapinfoheader& Header() const { return header_; }
    std::array<trgbquad, 256>& ColourTable() { return colours_; }
    const std::array<trgbquad, 256>& ColourTable() const { return colours_; }

    // Row r as stored (row 0 is the bottom row of a bottom-up bitmap).
    std::uint8_t* StoredRow(std::int32_t r) { return pixels_.data() + std::size_t(r) * Stride(); }
    const std::uint8_t* StoredRow(std::int32_t r) const { return pixels_.data() + std::size_t(r) * Stride(); }
    // Row y counted from the top of the picture.
    std::uint8_t* Row(std::int32_t y) { return StoredRow(TopDownToStored(y)); }
    const std::uint8_t* Row(std::int32_t y) const { return StoredRow(TopDownToStored(y)); }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

    static std::uint32_t StrideOf(std::int32_t width, int bitCount) {
        return ((std::uint32_t(width) * std::uint32_t(bitCount) + 31) / 32) * 4;
    }

private:
    std::int32_t TopDownToStored(std::int32_t y) const { return header_.biHeight > 0 ? height_ - 1 - y : y; }

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    tbitmapinfoheader header_;
    std::array<trgbquad, 256> colours_{};
    std::vector<std::uint8_t> pixels_;
};
