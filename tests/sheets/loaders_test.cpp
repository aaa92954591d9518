// The manager's pictures on the real display: index allocation, texture or plain surface by size,
// widening, key modes, loose files over resources, freeing, sizes, alpha from brightness, the model
// ring and the object-list hooks.
#include "display/lumexsurface.h"
#include "display/lumextexture.h"
#include "display/sxmesh2.h"
#include "tests/sheets/sheetkit.h"

#include <algorithm>
#include <cstring>

namespace {

using sheetkit::SheetsFixture;

// Three distinct 0xRRGGBB values, so a check can tell from one colour which corner became the key,
// or that neither did.
constexpr std::uint32_t kTopLeft = 0x102030, kBottomRight = 0xF0E0D0, kBody = 0x3366CC;

// The top-left and bottom-right pixels have their own colours.
std::uint32_t Corners(int x, int y, int w, int h) {
    // Top left is tested first, so a 1x1 picture would be kTopLeft and have no kBottomRight pixel.
    if (x == 0 && y == 0) return kTopLeft;
    if (x == w - 1 && y == h - 1) return kBottomRight;
    return kBody;
}

// PixelToColor answers 0x00BBGGRR; this turns it into 0xRRGGBB.
std::uint32_t Rgb(std::uint32_t colorref) {
    // kTopLeft 0x102030 comes back from PixelToColor as 0x00302010: 0x10 moves up to the red byte,
    // 0x20 stays in the middle and 0x30 drops to the blue byte.
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

// The size is a template argument because the picture callback receives only x and y. W and H must
// match the size given to RegisterPicture, or the bottom-right colour lands on the wrong pixel or
// on none.
template <int W, int H>
std::uint32_t CornersOf(int x, int y) {
    return Corners(x, y, W, H);
}

// The tests share no pictures: several of them rely on a manager whose NextIndex still stands at
// 4095 when the test begins.
class Loaders : public SheetsFixture {};

TEST_F(Loaders, IndicesStartAt4095AndAreNeverHandedOutTwice) {
    sheetkit::RegisterPicture(401, 16, 16, CornersOf<16, 16>);
    EXPECT_EQ(manager->NextIndex, 4095);
    EXPECT_EQ(manager->LoadSprite(401, "SPRITE", 0), 4095);
    // Not const, because FreeSprite takes the variable by reference and writes -1 into it.
    std::int32_t second = manager->LoadSprite(401, "SPRITE", 0);
    EXPECT_EQ(second, 4096);
    // A file load that finds no file hands out nothing.
    EXPECT_EQ(manager->LoadSpriteFile(-1, sheetkit::Scratch() + "sprite/none.png", 0), -1);
    EXPECT_EQ(manager->NextIndex, 4097);
    manager->FreeSprite(second);
    EXPECT_EQ(second, -1);
    // Slot 4096 is empty again, yet the load gets 4097. The counter only moves on, so an old copy
    // of 4096 does not come to name a different picture.
    EXPECT_EQ(manager->LoadSprite(401, "SPRITE", 0), 4097);
    // A resource that is not there still uses up its index; the slot stays empty.
    const std::int32_t missing = manager->LoadSprite(499, "SPRITE", 0);
    EXPECT_EQ(missing, 4098);
    EXPECT_EQ(manager->GetWidth(missing), -1);
    EXPECT_EQ(manager->NextIndex, 4099);
}

TEST_F(Loaders, StorageGrowsPastTheFirst8192Indices) {
    sheetkit::RegisterPicture(402, 32, 16, [](int, int) { return 0x808080u; });
    // Moving the counter by hand lets five loads cross the 8192 boundary without loading thousands
    // of pictures first.
    manager->NextIndex = 8190;
    std::vector<std::int32_t> got;
    for (int i = 0; i < 5; ++i) got.push_back(manager->LoadSprite(402, "SPRITE", 0));
    EXPECT_EQ(got, (std::vector<std::int32_t>{8190, 8191, 8192, 8193, 8194}));
    // 8194 is the highest index handed out, and holding it takes at least 8195 slots.
    EXPECT_GT(manager->SlotCount(), 8194);
    for (std::int32_t index : got) {
        EXPECT_NE(manager->TextureOf(index), nullptr) << index;
        EXPECT_EQ(manager->GetWidth(index), 32) << index;
        EXPECT_EQ(manager->GetHeight(index), 16) << index;
    }
    // The early slots kept their pictures across the growth.
    EXPECT_EQ(manager->GetWidth(8190), 32);
    // An explicit index beyond the storage grows it too.
    const std::string file = sheetkit::WriteLoosePicture(403, 16, 16, CornersOf<16, 16>);
    // An index other than -1 is used as given and returned unchanged; -1 asks for the next one
    // from the counter.
    EXPECT_EQ(manager->LoadSpriteFile(40000, file, 0), 40000);
    EXPECT_EQ(manager->GetWidth(40000), 16);
    // 39999 now lies inside the storage but was never loaded, so it must answer as an empty slot.
    EXPECT_EQ(manager->GetWidth(39999), -1);
}

// In these rows the pad loaders widen 8, 16 and 32 pixels to 64 and leave 48 alone. Widths of 48,
// 273 and 2048 and the 8x8 picture end as plain surfaces, while 512x32 is still a texture.
// LoadSurfaceSprite gives a surface from a resource but a texture from a loose file.
TEST_F(Loaders, TextureOrPlainSurfaceBySizeAndLoader) {
    struct Case {
        const char* what;
        int w, h;
        int loader; // 0 LoadSprite, 1 PadCentred, 2 PadLeft, 3 LoadSurfaceSprite
        // A loose case writes only the file and registers no resource under its id, so it can pass
        // only if the loader really reads the file.
        bool loose;
        bool texture;
        // The width expected after loading, which differs from w where the picture is widened. The
        // height is expected to stay h in each case.
        int width;
    } cases[] = {
        {"16x16 centred", 16, 16, 1, false, true, 64},
        {"16x16 padded left", 16, 16, 2, false, true, 64},
        {"8x16 padded left", 8, 16, 2, false, true, 64},
        {"32x16 centred", 32, 16, 1, false, true, 64},
        {"48x16 centred (not widened)", 48, 16, 1, false, false, 48},
        {"16x16 padded left from a loose file", 16, 16, 2, true, true, 64},
        {"32x32 surface sprite from the resource", 32, 32, 3, false, false, 32},
        {"32x32 surface sprite from a loose file", 32, 32, 3, true, true, 32},
        {"273x1024", 273, 1024, 0, false, false, 273},
        {"512x32", 512, 32, 0, false, true, 512},
        {"2048x16", 2048, 16, 0, false, false, 2048},
        {"8x8", 8, 8, 0, false, false, 8},
        {"64x64 from a loose file", 64, 64, 0, true, true, 64},
    };
    std::int32_t id = 410;
    for (const Case& c : cases) {
        // Counting up before use gives the 13 cases the ids 411 to 423. Each needs its own,
        // because a loose file left by one case would win over the resource of another with the
        // same id.
        ++id;
        // The size is known only at run time here, so CornersOf, which needs it at compile time,
        // cannot be used.
        const auto colour = [&c](int x, int y) { return Corners(x, y, c.w, c.h); };
        if (c.loose)
            sheetkit::WriteLoosePicture(id, c.w, c.h, colour);
        else
            sheetkit::RegisterPicture(id, c.w, c.h, colour);
        std::int32_t index = -1;
        switch (c.loader) {
        case 0: index = manager->LoadSprite(id, "SPRITE", 0); break;
        case 1: index = manager->LoadSpritePadCentred(id, "SPRITE", 0); break;
        case 2: index = manager->LoadSpritePadLeft(id, "SPRITE", 0); break;
        default: index = manager->LoadSurfaceSprite(id, "SPRITE", 0); break;
        }
        // Together these two checks say that a loaded slot holds exactly one of the two kinds,
        // never both and never neither.
        EXPECT_EQ(manager->TextureOf(index) != nullptr, c.texture) << c.what;
        EXPECT_EQ(manager->SurfaceOf(index) != nullptr, !c.texture) << c.what;
        EXPECT_EQ(manager->GetWidth(index), c.width) << c.what;
        EXPECT_EQ(manager->GetHeight(index), c.h) << c.what;
        // Both globals must read 0 after each load, the pad loads included, so that no pad setting
        // carries over to the next picture.
        EXPECT_EQ(PadCentred, 0) << c.what;
        EXPECT_EQ(PadLeft, 0) << c.what;
    }
}

TEST_F(Loaders, PadCentredLooksForNoLooseFile) {
    sheetkit::RegisterPicture(430, 16, 16, CornersOf<16, 16>);
    sheetkit::WriteLoosePicture(430, 64, 64, CornersOf<64, 64>);
    const std::int32_t index = manager->LoadSpritePadCentred(430, "SPRITE", 0);
    // A width of 64 fits both sources, the resource widened from 16 and the loose file's own 64.
    // Only the height, 16 or 64, tells which one was read.
    EXPECT_EQ(manager->GetWidth(index), 64);
    EXPECT_EQ(manager->GetHeight(index), 16); // the resource, widened
    const std::int32_t plain = manager->LoadSprite(430, "SPRITE", 0);
    EXPECT_EQ(manager->GetHeight(plain), 64); // the loose file
}

TEST_F(Loaders, KeyModeThreeKeysTheBottomRightPixelOthersTheTopLeft) {
    sheetkit::RegisterPicture(440, 32, 16, CornersOf<32, 16>);
    sheetkit::RegisterPicture(441, 30, 20, CornersOf<30, 20>); // a plain surface
    for (std::int32_t id : {440, 441}) {
        // Mode 3 is the only one here that selects the other corner; 7 and 255 show that larger
        // values are treated like 0.
        for (std::uint8_t mode : {0, 1, 3, 7, 255}) {
            const std::int32_t index = manager->LoadSprite(id, "SPRITE", mode);
            // Id 440 yields a texture and 441 a plain surface. Both convert to TLumexGenSurface,
            // so one set of checks covers the two kinds.
            TLumexGenSurface* s = manager->TextureOf(index);
            if (!s) s = manager->SurfaceOf(index);
            ASSERT_NE(s, nullptr);
            // The key is stored as a raw pixel in the surface's own format, so it is compared with
            // a pixel read from the same surface. The colour check below then proves that this
            // pixel really holds the corner colour of the source picture.
            const std::uint32_t expected =
                mode == 3 ? s->GetPixel(s->Width - 1, s->Height - 1) : s->GetPixel(0, 0);
            EXPECT_EQ(s->ColorKey, expected) << id << " mode " << int(mode);
            const std::uint32_t colour = Rgb(s->PixelToColor(s->ColorKey));
            EXPECT_EQ(colour, mode == 3 ? kBottomRight : kTopLeft) << id << " mode " << int(mode);
        }
    }
}

TEST_F(Loaders, WidenedColumnsTakeTheKeyOfModeThree) {
    sheetkit::RegisterPicture(445, 16, 16, CornersOf<16, 16>);
    const std::int32_t index = manager->LoadSpritePadLeft(445, "SPRITE", 3);
    TLumexTexture* t = manager->TextureOf(index);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Width, 64);
    EXPECT_EQ(Rgb(t->PixelToColor(t->ColorKey)), kBottomRight);
    // The picture fills columns 0 to 15, so 16 is the first added column and 63 the last. Rows 0
    // and 15 are the top and bottom edges.
    for (int x : {16, 40, 63})
        for (int y : {0, 15}) EXPECT_EQ(t->GetPixel(x, y), t->ColorKey) << x << "," << y;
    // The picture's own corner keeps its colour, so the fill did not spread over the original
    // columns.
    EXPECT_NE(t->GetPixel(0, 0), t->ColorKey);
}

TEST_F(Loaders, OnceLoadersLoadOnlyIntoMinusOne) {
    sheetkit::RegisterPicture(450, 16, 16, CornersOf<16, 16>);
    // Nothing was loaded at 5000. Any value but -1 counts as held, whether or not its slot has a
    // picture, and the counter does not move.
    std::int32_t held = 5000;
    manager->LoadSpriteOnce(held, 450, "SPRITE", 0);
    manager->LoadSurfaceSpriteOnce(held, 450, "SPRITE", 0);
    EXPECT_EQ(held, 5000);
    EXPECT_EQ(manager->NextIndex, 4095);
    std::int32_t a = -1, b = -1;
    manager->LoadSpriteOnce(a, 450, "SPRITE", 0);
    manager->LoadSurfaceSpriteOnce(b, 450, "SPRITE", 0);
    EXPECT_EQ(a, 4095);
    EXPECT_EQ(b, 4096);
    EXPECT_NE(manager->TextureOf(a), nullptr);
    // The same 16x16 resource gives a texture through one loader and a plain surface through the
    // other.
    EXPECT_NE(manager->SurfaceOf(b), nullptr);
    // a now holds 4095, so this call is skipped. NextIndex stays at 4097, two past the start for
    // the two real loads.
    manager->LoadSpriteOnce(a, 450, "SPRITE", 0);
    EXPECT_EQ(a, 4095);
    EXPECT_EQ(manager->NextIndex, 4097);
}

TEST_F(Loaders, FreeSpriteAndSizes) {
    sheetkit::RegisterPicture(460, 64, 32, CornersOf<64, 32>);
    sheetkit::RegisterPicture(461, 40, 24, CornersOf<40, 24>);
    std::int32_t texture = manager->LoadSprite(460, "SPRITE", 0);
    std::int32_t surface = manager->LoadSprite(461, "SPRITE", 0);
    EXPECT_EQ(manager->GetWidth(texture), 64);
    EXPECT_EQ(manager->GetHeight(texture), 32);
    EXPECT_EQ(manager->GetWidth(surface), 40);
    EXPECT_EQ(manager->GetHeight(surface), 24);
    // Copies are needed because FreeSprite overwrites its argument, and the old slots are to be
    // queried afterwards.
    const std::int32_t oldTexture = texture, oldSurface = surface;
    manager->FreeSprite(texture);
    manager->FreeSprite(surface);
    EXPECT_EQ(texture, -1);
    EXPECT_EQ(surface, -1);
    EXPECT_EQ(manager->GetWidth(oldTexture), -1);
    EXPECT_EQ(manager->GetHeight(oldSurface), -1);
    EXPECT_EQ(manager->TextureOf(oldTexture), nullptr);
    EXPECT_EQ(manager->SurfaceOf(oldSurface), nullptr);
    // A negative index keeps its value; an empty slot is only set to -1.
    std::int32_t negative = -7;
    manager->FreeSprite(negative);
    EXPECT_EQ(negative, -7);
    std::int32_t empty = 6000;
    manager->FreeSprite(empty);
    EXPECT_EQ(empty, -1);
    EXPECT_EQ(manager->GetWidth(-1), -1);
    EXPECT_EQ(manager->GetHeight(-3), -1);
    // An index past the end of the storage answers -1 like an empty slot and is not an error.
    EXPECT_EQ(manager->GetWidth(100000), -1);
}

TEST_F(Loaders, AlphaFromBrightness) {
    // Row 0: white, black, (200, 10, 90), (5, 0, 250); the rest grey.
    sheetkit::RegisterPicture(470, 16, 16, [](int x, int y) -> std::uint32_t {
        if (y != 0) return 0x404040;
        switch (x) {
        case 0: return 0xFFFFFF;
        case 1: return 0x000000;
        case 2: return 0xC80A5A;
        case 3: return 0x0500FA;
        default: return 0x404040;
        }
    });
    const std::int32_t index = manager->LoadSprite(470, "SPRITE", 0);
    TLumexTexture* t = manager->TextureOf(index);
    ASSERT_NE(t, nullptr);
    // The expected values below carry alpha in the top byte, so they hold only for a four-byte
    // pixel.
    ASSERT_EQ(t->BytesPerPixel(), 4);
    manager->AlphaFromBrightness(t);
    // Alpha becomes the largest of the three channels and the colour is kept: (200, 10, 90) gives
    // 200, or 0xC8, and (5, 0, 250) gives 250, or 0xFA. White becomes opaque and black fully
    // transparent.
    const std::uint32_t expected[5] = {0xFFFFFFFF, 0x00000000, 0xC8C80A5A, 0xFA0500FA, 0x40404040};
    // A8R8G8B8: the raw pixel is 0xAARRGGBB.
    for (int x = 0; x < 5; ++x) EXPECT_EQ(t->GetPixel(x, 0), expected[x]) << x;
    EXPECT_EQ(t->GetPixel(15, 15), 0x40404040u);
    EXPECT_FALSE(t->Locked);

    // A picture that turned out to be a plain surface has no texture: nothing happens.
    sheetkit::RegisterPicture(471, 20, 20, [](int, int) { return 0xC80A5Au; });
    const std::int32_t plain = manager->LoadSprite(471, "SPRITE", 0);
    ASSERT_EQ(manager->TextureOf(plain), nullptr);
    TLumexSurface* s = manager->SurfaceOf(plain);
    ASSERT_NE(s, nullptr);
    const std::uint32_t before = s->GetPixel(3, 3);
    // TextureOf answers null here, so this passes a null pointer, which must be accepted without
    // touching the surface.
    manager->AlphaFromBrightness(manager->TextureOf(plain));
    EXPECT_EQ(s->GetPixel(3, 3), before);
}

// One triangle in the mesh format.
std::vector<std::uint8_t> TriangleModel() {
    const TSXVertex v[3] = {{0, 1, 0, 0, 0, -1, 0xFFFF0000, 0xFF000000, 0.5f, 0},
                            {1, -1, 0, 0, 0, -1, 0xFF00FF00, 0xFF000000, 1, 1},
                            {-1, -1, 0, 0, 0, -1, 0xFF0000FF, 0xFF000000, 0, 1}};
    // The layout is a 256-byte header, the three vertices, then 6 bytes of indices. Bytes not
    // written below stay zero.
    std::vector<std::uint8_t> b(256 + sizeof v + 6, 0);
    std::memcpy(b.data(), "Simplified_X00  ", 16);
    // Bytes 16 and 18 carry the two counts, both 3 here, which the ring test reads back as
    // VertexCount and IndexCount.
    b[16] = 3;
    b[18] = 3;
    std::memcpy(b.data() + 256, v, sizeof v);
    // The indices 0, 1 and 2 as 16-bit values, low byte first.
    const std::uint8_t indices[6] = {0, 0, 1, 0, 2, 0};
    std::memcpy(b.data() + 256 + sizeof v, indices, sizeof indices);
    return b;
}

TEST_F(Loaders, ModelRingOf32Slots) {
    // Static, so the bytes handed over by pointer below stay valid after the test body ends.
    static const std::vector<std::uint8_t> model = TriangleModel();
    // "#490" is the Windows way to write the numeric resource id 490 as a name, which is how
    // AddModel(490) finds it.
    platform::RegisterResource("MODEL", "#490", model.data(), model.size());
    std::vector<std::int32_t> slots;
    // One more add than there are slots: the 33rd wraps round and reuses slot 0, which leaves
    // NextModel at 1.
    for (int i = 0; i < 33; ++i) slots.push_back(manager->AddModel(490));
    for (int i = 0; i < 32; ++i) EXPECT_EQ(slots[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(slots[32], 0);
    EXPECT_EQ(manager->NextModel, 1);
    for (int i = 0; i < 32; ++i) {
        ASSERT_NE(manager->ModelOf(i), nullptr) << i;
        EXPECT_EQ(manager->ModelOf(i)->VertexCount, 3);
        EXPECT_EQ(manager->ModelOf(i)->IndexCount, 3);
    }
    EXPECT_EQ(manager->ModelOf(32), nullptr);
    EXPECT_EQ(manager->ModelOf(-1), nullptr);
}

TEST_F(Loaders, ModesZeroAndOneLoadNothingFromTheSpriteFamily) {
    sheetkit::RegisterPicture(480, 32, 32, CornersOf<32, 32>);
    const std::string file = sheetkit::WriteLoosePicture(481, 32, 32, CornersOf<32, 32>);
    tbitmapcontroler plain(lumex.get(), 1, 360, 480, 0);
    const std::int32_t a = plain.LoadSprite(480, "SPRITE", 3);
    // The three resource loads draw 4095, 4096 and 4097 although they load nothing, which is why
    // the file load below gets 4098.
    EXPECT_EQ(a, 4095);
    EXPECT_EQ(plain.GetWidth(a), -1);
    EXPECT_EQ(plain.LoadSpritePadCentred(480, "SPRITE", 3), 4096);
    EXPECT_EQ(plain.LoadSurfaceSprite(480, "SPRITE", 3), 4097);
    // Mode 1 loads a file as a plain surface keyed on its top-left pixel, whatever the size and key mode.
    const std::int32_t b = plain.LoadSpriteFile(-1, file, 3);
    EXPECT_EQ(b, 4098);
    ASSERT_NE(plain.SurfaceOf(b), nullptr);
    EXPECT_EQ(plain.TextureOf(b), nullptr);
    EXPECT_EQ(Rgb(plain.SurfaceOf(b)->PixelToColor(plain.SurfaceOf(b)->ColorKey)), kTopLeft);
    EXPECT_EQ(plain.GetWidth(b), 32);

    tbitmapcontroler library(lumex.get(), 0, 360, 480, 0);
    const std::int32_t c = library.LoadSpriteFile(-1, file, 0); // no library: nothing is loaded
    EXPECT_EQ(c, 4095);
    EXPECT_EQ(library.GetWidth(c), -1);
    EXPECT_EQ(library.GetHeight(c), -1);
    std::int32_t freed = c;
    library.FreeSprite(freed);
    EXPECT_EQ(freed, -1);
}

// At namespace scope so that the hooks can count with lambdas that capture nothing.
int created = 0, freed = 0;

TEST_F(Loaders, ConstructionAndDestructionRunTheObjectListHooks) {
    // The hooks are globals shared with the other tests, so the old ones are kept and put back at
    // the end.
    const auto oldCreate = OnCreateObjectLists, oldFree = OnFreeObjectLists;
    created = freed = 0;
    OnCreateObjectLists = [] { ++created; };
    OnFreeObjectLists = [] { ++freed; };
    {
        // The inner block ends this object's life before the test does, so that the count made by
        // its destructor can be checked.
        tbitmapcontroler other(lumex.get(), 2, 360, 480, 0);
        EXPECT_EQ(created, 1);
        EXPECT_EQ(freed, 0);
        EXPECT_EQ(other.NextIndex, 4095);
        EXPECT_EQ(other.Mode, 2);
        EXPECT_EQ(other.MapWidth, 360);
        EXPECT_EQ(other.MapHeight, 480);
        EXPECT_EQ(other.Display, lumex.get());
        EXPECT_EQ(other.BlendMode, 0);
        EXPECT_EQ(other.Perspective, 0);
    }
    EXPECT_EQ(freed, 1);
    // Restored only after the block, since the destructor must still call the counting hook. The
    // checks above are EXPECTs, so a failed one does not skip these lines.
    OnCreateObjectLists = oldCreate;
    OnFreeObjectLists = oldFree;
}

TEST_F(Loaders, ABrokenLooseFileLeavesTheSlotEmpty) {
    sheetkit::WriteBytes(sheetkit::Scratch() + "sprite/495.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    // A good resource waits under the same id, yet the slot must stay empty: a loose file that
    // cannot be decoded does not fall back to the resource.
    sheetkit::RegisterPicture(495, 16, 16, CornersOf<16, 16>);
    const std::int32_t index = manager->LoadSprite(495, "SPRITE", 0);
    EXPECT_EQ(index, 4095);
    EXPECT_EQ(manager->GetWidth(index), -1);
    manager->DrawSprite(index, 0, 0, -1, -1, 255); // draws nothing and does not fail
}

} // namespace

namespace {

// A loose picture the display cannot hold is refused by the decoder like a damaged one: one line on
// stderr names the file, the slot stays empty, and the halt option does not end the program.
TEST_F(Loaders, ALoosePictureLargerThanASurfaceIsRefusedAndTheGameGoesOn) {
    tcomponentlog& log = LumexLog();
    const bool halt = log.Halt;
    // With Halt on, a refusal that went through the halting path would end the test program
    // instead of passing unnoticed.
    log.Halt = true;
    struct Case { std::int32_t id; int w, h; };
    // Each case is one pixel over 4096 in a single direction, so width and height are checked
    // separately.
    for (const Case& c : {Case{496, 4097, 1}, Case{497, 1, 4097}}) {
        SCOPED_TRACE(c.id);
        sheetkit::RegisterPicture(c.id, 16, 16, CornersOf<16, 16>);
        const std::string path = sheetkit::WriteLoosePicture(c.id, c.w, c.h, [](int, int) { return kBody; });
        ::testing::internal::CaptureStderr();
        const std::int32_t index = manager->LoadSprite(c.id, "SPRITE", 0);
        const std::string err = ::testing::internal::GetCapturedStderr();
        // A fallback to the 16x16 resource would show up here as a width of 16.
        EXPECT_EQ(manager->GetWidth(index), -1);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(path), std::string::npos) << err;
        manager->DrawSprite(index, 0, 0, -1, -1, 255);
    }
    log.Halt = halt;
    // The largest side the display makes still loads.
    sheetkit::WriteLoosePicture(498, 4096, 1, [](int, int) { return kBody; });
    sheetkit::RegisterPicture(498, 16, 16, CornersOf<16, 16>);
    // 4096 and not 16 proves that the loose file was used and not the resource with the same id.
    EXPECT_EQ(manager->GetWidth(manager->LoadSprite(498, "SPRITE", 0)), 4096);
}

} // namespace
