/*
 * Wraps one DirectDraw surface: reads and writes its pixels, loads and saves BMP pictures, and
 * draws it clipped onto another surface. The constructor turns the surface's colour masks into
 * shift and loss numbers, which MakeColor and PixelToColor use to go between 8-bit channels and
 * raw pixels. A file or archive entry becomes a stream that LoadBMP converts row by row into
 * locked surface memory, and SaveBMP goes the other way. Lock and Unlock maintain Locked and
 * LockDescription, which GetPixel and SetPixel reuse. A successful Lock needs its Unlock before
 * the surface can be blitted.
 */
#include "display/lumexgensurface.h"

#include "display/lumex.h"
#include "display/lxarc.h"
#include "platform/win32/files.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

using namespace platform;

namespace {

// BMP fields and pixels are little-endian and may start at odd addresses, so these helpers build
// values byte by byte instead of casting the pointer.
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Any size other than 1, 2 or 3 reads four bytes, so the caller must have that many left at p.
std::uint32_t ReadPixel(const std::uint8_t* p, int bytes) {
    switch (bytes) {
    case 1: return p[0];
    case 2: return Get16(p);
    case 3: return static_cast<std::uint32_t>(p[0]) | (p[1] << 8) | (p[2] << 16);
    default: return Get32(p);
    }
}

// Writes the low bytes of v, lowest first, and at most four. The higher bytes of a value too wide
// for the pixel are dropped.
void WritePixel(std::uint8_t* p, int bytes, std::uint32_t v) {
    for (int i = 0; i < bytes && i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A 5-bit channel widened to 0..255 by repeating its top bits below it.
std::uint8_t Widen5(std::uint32_t v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); }

// Drops the low bits the channel cannot hold, then moves the rest into place. With five bits at
// shift 11, 200 becomes 200 >> 3 = 25 and then 25 << 11 = 0xC800. An absent channel must leave
// early, because its Shift is 32 and shifting a 32-bit value that far is undefined.
std::uint32_t Pack(std::uint8_t value, const TLumexChannel& c) {
    if (c.Mask == 0) return 0;
    return (static_cast<std::uint32_t>(value) >> c.Loss) << c.Shift;
}

// Reverses Pack and puts the channel into the given byte of the result: 0xC800 with the same
// channel gives 25 << 3 = 200 in byte 0. The bits lost in packing come back as zeros, so 255
// returns as 248.
std::uint32_t Unpack(std::uint32_t pixel, const TLumexChannel& c, int byte) {
    if (c.Mask == 0) return 0;
    return ((pixel & c.Mask) >> c.Shift) << (c.Loss + 8 * byte);
}

// Makes left <= right and top <= bottom, which the arithmetic in DrawClipped relies on. A reversed
// rectangle is put in order, not drawn mirrored.
void OrderRect(RECT& r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
}

} // namespace

TLumexGenSurface::TLumexGenSurface(TLumex* owner, IDirectDrawSurface7* surface, std::int32_t width,
                                   std::int32_t height)
    : Surface(surface), Width(width), Height(height), Owner(owner) {
    // Starts as the whole surface. DrawClipped reads it when this surface is the destination.
    ClipRect = RECT{0, 0, width, height};
    // A null surface is accepted: no masks are analysed, and calls such as Lock then report
    // DDERR_INVALIDOBJECT.
    if (Surface) {
        Surface->GetSurfaceDesc(&Description);
        AnalysePixelFormat(Description.ddpfPixelFormat);
    }
}

bool TLumexGenSurface::IsPaletteIndexed() const {
    return (Description.ddpfPixelFormat.dwFlags & DDPF_PALETTEINDEXED8) != 0;
}

int TLumexGenSurface::BytesPerPixel() const {
    if (IsPaletteIndexed()) return 1;
    return static_cast<int>(Description.ddpfPixelFormat.dwRGBBitCount / 8);
}

// The key is a raw pixel value in this surface's format, as MakeColor returns. It is remembered
// even when there is no surface to set it on. Equal low and high bounds make the range a single
// colour.
HRESULT TLumexGenSurface::SetColorKey(std::uint32_t key) {
    ColorKey = key;
    if (!Surface) return DDERR_INVALIDOBJECT;
    DDCOLORKEY ck;
    ck.dwColorSpaceLowValue = key;
    ck.dwColorSpaceHighValue = key;
    return Surface->SetColorKey(DDCKEY_SRCBLT, &ck);
}

// On success the description stays in LockDescription, and Locked tells GetPixel and SetPixel to
// use it. On failure both Locked and desc are left untouched. desc may be null.
HRESULT TLumexGenSurface::Lock(DDSURFACEDESC2* desc) {
    HRESULT r = Surface ? Surface->Lock(nullptr, &LockDescription, DDLOCK_WAIT, nullptr) : DDERR_INVALIDOBJECT;
    r = TLumex::CheckResult(r, "サーフェスがロックできません");
    if (r != 0) return r;
    Locked = true;
    if (desc) *desc = LockDescription;
    return r;
}

HRESULT TLumexGenSurface::Unlock() {
    const HRESULT r = Surface ? Surface->Unlock(nullptr) : DDERR_INVALIDOBJECT;
    // Cleared even if the unlock fails, so later pixel calls take their own lock instead of using
    // the old address.
    Locked = false;
    return TLumex::CheckResult(r, "サーフェスのアンロックに失敗しました");
}

// A missing surface counts as not lost, which is why LoadBMP and SaveBMP test Surface as well.
bool TLumexGenSurface::IsLost() { return Surface && Surface->IsLost() != DD_OK; }

// DirectDraw gives back the memory but not its contents, so the picture has to be drawn or loaded
// again afterwards.
void TLumexGenSurface::Restore() {
    if (IsLost()) Surface->Restore();
}

// Reads into a local first, so a failure keeps the old Description. ChannelFormat is not worked
// out again here.
HRESULT TLumexGenSurface::RefreshDescription() {
    DDSURFACEDESC2 desc;
    const HRESULT r = Surface ? Surface->GetSurfaceDesc(&desc) : DDERR_INVALIDOBJECT;
    if (r == DD_OK) Description = desc;
    return TLumex::CheckResult(r, "サーフェス情報の取得に失敗しました");
}

// The number of set bits gives the loss and the lowest set bit gives the shift: 0x07E0 has six
// bits starting at bit 5, so Loss is 2 and Shift is 5. A zero mask yields Loss 8 and Shift 32,
// which Pack and Unpack never use because they test Mask first.
TLumexChannel TLumexGenSurface::AnalyseChannel(std::uint32_t mask) {
    TLumexChannel c;
    c.Mask = mask;
    c.Loss = std::max(0, 8 - std::popcount(mask));
    c.Shift = mask == 0 ? 32 : std::countr_zero(mask);
    return c;
}

void TLumexGenSurface::AnalysePixelFormat(const DDPIXELFORMAT& f) {
    ChannelFormat.A = AnalyseChannel(f.dwRGBAlphaBitMask);
    ChannelFormat.R = AnalyseChannel(f.dwRBitMask);
    ChannelFormat.G = AnalyseChannel(f.dwGBitMask);
    ChannelFormat.B = AnalyseChannel(f.dwBBitMask);
    // The finished text is 72 characters long, so it fits with its terminating null.
    char line[96];
    std::snprintf(line, sizeof line, "PixelFormat: AMask=%.8x RMask=%.8x GMask=%.8x BMask=%.8x", ChannelFormat.A.Mask,
                  ChannelFormat.R.Mask, ChannelFormat.G.Mask, ChannelFormat.B.Mask);
    TLumex::DetailedLog(line);
}

// Channels the format lacks add nothing: on a 5-6-5 surface a is ignored, and full red gives
// 0xF800.
std::uint32_t TLumexGenSurface::MakeColor(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
    return Pack(a, ChannelFormat.A) | Pack(r, ChannelFormat.R) | Pack(g, ChannelFormat.G) | Pack(b, ChannelFormat.B);
}

// The result has red in the low byte, then green, blue and alpha on top, whatever the order in the
// surface. Palette colours come from the owner's entries and carry no alpha; without an owner they
// read as 0.
std::uint32_t TLumexGenSurface::PixelToColor(std::uint32_t pixel) const {
    if (IsPaletteIndexed()) {
        if (!Owner) return 0;
        const PALETTEENTRY& e = Owner->PaletteEntries[pixel & 0xFF];
        return e.peRed | (e.peGreen << 8) | (e.peBlue << 16);
    }
    return Unpack(pixel, ChannelFormat.R, 0) | Unpack(pixel, ChannelFormat.G, 1) | Unpack(pixel, ChannelFormat.B, 2) |
           Unpack(pixel, ChannelFormat.A, 3);
}

// ---- files and archive entries ----

void TLumexGenSurface::LoadFromFile(const std::string& fileName) {
    // Binary mode matters: in text mode Windows changes line ends and stops at a 0x1A byte, which
    // would corrupt pixel data.
    std::ifstream file(MapPath(fileName), std::ios::binary);
    if (!file) {
        TLumex::DebugLog(fileName + "が、見つかりません");
        return;
    }
    LoadBMP(file);
}

void TLumexGenSurface::LoadFromArchive(const std::string& archiveFileName, const std::string& entryID) {
    try {
        const std::unique_ptr<platform::TMemoryStream> entry = ExtractEntry(MapPath(archiveFileName), entryID);
        const char* bytes = static_cast<const char*>(entry->Memory());
        // The entry is copied into a string stream because LoadBMP has to seek to the pixel data.
        std::istringstream stream(std::string(bytes, bytes + entry->Size()), std::ios::binary);
        LoadBMP(stream);
    } catch (const std::exception&) {
        // Exceptions from the extraction or the load end here, so the caller sees only a log
        // entry.
        TLumex::DebugLog("アーカイブからのビットマップの読み取りに失敗しました");
    }
}

// ---- BMP ----

void TLumexGenSurface::LoadBMP(std::istream& stream) {
    if (IsLost() || !Surface) return;
    std::uint8_t fileHeader[14];
    if (!stream.read(reinterpret_cast<char*>(fileHeader), sizeof fileHeader)) {
        TLumex::DebugLog("ビットマップの読みこみ中に、エラーが発生しました");
        return;
    }
    // The first two bytes must be 'B' and 'M', which read as a little-endian word give 0x4D42.
    if (Get16(fileHeader) != 0x4D42) {
        TLumex::DebugLog("不正なBMPファイルです");
        return;
    }
    // Distance from the start of the file to the pixels. The seek below uses it, so the stream
    // must begin with the BMP file header.
    const std::uint32_t offBits = Get32(fileHeader + 10);
    std::uint8_t info[40];
    if (!stream.read(reinterpret_cast<char*>(info), sizeof info)) {
        TLumex::DebugLog("LoadBMP中に、読み込みエラーが発生しました");
        return;
    }
    // Both sides are read as signed, since a BMP marks a top-down picture with a negative height.
    const std::int32_t biWidth = static_cast<std::int32_t>(Get32(info + 4));
    const std::int32_t biHeight = static_cast<std::int32_t>(Get32(info + 8));
    const int bitCount = Get16(info + 14);
    if (bitCount < 8 || bitCount > 32) {
        TLumex::CheckResult(1, "色数が8ビット～32ビットの範囲のビットマップを、LoadBMPには指定してください");
        return;
    }
    // The sides come from outside: refuse what cannot be a picture before anything is sized by them.
    if (biWidth <= 0 || biWidth > kMaxBMPSide || biHeight == 0 || biHeight < -kMaxBMPSide || biHeight > kMaxBMPSide) {
        TLumex::DebugLog("不正なBMPファイルです");
        return;
    }
    const int destBytes = BytesPerPixel();
    const int srcBytes = bitCount / 8;
    if (destBytes < 1 || destBytes > 4) return;

    if (IsPaletteIndexed() && srcBytes >= 2) {
        // Converting a true-colour picture to an 8-bit palette went through GDI; no display mode
        // offers a palette, so no surface needs it.
        TLumex::DebugLog("不正なビットマップです");
        return;
    }

    std::uint8_t table[1024] = {};
    // Read whatever the bit depth is. In a picture without a colour table these bytes are pixels
    // already, and the seek below goes back to them.
    stream.read(reinterpret_cast<char*>(table), sizeof table); // a short read leaves zeros
    // A small picture can end inside the table read, which sets the stream's fail bit. Without
    // clearing it the seek and the row reads would fail.
    stream.clear();
    stream.seekg(offBits, std::ios::beg);

    // BMP rows are padded to a multiple of four bytes: 5 pixels of 3 bytes take 15, rounded up to
    // 16. The padding must be read too, or each following row would start too early.
    const std::size_t srcRow = (static_cast<std::size_t>(biWidth) * srcBytes + 3) & ~std::size_t(3);
    const std::size_t destRow = (static_cast<std::size_t>(biWidth) * destBytes + 3) & ~std::size_t(3);

    DDSURFACEDESC2 desc;
    // Locks the surface directly, so Locked and LockDescription do not change. The returns after
    // this point must unlock first.
    if (TLumex::CheckResult(Surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr),
                            "LoadBMP中にサーフェスがロックできませんでした") != 0)
        return;
    auto* base = static_cast<std::uint8_t*>(desc.lpSurface);
    const std::size_t pitch = desc.lPitch > 0 ? static_cast<std::size_t>(desc.lPitch) : 0;
    const int surfaceHeight = static_cast<int>(std::min<std::uint32_t>(desc.dwHeight, static_cast<std::uint32_t>(Height)));
    const int surfaceWidth = static_cast<int>(std::min<std::uint32_t>(desc.dwWidth, static_cast<std::uint32_t>(Width)));
    // A top-down picture (negative height) is read bottom-up like any other and lands upside down.
    const int pictureRows = biHeight < 0 ? -biHeight : biHeight;
    // Rows beyond the shorter of surface and picture are skipped. Negating the height above cannot
    // overflow, because the side check has already bounded it.
    const int rows = std::min(surfaceHeight, pictureRows);
    // The smallest of the three sizes keeps the palette copy inside both the row buffer and the
    // surface line.
    const std::size_t copyBytes = std::min({destRow, pitch, srcRow});
    const int pixels = std::min(biWidth, surfaceWidth);
    std::vector<std::uint8_t> row(srcRow);
    bool failed = false;
    for (int i = 0; i < rows && base; ++i) {
        if (!stream.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(srcRow))) {
            failed = true;
            break;
        }
        std::uint8_t* line = base + static_cast<std::size_t>(surfaceHeight - 1 - i) * pitch;
        if (IsPaletteIndexed() && srcBytes == 1) {
            std::memcpy(line, row.data(), copyBytes);
            continue;
        }
        for (int x = 0; x < pixels; ++x) {
            const std::uint8_t* p = row.data() + static_cast<std::size_t>(x) * srcBytes;
            std::uint8_t a = 255, r, g, b;
            switch (srcBytes) {
            case 1: {
                // Table entries are four bytes: blue, green, red and one unused. The highest
                // index, 255, ends at byte 1023, so no index can leave the table, and entries
                // missing from a short file are black.
                const std::uint8_t* e = table + 4 * p[0];
                b = e[0];
                g = e[1];
                r = e[2];
                break;
            }
            case 2: {
                const std::uint16_t v = Get16(p);
                // The word is taken as 1-5-5-5 with alpha in the top bit: 0x7C00 gives red 255,
                // green 0, blue 0 and alpha 0.
                a = (v & 0x8000) ? 255 : 0;
                r = Widen5((v >> 10) & 31);
                g = Widen5((v >> 5) & 31);
                b = Widen5(v & 31);
                break;
            }
            case 3:
                r = p[2];
                g = p[1];
                b = p[0];
                break;
            default:
                a = p[3];
                r = p[2];
                g = p[1];
                b = p[0];
                break;
            }
            // MakeColor repacks the channels for the destination, so the picture's depth need not
            // match the surface's.
            WritePixel(line + static_cast<std::size_t>(x) * destBytes, destBytes, MakeColor(a, r, g, b));
        }
    }
    if (failed) {
        TLumex::DebugLog("LoadBMP中に、読み込みエラーが発生しました");
        // Rows already written stay in the surface, but the lock must be given back before
        // leaving.
        Surface->Unlock(nullptr);
        return;
    }
    TLumex::CheckResult(Surface->Unlock(nullptr), "LoadBMP中にサーフェスがアンロックできませんでした");
}

// Returns true only if the lock, each write and the final close succeeded. An existing file is
// emptied on opening, so a later failure leaves an incomplete one behind.
bool TLumexGenSurface::SaveBMP(const std::string& fileName) {
    if (IsLost() || !Surface) return false;
    std::FILE* file = std::fopen(MapPath(fileName).c_str(), "wb");
    if (!file) {
        TLumex::DebugLog("ファイル" + fileName + "を作れません");
        return false;
    }
    // The display's depth decides the file format. Without an owner 4 is assumed, which gives a
    // 24-bit file.
    const int bytes = Owner ? Owner->GetDisplayBitDepth() / 8 : 4;
    if (bytes <= 0) {
        TLumex::DebugLog("TLumexGenSurface.SaveBMPの実行に失敗しました、サポートしていない色モードです。");
        std::fclose(file);
        return false;
    }
    const bool indexed = bytes == 1;
    const int fileBytes = indexed ? 1 : 3;
    // The same padding to four bytes as in LoadBMP. One row of this size is the unit of each write
    // below.
    const std::uint32_t rowSize = (static_cast<std::uint32_t>(Width) * fileBytes + 3) & ~3u;
    const std::uint32_t imageSize = static_cast<std::uint32_t>(Height) * rowSize;
    // Pixels follow the 14-byte and 40-byte headers, 54 in all, and in an indexed file also the
    // 1024-byte colour table, which makes 1078.
    const std::uint32_t offset = indexed ? 1078 : 54;

    std::uint8_t header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    Put32(header + 2, offset + imageSize);
    Put32(header + 10, offset);
    Put32(header + 14, 40);
    Put32(header + 18, static_cast<std::uint32_t>(Width));
    // A positive height declares the rows bottom-up, so the loop below has to write the lowest
    // line first.
    Put32(header + 22, static_cast<std::uint32_t>(Height));
    Put16(header + 26, 1);
    Put16(header + 28, indexed ? 8 : 24);
    Put32(header + 34, imageSize);
    Put32(header + 46, indexed ? 256 : 0);
    bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    if (indexed) {
        // No system palette here: a window shows the component's entries as full screen does.
        std::uint8_t table[1024];
        for (int i = 0; i < 256; ++i) {
            const PALETTEENTRY e = Owner ? Owner->PaletteEntries[i] : PALETTEENTRY{};
            // BMP colour tables store blue first, the reverse of PALETTEENTRY.
            table[4 * i] = e.peBlue;
            table[4 * i + 1] = e.peGreen;
            table[4 * i + 2] = e.peRed;
            table[4 * i + 3] = 0;
        }
        written = written && std::fwrite(table, 1, sizeof table, file) == sizeof table;
    }

    DDSURFACEDESC2 desc;
    if (Lock(&desc) == 0) {
        // Raw pixels are decoded with the back buffer's masks if the owner has one, otherwise with
        // this surface's own.
        const TLumexGenSurface* format = Owner && Owner->BackBuffer ? Owner->BackBuffer.get() : this;
        const int srcBytes = BytesPerPixel();
        const auto* base = static_cast<const std::uint8_t*>(desc.lpSurface);
        const int lines = static_cast<int>(std::min<std::uint32_t>(desc.dwHeight, static_cast<std::uint32_t>(Height)));
        const int pixels = static_cast<int>(std::min<std::uint32_t>(desc.dwWidth, static_cast<std::uint32_t>(Width)));
        std::vector<std::uint8_t> row(rowSize, 0);
        for (int y = Height - 1; y >= 0; --y) {
            // Clears what the last row left, so padding bytes and pixels outside the locked area
            // are zero.
            std::fill(row.begin(), row.end(), 0);
            // Lines missing from the locked surface are still written, as zeros, so the file keeps
            // the size its header states.
            if (base && y < lines) {
                const std::uint8_t* line = base + static_cast<std::size_t>(y) * static_cast<std::size_t>(desc.lPitch);
                for (int x = 0; x < pixels; ++x) {
                    const std::uint32_t raw = ReadPixel(line + static_cast<std::size_t>(x) * srcBytes, srcBytes);
                    if (indexed) {
                        row[x] = static_cast<std::uint8_t>(raw);
                    } else {
                        const std::uint32_t c = format->PixelToColor(raw);
                        // PixelToColor has red in the low byte while the file wants blue first, so
                        // the bytes are stored in reverse.
                        row[3 * x] = static_cast<std::uint8_t>(c >> 16);
                        row[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
                        row[3 * x + 2] = static_cast<std::uint8_t>(c);
                    }
                }
            }
            // After a failed write the rest are skipped, but the loop runs out normally so that
            // Unlock is still reached.
            written = written && std::fwrite(row.data(), 1, row.size(), file) == row.size();
        }
        Unlock();
    } else {
        written = false;
    }
    // fclose stands first so that it runs even after a failed write. It also flushes buffered
    // data, so a full disk may only show up here.
    return std::fclose(file) == 0 && written;
}

// ---- pixels ----

std::uint8_t* TLumexGenSurface::PixelAddress(const DDSURFACEDESC2& desc, int x, int y) const {
    auto* base = static_cast<std::uint8_t*>(desc.lpSurface);
    // Checks only the far edges and the base address; the callers have already refused negative
    // coordinates. The limits come from the locked description and can be tighter than Width and
    // Height.
    if (!base || x >= static_cast<int>(desc.dwWidth) || y >= static_cast<int>(desc.dwHeight)) return nullptr;
    const int bytes = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8);
    return base + static_cast<std::ptrdiff_t>(y) * desc.lPitch + static_cast<std::ptrdiff_t>(x) * bytes;
}

std::uint32_t TLumexGenSurface::GetPixel(int x, int y) {
    if (x < 0 || x > Width - 1 || y < 0 || y > Height - 1) {
        TLumex::DebugLog("サーフェス外のピクセルを参照しようとしました");
        return 0;
    }
    // If the caller already holds Lock, its description is reused and the lock is left in place.
    // Otherwise each call locks and unlocks for itself, so put Lock and Unlock around a loop over
    // many pixels.
    const bool own = !Locked;
    DDSURFACEDESC2 desc = LockDescription;
    if (own) {
        if (!Surface || Surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) != DD_OK) return 0;
    }
    std::uint32_t value = 0;
    if (const std::uint8_t* p = PixelAddress(desc, x, y))
        value = ReadPixel(p, static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8));
    if (own) Surface->Unlock(nullptr);
    return value;
}

void TLumexGenSurface::SetPixel(int x, int y, std::uint32_t value) {
    if (x < 0 || x > Width - 1 || y < 0 || y > Height - 1) {
        TLumex::DebugLog("サーフェス外のピクセルを変更しようとしました");
        return;
    }
    // As in GetPixel, only a lock taken here is released here. The value is written raw, so it
    // must already be in the surface's format.
    const bool own = !Locked;
    DDSURFACEDESC2 desc = LockDescription;
    if (own) {
        if (!Surface || Surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return;
    }
    if (std::uint8_t* p = PixelAddress(desc, x, y))
        WritePixel(p, static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8), value);
    if (own) Surface->Unlock(nullptr);
}

// ---- copies ----

HRESULT TLumexGenSurface::DrawClipped(TLumexGenSurface& destination, TLumexGenSurface& source, int x, int y,
                                      RECT src, DWORD flags) {
    // Works on copies, so neither the destination's ClipRect nor the caller's rectangle changes.
    RECT clip = destination.ClipRect;
    OrderRect(src);
    OrderRect(clip);
    // Clips one axis, moving the source edges along with the position. With pos -10, source 0 to
    // 64 and clip 0 to 640, end is 54, so low becomes 64 - 54 = 10 and pos 0. With pos 600
    // instead, end is 664 and high becomes 40.
    const auto clipAxis = [](LONG& pos, LONG& low, LONG& high, LONG clipLow, LONG clipHigh) {
        const LONG end = pos + (high - low);
        // Ranges that merely touch pass this test, such as pos 640 against a clip ending at 640.
        // They leave an empty source, which is dropped once both axes are done.
        if (clipHigh < pos || clipLow > end) return false;
        // end belongs to the uncut high edge, so the low side must be computed from that value
        // even when the next line shortens high.
        const LONG oldHigh = high;
        if (clipHigh < end) high = low + (clipHigh - pos);
        if (clipLow > pos) {
            low = oldHigh - (end - clipLow);
            pos = clipLow;
        }
        return true;
    };
    LONG px = x, py = y;
    // Nothing visible counts as success, so drawing fully outside the clip returns 0 and not an
    // error.
    if (!clipAxis(px, src.left, src.right, clip.left, clip.right)) return 0;
    if (!clipAxis(py, src.top, src.bottom, clip.top, clip.bottom)) return 0;
    // A rectangle clipped down to nothing has nothing left to copy.
    if (src.left >= src.right || src.top >= src.bottom) return 0;
    if (!destination.Surface || !source.Surface) return DDERR_INVALIDOBJECT;
    // BltFast does no clipping and takes unsigned positions. The cuts above keep the position from
    // falling below the clip's left and top edges.
    return destination.Surface->BltFast(static_cast<DWORD>(px), static_cast<DWORD>(py), source.Surface, &src, flags);
}

HRESULT TLumexGenSurface::DrawToBackBuffer(int x, int y, const RECT& sourceRect, DWORD flags) {
    // The back buffer belongs to the owner, so a surface without an owner cannot be drawn this
    // way.
    if (!Owner || !Owner->BackBuffer) return DDERR_INVALIDOBJECT;
    return DrawClipped(*Owner->BackBuffer, *this, x, y, sourceRect, flags);
}
