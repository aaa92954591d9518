/*
 * Creates a texture surface in the pixel format that best fits an ordered list of wishes such as
 * ARGB4444;RGB565. The list is split into entries, the Direct3D device enumerates its formats
 * through a callback, and the match earliest in the list goes into the surface request; without a
 * match the format is left open. The texture registers with its owner and records its picture
 * source so that the picture can be loaded again.
 */
#include "display/lumextexture.h"

#include "display/lumex.h"

#include <bit>
#include <cctype>
#include <cstdio>
#include <string_view>

using namespace platform;

namespace {

// An empty text passes too, so callers check the length first.
bool IsDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Travels through the enumeration as the callback's context. best is the list position of the
// match so far, -1 for none, and a lower position is a stronger wish.
struct FormatSearch {
    const std::vector<std::string>* entries = nullptr;
    int best = -1;
    DDPIXELFORMAT chosen;
};

HRESULT EnumFormat(DDPIXELFORMAT* format, void* context) {
    auto& search = *static_cast<FormatSearch*>(context);
    if (format->dwFlags & (DDPF_FOURCC | DDPF_LUMINANCE | DDPF_BUMPDUDV | DDPF_BUMPLUMINANCE)) return D3DENUMRET_OK;
    char line[128];
    std::snprintf(line, sizeof line, "列挙されたテクスチャフォーマット...BitCount=%d Mask=(%.8x,%.8x,%.8x,%.8x)",
                  static_cast<int>(format->dwRGBBitCount), format->dwRGBAlphaBitMask, format->dwRBitMask,
                  format->dwGBitMask, format->dwBBitMask);
    TLumex::DetailedLog(line);
    const int count = static_cast<int>(search.entries->size());
    // Tries only entries ahead of the match so far. With ARGB4444;ARGB1555, a 1555 format seen
    // first sets best to 1, and a later 4444 format matches entry 0 and replaces it. Among formats
    // that fit the same entry, the first one enumerated stays.
    for (int i = 0; i < count && (search.best < 0 || i < search.best); ++i) {
        const std::string& entry = (*search.entries)[static_cast<std::size_t>(i)];
        if (!TLumexTexture::MatchesFormatPreference(entry, *format)) continue;
        search.best = i;
        search.chosen = *format;
        TLumex::DetailedLog("第" + std::to_string(i + 1) + "希望 : " + entry + " に合致");
        break;
    }
    // Nothing can beat the first entry, so the enumeration ends there.
    return search.best == 0 ? D3DENUMRET_CANCEL : D3DENUMRET_OK;
}

} // namespace

// Cuts the list at semicolons, trims each piece and drops blank ones, so " ARGB4444 ;; RGB565"
// gives two entries and an empty list gives none.
std::vector<std::string> TLumexTexture::SplitPreferenceList(const std::string& list) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        // The trimming compares as unsigned char; with a signed char, bytes from 0x80 up would be
        // negative and count as blanks.
        std::size_t a = start, b = end;
        while (a < b && static_cast<unsigned char>(list[a]) <= ' ') ++a;
        while (b > a && static_cast<unsigned char>(list[b - 1]) <= ' ') --b;
        if (b > a) entries.push_back(list.substr(a, b - a));
        start = end + 1;
    }
    return entries;
}

int TLumexTexture::MaskBitCount(std::uint32_t mask) { return std::popcount(mask); }

bool TLumexTexture::MatchesFormatPreference(const std::string& entry, const DDPIXELFORMAT& f) {
    if (entry == "PAL8") return (f.dwFlags & DDPF_PALETTEINDEXED8) != 0 && f.dwRGBBitCount == 8;
    // An entry naming ARGB is judged by the four-channel rule alone.
    if (const std::size_t p = entry.find("ARGB"); p != std::string::npos) {
        // ARGB1555 leaves the digits 1555, which are compared with the bit counts of the alpha,
        // red, green and blue masks. One digit per channel is required.
        const std::string_view digits = std::string_view(entry).substr(p + 4);
        if (digits.size() != 4 || !IsDigits(digits)) return false;
        return MaskBitCount(f.dwRGBAlphaBitMask) == digits[0] - '0' && MaskBitCount(f.dwRBitMask) == digits[1] - '0' &&
               MaskBitCount(f.dwGBitMask) == digits[2] - '0' && MaskBitCount(f.dwBBitMask) == digits[3] - '0';
    }
    // Alpha is not compared here, so RGB555 fits a format with an alpha bit as well as one
    // without.
    if (const std::size_t p = entry.find("RGB"); p != std::string::npos) {
        const std::string_view digits = std::string_view(entry).substr(p + 3);
        if (digits.size() != 3 || !IsDigits(digits)) return false;
        return MaskBitCount(f.dwRBitMask) == digits[0] - '0' && MaskBitCount(f.dwGBitMask) == digits[1] - '0' &&
               MaskBitCount(f.dwBBitMask) == digits[2] - '0';
    }
    return false;
}

TLumexTexture::TLumexTexture(TLumex* owner, std::int32_t width, std::int32_t height, std::uint32_t colorKey,
                             const std::string& preference)
    : TLumexGenSurface(owner, nullptr, width, height) {
    // CreateTextureSurface reads the preference and the colour key, so both are set before it
    // runs.
    FormatPreference = preference;
    ColorKey = colorKey;
    CreateTextureSurface();
    owner->AddTextureKeeper(this);
}

// Overwrites Surface without releasing it, so an earlier surface must be released before this is
// called. Creation is tried once, with no second attempt in system memory.
void TLumexTexture::CreateTextureSurface() {
    DDSURFACEDESC2 desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_TEXTURESTAGE;
    desc.dwWidth = static_cast<DWORD>(Width);
    desc.dwHeight = static_cast<DWORD>(Height);
    desc.dwTextureStage = 0;
    const bool video = Owner->HardwareAccelerated;
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | (video ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);

    const std::vector<std::string> entries = SplitPreferenceList(FormatPreference);
    bool matched = false;
    if (!entries.empty()) {
        FormatSearch search;
        search.entries = &entries;
        // Without a device nothing is enumerated, and the format is left open as if no entry had
        // matched.
        if (Owner->Device) Owner->Device->EnumTextureFormats(EnumFormat, &search);
        if (search.best >= 0) {
            desc.dwFlags |= DDSD_PIXELFORMAT;
            desc.ddpfPixelFormat = search.chosen;
            matched = true;
        }
    }
    if (!matched) TLumex::DetailedLog("希望のテクスチャフォーマットが見つかりませんでした。デフォルトのフォーマットを使用します");
    TLumex::DetailedLog(video ? "テクスチャをビデオメモリに配置します" : "テクスチャをシステムメモリに配置します");

    IDirectDraw7* dd = Owner->DirectDraw;
    Surface = nullptr;
    const HRESULT r = dd ? dd->CreateSurface(&desc, &Surface, nullptr) : DDERR_INVALIDOBJECT;
    if (r != DD_OK) Surface = nullptr;
    TLumex::CheckResult(r, "テクスチャ用サーフェスを作れませんでした");
    Description = desc;
    SetColorKey(ColorKey);
    // Reads back the format the surface really got, before its masks are analysed below.
    if (Surface) RefreshDescription();
    ClipRect = RECT{0, 0, Width, Height};
    AnalysePixelFormat(Description.ddpfPixelFormat);
}

TLumexTexture::~TLumexTexture() {
    if (Surface) {
        // The count of remaining references serves as the result code; 0 means the surface is
        // gone.
        const ULONG left = Surface->Release();
        Surface = nullptr;
        TLumex::CheckResult(static_cast<std::int32_t>(left), "テクスチャの解放に失敗しました");
    }
    if (Owner) Owner->RemoveTextureKeeper(this);
}

void TLumexTexture::LoadFromFile(const std::string& fileName) {
    SourceFile = fileName;
    SourceKind = 0;
    TLumexGenSurface::LoadFromFile(fileName);
}

void TLumexTexture::LoadFromArchive(const std::string& archiveFileName, const std::string& entryID) {
    SourceArchive = archiveFileName;
    SourceEntry = entryID;
    SourceKind = 1;
    TLumexGenSurface::LoadFromArchive(archiveFileName, entryID);
}

void TLumexTexture::ReloadSource() {
    // The loaders receive references to these same members and assign them to themselves, which
    // std::string allows. A texture that was never loaded has empty names and is skipped.
    if (SourceKind == 1 && !SourceArchive.empty()) LoadFromArchive(SourceArchive, SourceEntry);
    else if (SourceKind == 0 && !SourceFile.empty()) LoadFromFile(SourceFile);
}
