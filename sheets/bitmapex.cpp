/*
 * Turns a device-independent bitmap into the bytes of a BMP file. Assign takes over the picture
 * and settles its colour count; SaveToMemory then lays out a 14-byte file header, the 40-byte
 * information header, the colours and the pixels in one new block. The count in biClrUsed sets
 * both the table's length and the pixel offset, so the two cannot disagree.
 */
#include "sheets/bitmapex.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

// Shifting the bytes out gives the little-endian order BMP needs, whatever the host's own order.
void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

} // namespace

void tbitmapex::Assign(tinternaldib picture) {
    dib_ = std::move(picture);
    const int bits = dib_.BitCount();
    // SaveToMemory writes exactly biClrUsed entries, so a zero count would leave an indexed
    // picture without colours. 8 bits become 256; 24 bits stay at 0 and get no table.
    if (dib_.Header().biClrUsed == 0 && (bits == 1 || bits == 4 || bits == 8)) dib_.Header().biClrUsed = 1u << bits;
}

tbmpblock tbitmapex::SaveToMemory() const {
    const tbitmapinfoheader& h = dib_.Header();
    const std::uint32_t colours = h.biClrUsed;
    // Summed in 64 bits so that the limit is tested before narrowing. A 64 x 10 picture at 24 bits
    // gives 54 + 0 + 1920 = 1974.
    const std::int64_t fileSize = 54 + 4 * std::int64_t(colours) + std::int64_t(dib_.ImageSize());
    if (fileSize > std::numeric_limits<std::int32_t>::max()) throw std::range_error("bitmap too large for a BMP image");

    tbmpblock block;
    block.Size = static_cast<std::int32_t>(fileSize);
    block.Data = std::make_unique<std::uint8_t[]>(std::size_t(fileSize)); // zero-filled
    std::uint8_t* p = block.Data.get();

    Put16(p + 0, 0x4D42); // "BM"
    Put32(p + 2, std::uint32_t(fileSize));
    Put32(p + 6, 0);
    Put32(p + 10, 54 + 4 * colours);

    std::uint8_t* ih = p + 14;
    Put32(ih + 0, h.biSize);
    Put32(ih + 4, std::uint32_t(h.biWidth));
    Put32(ih + 8, std::uint32_t(h.biHeight));
    Put16(ih + 12, h.biPlanes);
    Put16(ih + 14, h.biBitCount);
    Put32(ih + 16, h.biCompression);
    Put32(ih + 20, h.biSizeImage);
    Put32(ih + 24, std::uint32_t(h.biXPelsPerMeter));
    Put32(ih + 28, std::uint32_t(h.biYPelsPerMeter));
    Put32(ih + 32, h.biClrUsed);
    Put32(ih + 36, h.biClrImportant);

    std::uint8_t* table = p + 54;
    // The count must not exceed 256, the size of the colour table.
    for (std::uint32_t i = 0; i < colours; ++i) {
        const trgbquad& q = dib_.ColourTable()[i];
        table[4 * i + 0] = q.rgbBlue;
        table[4 * i + 1] = q.rgbGreen;
        table[4 * i + 2] = q.rgbRed;
        table[4 * i + 3] = 0;
    }
    if (!dib_.Pixels().empty()) std::memcpy(table + 4 * colours, dib_.Pixels().data(), dib_.Pixels().size());
    return block;
}
