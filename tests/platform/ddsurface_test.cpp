// DirectDraw surfaces as CPU pixel buffers: formats, locks, colour keys, clipping and overlap.
#include "platform/graphics/ddraw.h"
#include "platform/graphics/pixelformat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace platform;

// Each test gets a DirectDraw of its own. Surfaces from Make are listed in made and released by
// TearDown before dd.
class Surfaces : public ::testing::Test {
protected:
    void SetUp() override {
        void* out = nullptr;
        ASSERT_EQ(DirectDrawCreateEx(nullptr, &out, IID_IDirectDraw7, nullptr), DD_OK);
        dd = static_cast<IDirectDraw7*>(out);
    }
    void TearDown() override {
        // Expecting 0 makes a leaked reference fail the test, so a test that calls AddRef has to
        // give the count back, and one that releases a surface itself has to take it out of made.
        for (IDirectDrawSurface7* s : made) EXPECT_EQ(s->Release(), 0u);
        EXPECT_EQ(dd->Release(), 0u);
    }

    // A failed creation is reported but the null pointer is still returned. Callers do not release
    // the result, since made owns it.
    IDirectDrawSurface7* Make(int width, int height, PixelKind kind, DWORD caps = DDSCAPS_OFFSCREENPLAIN) {
        DDSURFACEDESC2 d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.dwWidth = static_cast<DWORD>(width);
        d.dwHeight = static_cast<DWORD>(height);
        d.ddsCaps.dwCaps = caps;
        d.ddpfPixelFormat = FormatOf(kind);
        IDirectDrawSurface7* s = nullptr;
        EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), DD_OK);
        if (s) made.push_back(s);
        return s;
    }

    // Raw pixels of a surface, row by row.
    static std::vector<std::uint32_t> Raw(IDirectDrawSurface7* s) {
        // Gives width * height values without the pitch padding, so pixel (x, y) is at y * width +
        // x. The values are as stored, with alpha or unused bits kept.
        DDSURFACEDESC2 d;
        EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
        PixelKind kind = PixelKind::XRGB8888;
        KindOfFormat(d.ddpfPixelFormat, &kind);
        const int bytes = LayoutOf(kind).bytes;
        std::vector<std::uint32_t> out;
        for (DWORD y = 0; y < d.dwHeight; ++y)
            for (DWORD x = 0; x < d.dwWidth; ++x)
                out.push_back(ReadPixel(static_cast<std::uint8_t*>(d.lpSurface) + y * d.lPitch + x * bytes, bytes));
        s->Unlock(nullptr);
        return out;
    }

    // The list needs at least width * height values in the same row order as Raw; its length is
    // not checked here.
    static void Fill(IDirectDrawSurface7* s, const std::vector<std::uint32_t>& raw) {
        DDSURFACEDESC2 d;
        ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        PixelKind kind = PixelKind::XRGB8888;
        KindOfFormat(d.ddpfPixelFormat, &kind);
        const int bytes = LayoutOf(kind).bytes;
        std::size_t i = 0;
        for (DWORD y = 0; y < d.dwHeight; ++y)
            for (DWORD x = 0; x < d.dwWidth; ++x)
                WritePixel(static_cast<std::uint8_t*>(d.lpSurface) + y * d.lPitch + x * bytes, bytes, raw[i++]);
        ASSERT_EQ(s->Unlock(nullptr), DD_OK);
    }

    IDirectDraw7* dd = nullptr;
    std::vector<IDirectDrawSurface7*> made;
};

// An odd width of 13 leaves room for row padding, so the pitch is tested as a lower bound: 26
// bytes at 16 bits and 52 at 32 bits.
TEST_F(Surfaces, DescribeTheirPixelFormatAndPitch) {
    struct Case {
        PixelKind kind;
        DWORD bits, a, r, g, b;
    };
    const Case cases[] = {
        {PixelKind::RGB565, 16, 0, 0xF800, 0x07E0, 0x001F},
        {PixelKind::XRGB8888, 32, 0, 0xFF0000, 0xFF00, 0xFF},
        {PixelKind::ARGB8888, 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF},
    };
    for (const Case& c : cases) {
        IDirectDrawSurface7* s = Make(13, 5, c.kind);
        DDSURFACEDESC2 d;
        ASSERT_EQ(s->GetSurfaceDesc(&d), DD_OK);
        EXPECT_EQ(d.dwWidth, 13u);
        EXPECT_EQ(d.dwHeight, 5u);
        EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, c.bits);
        EXPECT_EQ(d.ddpfPixelFormat.dwRGBAlphaBitMask, c.a);
        EXPECT_EQ(d.ddpfPixelFormat.dwRBitMask, c.r);
        EXPECT_EQ(d.ddpfPixelFormat.dwGBitMask, c.g);
        EXPECT_EQ(d.ddpfPixelFormat.dwBBitMask, c.b);
        // The alpha flag has to agree with the mask: set when there are alpha bits, clear when
        // there are none.
        EXPECT_EQ((d.ddpfPixelFormat.dwFlags & DDPF_ALPHAPIXELS) != 0, c.a != 0);
        EXPECT_GE(d.lPitch, static_cast<LONG>(13 * c.bits / 8));
        // A lock of a rectangle points at its top-left pixel; rows are a pitch apart.
        RECT r{2, 3, 5, 5};
        DDSURFACEDESC2 l;
        ASSERT_EQ(s->Lock(&r, &l, DDLOCK_WAIT, nullptr), DD_OK);
        // The lock starts at (2, 3), so one pitch further is pixel (2, 4), found in the full
        // picture at 4 * 13 + 2 = 54. A lock that ignored the rectangle would write to (0, 1)
        // instead.
        WritePixel(static_cast<std::uint8_t*>(l.lpSurface) + l.lPitch, static_cast<int>(c.bits / 8), 0x1234);
        s->Unlock(nullptr);
        EXPECT_EQ(Raw(s)[4 * 13 + 2], 0x1234u);
    }
}

// Narrow channels widen by repeating their top bits, so full stays full and zero stays zero. Blue
// 0x10 in RGB565 becomes 0x10 << 3 | 0x10 >> 2 = 0x84, the 4-bit value 1 becomes 0x11, and the
// single alpha bit of ARGB1555 becomes 0xFF.
TEST(PixelFormats, ConvertByBitReplicationAndBack) {
    struct Case {
        PixelKind kind;
        std::uint32_t raw, argb;
    };
    const Case cases[] = {
        {PixelKind::RGB565, 0xFFFF, 0xFFFFFFFF},   {PixelKind::RGB565, 0xF800, 0xFFFF0000},
        {PixelKind::RGB565, 0x0010, 0xFF000084},   {PixelKind::XRGB8888, 0x00123456, 0xFF123456},
        {PixelKind::ARGB8888, 0x80123456, 0x80123456}, {PixelKind::ARGB1555, 0x8000, 0xFF000000},
        {PixelKind::ARGB4444, 0x1234, 0x11223344},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToArgb(c.kind, c.raw), c.argb) << std::hex << c.raw;
        // The way back is compared on the key mask and alpha bits, so bits that carry nothing in a
        // format do not count.
        EXPECT_EQ(FromArgb(c.kind, c.argb), c.raw & (KeyMask(c.kind) | LayoutOf(c.kind).a)) << std::hex << c.raw;
    }
    // Narrowing drops the low bits: 0x12, 0x34 and 0x56 become 2, 13 and 10, which pack to 0x11AA.
    EXPECT_EQ(FromArgb(PixelKind::RGB565, 0xFF123456), (0x12u >> 3) << 11 | (0x34u >> 2) << 5 | 0x56u >> 3);
}

// Every case blits three times: with the flag but no key, with flag and key, and with a key but no
// flag. Just the middle blit may skip pixels.
TEST_F(Surfaces, SourceColourKeysCompareRawColourBits) {
    struct Case {
        PixelKind kind;
        std::uint32_t key;
        std::vector<std::uint32_t> source;
        std::vector<bool> copied;
    };
    // The sources hold near misses of the key, such as one step less blue (0x001E) or one extra
    // green bit (0x003F), so a loose comparison would fail. For XRGB8888 the unused top byte must
    // not count either: 0xFFFF00FF matches the key 0x00FF00FF.
    const Case cases[] = {
        {PixelKind::RGB565, 0x001F, {0x001F, 0x001E, 0x003F, 0xF81F}, {false, true, true, true}},
        // Alpha never counts: the key's colour with another alpha is still transparent.
        {PixelKind::ARGB8888, 0xFF000000, {0x00000000, 0xFF000000, 0xFF000001, 0x7F000100}, {false, false, true, true}},
        {PixelKind::XRGB8888, 0x00FF00FF, {0xFFFF00FF, 0x00FF00FF, 0x00FF00FE, 0}, {false, false, true, true}},
    };
    for (const Case& c : cases) {
        IDirectDrawSurface7* src = Make(4, 1, c.kind);
        IDirectDrawSurface7* dst = Make(4, 1, c.kind);
        Fill(src, c.source);
        // 0x5555 occurs in none of the sources, so a pixel that was skipped can be told from one
        // that was copied.
        const std::vector<std::uint32_t> marks(4, 0x5555);
        Fill(dst, marks);
        // The key flag without a key set copies everything.
        ASSERT_EQ(dst->BltFast(0, 0, src, nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
        EXPECT_EQ(Raw(dst), c.source);
        // The marks are put back because the first blit has already copied the whole source;
        // without this a skipped pixel would still show the source's value.
        Fill(dst, marks);
        // Low and high value are equal, so the key is a single colour and not a range.
        DDCOLORKEY key{c.key, c.key};
        ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
        ASSERT_EQ(dst->BltFast(0, 0, src, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
        const std::vector<std::uint32_t> got = Raw(dst);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], c.copied[i] ? c.source[i] : 0x5555u) << i;
        // Without the flag the key is ignored.
        ASSERT_EQ(dst->BltFast(0, 0, src, nullptr, DDBLTFAST_NOCOLORKEY), DD_OK);
        EXPECT_EQ(Raw(dst), c.source);
        // A key that was set also shows up in the description, as a flag and a value.
        DDSURFACEDESC2 d;
        src->GetSurfaceDesc(&d);
        EXPECT_TRUE(d.dwFlags & DDSD_CKSRCBLT);
        EXPECT_EQ(d.ddckCKSrcBlt.dwColorSpaceLowValue, c.key);
    }
}

// The position travels as a DWORD, so -3 arrives as 0xFFFFFFFD and the blit has to read it as
// signed to clip on the left and top.
TEST_F(Surfaces, FastBlitsClipToTheDestination) {
    IDirectDrawSurface7* src = Make(8, 4, PixelKind::XRGB8888);
    std::vector<std::uint32_t> pattern(32);
    // Values start at 0x100, so a copied pixel is never 0, the value expected where nothing was
    // copied.
    for (int i = 0; i < 32; ++i) pattern[i] = 0x100u + static_cast<std::uint32_t>(i);
    Fill(src, pattern);
    struct Case {
        int x, y;
        RECT from;
    };
    // The first blit fits whole, the next two are cut at the left edge and at the bottom right
    // corner, and the last copies one pixel. The other four just miss the target: 6 by 3 pixels at
    // (-2, -3) end at row -1, and x = 20, x = -8 and y = 10 lie exactly past an edge. A blit that
    // is clipped away completely still returns DD_OK.
    const Case cases[] = {
        {3, 2, {0, 0, 8, 4}},   {-3, 1, {0, 0, 8, 4}}, {16, 7, {0, 0, 8, 4}}, {-2, -3, {1, 1, 7, 4}},
        {20, 0, {0, 0, 8, 4}},  {-8, 0, {0, 0, 8, 4}}, {0, 10, {0, 0, 8, 4}}, {5, 5, {2, 1, 3, 2}},
    };
    for (const Case& c : cases) {
        // A new surface per case, which is also expected to start out as zeros.
        IDirectDrawSurface7* dst = Make(20, 10, PixelKind::XRGB8888);
        RECT from = c.from;
        ASSERT_EQ(dst->BltFast(static_cast<DWORD>(c.x), static_cast<DWORD>(c.y), src, &from, 0), DD_OK);
        const std::vector<std::uint32_t> got = Raw(dst);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) {
                // Works backwards from the target pixel to its source pixel. For the blit at (-3,
                // 1), target (0, 1) comes from source (3, 0), so it must hold pattern[3] = 0x103.
                const int sx = c.from.left + x - c.x, sy = c.from.top + y - c.y;
                const bool inside = sx >= c.from.left && sx < c.from.right && sy >= c.from.top && sy < c.from.bottom;
                EXPECT_EQ(got[y * 20 + x], inside ? pattern[sy * 8 + sx] : 0u)
                    << "at " << x << "," << y << " for " << c.x << "," << c.y;
            }
    }
}

// Unlike the destination, the source rectangle is not clipped: one that reaches outside the
// surface, or holds no pixels, is an error for BltFast, Blt and Lock alike.
TEST_F(Surfaces, RefuseSourceRectanglesOutsideTheSource) {
    IDirectDrawSurface7* src = Make(8, 4, PixelKind::RGB565);
    IDirectDrawSurface7* dst = Make(20, 10, PixelKind::RGB565);
    Fill(src, std::vector<std::uint32_t>(32, 0x1234));
    // On an 8 by 4 source these are too wide, too tall, negative on the left, negative at the top,
    // empty, and reversed with right less than left.
    const RECT bad[] = {{0, 0, 9, 4}, {0, 0, 8, 5}, {-1, 0, 4, 4}, {0, -1, 4, 4}, {4, 0, 4, 4}, {5, 0, 3, 4}};
    for (RECT r : bad) {
        EXPECT_EQ(dst->BltFast(0, 0, src, &r, DDBLTFAST_NOCOLORKEY), DDERR_INVALIDRECT)
            << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        // The target rectangle has the same size as the source one, so no stretching is asked for.
        RECT d{0, 0, r.right - r.left, r.bottom - r.top};
        EXPECT_NE(dst->Blt(&d, src, &r, DDBLT_WAIT, nullptr), DD_OK);
        DDSURFACEDESC2 l;
        EXPECT_EQ(src->Lock(&r, &l, DDLOCK_WAIT, nullptr), DDERR_INVALIDRECT);
    }
    // The refused blits must not have copied a part either: all 20 * 10 pixels are still 0.
    EXPECT_EQ(Raw(dst), std::vector<std::uint32_t>(200, 0));
    // Different formats do not mix on the CPU.
    IDirectDrawSurface7* other = Make(8, 4, PixelKind::XRGB8888);
    EXPECT_EQ(other->BltFast(0, 0, src, nullptr, 0), DDERR_INVALIDPIXELFORMAT);
    // An equal-size Blt acts as the fast blit, with the key flag of Blt.
    RECT d{12, 6, 20, 10};
    // The target rectangle is 8 by 4 like the whole source, which a null source rectangle stands
    // for. No key was set on src, so DDBLT_KEYSRC skips nothing.
    ASSERT_EQ(dst->Blt(&d, src, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
    EXPECT_EQ(Raw(dst)[6 * 20 + 12], 0x1234u);
}

TEST_F(Surfaces, CopyOntoThemselvesAsThroughATemporary) {
    IDirectDrawSurface7* s = Make(16, 3, PixelKind::RGB565);
    std::vector<std::uint32_t> start(48);
    // Each pixel holds its own index, so a wrong value tells where it came from.
    for (int i = 0; i < 48; ++i) start[i] = static_cast<std::uint32_t>(i);
    struct Case {
        int x, y;
        RECT from;
    };
    // The four cases shift right, left, down and right, and up and left, so no single copy
    // direction suits them all. Shifting right by 2 with a plain forward copy would overwrite
    // pixel 2 with 0 before it is read, and pixel 4 would get 0 instead of 2.
    const Case cases[] = {{2, 0, {0, 0, 10, 1}}, {0, 0, {3, 0, 16, 1}}, {1, 1, {0, 0, 15, 2}}, {0, 0, {1, 1, 16, 3}}};
    for (const Case& c : cases) {
        Fill(s, start);
        RECT from = c.from;
        ASSERT_EQ(s->BltFast(static_cast<DWORD>(c.x), static_cast<DWORD>(c.y), s, &from, 0), DD_OK);
        std::vector<std::uint32_t> expected = start;
        // Reads from start and writes to expected, which acts as the temporary. In the third case
        // start[0] lands at (1, 1), index 17.
        for (int y = c.from.top; y < c.from.bottom; ++y)
            for (int x = c.from.left; x < c.from.right; ++x)
                expected[(y - c.from.top + c.y) * 16 + x - c.from.left + c.x] = start[y * 16 + x];
        EXPECT_EQ(Raw(s), expected) << c.x << "," << c.y;
    }
}

// A surface takes one lock at a time, and while locked it can be neither the source nor the target
// of a blit. The same blit succeeds after Unlock, so the refused calls left no lock behind.
TEST_F(Surfaces, LockOnceAndRefuseBlitsWhileLocked) {
    IDirectDrawSurface7* a = Make(4, 4, PixelKind::XRGB8888);
    IDirectDrawSurface7* b = Make(4, 4, PixelKind::XRGB8888);
    DDSURFACEDESC2 d;
    EXPECT_EQ(a->Unlock(nullptr), DDERR_NOTLOCKED);
    ASSERT_EQ(a->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    DDSURFACEDESC2 again;
    EXPECT_EQ(a->Lock(nullptr, &again, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(b->BltFast(0, 0, a, nullptr, 0), DDERR_SURFACEBUSY);
    EXPECT_EQ(a->BltFast(0, 0, b, nullptr, 0), DDERR_SURFACEBUSY);
    EXPECT_EQ(a->Unlock(nullptr), DD_OK);
    EXPECT_EQ(b->BltFast(0, 0, a, nullptr, 0), DD_OK);
    EXPECT_EQ(a->IsLost(), DD_OK);
    EXPECT_EQ(a->Restore(), DD_OK);
}

// The local make returns the result code instead of expecting success, and fills in the fields
// whatever the flags say, so flags and values can disagree. Surfaces that do get created still go
// to made for TearDown.
TEST_F(Surfaces, RefuseHostileDescriptions) {
    auto make = [&](DWORD flags, DWORD w, DWORD h, DWORD caps, DDPIXELFORMAT pf) {
        DDSURFACEDESC2 d;
        d.dwFlags = flags;
        d.dwWidth = w;
        d.dwHeight = h;
        d.ddsCaps.dwCaps = caps;
        d.ddpfPixelFormat = pf;
        IDirectDrawSurface7* s = nullptr;
        const HRESULT r = dd->CreateSurface(&d, &s, nullptr);
        if (s) made.push_back(s);
        return r;
    };
    const DWORD all = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    // Red 0x7C00 shares bit 10 with the green mask 0x07E0, so the masks match no known layout.
    DDPIXELFORMAT odd = FormatOf(PixelKind::RGB565);
    odd.dwRBitMask = 0x7C00;
    EXPECT_EQ(make(all, 0, 10, DDSCAPS_OFFSCREENPLAIN, {}), DDERR_INVALIDPARAMS);
    EXPECT_EQ(make(all, 100000, 10, DDSCAPS_OFFSCREENPLAIN, {}), DDERR_INVALIDPARAMS);
    // In 32 bits this width times this height wraps round to 1, so the sides have to be checked
    // before they are multiplied.
    EXPECT_EQ(make(all, 0xFFFFFFFF, 0xFFFFFFFF, DDSCAPS_TEXTURE, {}), DDERR_INVALIDPARAMS);
    // The height field holds 10 but its flag is missing, so the value must not be used.
    EXPECT_EQ(make(DDSD_CAPS | DDSD_WIDTH, 10, 10, DDSCAPS_OFFSCREENPLAIN, {}), DDERR_INVALIDPARAMS);
    EXPECT_EQ(make(all | DDSD_PIXELFORMAT, 10, 10, DDSCAPS_TEXTURE, odd), DDERR_INVALIDPIXELFORMAT);
    // A Z buffer has no default format, unlike the texture further down.
    EXPECT_EQ(make(all, 10, 10, DDSCAPS_ZBUFFER, {}), DDERR_INVALIDPIXELFORMAT);
    // A 3D target or the primary needs the window of a cooperative level.
    EXPECT_EQ(make(all, 10, 10, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, {}), DDERR_NOCOOPERATIVELEVELSET);
    EXPECT_EQ(make(DDSD_CAPS, 0, 0, DDSCAPS_PRIMARYSURFACE, {}), DDERR_NOCOOPERATIVELEVELSET);
    // A texture without a format is A8R8G8B8.
    ASSERT_EQ(make(all, 16, 16, DDSCAPS_TEXTURE, {}), DD_OK);
    // The refused calls added nothing to made, so its last entry is the texture.
    DDSURFACEDESC2 d;
    made.back()->GetSurfaceDesc(&d);
    PixelKind kind;
    ASSERT_TRUE(KindOfFormat(d.ddpfPixelFormat, &kind));
    EXPECT_EQ(kind, PixelKind::ARGB8888);
}

TEST_F(Surfaces, CountReferencesAndOutliveTheirDirectDraw) {
    IDirectDrawSurface7* s = Make(4, 4, PixelKind::XRGB8888);
    EXPECT_EQ(s->AddRef(), 2u);
    EXPECT_EQ(s->Release(), 1u);
    // The test releases the surface itself at the end, so TearDown must not do it again.
    made.clear();
    EXPECT_EQ(dd->AddRef(), 2u);
    EXPECT_EQ(dd->Release(), 1u);
    EXPECT_EQ(dd->Release(), 0u); // the surface holds no count on it
    // TearDown releases dd, so a new one takes the place of the one just freed. Filling and
    // reading s afterwards shows that its pixels outlived the DirectDraw that made it.
    void* out = nullptr;
    ASSERT_EQ(DirectDrawCreateEx(nullptr, &out, IID_IDirectDraw7, nullptr), DD_OK);
    dd = static_cast<IDirectDraw7*>(out);
    Fill(s, std::vector<std::uint32_t>(16, 7));
    EXPECT_EQ(Raw(s)[15], 7u);
    EXPECT_EQ(s->Release(), 0u);
}

TEST(DirectDraw, ListsOneDefaultDriverWithoutGuid) {
    // The callback cannot capture, so its findings go through ctx. It returns 1 to carry on, so
    // that a second driver would be counted and fail the test.
    struct Seen {
        int count = 0;
        bool guid = false;
        std::string line;
    } seen;
    ASSERT_EQ(DirectDrawEnumerateA(
                  [](GUID* guid, const char* description, const char* name, void* ctx) -> BOOL {
                      auto* s = static_cast<Seen*>(ctx);
                      ++s->count;
                      s->guid = guid != nullptr;
                      s->line = std::string(description) + " (" + name + ")";
                      return 1;
                  },
                  &seen),
              DD_OK);
    EXPECT_EQ(seen.count, 1);
    EXPECT_FALSE(seen.guid);
    EXPECT_FALSE(seen.line.empty());
    // An interface id is no driver id, so creation must fail and leave out null.
    GUID some = IID_IDirectDraw7;
    void* out = nullptr;
    EXPECT_NE(DirectDrawCreateEx(&some, &out, IID_IDirectDraw7, nullptr), DD_OK);
    EXPECT_EQ(out, nullptr);
}

} // namespace
