// Surfaces against the DirectDraw stand-in: BMP loading and saving, single pixels, clipped copies,
// texture formats and the keepers.
#include "display/lumexsurface.h"
#include "display/lumexsurfacekeeper.h"
#include "display/lumextexture.h"
#include "display/lumextexturekeeper.h"
#include "tests/display/lumexkit.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace lumexkit;

namespace {

// Each test starts with a 640 x 480 windowed display that already has its DirectDraw object and
// device, so the bodies can use lumex and its back buffer straight away.
class SurfaceTest : public LumexFixture {
protected:
    // The order matters: the base fixture first, then the display object, then its creation, then
    // the windowed mode. A failed ASSERT here keeps googletest from running the test body, so no
    // test goes on with a null device.
    void SetUp() override {
        LumexFixture::SetUp();
        Make();
        Create();
        lumex->InitializeWindowedMode(640, 480);
        ASSERT_NE(lumex->DirectDraw, nullptr);
        ASSERT_NE(lumex->Device, nullptr);
    }
    // Uses EXPECT because the ASSERT macros only compile in functions returning void; a missing
    // surface is reported but the object is still returned. The surface is given a raw pointer to
    // the display, and as a local of the test it is gone before TearDown runs.
    std::unique_ptr<TLumexSurface> Plain(int w, int h, std::uint32_t key = 0) {
        auto s = std::make_unique<TLumexSurface>(lumex.get(), w, h, key);
        EXPECT_NE(s->Surface, nullptr);
        return s;
    }
    // Fills every pixel with MakeColor(255, r(x, y), g(x, y), 0).
    template <class F>
    void Fill(TLumexGenSurface& s, F colour) {
        // One lock covers the whole picture, since SetPixel works through a lock the caller
        // already holds. What colour(x, y) returns goes to SetPixel unchanged, so it must already
        // be in the format of this surface, usually from its MakeColor. A failed ASSERT leaves
        // only Fill; the calling test continues.
        DDSURFACEDESC2 desc;
        ASSERT_EQ(s.Lock(&desc), 0);
        for (int y = 0; y < s.Height; ++y)
            for (int x = 0; x < s.Width; ++x) s.SetPixel(x, y, colour(x, y));
        ASSERT_EQ(s.Unlock(), 0);
    }
    // The picture's colour at (x, y) as $00BBGGRR.
    static std::uint32_t Colour(TLumexGenSurface& s, int x, int y) { return s.PixelToColor(s.GetPixel(x, y)) & 0xFFFFFF; }
};

// Pixel of a test picture: red = x * 16, green = row * 16 (the file's row), blue 0x40.
std::uint32_t Grad24(int x, int row) {
    // The value is 0xRRGGBB, while Colour() gives 0xBBGGRR, so expected values have red and blue
    // swapped: x = 3, row = 2 makes 0x302040 here and reads back as 0x402030. The steps of 16 stay
    // within a byte up to 15.
    return 0x40 | (static_cast<std::uint32_t>(row * 16) << 8) | (static_cast<std::uint32_t>(x * 16) << 16);
}

} // namespace

TEST_F(SurfaceTest, PlainSurfacesShareTheBackBufferFormat) {
    // A plain surface takes its pixel layout from the back buffer, which lets other tests compare
    // colours between the two. The clip rectangle starts out as the full surface, with right and
    // bottom exclusive.
    auto s = Plain(8, 4);
    EXPECT_EQ(s->Width, 8);
    EXPECT_EQ(s->Height, 4);
    EXPECT_EQ(s->BytesPerPixel(), lumex->BackBuffer->BytesPerPixel());
    EXPECT_EQ(s->ChannelFormat.R.Mask, lumex->BackBuffer->ChannelFormat.R.Mask);
    EXPECT_EQ(s->ClipRect.right, 8);
    EXPECT_EQ(s->ClipRect.bottom, 4);
}

TEST_F(SurfaceTest, LoadBMPByDepth) {
    // 32-bit keeps its fourth byte as alpha; 24, 16 and 8 bits load opaque (1-5-5-5 with its top bit).
    auto tex = std::make_unique<TLumexTexture>(lumex.get(), 16, 16, 0, "ARGB8888");
    // The wanted values below include the alpha byte, so they only hold if the texture really got
    // an 8-bit alpha channel.
    ASSERT_EQ(tex->ChannelFormat.A.Mask, 0xFF000000u);
    // Full table of 256 entries with 4 bytes each. Only entry 7 is coloured, so a wrong index or
    // stride would give black.
    std::vector<std::uint8_t> table(1024, 0);
    table[4 * 7 + 0] = 0x33; // blue
    table[4 * 7 + 1] = 0x22; // green
    table[4 * 7 + 2] = 0x11; // red
    // PixelToColor puts red lowest, so the file's 0x112233 becomes 0x332211 below the alpha. In
    // the 16-bit cases a 5-bit channel is widened by repeating its top bits: 16 gives 0x84, 31
    // gives 0xFF. With the top bit clear the alpha is 0.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bmp;
        std::uint32_t want; // PixelToColor of every pixel
    } cases[] = {
        {"32", MakeBMP(16, 16, 32, [](int, int) { return 0x7F112233u; }), 0x7F332211},
        {"24", MakeBMP(16, 16, 24, [](int, int) { return 0x112233u; }), 0xFF332211},
        {"16 top bit", MakeBMP(16, 16, 16, [](int, int) { return 0x8000u | (31u << 10) | 31u; }), 0xFFFF00FF},
        {"16 clear", MakeBMP(16, 16, 16, [](int, int) { return 16u << 5; }), 0x00008400},
        {"8", MakeBMP(16, 16, 8, [](int, int) { return 7u; }, 256, table), 0xFF332211},
    };
    for (const Case& c : cases) {
        auto stream = AsStream(c.bmp);
        // The same texture is loaded again for each case. Neighbouring cases want different
        // values, so a load that changed nothing would fail.
        tex->LoadBMP(stream);
        EXPECT_EQ(tex->PixelToColor(tex->GetPixel(0, 0)), c.want) << c.name;
        EXPECT_EQ(tex->PixelToColor(tex->GetPixel(15, 15)), c.want) << c.name;
    }
}

TEST_F(SurfaceTest, LoadBMPRowsLandBottomUp) {
    struct Case {
        const char* name;
        int fileHeight;
        // Expected green of surface line y (the file's row), -1 where the line stays as it was.
        int rowAt[4];
    } cases[] = {
        {"same", 4, {3, 2, 1, 0}},
        {"taller: its lowest rows only", 6, {3, 2, 1, 0}},
        {"shorter: from the bottom, top lines untouched", 2, {-1, -1, 1, 0}},
        {"top-down: read bottom-up, so upside down", -4, {3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        // A fresh surface per case, filled with pure blue (0xFF0000 from Colour), so that a line
        // the loader skips is told apart from one it wrote, whose blue is 0x40.
        auto s = Plain(4, 4);
        Fill(*s, [&](int, int) { return s->MakeColor(255, 0, 0, 0xFF); });
        auto stream = AsStream(MakeBMP(4, c.fileHeight, 24, Grad24));
        s->LoadBMP(stream);
        for (int y = 0; y < 4; ++y) {
            // Column 3 has red 3 * 16 = 0x30. For file row 2 the wanted value is 0x400000 | 0x2000
            // | 0x30 = 0x402030; a rowAt of -1 wants the blue fill.
            const std::uint32_t want = c.rowAt[y] < 0 ? 0xFF0000 : (0x400000 | (c.rowAt[y] * 16) << 8 | 0x30);
            EXPECT_EQ(Colour(*s, 3, y), want) << c.name << " line " << y;
        }
    }
}

TEST_F(SurfaceTest, LoadBMPWiderOrNarrowerPicture) {
    auto s = Plain(4, 2);
    Fill(*s, [&](int, int) { return s->MakeColor(255, 0, 0, 0xFF); });
    // Seven pixels take 21 bytes, padded to 24 in the file. The loader must step over the three
    // unused pixels and the padding, or the next row would start in the wrong place.
    auto wide = AsStream(MakeBMP(7, 2, 24, Grad24));
    s->LoadBMP(wide);
    EXPECT_EQ(Colour(*s, 3, 1), 0x400030u);
    // Loaded over the wide picture without a refill, so column 2 must still show that picture's
    // red, 2 * 16 = 0x20, and not the blue fill.
    auto narrow = AsStream(MakeBMP(2, 2, 24, Grad24));
    s->LoadBMP(narrow);
    EXPECT_EQ(Colour(*s, 1, 1), 0x400010u);
    EXPECT_EQ(Colour(*s, 2, 1), 0x400020u) << "columns beyond the picture stay as they were";
}

TEST_F(SurfaceTest, LoadBMPRefusesBadFilesAndLeavesTheSurface) {
    LogScope log;
    auto good = MakeBMP(4, 4, 24, Grad24);
    // Copies the good file and overwrites one header field, so each case is wrong in one place
    // only. The flag picks a 32-bit field (width at 18, height at 22) or a 16-bit one (type at 0,
    // bit count at 28).
    auto patched = [&](std::size_t at, std::uint32_t v, bool wide) {
        auto b = good;
        if (wide) Put32(b, at, v);
        else Put16(b, at, v);
        return b;
    };
    // The cuts at 10 and 40 bytes fall inside the 14-byte file header and the 40-byte info header
    // behind it. The most negative height has no positive counterpart in 32 bits, so it cannot
    // simply be negated like that of another top-down picture.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bmp;
        const char* line;
    } cases[] = {
        {"empty", {}, "ビットマップの読みこみ中に、エラーが発生しました"},
        {"file header cut", std::vector<std::uint8_t>(good.begin(), good.begin() + 10), "ビットマップの読みこみ中に、エラーが発生しました"},
        {"type BA", patched(0, 0x4142, false), "不正なBMPファイルです"},
        {"info header cut", std::vector<std::uint8_t>(good.begin(), good.begin() + 40), "LoadBMP中に、読み込みエラーが発生しました"},
        {"4 bits", patched(28, 4, false), "色数が8ビット～32ビットの範囲のビットマップを、LoadBMPには指定してください(Error Code(1))"},
        {"33 bits", patched(28, 33, false), "色数が8ビット～32ビットの範囲"},
        {"width 0", patched(18, 0, true), "不正なBMPファイルです"},
        {"width negative", patched(18, 0xFFFFFFF0u, true), "不正なBMPファイルです"},
        {"width huge", patched(18, 0x7FFFFFFFu, true), "不正なBMPファイルです"},
        {"height 0", patched(22, 0, true), "不正なBMPファイルです"},
        {"height huge", patched(22, 0x40000000u, true), "不正なBMPファイルです"},
        {"height most negative", patched(22, 0x80000000u, true), "不正なBMPファイルです"},
    };
    for (const Case& c : cases) {
        auto s = Plain(4, 4);
        Fill(*s, [&](int, int) { return s->MakeColor(255, 0, 0, 0xFF); });
        // Restarted after the surface is made and filled, so that the count of lines below covers
        // the load alone.
        log.Restart();
        auto stream = AsStream(c.bmp);
        s->LoadBMP(stream);
        EXPECT_TRUE(log.Has(c.line)) << c.name;
        // A refusal is reported exactly once, and the two opposite corners then show that no row
        // was written before the header was rejected.
        EXPECT_EQ(log.Lines().size(), 1u) << c.name;
        EXPECT_EQ(Colour(*s, 0, 0), 0xFF0000u) << c.name;
        EXPECT_EQ(Colour(*s, 3, 3), 0xFF0000u) << c.name;
    }
}

TEST_F(SurfaceTest, LoadBMPCutInTheRowsKeepsTheRowsRead) {
    LogScope log;
    auto s = Plain(4, 4);
    Fill(*s, [&](int, int) { return s->MakeColor(255, 0, 0, 0xFF); });
    auto bmp = MakeBMP(4, 4, 24, Grad24);
    bmp.resize(54 + 12 * 2 + 5); // two rows of 12 bytes and a bit
    auto stream = AsStream(bmp);
    s->LoadBMP(stream);
    EXPECT_TRUE(log.Has("LoadBMP中に、読み込みエラーが発生しました"));
    EXPECT_EQ(Colour(*s, 3, 3), 0x400030u);
    EXPECT_EQ(Colour(*s, 3, 2), 0x401030u);
    EXPECT_EQ(Colour(*s, 3, 1), 0xFF0000u);
    // The error path has to release the lock it took for the rows.
    EXPECT_FALSE(s->Locked);
    s->SetPixel(0, 0, 0); // the surface is usable (unlocked) afterwards
}

TEST_F(SurfaceTest, LoadBMPShortColourTableReadsAsZeros) {
    // An 8-bit picture whose file ends before its colour table would: entries past the end are black.
    std::vector<std::uint8_t> table(8, 0);
    // Entries are blue, green, red and a spare byte, so offset 2 of entry 1 is its red.
    table[4 + 2] = 0xEE; // entry 1: red
    // Index 1 is inside the two-entry table. Index 200 would sit at 54 + 4 * 200 = 854, past the
    // end of this small file.
    auto bmp = MakeBMP(4, 1, 8, [](int x, int) { return x == 0 ? 1u : 200u; }, 2, table);
    ASSERT_LT(bmp.size(), 54u + 1024u);
    auto s = Plain(4, 1);
    // The fill has green and blue at full, so the black expected at x = 1 can only come from the
    // loader.
    Fill(*s, [&](int, int) { return s->MakeColor(255, 0, 0xFF, 0xFF); });
    auto stream = AsStream(bmp);
    s->LoadBMP(stream);
    EXPECT_EQ(Colour(*s, 0, 0), 0x0000EEu);
    EXPECT_EQ(Colour(*s, 1, 0), 0x000000u);
}

TEST_F(SurfaceTest, PixelsOutsideTheSurface) {
    LogScope log;
    auto s = Plain(4, 3);
    Fill(*s, [&](int x, int y) { return s->MakeColor(255, static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 40), 0); });
    // One step over each edge, plus the far corner. With a size of 4 x 3, x = 4 and y = 3 are the
    // first positions outside.
    struct Case {
        int x, y;
    } outside[] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {4, 3}};
    for (const Case& c : outside) {
        // Clears the lines of the previous case, which would otherwise satisfy both checks again.
        log.Restart();
        EXPECT_EQ(s->GetPixel(c.x, c.y), 0u);
        EXPECT_TRUE(log.Has("サーフェス外のピクセルを参照しようとしました"));
        s->SetPixel(c.x, c.y, 0xFFFFFFFF);
        EXPECT_TRUE(log.Has("サーフェス外のピクセルを変更しようとしました"));
    }
    // Every pixel is compared, because a stray write could land elsewhere in the picture, for
    // instance on a neighbouring line. Pixel (3, 2) should still be 120 | 80 << 8 = 0x5078.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Colour(*s, x, y), static_cast<std::uint32_t>((x * 40) | (y * 40) << 8));
    // While locked the pixel routines use the caller's lock.
    DDSURFACEDESC2 desc;
    // Covers both paths: reading and writing under a lock held by the test, then reading again
    // after Unlock, when GetPixel has to manage without it.
    ASSERT_EQ(s->Lock(&desc), 0);
    s->SetPixel(1, 1, s->MakeColor(255, 1, 2, 3));
    EXPECT_EQ(s->GetPixel(1, 1), s->MakeColor(255, 1, 2, 3));
    ASSERT_EQ(s->Unlock(), 0);
    EXPECT_EQ(s->GetPixel(1, 1), s->MakeColor(255, 1, 2, 3));
}

TEST_F(SurfaceTest, DrawClippedAgainstTheDestinationClip) {
    // Source: 100 x 50, red = x, green = y. Destination: a 640 x 480 plain surface.
    auto src = Plain(1000, 50);
    // Red wraps every 256 columns, as the source is 1000 wide; the source columns checked below go
    // up to 100 and stay unambiguous. Blue 1 marks copied pixels against the destination's blue
    // 0xFF.
    Fill(*src, [&](int x, int y) { return src->MakeColor(255, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 1); });
    // Cutting at the left or top moves the source start by the same amount. With x = -30 and 100
    // columns, source columns 30 to 99 land on 0 to 69. With x = -100 and 1000 columns, both sides
    // are cut: source column 100 lands on 0 and the last one written is 639. Swapped corners draw
    // like the ordered rectangle, ending at 5 + 99 = 104.
    struct Case {
        const char* name;
        RECT rect;
        int x, y;
        bool copies;
        int firstX, firstY;     // destination pixel of the first copied source pixel
        int sourceX, sourceY;   // that source pixel
        int lastX;              // last destination column written on that line
    } cases[] = {
        {"inside", {0, 0, 100, 50}, 10, 10, true, 10, 10, 0, 0, 109},
        {"over the left edge", {0, 0, 100, 50}, -30, 10, true, 0, 10, 30, 0, 69},
        {"wider than the clip", {0, 0, 1000, 10}, -100, 0, true, 0, 0, 100, 0, 639},
        {"over the top edge", {0, 0, 100, 50}, 0, -20, true, 0, 0, 0, 20, 99},
        {"over the right edge", {0, 0, 100, 50}, 600, 0, true, 600, 0, 0, 0, 639},
        {"swapped corners", {100, 50, 0, 0}, 5, 5, true, 5, 5, 0, 0, 104},
        {"wholly left", {0, 0, 10, 10}, -20, 0, false, 0, 0, 0, 0, 0},
        {"wholly above", {0, 0, 10, 10}, 0, -20, false, 0, 0, 0, 0, 0},
        {"at the right edge", {0, 0, 10, 10}, 640, 0, false, 0, 0, 0, 0, 0},
        {"below", {0, 0, 10, 10}, 0, 481, false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto dst = Plain(640, 480);
        const std::uint32_t blank = dst->MakeColor(255, 0, 0, 0xFF);
        Fill(*dst, [&](int, int) { return blank; });
        const HRESULT r = TLumexGenSurface::DrawClipped(*dst, *src, c.x, c.y, c.rect, DDBLTFAST_NOCOLORKEY);
        // A copy that falls wholly outside the clip also returns 0: nothing to draw is not an
        // error.
        EXPECT_EQ(r, 0) << c.name;
        if (!c.copies) {
            // A sample of columns in the top 20 lines, where these small rectangles would show up
            // if clamped to the edge instead of dropped.
            bool untouched = true;
            for (int y = 0; y < 20 && untouched; ++y)
                for (int x : {0, 1, 9, 10, 639}) untouched = untouched && dst->GetPixel(x, y) == blank;
            EXPECT_TRUE(untouched) << c.name;
            continue;
        }
        EXPECT_EQ(Colour(*dst, c.firstX, c.firstY), static_cast<std::uint32_t>(c.sourceX | c.sourceY << 8 | 1 << 16)) << c.name;
        EXPECT_NE(dst->GetPixel(c.lastX, c.firstY), blank) << c.name;
        // The neighbours are read only where they exist. GetPixel outside the surface gives 0,
        // which is not the blank colour and would fail the check.
        if (c.lastX < 639) {
            EXPECT_EQ(dst->GetPixel(c.lastX + 1, c.firstY), blank) << c.name;
        }
        if (c.firstX > 0) {
            EXPECT_EQ(dst->GetPixel(c.firstX - 1, c.firstY), blank) << c.name;
        }
    }
}

TEST_F(SurfaceTest, DrawToBackBufferUsesTheColourKey) {
    auto src = Plain(4, 1);
    const std::uint32_t key = src->MakeColor(255, 0, 0, 0);
    // The key is a pixel value in the source's own format, the same value that Fill puts at x = 1.
    src->SetColorKey(key);
    Fill(*src, [&](int x, int) { return x == 1 ? key : src->MakeColor(255, 0xFF, 0, 0); });
    TLumexGenSurface& back = *lumex->BackBuffer;
    const std::uint32_t blank = back.MakeColor(255, 0, 0xFF, 0);
    for (int x = 0; x < 8; ++x) back.SetPixel(x, 0, blank);
    // Source column x lands on x + 2, so the key pixel at 1 falls on 3 and the red ones around it
    // on 2 and 4.
    EXPECT_EQ(src->DrawToBackBuffer(2, 0, RECT{0, 0, 4, 1}, DDBLTFAST_SRCCOLORKEY), 0);
    EXPECT_EQ(Colour(back, 2, 0), 0x0000FFu);
    EXPECT_EQ(back.GetPixel(3, 0), blank) << "the key colour is not copied";
    EXPECT_EQ(Colour(back, 4, 0), 0x0000FFu);
}

TEST_F(SurfaceTest, TextureFormatPreferenceOnTheDevice) {
    LogScope log;
    // The device lists A8R8G8B8, R5G6B5, A1R5G5B5 and A4R4G4B4.
    struct Case {
        const char* list;
        std::uint32_t alpha, red;
        const char* line;
    } cases[] = {
        {"ARGB8888;ARGB6666;ARGB4444", 0xFF000000, 0xFF0000, "第1希望 : ARGB8888 に合致"},
        {"ARGB6666;ARGB4444", 0xF000, 0x0F00, "第2希望 : ARGB4444 に合致"},
        {"ARGB6666;RGB565", 0, 0xF800, "第2希望 : RGB565 に合致"},
        {"RGB565;ARGB8888", 0, 0xF800, "第1希望 : RGB565 に合致"},
        {"RGB555", 0x8000, 0x7C00, "第1希望 : RGB555 に合致"},
    };
    for (const Case& c : cases) {
        log.Restart();
        TLumexTexture t(lumex.get(), 16, 16, 0, c.list);
        EXPECT_EQ(t.ChannelFormat.A.Mask, c.alpha) << c.list;
        EXPECT_EQ(t.ChannelFormat.R.Mask, c.red) << c.list;
        EXPECT_TRUE(log.Has(c.line)) << c.list;
        EXPECT_TRUE(log.Has("列挙されたテクスチャフォーマット...BitCount=32 Mask=(ff000000,00ff0000,0000ff00,000000ff)"));
        EXPECT_TRUE(log.Has("PixelFormat: AMask="));
    }
    // With no match a surface is still created in the default format, and the fallback is logged.
    // An empty list is treated the same way as unknown names.
    for (const char* none : {"ARGB888", "", "YUV2"}) {
        log.Restart();
        TLumexTexture t(lumex.get(), 16, 16, 0, none);
        EXPECT_NE(t.Surface, nullptr);
        EXPECT_TRUE(log.Has("希望のテクスチャフォーマットが見つかりませんでした。デフォルトのフォーマットを使用します")) << none;
    }
}

TEST_F(SurfaceTest, SaveBMPOfTheBackBufferOpensAsA24BitBMP) {
    TLumexGenSurface& back = *lumex->BackBuffer;
    DDSURFACEDESC2 desc;
    ASSERT_EQ(back.Lock(&desc), 0); // one lock: the back buffer is read back from the renderer on each
    // Only the outer three columns on each side are written. Red and green keep the low byte of x
    // and y, so x = 637 gives 125.
    for (int y = 0; y < 480; y += 1)
        for (int x : {0, 1, 2, 637, 638, 639})
            back.SetPixel(x, y, back.MakeColor(255, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0x5A));
    ASSERT_EQ(back.Unlock(), 0);
    const std::string path = ScratchFolder() + "snap.bmp";
    back.SaveBMP(path);
    const auto b = ReadFile(path);
    ASSERT_GE(b.size(), 54u);
    // 1920 bytes is already a multiple of four, so there is no padding here and the file must be
    // 54 + 480 * 1920 = 921654 bytes.
    const std::uint32_t row = 640 * 3;
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(Get32(b, 2), 54 + 480 * row);
    EXPECT_EQ(b.size(), 54 + 480 * row);
    EXPECT_EQ(Get32(b, 6), 0u);
    EXPECT_EQ(Get32(b, 10), 54u);
    EXPECT_EQ(Get32(b, 14), 40u);
    EXPECT_EQ(Get32(b, 18), 640u);
    EXPECT_EQ(Get32(b, 22), 480u);
    EXPECT_EQ(Get16(b, 26), 1);
    EXPECT_EQ(Get16(b, 28), 24);
    EXPECT_EQ(Get32(b, 30), 0u);
    EXPECT_EQ(Get32(b, 34), 480 * row);
    EXPECT_EQ(Get32(b, 46), 0u);
    // Bottom-up rows of blue, green, red, as the back buffer's format gives them back.
    ASSERT_EQ(back.Lock(&desc), 0);
    for (int y : {0, 1, 239, 479})
        for (int x : {0, 2, 639}) {
            const std::uint32_t c = back.PixelToColor(back.GetPixel(x, y));
            const std::size_t at = 54 + static_cast<std::size_t>(479 - y) * row + static_cast<std::size_t>(x) * 3;
            EXPECT_EQ(b[at], static_cast<std::uint8_t>(c >> 16)) << x << "," << y;
            EXPECT_EQ(b[at + 1], static_cast<std::uint8_t>(c >> 8)) << x << "," << y;
            EXPECT_EQ(b[at + 2], static_cast<std::uint8_t>(c)) << x << "," << y;
        }
    // It loads back into a surface of the same size as the same picture.
    auto copy = Plain(640, 480);
    copy->LoadFromFile(path);
    for (int y : {0, 5, 479})
        for (int x : {1, 638}) EXPECT_EQ(Colour(*copy, x, y), Colour(back, x, y)) << x << "," << y;
    ASSERT_EQ(back.Unlock(), 0);
}

TEST_F(SurfaceTest, SaveBMPPadsRowsToFourBytes) {
    // These widths need 1, 2, 3 and 1 bytes of padding: 3, 6, 9 and 15 bytes of pixels become rows
    // of 4, 8, 12 and 16.
    for (int width : {1, 2, 3, 5}) {
        auto s = Plain(width, 2);
        Fill(*s, [&](int x, int y) { return s->MakeColor(255, static_cast<std::uint8_t>(10 + x), static_cast<std::uint8_t>(20 + y), 30); });
        const std::string path = ScratchFolder() + "pad.bmp";
        s->SaveBMP(path);
        const auto b = ReadFile(path);
        const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t(3);
        ASSERT_EQ(b.size(), 54 + 2 * row) << width;
        EXPECT_EQ(Get32(b, 34), 2 * row);
        for (int line = 0; line < 2; ++line)
            for (std::size_t pad = static_cast<std::size_t>(width) * 3; pad < row; ++pad)
                EXPECT_EQ(b[54 + static_cast<std::size_t>(line) * row + pad], 0) << width;
        const std::uint32_t c = s->PixelToColor(s->GetPixel(width - 1, 1));
        EXPECT_EQ(b[54 + static_cast<std::size_t>(width - 1) * 3 + 2], static_cast<std::uint8_t>(c)) << width;
    }
}

namespace {
// A display whose screen depth the test chooses.
class DepthLumex : public TLumex {
public:
    using TLumex::TLumex;
    // Can be changed between saves, so one display and one surface serve every depth case.
    int depth = 32;
    int GetDisplayBitDepth() override { return depth; }
};
} // namespace

TEST_F(LumexFixture, SaveBMPFileDepthFollowsTheDisplay) {
    LogScope log;
    // Built on the base fixture because the display has to be this class from the start;
    // SurfaceTest would already have made an ordinary one.
    auto* display = Make<DepthLumex>();
    Create();
    display->InitializeWindowedMode(64, 32);
    auto s = std::make_unique<TLumexSurface>(display, 3, 2, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) s->SetPixel(x, y, s->MakeColor(255, static_cast<std::uint8_t>(x + 1), 0, 0));
    // Three pixels are 9 bytes, padded to 12, for two rows at 24 bits. At 8 bits a row is 3 padded
    // to 4, behind 54 + 256 * 4 = 1078 bytes of headers and colour table. A 16-bit display still
    // saves 24 bits.
    struct Case {
        int depth;
        std::size_t size; // 0: the file stays empty
        int bits;
        std::uint32_t colours, offset;
    } cases[] = {
        {32, 54 + 2 * 12, 24, 0, 54},
        {16, 54 + 2 * 12, 24, 0, 54},
        {8, 1078 + 2 * 4, 8, 256, 1078},
        {4, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        display->depth = c.depth;
        log.Restart();
        // The path is reused, so the size 0 wanted for depth 4 also means that the 1086 bytes of
        // the 8-bit file before it were truncated.
        const std::string path = ScratchFolder() + "depth.bmp";
        s->SaveBMP(path);
        const auto b = ReadFile(path);
        // An ASSERT, as the field reads below need a file that is at least as long as its headers.
        ASSERT_EQ(b.size(), c.size) << c.depth;
        if (c.size == 0) {
            EXPECT_TRUE(log.Has("TLumexGenSurface.SaveBMPの実行に失敗しました、サポートしていない色モードです。"));
            continue;
        }
        EXPECT_EQ(Get16(b, 28), c.bits) << c.depth;
        EXPECT_EQ(Get32(b, 10), c.offset) << c.depth;
        EXPECT_EQ(Get32(b, 46), c.colours) << c.depth;
        EXPECT_EQ(Get32(b, 2), c.size) << c.depth;
    }
    s.reset();
}

TEST_F(SurfaceTest, SaveBMPToAFolderThatIsNotThereLogs) {
    LogScope log;
    auto s = Plain(2, 2);
    // The failure must end in a log line naming the full path; an exception leaving SaveBMP would
    // fail the test.
    s->SaveBMP(ScratchFolder() + "missing/x.bmp");
    EXPECT_TRUE(log.Has("ファイル" + ScratchFolder() + "missing/x.bmpを作れません"));
}
