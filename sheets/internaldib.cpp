/*
 * Gives a bitmap its shape: checks it, then resets header, colour table and pixels together so
 * that they agree.
 */
#include "sheets/internaldib.h"

#include "platform/win32/dialogs.h"

#include <cstdlib>
#include <string>

tinternaldib::tinternaldib() { Allocate(1, 1, 8, 2); }

void tinternaldib::Allocate(std::int32_t width, std::int32_t height, int bitCount, std::uint32_t coloursUsed) {
    // Widened before negating, because the lowest 32-bit value has no positive counterpart.
    const std::int64_t magnitude = height < 0 ? -std::int64_t(height) : height;
    const bool depthOk = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24;
    if (width < 1 || width > kMaxDibSide || magnitude < 1 || magnitude > kMaxDibSide || !depthOk ||
        coloursUsed > 256)
        platform::Halt(EXIT_FAILURE, "bitmap shape refused: " + std::to_string(width) + " x " +
                                         std::to_string(height) + ", " + std::to_string(bitCount) + " bits");
    width_ = width;
    height_ = static_cast<std::int32_t>(magnitude);
    header_ = tbitmapinfoheader{};
    header_.biWidth = width;
    header_.biHeight = height;
    header_.biBitCount = static_cast<std::uint16_t>(bitCount);
    header_.biClrUsed = coloursUsed;
    colours_.fill(trgbquad{});
    // Rows include their padding: 5 pixels of 24 bits need 15 bytes and take 16.
    pixels_.assign(std::size_t(magnitude) * StrideOf(width, bitCount), 0);
}
