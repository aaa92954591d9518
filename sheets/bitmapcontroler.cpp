// The manager's pictures: index allocation, loaders, freeing, sizes, the model ring, and the
// module routines (conversions, square makers, the floating-point reset).
#include "sheets/bitmapcontroler.h"

#include "display/lumex.h"
#include "display/lumexsurface.h"
#include "display/lumextexture.h"
#include "display/sxmesh2.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/files.h"
#include "sheets/graphicsdll.h"
#include "sheets/pngtobmp.h"
#include "support/gm.h"
#include "support/numeric.h"

#include <algorithm>
#include <cstdio>
#include <istream>
#include <streambuf>
#include <xmmintrin.h>

namespace {


// LoadTexture paths hand this list to the texture constructor. All three formats give each channel
// the same number of bits (8, 6 or 4), which AlphaFromBrightness relies on when it works out
// shifts from the pixel size.
constexpr const char* kTexturePreference = "ARGB8888;ARGB6666;ARGB4444";

// Reads a block of memory as a stream, without copying it.
class tmemorybuf : public std::streambuf {
public:
    // The const_cast is there because setg takes char pointers. Only a get area is set, so the
    // block is read and not written, and it must stay allocated as long as the buffer is in use.
    tmemorybuf(const void* data, std::size_t size) {
        char* p = static_cast<char*>(const_cast<void*>(data));
        setg(p, p, p + size);
    }

protected:
    // The default streambuf seek always fails, so a reader that jumps about in the image needs
    // this override. With 100 bytes, an offset of -10 from the end gives position 90.
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
        char* base = eback();
        const off_type size = egptr() - base;
        off_type to = off;
        if (dir == std::ios_base::cur) to += gptr() - base;
        if (dir == std::ios_base::end) to += size;
        // A target equal to size is allowed, as it is the end position. Anything outside returns
        // -1 and leaves the read pointer where it was.
        if (to < 0 || to > size) return pos_type(off_type(-1));
        setg(base, base + to, egptr());
        return pos_type(to);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }
};

// Fills a picture from the BMP image the decoder left in the stream, then keys it on its own pixel.
void FillFromImage(TLumexGenSurface& target, tgmemorystream& stream, TPoint keyPoint) {
    // The buffer points straight into the stream's block, so the stream may be released only after
    // LoadBMP has returned. The callers release it after this function.
    tmemorybuf buffer(stream.Block(), static_cast<std::size_t>(stream.Size()));
    std::istream in(&buffer);
    target.LoadBMP(in);
    // The key colour comes from the loaded picture itself, so this must follow LoadBMP. The point
    // must already be resolved to real coordinates, with no -1 left in it.
    target.SetColorKey(target.GetPixel(keyPoint.X, keyPoint.Y));
}

// Mode 3 keys on the bottom right pixel, any other mode on the top left. The size is not known
// yet, so -1 stands for the last column or row until ResolveKeyPoint runs.
TPoint KeyPointOf(std::uint8_t keyMode) { return keyMode == 3 ? TPoint{-1, -1} : TPoint{0, 0}; }

// Each coordinate is resolved by itself. For a 64 by 32 picture, {-1, -1} becomes {63, 31}, while
// {0, 0} stays as it is.
TPoint ResolveKeyPoint(TPoint keyPoint, std::int32_t width, std::int32_t height) {
    if (keyPoint.X == -1) keyPoint.X = width - 1;
    if (keyPoint.Y == -1) keyPoint.Y = height - 1;
    return keyPoint;
}

std::string SpriteFileName(std::int32_t id) { return platform::ExeFolder() + "sprite/" + std::to_string(id) + ".png"; }

// Keeps a pad flag set for the length of one load.
class tpadscope {
public:
    explicit tpadscope(std::uint8_t& flag) : flag_(flag) { flag_ = 1; }
    // Runs on every way out of the load, exceptions included. It sets 0 rather than the earlier
    // value, so two scopes on the same flag must not be nested.
    ~tpadscope() { flag_ = 0; }
    tpadscope(const tpadscope&) = delete;
    tpadscope& operator=(const tpadscope&) = delete;

private:
    std::uint8_t& flag_;
};

// Decodes into the stream; a picture that cannot be had is reported and gives no size.
template <class Decoder>
bool Decode(tgmemorystream& stream, const std::string& what, std::int32_t& width, std::int32_t& height,
            Decoder decode) {
    // Zeroed first so that a decoder which returns without setting a size is caught by the check
    // after the try block.
    width = 0;
    height = 0;
    try {
        decode(width, height);
    } catch (const platform::Exception& e) {
        std::fprintf(stderr, "sprite %s: %s\n", what.c_str(), e.what());
        stream.ReleaseMemory();
        return false;
    }
    // A decoder can return without throwing and still leave nothing usable, so both the size and
    // the stream length are tested before the caller touches a slot.
    if (width <= 0 || height <= 0 || stream.Size() <= 0) {
        std::fprintf(stderr, "sprite %s: no picture\n", what.c_str());
        stream.ReleaseMemory();
        return false;
    }
    return true;
}

} // namespace

// ---- module routines ----

template <class F>
F BoundEntry(tgraphicsentry entry) {
    // Gives null while the graphics DLL is not bound, so callers test the pointer before calling
    // through it.
    return GraphicsDll().Bound ? GraphicsDllEntry<F>(entry) : nullptr;
}
// The template body lives in this source file, so other translation units can link only to the
// types instantiated here. A new entry type used elsewhere needs its own line.
template tloadpngfileproc BoundEntry<tloadpngfileproc>(tgraphicsentry);
template tdestroyproc BoundEntry<tdestroyproc>(tgraphicsentry);
template tslotsizeproc BoundEntry<tslotsizeproc>(tgraphicsentry);
template tdrawrectproc BoundEntry<tdrawrectproc>(tgraphicsentry);

// Each side must be a power of two from 16 to 1024, but the sides may differ: 64 by 256 passes, 48
// by 64 does not. PlaceImage uses the answer to choose between a texture and a plain surface.
bool IsTextureSize(std::int32_t width, std::int32_t height) {
    const auto side = [](std::int32_t s) {
        return s == 16 || s == 32 || s == 64 || s == 128 || s == 256 || s == 512 || s == 1024;
    };
    return side(width) && side(height);
}

// Puts the x87 and SSE units back to their default state: exceptions masked, rounding to nearest,
// and full extended precision on the x87 side. The loaders call it before decoding, so earlier
// changes to these registers do not affect the arithmetic.
void ResetFloatState() {
    // Reading the state is cheap, loading it is not: it is loaded only when it differs.
    const std::uint16_t control = 0x037F;
    std::uint16_t now;
    __asm__ volatile("fnstcw %0" : "=m"(now));
    if (now != control) __asm__ volatile("fldcw %0" : : "m"(control));
    const unsigned csr = _mm_getcsr();
    // The low six bits are sticky exception flags, which arithmetic sets all the time. They are
    // left out of the comparison and kept when loading: 0x1FA0 counts as the default, while 0x9FA0
    // is replaced by 0x1FA0.
    if ((csr & ~0x3Fu) != 0x1F80u) _mm_setcsr((csr & 0x3Fu) | 0x1F80u);
}

// Maps 0..WorldMapWidth onto -5..5, so the middle of the map lands on 0.
float ScreenToWorldX(float x) { return Single(static_cast<ext>(x) / WorldMapWidth * 10 - 5); }
// The vertical axis is flipped: screen y grows downwards and world y upwards, so 0 gives 5 and
// FieldHeight gives -5.
float ScreenToWorldY(float y) { return Single(5 - static_cast<ext>(y) / FieldHeight * 10); }
// Lengths are scaled without the offset of 5 that positions get, so a width of 0 stays 0 and the
// full WorldMapWidth gives 10.
float ScreenToWorldWidth(float w) { return Single(static_cast<ext>(w) / WorldMapWidth * 10); }
float ScreenToWorldSize(float s) { return Single(static_cast<ext>(s) / FieldHeight * 10); }
float ScreenToWorldHeight(float h) { return Single(static_cast<ext>(h) / FieldHeight * 10); }
// Here FieldWidth spans 7.5 units, from -3.75 to 3.75, while the matching y still spans 10. Do not
// mix these with ScreenToWorldX, which has another scale and divisor.
float ScreenToWorldXSquare(float x) { return Single(static_cast<ext>(x) / FieldWidth * 7.5L - 3.75L); }
float ScreenToWorldYSquare(float y) { return Single(5 - static_cast<ext>(y) / FieldHeight * 10); }

// Corners run top left, top right, bottom left, bottom right, centred on the origin in the z = 0
// plane. That is triangle strip order, so it must be kept. A side of 2 gives corners at -1 and 1.
std::array<TVec3, 4> MakeSquare(float side) {
    const float h = Single(static_cast<ext>(side) / 2);
    return {{{-h, h, 0}, {h, h, 0}, {-h, -h, 0}, {h, -h, 0}}};
}

std::array<TVec3, 4> MakeRectangle(float width, float height) {
    const float w = Single(static_cast<ext>(width) / 2);
    const float h = Single(static_cast<ext>(height) / 2);
    return {{{-w, h, 0}, {w, h, 0}, {-w, -h, 0}, {w, -h, 0}}};
}

// Same corner order as MakeSquare, but lying in the y = 0 plane, with z taking the part of y.
std::array<TVec3, 4> MakeFlatSquare(float side) {
    const float h = Single(static_cast<ext>(side) / 2);
    return {{{-h, 0, h}, {h, 0, h}, {-h, 0, -h}, {h, 0, -h}}};
}

// ---- construction ----

tbitmapcontroler::tbitmapcontroler(TLumex* display, std::int32_t mode, std::int32_t mapWidth,
                                   std::int32_t mapHeight, std::int32_t dllTarget) {
    if (OnCreateObjectLists) OnCreateObjectLists();
    // Both tables start at the same length and EnsureSlot grows them together. Other methods test
    // only Textures.size() before indexing either one, so the lengths must stay equal.
    Surfaces.resize(kInitialSlots);
    Textures.resize(kInitialSlots);
    NextIndex = kFirstIndex;
    BindGraphicsDll("tarnel.dll");
    Display = display;
    Mode = mode;
    MapWidth = mapWidth;
    MapHeight = mapHeight;
    DllTarget = dllTarget;
}

tbitmapcontroler::~tbitmapcontroler() {
    // The hook runs while the DLL is still bound and the pictures still exist, since members are
    // destroyed only after this body ends.
    if (OnFreeObjectLists) OnFreeObjectLists();
    UnbindGraphicsDll();
    // The global is cleared only if it points at this object, so destroying another manager leaves
    // it alone.
    if (BitmapControler == this) BitmapControler = nullptr;
}

// Numbers only go up: FreeSprite empties a slot but does not hand its number back, so a stale
// index does not come to mean another picture through this method.
std::int32_t tbitmapcontroler::AllocateIndex() {
    const std::int32_t index = NextIndex;
    ++NextIndex;
    EnsureSlot(index);
    return index;
}

void tbitmapcontroler::EnsureSlot(std::int32_t index) {
    if (index < 0) return;
    const auto need = static_cast<std::size_t>(index) + 1;
    if (need <= Textures.size()) return;
    // Growing to at least double keeps repeated allocation cheap. With 100 slots, index 100 needs
    // 101 and gives 200, while index 500 gives 501.
    const std::size_t size = std::max(need, Textures.size() * 2);
    Surfaces.resize(size);
    Textures.resize(size);
}

// The pointer is borrowed: the slot keeps ownership, and a reload or FreeSprite ends its life.
// Null means an index out of range or an empty slot.
TLumexTexture* tbitmapcontroler::TextureOf(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= Textures.size()) return nullptr;
    return Textures[static_cast<std::size_t>(index)].get();
}

TLumexSurface* tbitmapcontroler::SurfaceOf(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= Surfaces.size()) return nullptr;
    return Surfaces[static_cast<std::size_t>(index)].get();
}

TSXMesh2* tbitmapcontroler::ModelOf(std::int32_t slot) const {
    if (slot < 0 || slot >= kModelSlots) return nullptr;
    return Models[static_cast<std::size_t>(slot)].get();
}

// ---- loaders ----

std::int32_t tbitmapcontroler::LoadSpriteWith(std::int32_t id, const std::string& resourceType,
                                              std::uint8_t keyMode, bool surfaceResource) {
    const std::int32_t index = AllocateIndex();
    // The index is used up in every mode, but only mode 2 loads here. A valid index therefore does
    // not prove that the slot holds a picture.
    if (Mode != 2) return index;
    const std::string fileName = SpriteFileName(id);
    // A PNG in the sprite folder takes the place of the resource with the same id. It goes through
    // LoadSpriteFile even when surfaceResource is set, so it can end up as a texture.
    if (platform::FileExists(fileName)) {
        LoadSpriteFile(index, fileName, keyMode);
    } else if (surfaceResource) {
        LoadSurfaceResource(index, id, resourceType, KeyPointOf(keyMode));
    } else {
        LoadTextureResource(index, id, resourceType, KeyPointOf(keyMode));
    }
    return index;
}

std::int32_t tbitmapcontroler::LoadSprite(std::int32_t id, const std::string& resourceType, std::uint8_t keyMode) {
    return LoadSpriteWith(id, resourceType, keyMode, false);
}

std::int32_t tbitmapcontroler::LoadSpritePadLeft(std::int32_t id, const std::string& resourceType,
                                                 std::uint8_t keyMode) {
    tpadscope pad(PadLeft);
    return LoadSprite(id, resourceType, keyMode);
}

std::int32_t tbitmapcontroler::LoadSpritePadCentred(std::int32_t id, const std::string& resourceType,
                                                    std::uint8_t keyMode) {
    tpadscope pad(PadCentred);
    // Goes straight to the resource, without looking for a replacement file as LoadSprite does.
    const std::int32_t index = AllocateIndex();
    if (Mode == 2) LoadTextureResource(index, id, resourceType, KeyPointOf(keyMode));
    return index;
}

std::int32_t tbitmapcontroler::LoadSurfaceSprite(std::int32_t id, const std::string& resourceType,
                                                 std::uint8_t keyMode) {
    return LoadSpriteWith(id, resourceType, keyMode, true);
}

void tbitmapcontroler::LoadSpriteOnce(std::int32_t& index, std::int32_t id, const std::string& resourceType,
                                      std::uint8_t keyMode) {
    // -1 means not loaded yet, which is also what FreeSprite writes back, so a freed sprite loads
    // again. A failed decode still stores an index, so it is not tried again.
    if (index == -1) index = LoadSprite(id, resourceType, keyMode);
}

void tbitmapcontroler::LoadSurfaceSpriteOnce(std::int32_t& index, std::int32_t id, const std::string& resourceType,
                                             std::uint8_t keyMode) {
    if (index == -1) index = LoadSurfaceSprite(id, resourceType, keyMode);
}

std::int32_t tbitmapcontroler::LoadSpriteFile(std::int32_t index, const std::string& fileName,
                                              std::uint8_t keyMode) {
    // Tested before an index is allocated, so a missing file uses up no number.
    if (!platform::FileExists(platform::MapPath(fileName))) return -1;
    if (index == -1) index = AllocateIndex();
    if (index < 0) return -1; // no slot below 0
    EnsureSlot(index);
    // Mode 0 passes the file to the graphics DLL, mode 1 makes a plain surface keyed on the top
    // left pixel, and mode 2 makes a texture if the size allows. Only mode 2 uses keyMode.
    switch (Mode) {
    case 0:
        if (auto load = BoundEntry<tloadpngfileproc>(tgraphicsentry::loadpngfile))
            load(index, platform::MapPath(fileName).c_str(), 0, 0);
        break;
    case 1:
        LoadSurfaceFile(index, fileName, TPoint{0, 0});
        break;
    case 2:
        LoadTextureFile(index, fileName, KeyPointOf(keyMode));
        break;
    default:
        break;
    }
    return index;
}

void tbitmapcontroler::LoadTextureResource(std::int32_t index, std::int32_t id, const std::string& resourceType,
                                           TPoint keyPoint) {
    tgmemorystream stream;
    ResetFloatState();
    std::int32_t width = 0, height = 0;
    const bool decoded = Decode(stream, resourceType + " #" + std::to_string(id), width, height,
                                [&](std::int32_t& w, std::int32_t& h) {
                                    if (PadCentred)
                                        DecodePngResourceCentred(stream, id, resourceType, w, h);
                                    else if (PadLeft)
                                        DecodePngResourceLeft(stream, id, resourceType, w, h);
                                    else
                                        DecodePngResource(stream, id, resourceType, w, h);
                                });
    // No slot has been touched so far, so a failed decode leaves the earlier picture in place.
    if (!decoded) return;
    PlaceImage(index, stream, width, height, keyPoint);
}

// Puts a decoded picture into its slot: a texture when its sides allow, else a plain surface.
void tbitmapcontroler::PlaceImage(std::int32_t index, tgmemorystream& stream, std::int32_t width,
                                  std::int32_t height, TPoint keyPoint) {
    keyPoint = ResolveKeyPoint(keyPoint, width, height);
    const auto slot = static_cast<std::size_t>(index);
    if (IsTextureSize(width, height)) {
        ResetFloatState();
        // Both tables are emptied so that the slot holds one kind of picture only. TextureOf is
        // asked first for sizes, so a leftover texture would hide a new surface. Resetting first
        // also frees the old picture before the new one is created.
        Surfaces[slot].reset();
        Textures[slot].reset();
        Textures[slot] = std::make_unique<TLumexTexture>(Display, width, height, 0, kTexturePreference);
        FillFromImage(*Textures[slot], stream, keyPoint);
    } else {
        Surfaces[slot].reset();
        Textures[slot].reset();
        Surfaces[slot] = std::make_unique<TLumexSurface>(Display, width, height, 0);
        FillFromImage(*Surfaces[slot], stream, keyPoint);
    }
    stream.ReleaseMemory();
}

void tbitmapcontroler::LoadTextureFile(std::int32_t index, const std::string& fileName, TPoint keyPoint) {
    const std::string path = platform::MapPath(fileName);
    if (!platform::FileExists(path)) platform::Halt(1, "sprite file vanished: " + path);
    tgmemorystream stream;
    ResetFloatState();
    std::int32_t width = 0, height = 0;
    const bool decoded = Decode(stream, path, width, height, [&](std::int32_t& w, std::int32_t& h) {
        if (PadCentred)
            DecodePngFileCentred(stream, path, w, h);
        else if (PadLeft)
            DecodePngFileLeft(stream, path, w, h);
        else
            DecodePngFile(stream, path, w, h);
    });
    if (!decoded) return;
    PlaceImage(index, stream, width, height, keyPoint);
}

// Makes a surface whatever the size, even one that IsTextureSize accepts. It ignores the pad flags
// and leaves the texture table as it is.
void tbitmapcontroler::LoadSurfaceResource(std::int32_t index, std::int32_t id, const std::string& resourceType,
                                           TPoint keyPoint) {
    tgmemorystream stream;
    ResetFloatState();
    std::int32_t width = 0, height = 0;
    if (!Decode(stream, resourceType + " #" + std::to_string(id), width, height,
                [&](std::int32_t& w, std::int32_t& h) { DecodePngResource(stream, id, resourceType, w, h); }))
        return;
    keyPoint = ResolveKeyPoint(keyPoint, width, height);
    const auto slot = static_cast<std::size_t>(index);
    Surfaces[slot].reset();
    Surfaces[slot] = std::make_unique<TLumexSurface>(Display, width, height, 0);
    FillFromImage(*Surfaces[slot], stream, keyPoint);
    stream.ReleaseMemory();
}

void tbitmapcontroler::LoadSurfaceFile(std::int32_t index, const std::string& fileName, TPoint keyPoint) {
    const std::string path = platform::MapPath(fileName);
    tgmemorystream stream;
    ResetFloatState();
    std::int32_t width = 0, height = 0;
    if (!Decode(stream, path, width, height,
                [&](std::int32_t& w, std::int32_t& h) { DecodePngFile(stream, path, w, h); }))
        return;
    keyPoint = ResolveKeyPoint(keyPoint, width, height);
    const auto slot = static_cast<std::size_t>(index);
    Surfaces[slot].reset();
    Surfaces[slot] = std::make_unique<TLumexSurface>(Display, width, height, 0);
    FillFromImage(*Surfaces[slot], stream, keyPoint);
    stream.ReleaseMemory();
}

// ---- freeing and sizes ----

void tbitmapcontroler::FreeSprite(std::int32_t& index) {
    // Freeing an index twice through the same variable does nothing the second time, because the
    // first call leaves -1 in it.
    if (index < 0) return;
    const bool inside = static_cast<std::size_t>(index) < Textures.size();
    switch (Mode) {
    case 0:
        if (auto destroy = BoundEntry<tdestroyproc>(tgraphicsentry::destroy)) destroy(index);
        break;
    case 1:
        if (inside) Surfaces[static_cast<std::size_t>(index)].reset();
        break;
    case 2:
        if (inside) {
            Surfaces[static_cast<std::size_t>(index)].reset();
            Textures[static_cast<std::size_t>(index)].reset();
        }
        break;
    default:
        break;
    }
    // Done in every mode, even when the index lay outside the tables. Only the caller's variable
    // is reset; other copies of the number keep their value.
    index = -1;
}

// In mode 0 the DLL holds the pictures, so it is asked for the size. -1 stands for a negative
// index, an empty slot, an unbound DLL or an unknown mode.
std::int32_t tbitmapcontroler::GetWidth(std::int32_t index) const {
    if (index < 0) return -1;
    if (Mode == 0) {
        auto width = BoundEntry<tslotsizeproc>(tgraphicsentry::width);
        return width ? width(index) : -1;
    }
    if (Mode != 1 && Mode != 2) return -1;
    if (const TLumexTexture* t = TextureOf(index)) return t->Width;
    if (const TLumexSurface* s = SurfaceOf(index)) return s->Width;
    return -1;
}

std::int32_t tbitmapcontroler::GetHeight(std::int32_t index) const {
    if (index < 0) return -1;
    if (Mode == 0) {
        auto height = BoundEntry<tslotsizeproc>(tgraphicsentry::height);
        return height ? height(index) : -1;
    }
    if (Mode != 1 && Mode != 2) return -1;
    if (const TLumexTexture* t = TextureOf(index)) return t->Height;
    if (const TLumexSurface* s = SurfaceOf(index)) return s->Height;
    return -1;
}

// ---- models ----

std::int32_t tbitmapcontroler::AddModel(std::int32_t n) {
    const std::int32_t slot = NextModel;
    // A model that held the slot before is freed.
    Models[static_cast<std::size_t>(slot)] = std::make_unique<TSXMesh2>(Display);
    TSXMesh2& model = *Models[static_cast<std::size_t>(slot)];
    model.LoadModel(n, "MODEL");
    model.Optimize();
    // After slot kModelSlots - 1 the ring starts again at 0, so a returned slot number refers to
    // its model only until kModelSlots more models have been added. The step comes last, so a load
    // that throws leaves the same slot next in turn.
    NextModel = slot + 1 > kModelSlots - 1 ? 0 : slot + 1;
    return slot;
}

// ---- alpha from brightness ----

void tbitmapcontroler::AlphaFromBrightness(TLumexGenSurface* surface) {
    if (!surface) return;
    const int bytes = surface->BytesPerPixel();
    // Stays 0 for any other pixel size, and the picture is then locked and unlocked without
    // change.
    int bits = 0;
    if (bytes == 4) bits = 8;
    if (bytes == 3) bits = 6;
    if (bytes == 2) bits = 4;
    if (surface->Lock(nullptr) != 0) return;
    if (bits > 0) {
        const std::uint32_t channel = (1u << bits) - 1;
        // Alpha sits directly above three equal colour channels. With 8 bits the shift is 24 and
        // the colour mask 0xFFFFFF; with 4 bits they are 12 and 0xFFF.
        const int alphaShift = 3 * bits;
        const std::uint32_t colourMask = (1u << alphaShift) - 1;
        for (int y = 0; y < surface->Height; ++y) {
            for (int x = 0; x < surface->Width; ++x) {
                const std::uint32_t pixel = surface->GetPixel(x, y);
                const std::uint32_t r = (pixel >> (2 * bits)) & channel;
                const std::uint32_t g = (pixel >> bits) & channel;
                const std::uint32_t b = pixel & channel;
                const std::uint32_t brightest = std::max({r, g, b});
                // The old alpha is dropped and the colours are kept. With 8 bits, 0xFF204010 has
                // 0x40 as its brightest channel and becomes 0x40204010; black gets alpha 0.
                surface->SetPixel(x, y, (brightest << alphaShift) | (pixel & colourMask));
            }
        }
    }
    surface->Unlock();
}
