// PNG pictures to BMP file images: decoding, widening of narrow pictures to 64 pixels, and the
// entry points the sprite-sheet manager loads its pictures through.
#pragma once
#include "platform/win32/exceptions.h"
#include "sheets/bitmapex.h"
#include "sheets/internaldib.h"
#include "support/gm.h"

#include <cstdint>
#include <span>
#include <string>

// A PNG that cannot be decoded (damaged, cut short, or larger than the display's largest surface on a side).
class EPngError : public platform::Exception {
public:
    using platform::Exception::Exception;
};

// Decodes a PNG into a bottom-up bitmap: 24 bits for RGB and RGB with alpha (the alpha is dropped),
// 8 bits with a colour table for palette, grey and grey with alpha. Sides are checked before any
// pixel memory is taken. Raises EPngError.
tinternaldib DecodePngToDib(std::span<const std::uint8_t> png);
// The same from a file; a file that cannot be opened raises platform::EInOutError.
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

// Entry points of the sprite-sheet manager. On success the stream holds the BMP file image at
// position 0 (ReleaseMemory frees it) and width and height are the picture's. A resource that is
// not there leaves the stream as it was and width and height 0; so does a PNG that cannot be
// decoded, whose exception passes on. Resource names are "#" and the decimal id.
void DecodePngResource(tgmemorystream& stream, std::int32_t id, const std::string& resourceType,
                       std::int32_t& width, std::int32_t& height);
void DecodePngResourceCentred(tgmemorystream& stream, std::int32_t id, const std::string& resourceType,
                              std::int32_t& width, std::int32_t& height);
void DecodePngResourceLeft(tgmemorystream& stream, std::int32_t id, const std::string& resourceType,
                           std::int32_t& width, std::int32_t& height);
// The file must exist (the caller checks); '\' in the name is a folder separator.
void DecodePngFile(tgmemorystream& stream, const std::string& fileName, std::int32_t& width, std::int32_t& height);
void DecodePngFileCentred(tgmemorystream& stream, const std::string& fileName, std::int32_t& width,
                          std::int32_t& height);
void DecodePngFileLeft(tgmemorystream& stream, const std::string& fileName, std::int32_t& width,
                       std::int32_t& height);
