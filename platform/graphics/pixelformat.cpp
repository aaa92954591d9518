/*
 * Describes each pixel format as a row of masks, widths and shifts, and builds the conversions and
 * the block copy on that table. Format matching, packing and unpacking look up the row and work
 * from its numbers, so they hold no code for a particular format. CopyBlock moves raw pixels
 * within one format and needs the table only for the pixel size and the key mask.
 */
#include "platform/graphics/pixelformat.h"

#include <cstring>
#include <vector>

namespace platform {

namespace {

// Indexed by the value of PixelKind, so the rows must stay in the order of that enum.
constexpr PixelLayout kLayouts[] = {
    // bytes, masks a r g b, bits a r g b, shifts a r g b
    {2, 0x0000, 0xF800, 0x07E0, 0x001F, 0, 5, 6, 5, 0, 11, 5, 0},
    {4, 0x00000000, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, 8, 8, 8, 0, 16, 8, 0},
    {4, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF, 8, 8, 8, 8, 24, 16, 8, 0},
    {2, 0x8000, 0x7C00, 0x03E0, 0x001F, 1, 5, 5, 5, 15, 10, 5, 0},
    {2, 0xF000, 0x0F00, 0x00F0, 0x000F, 4, 4, 4, 4, 12, 8, 4, 0},
};

std::uint32_t Widen(std::uint32_t v, int bits) {
    if (bits == 0) return 255;
    if (bits >= 8) return v & 0xFF;
    std::uint32_t out = v << (8 - bits);
    // Fills the low bits with copies of the high ones, so full scale becomes 255. Five-bit 22 is
    // shifted to 176, and 176 >> 5 adds 5, giving 181; a one-bit 1 needs several rounds to reach
    // 255.
    for (int have = bits; have < 8; have += bits) out |= out >> have;
    return out & 0xFF;
}

std::uint32_t Channel(std::uint32_t raw, DWORD mask, int shift, int bits) {
    return bits == 0 ? 255 : Widen((raw & mask) >> shift, bits);
}

} // namespace

const PixelLayout& LayoutOf(PixelKind kind) { return kLayouts[static_cast<int>(kind)]; }

DDPIXELFORMAT FormatOf(PixelKind kind) {
    const PixelLayout& l = LayoutOf(kind);
    DDPIXELFORMAT f;
    f.dwFlags = DDPF_RGB | (l.a ? DDPF_ALPHAPIXELS : 0);
    f.dwRGBBitCount = static_cast<DWORD>(l.bytes * 8);
    f.dwRBitMask = l.r;
    f.dwGBitMask = l.g;
    f.dwBBitMask = l.b;
    f.dwRGBAlphaBitMask = l.a;
    return f;
}

bool KindOfFormat(const DDPIXELFORMAT& f, PixelKind* kind) {
    if (!(f.dwFlags & DDPF_RGB) || (f.dwFlags & (DDPF_FOURCC | DDPF_PALETTEINDEXED8))) return false;
    // An alpha mask counts only when its flag is set, so 32-bit RGB with a leftover mask still
    // matches XRGB8888.
    const DWORD alpha = (f.dwFlags & DDPF_ALPHAPIXELS) ? f.dwRGBAlphaBitMask : 0;
    for (int i = 0; i < static_cast<int>(std::size(kLayouts)); ++i) {
        const PixelLayout& l = kLayouts[i];
        if (f.dwRGBBitCount == static_cast<DWORD>(l.bytes * 8) && f.dwRBitMask == l.r && f.dwGBitMask == l.g &&
            f.dwBBitMask == l.b && alpha == l.a) {
            *kind = static_cast<PixelKind>(i);
            return true;
        }
    }
    // On failure kind is left untouched.
    return false;
}

std::uint32_t ToArgb(PixelKind kind, std::uint32_t raw) {
    const PixelLayout& l = LayoutOf(kind);
    return Channel(raw, l.a, l.ashift, l.abits) << 24 | Channel(raw, l.r, l.rshift, l.rbits) << 16 |
           Channel(raw, l.g, l.gshift, l.gbits) << 8 | Channel(raw, l.b, l.bshift, l.bbits);
}

std::uint32_t FromArgb(PixelKind kind, std::uint32_t argb) {
    const PixelLayout& l = LayoutOf(kind);
    auto pack = [](std::uint32_t v8, int bits, int shift) -> std::uint32_t {
        // Keeps the top bits: red 181 in RGB565 becomes 181 >> 3 = 22, then 22 << 11 = 0xB000. A
        // channel the format lacks adds nothing, so its bits come out zero.
        return bits == 0 ? 0 : (v8 >> (8 - bits)) << shift;
    };
    return pack(argb >> 24 & 0xFF, l.abits, l.ashift) | pack(argb >> 16 & 0xFF, l.rbits, l.rshift) |
           pack(argb >> 8 & 0xFF, l.gbits, l.gshift) | pack(argb & 0xFF, l.bbits, l.bshift);
}

std::uint32_t KeyMask(PixelKind kind) {
    const PixelLayout& l = LayoutOf(kind);
    return l.r | l.g | l.b;
}

std::uint32_t ReadPixel(const std::uint8_t* p, int bytes) {
    // Bytes are joined lowest first, which works at any alignment. Any size other than 2 reads
    // four bytes.
    if (bytes == 2) return static_cast<std::uint32_t>(p[0] | p[1] << 8);
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void WritePixel(std::uint8_t* p, int bytes, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    if (bytes == 4) {
        p[2] = static_cast<std::uint8_t>(v >> 16);
        p[3] = static_cast<std::uint8_t>(v >> 24);
    }
}

void CopyBlock(const PixelBuffer& dst, int dx, int dy, const PixelBuffer& src, int sx, int sy, int w, int h,
               PixelKind kind, bool keyed, std::uint32_t key) {
    if (w <= 0 || h <= 0) return;
    const int bytes = LayoutOf(kind).bytes;
    const std::size_t rowBytes = static_cast<std::size_t>(w) * bytes;
    // Same buffer: take the source rows out first, so overlap never reads copied pixels.
    std::vector<std::uint8_t> temp;
    const std::uint8_t* from = src.bits + static_cast<std::ptrdiff_t>(sy) * src.pitch + sx * bytes;
    std::ptrdiff_t fromPitch = src.pitch;
    if (src.bits == dst.bits) {
        temp.resize(rowBytes * h);
        for (int y = 0; y < h; ++y) std::memcpy(temp.data() + rowBytes * y, from + y * fromPitch, rowBytes);
        from = temp.data();
        // The saved rows lie back to back: three 2-byte pixels are 6 bytes apart, whatever the
        // source pitch was.
        fromPitch = static_cast<std::ptrdiff_t>(rowBytes);
    }
    const std::uint32_t mask = KeyMask(kind);
    // Both key and pixel are masked, so in XRGB8888 the key 0x00FF00FF also matches the pixel
    // 0x80FF00FF.
    const std::uint32_t keyBits = key & mask;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* s = from + y * fromPitch;
        std::uint8_t* d = dst.bits + static_cast<std::ptrdiff_t>(dy + y) * dst.pitch + dx * bytes;
        if (!keyed) {
            std::memcpy(d, s, rowBytes);
            continue;
        }
        for (int x = 0; x < w; ++x, s += bytes, d += bytes) {
            const std::uint32_t v = ReadPixel(s, bytes);
            // A skipped pixel leaves the destination as it was; a written one keeps its raw value,
            // alpha bits included.
            if ((v & mask) != keyBits) WritePixel(d, bytes, v);
        }
    }
}

} // namespace platform
