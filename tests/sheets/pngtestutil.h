// Test PNGs written with libpng, and readers for the BMP images the chain produces.
#pragma once
#include <png.h>

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdint>
#include <string>
#include <vector>

namespace pngtest {

using Bytes = std::vector<std::uint8_t>;

// Values are in the range of the PNG's own depth, 0 to 2^depth - 1. PackRow neither scales nor
// masks them, so a larger value at 1, 2 or 4 bits would spill into its neighbours.
struct tsample {
    int v[4] = {0, 0, 0, 0}; // grey or index; or red, green, blue; and alpha last when there is one
};
using tpicture = std::vector<std::vector<tsample>>; // rows from the top

inline int Channels(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: case PNG_COLOR_TYPE_PALETTE: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    default: return 4;
    }
}

// Packs samples into PNG row bytes (sub-byte samples high bits first, 16-bit ones big-endian).
inline Bytes PackRow(const std::vector<tsample>& row, int colourType, int depth) {
    const int ch = Channels(colourType);
    Bytes out;
    // The bit buffer belongs to one row, so every row starts on a byte boundary as PNG requires.
    unsigned acc = 0;
    int used = 0;
    for (const tsample& s : row)
        for (int c = 0; c < ch; ++c) {
            const unsigned v = unsigned(s.v[c]);
            if (depth == 16) {
                out.push_back(std::uint8_t(v >> 8));
                out.push_back(std::uint8_t(v));
            } else if (depth == 8) {
                out.push_back(std::uint8_t(v));
            } else {
                // At depth 2 the samples 0, 1, 2, 3 become 00 01 10 11, the byte 0x1B. Depths 1, 2
                // and 4 all divide 8, so the count reaches exactly 8.
                acc = (acc << depth) | v;
                used += depth;
                if (used == 8) out.push_back(std::uint8_t(acc)), acc = 0, used = 0;
            }
        }
    // A part-filled last byte is moved to its high end: the 1-bit samples 1, 0, 1, 1, 0 give
    // 10110, shifted by 3 to 0xB0.
    if (used) out.push_back(std::uint8_t(acc << (8 - used)));
    return out;
}

// Carries the caller's buffer through libpng's io pointer; it does not own it.
struct twritecontext {
    Bytes* out;
};
inline void WriteData(png_structp png, png_bytep data, png_size_t n) {
    auto* ctx = static_cast<twritecontext*>(png_get_io_ptr(png));
    ctx->out->insert(ctx->out->end(), data, data + n);
}
// Bytes in memory need no flushing. With a null function libpng would fall back on its stdio one,
// which takes the io pointer for a FILE.
inline void FlushData(png_structp) {}

inline bool WritePngRaw(png_structp png, png_infop info, std::uint32_t w, std::uint32_t h, int colourType,
                        int depth, const png_color* palette, int paletteCount, bool interlace, png_bytepp rows) {
    // On an error libpng jumps back here and the function returns false. The vectors live in the
    // caller, so the jump skips no destructor.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, w, h, depth, colourType, interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette must be set before png_write_info, which writes it out.
    if (paletteCount > 0) png_set_PLTE(png, info, palette, paletteCount);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

inline Bytes WritePng(const tpicture& pic, int colourType, int depth, const std::vector<png_color>& palette = {},
                      bool interlace = false) {
    Bytes out;
    std::vector<Bytes> packed;
    for (const auto& row : pic) packed.push_back(PackRow(row, colourType, depth));
    std::vector<png_bytep> rows;
    // These pointers lead into packed, which must stay alive and unchanged until the writing is
    // done.
    for (Bytes& r : packed) rows.push_back(r.data());
    twritecontext ctx{&out};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &ctx, WriteData, FlushData);
    // The width comes from the first row, so all rows must have the same length. An empty picture
    // becomes 0 by 0, which libpng refuses.
    const bool ok = WritePngRaw(png, info, std::uint32_t(pic.empty() ? 0 : pic[0].size()), std::uint32_t(pic.size()),
                                colourType, depth, palette.data(), int(palette.size()), interlace, rows.data());
    // Reached after failure as well as success, so both libpng structures are always released.
    png_destroy_write_struct(&png, &info);
    EXPECT_TRUE(ok) << "test PNG could not be written";
    return out;
}

// A plain RGB picture from a colour function of (x, y).
template <class F>
Bytes RgbPng(int w, int h, F colour) {
    tpicture pic(static_cast<std::size_t>(h), std::vector<tsample>(static_cast<std::size_t>(w)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = colour(x, y); // 0xRRGGBB
            // The fourth value is not written, because an RGB row takes only three channels.
            pic[y][x] = {{int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF), 0}};
        }
    return WritePng(pic, PNG_COLOR_TYPE_RGB, 8);
}

// Reading a BMP file image.
inline std::uint32_t U32(const std::uint8_t* p, std::size_t at) {
    // Each byte is widened before the shift, so a top byte of 0x80 or more does not overflow an
    // int. The bytes 36 04 00 00 give 0x436 = 1078.
    return std::uint32_t(p[at]) | std::uint32_t(p[at + 1]) << 8 | std::uint32_t(p[at + 2]) << 16 |
           std::uint32_t(p[at + 3]) << 24;
}
inline std::uint16_t U16(const std::uint8_t* p, std::size_t at) { return std::uint16_t(p[at] | p[at + 1] << 8); }

// Only looks at the bytes, so their owner must outlive it.
struct tbmpview {
    const std::uint8_t* p;
    std::size_t size;
    std::int32_t Width() const { return std::int32_t(U32(p, 18)); }
    std::int32_t Height() const { return std::int32_t(U32(p, 22)); }
    int Bits() const { return U16(p, 28); }
    std::uint32_t Colours() const { return U32(p, 46); }
    std::uint32_t PixelOffset() const { return U32(p, 10); }
    // Rows are rounded up to four bytes: 5 pixels at 8 bits give 71 / 32 = 2, so 8 bytes, and 3
    // pixels at 24 bits give 12.
    std::uint32_t Stride() const { return ((std::uint32_t(Width()) * Bits() + 31) / 32) * 4; }
    // Stored row r (0 is the bottom row).
    const std::uint8_t* StoredRow(int r) const { return p + PixelOffset() + std::size_t(r) * Stride(); }
    // 0xRRGGBB at (x, y) from the top.
    std::uint32_t ColourAt(int x, int y) const {
        // Rows are stored bottom first, so in a picture 3 high the top row is stored row 2.
        const std::uint8_t* row = StoredRow(Height() - 1 - y);
        // A 24-bit pixel holds its colour itself. An 8-bit one is an index into the four-byte
        // entries that follow the 54 header bytes. Both store blue first.
        const std::uint8_t* q = Bits() == 24 ? row + 3 * x : p + 54 + 4 * std::size_t(row[x]);
        return std::uint32_t(q[2]) << 16 | std::uint32_t(q[1]) << 8 | q[0];
    }
};

} // namespace pngtest
