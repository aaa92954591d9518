// Pixel formats: channel analysis, colour packing and unpacking, texture format preferences.
#include "display/lumexgensurface.h"
#include "display/lumextexture.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Builds an RGB format from its bit count and its masks, in the order alpha, red, green, blue. A
// nonzero alpha mask also sets DDPF_ALPHAPIXELS, so flag and mask agree.
DDPIXELFORMAT Format(DWORD bits, DWORD a, DWORD r, DWORD g, DWORD b) {
    DDPIXELFORMAT f;
    f.dwFlags = DDPF_RGB | (a ? DDPF_ALPHAPIXELS : 0);
    f.dwRGBBitCount = bits;
    f.dwRGBAlphaBitMask = a;
    f.dwRBitMask = r;
    f.dwGBitMask = g;
    f.dwBBitMask = b;
    return f;
}

const DDPIXELFORMAT kRGB565 = Format(16, 0, 0xF800, 0x07E0, 0x001F);
const DDPIXELFORMAT kXRGB8888 = Format(32, 0, 0xFF0000, 0xFF00, 0xFF);
// Differs from kXRGB8888 only in the alpha mask and its flag, so the pair isolates the handling of
// alpha.
const DDPIXELFORMAT kARGB8888 = Format(32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF);
const DDPIXELFORMAT kARGB1555 = Format(16, 0x8000, 0x7C00, 0x03E0, 0x001F);
const DDPIXELFORMAT kARGB4444 = Format(16, 0xF000, 0x0F00, 0x00F0, 0x000F);

} // namespace

// Loss is 8 minus the mask's width, held at 0 or above, and shift is the position of its lowest
// set bit. 0xF800 has five bits starting at bit 11, giving 3 and 11; an empty mask gives 8 and 32.
TEST(LumexChannels, AnalysisGivesMaskLossAndShift) {
    struct Case {
        std::uint32_t mask;
        int loss, shift;
    } cases[] = {
        {0xF800, 3, 11}, {0x07E0, 2, 5},  {0x001F, 3, 0},   {0xFF000000, 0, 24}, {0x8000, 7, 15},
        {0x0F00, 4, 8},  {0, 8, 32},      {0x3FF00000, 0, 20} /* ten bits: loss never below 0 */,
    };
    for (const Case& c : cases) {
        const TLumexChannel ch = TLumexGenSurface::AnalyseChannel(c.mask);
        EXPECT_EQ(ch.Mask, c.mask);
        EXPECT_EQ(ch.Loss, c.loss) << std::hex << c.mask;
        EXPECT_EQ(ch.Shift, c.shift) << std::hex << c.mask;
    }
}

// Packing drops the low bits a channel has no room for and unpacking returns them as zero, so
// white through 565 comes back as F8, FC, F8. In 1555 alpha keeps its top bit only: 0x7F packs to
// 0, while 255 packs to 1 and unpacks to 0x80.
TEST(LumexChannels, MakeColorAndPixelToColorPerFormat) {
    struct Case {
        const char* name;
        DDPIXELFORMAT format;
        std::uint8_t a, r, g, b;
        std::uint32_t pixel;  // MakeColor(a, r, g, b)
        std::uint32_t colour; // PixelToColor(pixel): red low, alpha high
    } cases[] = {
        {"565 white", kRGB565, 0, 255, 255, 255, 0xFFFF, 0x00F8FCF8},
        {"565 alpha ignored", kRGB565, 255, 0x12, 0x34, 0x56, (0x12 >> 3 << 11) | (0x34 >> 2 << 5) | (0x56 >> 3),
         0x00500010 | (0x34 & 0xFC) << 8},
        {"x888", kXRGB8888, 255, 0x11, 0x22, 0x33, 0x112233, 0x00332211},
        {"8888", kARGB8888, 0x80, 0x11, 0x22, 0x33, 0x80112233, 0x80332211},
        {"1555 opaque", kARGB1555, 255, 255, 0, 255, 0x8000 | 0x7C00 | 0x1F, 0x80F800F8},
        {"1555 clear", kARGB1555, 0x7F, 8, 8, 8, 0x0421, 0x00080808},
        {"4444", kARGB4444, 0xF0, 0xA0, 0x50, 0x10, 0xFA51, 0xF01050A0},
    };
    for (const Case& c : cases) {
        TLumexGenSurface s(nullptr, nullptr, 1, 1);
        // Sets up the channels that both conversions use, so it must come first.
        s.AnalysePixelFormat(c.format);
        EXPECT_EQ(s.MakeColor(c.a, c.r, c.g, c.b), c.pixel) << c.name;
        EXPECT_EQ(s.PixelToColor(c.pixel), c.colour) << c.name;
    }
}

TEST(LumexChannels, BytesPerPixelFollowsTheDescription) {
    TLumexGenSurface s(nullptr, nullptr, 1, 1);
    s.Description.ddpfPixelFormat = kRGB565;
    EXPECT_EQ(s.BytesPerPixel(), 2);
    s.Description.ddpfPixelFormat = kXRGB8888;
    EXPECT_EQ(s.BytesPerPixel(), 4);
    // Only the flags change; the bit count is still 32, so a result of 1 shows that the palette
    // flag decides.
    s.Description.ddpfPixelFormat.dwFlags = DDPF_PALETTEINDEXED8;
    EXPECT_EQ(s.BytesPerPixel(), 1);
}

TEST(LumexTexturePreference, SplitTrimsAndDropsEmptyEntries) {
    using V = std::vector<std::string>;
    EXPECT_EQ(TLumexTexture::SplitPreferenceList("ARGB8888;ARGB6666;ARGB4444"), (V{"ARGB8888", "ARGB6666", "ARGB4444"}));
    // Five parts come from this split; the empty ones and the lone blank are dropped, and the
    // other two are trimmed and keep their order.
    EXPECT_EQ(TLumexTexture::SplitPreferenceList("  RGB565 ;; ;PAL8;"), (V{"RGB565", "PAL8"}));
    EXPECT_EQ(TLumexTexture::SplitPreferenceList(""), V{});
    EXPECT_EQ(TLumexTexture::SplitPreferenceList(";"), V{});
}

// The digits must equal the channel widths, exactly three after RGB or four after ARGB. An ARGB
// entry is not retried as RGB, so ARGB888 fails on a format that RGB888 matches.
TEST(LumexTexturePreference, EntryMatchesFormat) {
    DDPIXELFORMAT pal8;
    // Carries DDPF_RGB beside the palette flag, so the RGB flag alone must not rule out PAL8.
    pal8.dwFlags = DDPF_PALETTEINDEXED8 | DDPF_RGB;
    pal8.dwRGBBitCount = 8;
    struct Case {
        const char* entry;
        const DDPIXELFORMAT* format;
        bool match;
    } cases[] = {
        {"ARGB8888", &kARGB8888, true},
        {"ARGB8888", &kXRGB8888, false},
        {"ARGB1555", &kARGB1555, true},
        {"ARGB4444", &kARGB4444, true},
        {"RGB565", &kRGB565, true},
        {"RGB555", &kARGB1555, true}, // whatever the alpha mask
        {"RGB888", &kARGB8888, true},
        {"RGB888", &kXRGB8888, true},
        {"ARGB888", &kARGB8888, false}, // three digits after ARGB: nothing
        {"ARGB888", &kXRGB8888, false},
        {"ARGB88888", &kARGB8888, false},
        {"RGB56", &kRGB565, false},
        {"RGB5650", &kRGB565, false},
        {"RGB56x", &kRGB565, false},
        {"xRGB565", &kRGB565, true}, // the digits follow RGB wherever it stands
        {"rgb565", &kRGB565, false}, // case-sensitive
        {"PAL8", &pal8, true},
        {"PAL8", &kRGB565, false},
        {"PAL8x", &pal8, false},
        {"", &kRGB565, false},
        {"YUV", &kRGB565, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TLumexTexture::MatchesFormatPreference(c.entry, *c.format), c.match) << c.entry;
}
