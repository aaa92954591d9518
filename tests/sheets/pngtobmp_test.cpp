/*
 * Builds small PNGs in memory with known pixels, runs them through the BMP converters and checks
 * the result by header field, by byte and by pixel colour. The PngToBmp tests call functions that
 * return a block, from bytes or from a loose file; the DecodePng tests call those that fill a
 * tgmemorystream and report a width and height. Pattern supplies both source pixels and expected
 * colours, while View and StreamView read results back. Resource bytes and the executable folder
 * outlast a single call, so the bytes are kept for the run and the folder is reset by the test
 * that sets it.
 */
#include "sheets/pngtobmp.h"

#include "pngtestutil.h"

#include <zlib.h>

#include "platform/win32/files.h"
#include "platform/win32/resources.h"

#include <filesystem>
#include <fstream>

using namespace pngtest;

namespace {

// The view gets just the raw pointer and the size, so keep the block alive while the view is in
// use. A temporary block lasts to the end of its full expression, which is enough for
// View(PngFileToBmp(name)).Width().
tbmpview View(const tbmpblock& b) { return {b.Data.get(), std::size_t(b.Size)}; }

// 0xRRGGBB, distinct per pixel.
std::uint32_t Pattern(int x, int y) {
    // Pixel (1, 2) gives red 0x13, green 0x2A and blue 0x3F, so 0x132A3F. The factors 3 and 5 are
    // odd, so red repeats after 256 columns and green after 256 rows; a larger picture would hold
    // equal pixels.
    return std::uint32_t((0x10 + 3 * x) & 0xFF) << 16 | std::uint32_t((0x20 + 5 * y) & 0xFF) << 8 |
           std::uint32_t((0x30 + x + 7 * y) & 0xFF);
}

} // namespace

// Every PNG colour type and depth becomes an 8-bit picture with 256 colours or a 24-bit one, with the
// colours it shows kept.
TEST(PngToBmp, ColourTypeAndDepthTable) {
    // offset is where the pixel rows begin: 14 + 40 header bytes make 54, and 256 palette entries
    // of 4 bytes bring that to 1078.
    struct Case {
        const char* name;
        int type, depth;
        int bits;
        std::uint32_t colours, offset;
    };
    const Case cases[] = {
        {"grey 1", PNG_COLOR_TYPE_GRAY, 1, 8, 256, 1078},
        {"grey 2", PNG_COLOR_TYPE_GRAY, 2, 8, 256, 1078},
        {"grey 4", PNG_COLOR_TYPE_GRAY, 4, 8, 256, 1078},
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8, 8, 256, 1078},
        {"grey 16", PNG_COLOR_TYPE_GRAY, 16, 8, 256, 1078},
        {"grey+alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 8, 256, 1078},
        {"grey+alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, 8, 256, 1078},
        {"palette 1", PNG_COLOR_TYPE_PALETTE, 1, 8, 256, 1078},
        {"palette 2", PNG_COLOR_TYPE_PALETTE, 2, 8, 256, 1078},
        {"palette 4", PNG_COLOR_TYPE_PALETTE, 4, 8, 256, 1078},
        {"palette 8", PNG_COLOR_TYPE_PALETTE, 8, 8, 256, 1078},
        {"rgb 8", PNG_COLOR_TYPE_RGB, 8, 24, 0, 54},
        {"rgb 16", PNG_COLOR_TYPE_RGB, 16, 24, 0, 54},
        {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, 24, 0, 54},
        {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, 24, 0, 54},
    };
    // A width of 5 needs row padding in both output formats: 5 bytes grow to 8 in an 8-bit row,
    // and 15 grow to 16 in a 24-bit one.
    const int w = 5, h = 3;
    for (const Case& c : cases) {
        for (bool interlace : {false, true}) {
            const int maxv = (1 << c.depth) - 1;
            // Filled to 2^depth entries for palette types and left empty for the others. The casts
            // wrap for high entries, such as 10 + 7 * 36 = 262, but the pixels below use indices
            // no higher than 8.
            std::vector<png_color> palette;
            if (c.type == PNG_COLOR_TYPE_PALETTE)
                for (int i = 0; i <= maxv; ++i)
                    palette.push_back({png_byte(10 + 7 * i), png_byte(200 - 3 * i), png_byte(i * 11)});
            tpicture pic(h, std::vector<tsample>(w));
            std::vector<std::vector<std::uint32_t>> want(h, std::vector<std::uint32_t>(w));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Keeps k a valid sample at low depths: depth 1 wraps at 2 and depth 2 at 4.
                    // From depth 4 up the limit is 15, which x + 2 * y, at most 8 here, does not
                    // reach.
                    const int k = (x + 2 * y) % (maxv + 1 < 15 ? maxv + 1 : 15);
                    tsample& s = pic[y][x];
                    if (c.type == PNG_COLOR_TYPE_PALETTE) {
                        s.v[0] = k;
                        want[y][x] = std::uint32_t(palette[k].red) << 16 | palette[k].green << 8 | palette[k].blue;
                    } else if (!(c.type & PNG_COLOR_MASK_COLOR)) {
                        // Spreads grey levels over the range. Below 8 bits the factor is 1, so v
                        // is k; at 8 bits it is 255 / 14 = 18; at 16 bits 4099 puts something in
                        // the low byte as well.
                        const int v = c.depth == 16 ? k * 4099 : k * (maxv / (maxv < 15 ? maxv : 14));
                        s.v[0] = v;
                        s.v[1] = maxv - v; // alpha, when there is one: dropped
                        // A 16-bit sample keeps its high byte, so 8 * 4099 = 32792 shows as 128.
                        // Smaller depths are stretched to 0..255, so value 5 at depth 4 shows as 5
                        // * 255 / 15 = 85.
                        const std::uint32_t g = c.depth == 16 ? std::uint32_t(v) >> 8
                                                              : std::uint32_t(v) * 255 / std::uint32_t(maxv);
                        want[y][x] = g << 16 | g << 8 | g;
                    } else {
                        // Multiplying by 257 puts the same value in both bytes of a 16-bit sample,
                        // so its high byte is the expected 8-bit colour.
                        const int scale = c.depth == 16 ? 257 : 1;
                        const int r = 17 * x, g = 40 * y, b = 255 - 9 * (x + y);
                        // The extra 99 changes the low byte without carrying: at x = 4, 68 * 257 +
                        // 99 = 17575, whose high byte is still 68. The 3 is a nearly transparent
                        // alpha for the RGBA types, and want ignores it, so blending with a
                        // background would fail the test.
                        s = {{r * scale + (c.depth == 16 ? 99 : 0), g * scale, b * scale, 3}};
                        want[y][x] = std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
                    }
                }
            const std::string name = std::string(c.name) + (interlace ? " interlaced" : "");
            const Bytes png = WritePng(pic, c.type, c.depth, palette, interlace);
            const tbmpblock bmp = PngMemoryToBmp(png);
            const tbmpview v = View(bmp);
            EXPECT_EQ(v.Bits(), c.bits) << name;
            EXPECT_EQ(v.Colours(), c.colours) << name;
            EXPECT_EQ(v.PixelOffset(), c.offset) << name;
            // The block ends right after the last padded row, with no spare bytes.
            EXPECT_EQ(std::uint32_t(bmp.Size), c.offset + v.Stride() * h) << name;
            EXPECT_EQ(v.Width(), w) << name;
            EXPECT_EQ(v.Height(), h) << name;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) EXPECT_EQ(v.ColourAt(x, y), want[y][x]) << name << " at " << x << "," << y;
            if (c.type == PNG_COLOR_TYPE_PALETTE) { // indices are kept as they are
                // StoredRow counts rows as they lie in the block, bottom row first, so the
                // picture's top row is the last one, h - 1.
                EXPECT_EQ(v.StoredRow(h - 1)[1], pic[0][1].v[0]) << name;
            }
        }
    }
}

// The BMP file image byte for byte: an 8-bit palette picture.
TEST(PngToBmp, EightBitLayoutWithPaletteAndPaddedBottomUpRows) {
    // Four entries, fewer than the 256 the BMP table holds, so the unused part of the table can be
    // checked too.
    const std::vector<png_color> palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 8, 7}};
    tpicture pic = {
        {{{0}}, {{1}}, {{2}}, {{3}}, {{0}}},
        {{{3}}, {{3}}, {{3}}, {{3}}, {{3}}},
        {{{1}}, {{2}}, {{1}}, {{2}}, {{1}}},
    };
    const tbmpblock bmp = PngMemoryToBmp(WritePng(pic, PNG_COLOR_TYPE_PALETTE, 8, palette));
    const std::uint8_t* p = bmp.Data.get();
    // Five index bytes are padded to 8, so the block is 54 + 1024 + 24 = 1102 bytes.
    const std::uint32_t stride = 8, size = 54 + 1024 + 3 * stride;
    ASSERT_EQ(std::uint32_t(bmp.Size), size);
    EXPECT_EQ(p[0], 'B');
    EXPECT_EQ(p[1], 'M');
    EXPECT_EQ(U32(p, 2), size);
    EXPECT_EQ(U32(p, 6), 0u);
    EXPECT_EQ(U32(p, 10), 1078u);
    EXPECT_EQ(U32(p, 14), 40u);
    EXPECT_EQ(U32(p, 18), 5u);
    EXPECT_EQ(U32(p, 22), 3u); // positive: bottom-up
    EXPECT_EQ(U16(p, 26), 1);
    EXPECT_EQ(U16(p, 28), 8);
    EXPECT_EQ(U32(p, 30), 0u); // uncompressed
    // The image size field may be zero because the rows are uncompressed; a reader can work it out
    // from width, height and depth.
    EXPECT_EQ(U32(p, 34), 0u);
    EXPECT_EQ(U32(p, 38), 0u);
    EXPECT_EQ(U32(p, 42), 0u);
    // The count is the full table of 256, not the 4 colours the PNG defines.
    EXPECT_EQ(U32(p, 46), 256u);
    EXPECT_EQ(U32(p, 50), 0u);
    const Bytes table(p + 54, p + 54 + 20);
    // Entries are stored as blue, green, red and a zero byte, so the palette's {9, 8, 7} appears
    // as 7, 8, 9, 0. The last four bytes are entry 4, the first one past the palette.
    EXPECT_EQ(table, (Bytes{0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 7, 8, 9, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(p + 54 + 16, p + 1078), Bytes(1024 - 16, 0)); // entries past the palette are zero
    const Bytes rows(p + 1078, p + size);
    EXPECT_EQ(rows, (Bytes{1, 2, 1, 2, 1, 0, 0, 0, // bottom row first
                           3, 3, 3, 3, 3, 0, 0, 0, //
                           0, 1, 2, 3, 0, 0, 0, 0}));
}

// A 24-bit picture 3 pixels wide: 9 data bytes and 3 zero bytes per row, bottom row first.
TEST(PngToBmp, TwentyFourBitLayoutWithRowPadding) {
    const int h = 2;
    const tbmpblock bmp = PngMemoryToBmp(RgbPng(3, h, [](int x, int y) { return Pattern(x, y); }));
    const std::uint8_t* p = bmp.Data.get();
    // Fatal, because the reads that follow use offsets that need the full 54 + 24 = 78 bytes.
    ASSERT_EQ(bmp.Size, 54 + 12 * h);
    EXPECT_EQ(U32(p, 2), std::uint32_t(54 + 12 * h));
    EXPECT_EQ(U32(p, 10), 54u);
    EXPECT_EQ(U16(p, 28), 24);
    EXPECT_EQ(U32(p, 46), 0u);
    Bytes want;
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < 3; ++x) {
            const std::uint32_t c = Pattern(x, y);
            // Taking the low byte first turns 0xRRGGBB into the blue, green, red order of the
            // file: pixel (0, 1) is 0x102537 and is stored as 37 25 10.
            want.insert(want.end(), {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16)});
        }
        want.insert(want.end(), {0, 0, 0});
    }
    EXPECT_EQ(Bytes(p + 54, p + bmp.Size), want);
}

// Widths 8, 16 and 32 become 64, filled with the bottom-right colour; all others stay as they are.
TEST(PngToBmp, WideningTable) {
    using tconv = tbmpblock (*)(std::span<const std::uint8_t>);
    // at is the first column of the original picture in the widened one. Centring gives (64 -
    // width) / 2, so widths 8, 16 and 32 start at 28, 24 and 16; the left form starts at 0.
    struct Case {
        int width;
        tconv conv;
        const char* name;
        int at; // -1: not widened
    };
    const Case cases[] = {
        {8, PngMemoryToBmpCentred, "centred 8", 28},  {16, PngMemoryToBmpCentred, "centred 16", 24},
        {32, PngMemoryToBmpCentred, "centred 32", 16}, {8, PngMemoryToBmpLeft, "left 8", 0},
        {16, PngMemoryToBmpLeft, "left 16", 0},        {32, PngMemoryToBmpLeft, "left 32", 0},
        {1, PngMemoryToBmpCentred, "centred 1", -1},   {7, PngMemoryToBmpLeft, "left 7", -1},
        {33, PngMemoryToBmpCentred, "centred 33", -1}, {33, PngMemoryToBmpLeft, "left 33", -1},
        {64, PngMemoryToBmpCentred, "centred 64", -1}, {64, PngMemoryToBmpLeft, "left 64", -1},
        {16, PngMemoryToBmp, "plain 16", -1},          {8, PngMemoryToBmp, "plain 8", -1},
    };
    const int h = 5;
    for (const Case& c : cases) {
        const tbmpblock bmp = c.conv(RgbPng(c.width, h, [](int x, int y) { return Pattern(x, y); }));
        const tbmpview v = View(bmp);
        // The fill is taken from the source's last pixel, so it differs for each width in the
        // table.
        const std::uint32_t fill = Pattern(c.width - 1, h - 1);
        EXPECT_EQ(v.Bits(), 24) << c.name;
        EXPECT_EQ(v.Height(), h) << c.name;
        // These rows cover widths next to the widened ones, width 64 itself, and the plain
        // converter, which must leave even 8 and 16 alone.
        if (c.at < 0) {
            ASSERT_EQ(v.Width(), c.width) << c.name;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < c.width; ++x) EXPECT_EQ(v.ColourAt(x, y), Pattern(x, y)) << c.name;
            continue;
        }
        ASSERT_EQ(v.Width(), 64) << c.name;
        // A row of 64 * 3 = 192 bytes is already a multiple of 4, so no padding enters the sum.
        EXPECT_EQ(bmp.Size, 54 + 64 * 3 * h) << c.name;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 64; ++x) {
                // The range is half open: a centred width of 8 covers columns 28 to 35, and column
                // 36 is fill again.
                const bool inside = x >= c.at && x < c.at + c.width;
                EXPECT_EQ(v.ColourAt(x, y), inside ? Pattern(x - c.at, y) : fill)
                    << c.name << " at " << x << "," << y;
            }
    }
}

// Widening resolves the indices to colours, so the result has no colour table even though its
// source was a 1-bit palette picture.
TEST(PngToBmp, WidenedPalettePictureBecomesTwentyFourBit) {
    const std::vector<png_color> palette = {{1, 2, 3}, {200, 100, 50}};
    tpicture pic(2, std::vector<tsample>(16));
    // Both marked pixels use entry 1, 0xC86432; the rest stay at index 0, which is 0x010203. The
    // first shows where the picture starts, the second sets the fill colour.
    pic[0][0] = {{1}};
    pic[1][15] = {{1}}; // bottom-right
    const tbmpblock bmp = PngMemoryToBmpCentred(WritePng(pic, PNG_COLOR_TYPE_PALETTE, 1, palette));
    const tbmpview v = View(bmp);
    EXPECT_EQ(v.Bits(), 24);
    EXPECT_EQ(v.Colours(), 0u);
    EXPECT_EQ(v.Width(), 64);
    EXPECT_EQ(v.ColourAt(0, 0), 0xC86432u);  // fill
    EXPECT_EQ(v.ColourAt(24, 0), 0xC86432u); // the picture's own (0, 0)
    EXPECT_EQ(v.ColourAt(25, 0), 0x010203u);
    EXPECT_EQ(v.ColourAt(63, 1), 0xC86432u);
}

namespace {
// chunkAt is the offset of the chunk's length field. The checksum covers the 4 type bytes and the
// data but not the length, and is stored big-endian after the data. For IHDR at 8 with 13 data
// bytes, it covers bytes 12 to 28 and goes to 29 to 32.
Bytes WithFixedCrc(Bytes png, std::size_t chunkAt) {
    const std::uint32_t len = std::uint32_t(png[chunkAt]) << 24 | png[chunkAt + 1] << 16 | png[chunkAt + 2] << 8 |
                              png[chunkAt + 3];
    const std::uint32_t crc = std::uint32_t(crc32(0, png.data() + chunkAt + 4, len + 4));
    for (int i = 0; i < 4; ++i) png[chunkAt + 8 + len + i] = std::uint8_t(crc >> (24 - 8 * i));
    return png;
}
// Rewrites the header's width and height, then the checksum. Without the second step the header
// would already be refused for its checksum, whatever size it states.
Bytes WithSize(Bytes png, std::uint32_t w, std::uint32_t h) {
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = std::uint8_t(w >> (24 - 8 * i)); // IHDR data starts at 16
        png[20 + i] = std::uint8_t(h >> (24 - 8 * i));
    }
    return WithFixedCrc(std::move(png), 8);
}
} // namespace

// Damaged, cut-short and oversized PNGs raise EPngError and make no block.
TEST(PngToBmp, BadPngsAreRefused) {
    // The XOR term makes the pixels irregular so that they compress badly, leaving enough image
    // data for the cuts below to fall inside it.
    const Bytes good = RgbPng(20, 20, [](int x, int y) { return Pattern(x, y) ^ std::uint32_t(x * y * 7919); });
    ASSERT_GT(good.size(), 100u);
    Bytes badCrc = good;
    // Byte 30 lies in the stored checksum, bytes 29 to 32, so the header fields stay intact and
    // the checksum alone disagrees.
    badCrc[30] ^= 0x40; // inside IHDR's CRC span
    struct Case {
        const char* name;
        Bytes png;
    };
    // The cuts follow the PNG layout: the signature is 8 bytes and IHDR ends at byte 33. The end
    // chunk takes 12 bytes, so dropping 20 also removes the last 8 bytes of the chunk before it.
    std::vector<Case> cases = {
        {"empty", {}},
        {"not a PNG", Bytes(64, 'x')},
        {"signature only", Bytes(good.begin(), good.begin() + 8)},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 20)},
        {"cut before the image data", Bytes(good.begin(), good.begin() + 33)},
        {"cut inside the image data", Bytes(good.begin(), good.begin() + long(good.size() / 2))},
        {"cut just before the end chunk", Bytes(good.begin(), good.end() - 20)},
        {"bad header checksum", badCrc},
        {"4097 pixels wide (the display's cap is 4096)", WithSize(good, 4097, 20)},
        {"4097 pixels high", WithSize(good, 20, 4097)},
        {"8192 x 8192", WithSize(good, 8192, 8192)},
        {"60000 x 60000", WithSize(good, 60000, 60000)},
        {"2^31 - 1 wide", WithSize(good, 0x7FFFFFFF, 1)},
    };
    for (const Case& c : cases) {
        for (auto conv : {PngMemoryToBmp, PngMemoryToBmpCentred}) {
            EXPECT_THROW(conv(c.png), EPngError) << c.name;
        }
    }
    // The undamaged source must still convert, which shows that the refusals come from the changes
    // made to it. Rows of 60 bytes need no padding.
    EXPECT_EQ(PngMemoryToBmp(good).Size, 54 + 60 * 20);
}

// The decoder's cap is the display's largest surface, so every decoded picture can become one.
TEST(PngToBmp, LargestSideIsTheDisplaysLargestSurface) {
    ASSERT_EQ(kMaxDibSide, platform::kMaxSurfaceSide);
    // One row of the maximum width reaches the limit with little memory, and marking the last
    // pixel shows that the row is decoded to its end.
    tpicture wide(1, std::vector<tsample>(std::size_t(kMaxDibSide)));
    wide[0][std::size_t(kMaxDibSide) - 1] = {{5}};
    const tbmpblock bmp = PngMemoryToBmp(WritePng(wide, PNG_COLOR_TYPE_GRAY, 8));
    EXPECT_EQ(View(bmp).Width(), kMaxDibSide);
    EXPECT_EQ(View(bmp).StoredRow(0)[kMaxDibSide - 1], 5);
}

TEST(PngToBmp, FileFormsReadLooseFilesAndReportMissingOnes) {
    namespace fs = std::filesystem;
    // The process id keeps test runs that happen at the same time from sharing a folder.
    const fs::path dir = fs::temp_directory_path() / ("pngtobmp_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "sprite");
    const Bytes png = RgbPng(16, 4, [](int x, int y) { return Pattern(x, y); });
    {
        // The inner scope closes the stream, so the bytes are on disk before the converter opens
        // the file.
        std::ofstream out(dir / "sprite" / "130.png", std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    // Backslashes are ordinary name characters on a POSIX system, so this path opens only if the
    // file layer translates them.
    const std::string windowsStyle = dir.string() + "\\sprite\\130.png";
    EXPECT_EQ(View(PngFileToBmp(windowsStyle)).Width(), 16);
    EXPECT_EQ(View(PngFileToBmpLeft(windowsStyle)).Width(), 64);
    const tbmpblock centred = PngFileToBmpCentred(windowsStyle);
    EXPECT_EQ(View(centred).ColourAt(24, 0), Pattern(0, 0));
    // 131.png is not written, so this is a file error; the half-written 132.png below exists and
    // must give EPngError instead.
    EXPECT_THROW(PngFileToBmp(dir.string() + "/sprite/131.png"), platform::EInOutError);
    {
        std::ofstream cut(dir / "sprite" / "132.png", std::ios::binary);
        cut.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size() / 2));
    }
    EXPECT_THROW(PngFileToBmp(dir.string() + "/sprite/132.png"), EPngError);
    fs::remove_all(dir);
}

namespace {
// Resource bytes stay registered for the whole run.
const Bytes& Keep(Bytes b) {
    // Holds pointers rather than the byte vectors themselves: when kept grows, the pointers move
    // but the Bytes objects stay put, so references returned earlier and data already registered
    // remain valid.
    static std::vector<std::unique_ptr<Bytes>> kept;
    kept.push_back(std::make_unique<Bytes>(std::move(b)));
    return *kept.back();
}
void Register(const std::string& type, int id, const Bytes& bytes) {
    const Bytes& kept = Keep(bytes);
    platform::RegisterResource(type, platform::ResourceName(id), kept.data(), kept.size());
}
tbmpview StreamView(const tgmemorystream& s) {
    // Borrows the stream's block, so use the view before the stream is released or refilled. The
    // size is passed as 0, and the tests call just ColourAt on this view.
    return {static_cast<const std::uint8_t*>(s.Block()), 0};
}
} // namespace

TEST(DecodePng, ResourceEntryPointsFillTheStreamAndReportTheSize) {
    Register("SPRITE", 9130, RgbPng(16, 4, [](int x, int y) { return Pattern(x, y); }));
    using tentry = void (*)(tgmemorystream&, std::int32_t, const std::string&, std::int32_t&, std::int32_t&);
    struct Case {
        const char* name;
        tentry entry;
        std::int32_t width;
        int at;
    };
    for (const Case& c : {Case{"plain", DecodePngResource, 16, 0}, Case{"centred", DecodePngResourceCentred, 64, 24},
                          Case{"left", DecodePngResourceLeft, 64, 0}}) {
        tgmemorystream stream;
        // Starting at -1 shows that the entry point really writes both values.
        std::int32_t w = -1, h = -1;
        c.entry(stream, 9130, "sprite", w, h); // the type compares without regard to case
        EXPECT_EQ(w, c.width) << c.name;
        EXPECT_EQ(h, 4) << c.name;
        ASSERT_NE(stream.Block(), nullptr) << c.name;
        // The stream must be rewound, since the read below expects the signature at the current
        // position.
        EXPECT_EQ(stream.Position(), 0) << c.name;
        EXPECT_EQ(stream.Size(), 54 + c.width * 3 * 4) << c.name;
        std::uint8_t magic[2] = {0, 0};
        stream.ReadBuffer(magic, 2);
        EXPECT_EQ(magic[0], 'B');
        EXPECT_EQ(magic[1], 'M');
        EXPECT_EQ(StreamView(stream).ColourAt(c.at + 3, 2), Pattern(3, 2)) << c.name;
        stream.ReleaseMemory();
        EXPECT_EQ(stream.Block(), nullptr);
    }
}

TEST(DecodePng, MissingResourceGivesNoPictureAndLeavesTheStream) {
    // The stream starts with known memory and a position of 2, so replacing, resizing or rewinding
    // it would show up in the checks below.
    static const std::uint8_t old[4] = {1, 2, 3, 4};
    tgmemorystream stream;
    stream.SetMemory(static_cast<const void*>(old), 4);
    stream.SetPosition(2);
    std::int32_t w = 77, h = 88;
    // A missing resource is not an error here: the call returns normally and reports 0 by 0. A
    // missing loose file, by contrast, raises EInOutError.
    DecodePngResource(stream, 9999, "SPRITE", w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(stream.Block(), old);
    EXPECT_EQ(stream.Size(), 4);
    EXPECT_EQ(stream.Position(), 2);
    // Another type with the same number is another resource.
    Register("OTHER", 9131, RgbPng(2, 2, [](int, int) { return 0u; }));
    DecodePngResourceCentred(stream, 9131, "SPRITE", w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(stream.Block(), old);
}

TEST(DecodePng, UndecodableResourceRaisesAndMakesNoPicture) {
    const Bytes good = RgbPng(8, 8, [](int x, int y) { return Pattern(x, y); });
    // Dropping 30 bytes removes the 12-byte end chunk and the last 18 bytes before it.
    Register("SPRITE", 9132, Bytes(good.begin(), good.begin() + long(good.size()) - 30));
    tgmemorystream stream;
    std::int32_t w = 5, h = 5;
    EXPECT_THROW(DecodePngResourceLeft(stream, 9132, "SPRITE", w, h), EPngError);
    // The sizes are cleared even though the call throws, so a caller that catches the error does
    // not see the old 5 by 5.
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(stream.Block(), nullptr);
}

// The sprite-sheet manager's loose file, named as it names it, beside the executable.
TEST(DecodePng, LooseFileBesideTheExecutable) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("decodepng_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "sprite");
    const Bytes png = RgbPng(32, 3, [](int x, int y) { return Pattern(x, y); });
    {
        std::ofstream out(dir / "sprite" / "135.png", std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    // The folder is used as a plain prefix, so it needs its closing slash.
    platform::SetExeFolder(dir.string() + "/");
    const std::string name = platform::ExeFolder() + "sprite\\" + std::to_string(135) + ".png";
    tgmemorystream stream;
    std::int32_t w = 0, h = 0;
    DecodePngFileCentred(stream, name, w, h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(StreamView(stream).ColourAt(16, 0), Pattern(0, 0));
    // Column 15 is the last fill column before the picture, which starts at (64 - 32) / 2 = 16; it
    // shows the bottom-right pixel (31, 2).
    EXPECT_EQ(StreamView(stream).ColourAt(15, 0), Pattern(31, 2));
    DecodePngFile(stream, name, w, h); // the old block is freed by the new one
    EXPECT_EQ(w, 32);
    DecodePngFileLeft(stream, name, w, h);
    EXPECT_EQ(StreamView(stream).ColourAt(0, 1), Pattern(0, 1));
    stream.ReleaseMemory();
    EXPECT_THROW(DecodePngFile(stream, platform::ExeFolder() + "sprite\\136.png", w, h), platform::EInOutError);
    EXPECT_EQ(w, 0);
    // Restores the empty folder so that later tests in this process do not look in the one removed
    // below.
    platform::SetExeFolder("");
    fs::remove_all(dir);
}
