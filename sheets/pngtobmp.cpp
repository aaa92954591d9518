/*
 * Decodes PNG data from memory, a resource or a file into an 8- or 24-bit bitmap and turns that
 * into a BMP file image. The public functions differ only in source, destination and widening;
 * they all meet in Decode, and those that yield a BMP then pass through ToBmp, which may pad
 * narrow pictures to 64 columns. libpng reports errors by long jump, which the small helpers turn
 * into a false result, and Decode turns that into an EPngError. Stream outputs are handed over
 * last, after decoding has succeeded.
 */
#include "sheets/pngtobmp.h"

#include "platform/win32/files.h"
#include "platform/win32/resources.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Where libpng reads from, and the text of its last error.
struct tpngcontext {
    // Used only while file is null. The bytes are borrowed and must outlive the decoding.
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
    std::FILE* file = nullptr;
    char message[200] = "damaged PNG";
};

void ReadData(png_structp png, png_bytep out, png_size_t n) {
    auto* ctx = static_cast<tpngcontext*>(png_get_io_ptr(png));
    if (ctx->file) {
        if (std::fread(out, 1, n, ctx->file) != n) png_error(png, "PNG file ends early");
        return;
    }
    // pos never passes the end, so this subtraction cannot wrap, whereas pos + n could. png_error
    // does not return, so the copy below runs only with enough data.
    if (n > ctx->bytes.size() - ctx->pos) png_error(png, "PNG data ends early");
    std::memcpy(out, ctx->bytes.data() + ctx->pos, n);
    ctx->pos += n;
}

// libpng requires that an error handler never returns. The text is saved first, then the jump
// lands in whichever of ReadHeader, Prepare or ReadRows is running; each sets its own target
// because one set by a function that has returned is no longer valid.
void OnError(png_structp png, png_const_charp text) {
    auto* ctx = static_cast<tpngcontext*>(png_get_error_ptr(png));
    std::snprintf(ctx->message, sizeof ctx->message, "PNG: %s", text ? text : "error");
    png_longjmp(png, 1);
}

// Warnings are dropped and decoding goes on.
void OnWarning(png_structp, png_const_charp) {}

struct tpngheader {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    int paletteCount = 0;
    png_color palette[256];
};

// The functions that libpng may leave with a long jump hold nothing that needs destroying.
bool ReadHeader(png_structp png, png_infop info, tpngheader* h) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    int interlace = 0;
    png_get_IHDR(png, info, &h->width, &h->height, &h->bitDepth, &h->colourType, &interlace, nullptr, nullptr);
    if (h->colourType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &entries, &count) && entries && count > 0) {
            h->paletteCount = count > 256 ? 256 : count;
            std::memcpy(h->palette, entries, sizeof(png_color) * std::size_t(h->paletteCount));
        }
    }
    return true;
}

// Transformations to one byte per index or grey level, or blue-green-red triples; the row size.
bool Prepare(png_structp png, png_infop info, const tpngheader* h, png_size_t* rowBytes) {
    if (setjmp(png_jmpbuf(png))) return false;
    if (h->bitDepth == 16) png_set_strip_16(png);
    // Packed palette indexes are only spread out, so index 5 stays 5. Grey levels are also scaled
    // to the full range: a 2-bit 2 becomes 170.
    if (h->bitDepth < 8) {
        if (h->colourType == PNG_COLOR_TYPE_PALETTE)
            png_set_packing(png);
        else
            png_set_expand_gray_1_2_4_to_8(png);
    }
    // Alpha is dropped, not blended: a transparent pixel shows whatever colour is stored under it.
    if (h->colourType & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
    if (h->colourType == PNG_COLOR_TYPE_RGB || h->colourType == PNG_COLOR_TYPE_RGB_ALPHA) png_set_bgr(png);
    png_set_interlace_handling(png);
    // Must follow the transformations above, so that the row size asked for next describes the
    // converted rows.
    png_read_update_info(png, info);
    *rowBytes = png_get_rowbytes(png, info);
    return true;
}

bool ReadRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    return true;
}

tinternaldib Decode(tpngcontext& ctx) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, OnError, OnWarning);
    if (!png) throw EPngError("PNG: out of memory");
    png_infop info = png_create_info_struct(png);
    // Frees the libpng structures on return and on each throw below, including the one for a
    // missing info structure.
    struct tguard {
        png_structp png;
        png_infop info;
        ~tguard() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    } guard{png, info};
    if (!info) throw EPngError("PNG: out of memory");
    png_set_read_fn(png, &ctx, ReadData);

    auto header = std::make_unique<tpngheader>();
    if (!ReadHeader(png, info, header.get())) throw EPngError(ctx.message);
    // Checked before Allocate, which ends the program on a refused shape; the exception here can
    // be caught.
    if (header->width < 1 || header->height < 1 || header->width > png_uint_32(kMaxDibSide) ||
        header->height > png_uint_32(kMaxDibSide))
        throw EPngError("PNG: picture of " + std::to_string(header->width) + " x " + std::to_string(header->height) +
                        " pixels is larger than " + std::to_string(kMaxDibSide) + " on a side");

    // Grey pictures, with or without alpha, lack the colour bit and are stored like palette ones,
    // one byte per pixel.
    const bool indexed = header->colourType == PNG_COLOR_TYPE_PALETTE || !(header->colourType & PNG_COLOR_MASK_COLOR);
    const int bits = indexed ? 8 : 24;
    png_size_t rowBytes = 0;
    if (!Prepare(png, info, header.get(), &rowBytes)) throw EPngError(ctx.message);
    // libpng writes rowBytes into each row of the bitmap, so a longer row would run over into the
    // next one or past the end.
    if (rowBytes != png_size_t(header->width) * png_size_t(bits / 8)) throw EPngError("PNG: unexpected row layout");

    const auto width = static_cast<std::int32_t>(header->width);
    const auto height = static_cast<std::int32_t>(header->height);
    tinternaldib dib;
    dib.Allocate(width, height, bits, 0);
    if (header->colourType == PNG_COLOR_TYPE_PALETTE) {
        // Entries past the PNG's palette stay black from Allocate.
        for (int i = 0; i < header->paletteCount; ++i)
            dib.ColourTable()[i] = {header->palette[i].blue, header->palette[i].green, header->palette[i].red, 0};
    } else if (indexed) {
        for (int i = 0; i < 256; ++i)
            dib.ColourTable()[i] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
    }

    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    // PNG rows come top first, the bitmap is stored bottom first: with a height of 10, PNG row 0
    // goes to stored row 9. The pointers hold only as long as dib is not allocated again.
    for (std::int32_t y = 0; y < height; ++y) rows[std::size_t(y)] = dib.Row(y);
    if (!ReadRows(png, rows.data())) throw EPngError(ctx.message);
    return dib;
}

// The colour at (x, y) from the top, as blue, green, red.
trgbquad PixelAt(const tinternaldib& bmp, std::int32_t x, std::int32_t y) {
    const std::uint8_t* row = bmp.Row(y);
    switch (bmp.BitCount()) {
    case 24: return {row[3 * x], row[3 * x + 1], row[3 * x + 2], 0};
    case 8: return bmp.ColourTable()[row[x]];
    // The left pixel of a pair is in the high half of the byte.
    case 4: return bmp.ColourTable()[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F];
    // The leftmost pixel is the top bit: x = 10 is in byte 1, shifted down by 5.
    default: return bmp.ColourTable()[(row[x / 8] >> (7 - x % 8)) & 1];
    }
}

void Pad(tinternaldib& bitmap, bool centred) {
    const std::int32_t w = bitmap.Width();
    const std::int32_t h = bitmap.Height();
    // The bottom right pixel supplies the colour of the added columns.
    const trgbquad fill = PixelAt(bitmap, w - 1, h - 1);
    // A centred picture 16 wide starts at column 24 and fills columns 24 to 39.
    const std::int32_t at = centred ? (64 - w) / 2 : 0;
    tinternaldib wide;
    wide.Allocate(64, h, 24, 0);
    for (std::int32_t y = 0; y < h; ++y) {
        std::uint8_t* out = wide.Row(y);
        for (std::int32_t x = 0; x < 64; ++x) {
            const std::int32_t sx = x - at;
            const trgbquad c = sx >= 0 && sx < w ? PixelAt(bitmap, sx, y) : fill;
            out[3 * x] = c.rgbBlue;
            out[3 * x + 1] = c.rgbGreen;
            out[3 * x + 2] = c.rgbRed;
        }
    }
    // Replaced only now, because PixelAt reads the old picture throughout the loop.
    bitmap = std::move(wide);
}

enum class twidening { none, centred, left };

tbmpblock ToBmp(tinternaldib picture, twidening widening) {
    const std::int32_t w = picture.Width();
    // Only widths of 8, 16 and 32 are padded; one of 24 passes unchanged even when widening is
    // asked for.
    if (widening != twidening::none && (w == 8 || w == 16 || w == 32)) Pad(picture, widening == twidening::centred);
    tbitmapex bitmap;
    bitmap.Assign(std::move(picture));
    return bitmap.SaveToMemory();
}

tbmpblock FromMemory(std::span<const std::uint8_t> png, twidening widening) {
    return ToBmp(DecodePngToDib(png), widening);
}

tbmpblock FromFile(const std::string& fileName, twidening widening) {
    return ToBmp(DecodePngFileToDib(fileName), widening);
}

std::int32_t HeaderInt32(const tbmpblock& b, std::size_t at) {
    const std::uint8_t* p = b.Data.get() + at;
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                     std::uint32_t(p[3]) << 24);
}

// Hands the BMP image to the stream and reports its size from the information header.
void Deliver(tgmemorystream& stream, tbmpblock block, std::int32_t& width, std::int32_t& height) {
    // The file header takes 14 bytes and the information header's size field 4, so the width is at
    // 18 and the height at 22. They are read before the block gives its data away, and after
    // padding, so a widened picture reports 64.
    const std::int32_t w = HeaderInt32(block, 18);
    const std::int32_t h = HeaderInt32(block, 22);
    const std::int32_t size = block.Size;
    stream.SetMemory(std::move(block.Data), size);
    stream.SetPosition(0);
    width = w;
    height = h;
}

void FromResource(tgmemorystream& stream, std::int32_t id, const std::string& type, std::int32_t& width,
                  std::int32_t& height, twidening widening) {
    // Cleared first, so a missing resource gives 0 × 0 and leaves the stream as it was.
    width = 0;
    height = 0;
    const platform::ResourceData res = platform::FindResource(type, platform::ResourceName(id));
    if (!res.found) return;
    Deliver(stream, ToBmp(DecodePngToDib(res.bytes), widening), width, height);
}

void FromLooseFile(tgmemorystream& stream, const std::string& fileName, std::int32_t& width, std::int32_t& height,
                   twidening widening) {
    width = 0;
    height = 0;
    // Unlike a missing resource, a file that cannot be opened raises EInOutError; the size then
    // stays 0 × 0 and the stream is untouched.
    Deliver(stream, FromFile(fileName, widening), width, height);
}

} // namespace

tinternaldib DecodePngToDib(std::span<const std::uint8_t> png) {
    tpngcontext ctx;
    ctx.bytes = png;
    return Decode(ctx);
}

tinternaldib DecodePngFileToDib(const std::string& fileName) {
    const std::string path = platform::MapPath(fileName);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) throw platform::EInOutError("Cannot open file \"" + fileName + "\"", errno);
    tpngcontext ctx;
    ctx.file = file.get();
    return Decode(ctx);
}

// There is no width test here as in ToBmp: a picture 100 wide is cut to its columns 18 to 81.
void PadBitmapCentred(tinternaldib& bitmap) { Pad(bitmap, true); }
void PadBitmapLeft(tinternaldib& bitmap) { Pad(bitmap, false); }

tbmpblock PngMemoryToBmp(std::span<const std::uint8_t> png) { return FromMemory(png, twidening::none); }
tbmpblock PngMemoryToBmpCentred(std::span<const std::uint8_t> png) { return FromMemory(png, twidening::centred); }
tbmpblock PngMemoryToBmpLeft(std::span<const std::uint8_t> png) { return FromMemory(png, twidening::left); }
tbmpblock PngFileToBmp(const std::string& fileName) { return FromFile(fileName, twidening::none); }
tbmpblock PngFileToBmpCentred(const std::string& fileName) { return FromFile(fileName, twidening::centred); }
tbmpblock PngFileToBmpLeft(const std::string& fileName) { return FromFile(fileName, twidening::left); }

void DecodePngResource(tgmemorystream& stream, std::int32_t id, const std::string& resourceType, std::int32_t& width,
                       std::int32_t& height) {
    FromResource(stream, id, resourceType, width, height, twidening::none);
}
void DecodePngResourceCentred(tgmemorystream& stream, std::int32_t id, const std::string& resourceType,
                              std::int32_t& width, std::int32_t& height) {
    FromResource(stream, id, resourceType, width, height, twidening::centred);
}
void DecodePngResourceLeft(tgmemorystream& stream, std::int32_t id, const std::string& resourceType,
                           std::int32_t& width, std::int32_t& height) {
    FromResource(stream, id, resourceType, width, height, twidening::left);
}
void DecodePngFile(tgmemorystream& stream, const std::string& fileName, std::int32_t& width, std::int32_t& height) {
    FromLooseFile(stream, fileName, width, height, twidening::none);
}
void DecodePngFileCentred(tgmemorystream& stream, const std::string& fileName, std::int32_t& width,
                          std::int32_t& height) {
    FromLooseFile(stream, fileName, width, height, twidening::centred);
}
void DecodePngFileLeft(tgmemorystream& stream, const std::string& fileName, std::int32_t& width,
                       std::int32_t& height) {
    FromLooseFile(stream, fileName, width, height, twidening::left);
}
