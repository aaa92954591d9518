// PNG pictures to BMP file images: decoding, widening of narrow pictures to 64 pixels, and the
// entry points the sprite-sheet manager loads its pictures through.
#pragma once
#include "sheets/bitmapex.h"
#include "sheets/internaldib.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

// A PNG that cannot be decoded (damaged, cut short, or larger than 8192 pixels on a side).
class EPngError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decodes a PNG into a bottom-up bitmap: 24 bits for RGB and RGB with alpha (the alpha is dropped),
// 8 bits with a colour table for palette, grey and grey with alpha. Sides are checked before any
// pixel memory is taken. Raises EPngError.
tinternaldib DecodePngToDib(std::span<const std::uint8_t> png);
// The same from a file; a file that cannot be opened raises std::system_error.
tinternaldib DecodePngFileToDib(const std::string& fileName);

// Widens the picture to 64 pixels, filled with its bottom-right colour; the result has 24 bits.
void PadBitmapCentred(tinternaldib& bitmap); // at x = (64 - width) div 2
void PadBitmapLeft(tinternaldib& bitmap);    // at x = 0

// PNG to BMP file image. The widening forms widen pictures exactly 8, 16 or 32 pixels wide.
tbmpblock PngMemoryToBmp(std::span<const std::uint8_t> png);
tbmpblock PngMemoryToBmpCentred(std::span<const std::uint8_t> png);
tbmpblock PngMemoryToBmpLeft(std::span<const std::uint8_t> png);
tbmpblock PngFileToBmp(const std::string& fileName);
tbmpblock PngFileToBmpCentred(const std::string& fileName);
tbmpblock PngFileToBmpLeft(const std::string& fileName);
