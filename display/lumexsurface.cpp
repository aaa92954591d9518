/*
 * Creates an off-screen surface in the kind of memory the owner's setting asks for and remembers
 * where its picture came from. Construction falls back to system memory if the first attempt
 * fails, then registers the surface with the owner; destruction releases it and takes it off the
 * owner's list. The loaders note their source before the base class does the work, so ReloadSource
 * can repeat the load later.
 */
#include "display/lumexsurface.h"

#include "display/lumex.h"

using namespace platform;

TLumexSurface::TLumexSurface(TLumex* owner, std::int32_t width, std::int32_t height, std::uint32_t colorKey)
    : TLumexGenSurface(owner, nullptr, width, height) {
    SourceFile.clear();
    DDSURFACEDESC2 desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    DWORD caps = DDSCAPS_OFFSCREENPLAIN;
    const char* line = "サーフェスをシステムメモリに配置します";
    switch (owner->SurfaceLocation) {
    case TLumexSurfaceMemoryType::smtDefault:
        // Follows the back buffer's kind of memory; without a back buffer, system memory is used.
        if (owner->BackBuffer && (owner->BackBuffer->Description.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY)) {
            caps |= DDSCAPS_VIDEOMEMORY;
            line = "サーフェスをビデオメモリに配置します";
        } else {
            caps |= DDSCAPS_SYSTEMMEMORY;
        }
        break;
    case TLumexSurfaceMemoryType::smtCompatible:
        // Full screen sets no memory flag, which leaves the place to the driver.
        if (owner->DisplayFullScreen) line = "サーフェスをドライバのデフォルトの位置(おそらくビデオメモリ)に配置します";
        else caps |= DDSCAPS_SYSTEMMEMORY;
        break;
    case TLumexSurfaceMemoryType::smtSystemMemory:
        caps |= DDSCAPS_SYSTEMMEMORY;
        break;
    case TLumexSurfaceMemoryType::smtVideoMemory:
        caps |= DDSCAPS_VIDEOMEMORY;
        line = "サーフェスをビデオメモリに配置します";
        break;
    case TLumexSurfaceMemoryType::smtNonLocalVideoMemory:
        caps |= DDSCAPS_VIDEOMEMORY | DDSCAPS_NONLOCALVIDMEM;
        line = "サーフェスをノンローカルビデオメモリに配置します";
        break;
    }
    desc.ddsCaps.dwCaps = caps;
    TLumex::DetailedLog(line);
    IDirectDraw7* dd = owner->DirectDraw;
    HRESULT r = dd ? dd->CreateSurface(&desc, &Surface, nullptr) : DDERR_INVALIDOBJECT;
    if (r != DD_OK) {
        Surface = nullptr;
        // The video memory flags contradict system memory, so they are removed before the second
        // attempt.
        desc.ddsCaps.dwCaps = (caps & ~(DDSCAPS_VIDEOMEMORY | DDSCAPS_NONLOCALVIDMEM | DDSCAPS_LOCALVIDMEM)) |
                              DDSCAPS_SYSTEMMEMORY;
        r = dd ? dd->CreateSurface(&desc, &Surface, nullptr) : DDERR_INVALIDOBJECT;
        if (r != DD_OK) Surface = nullptr;
        TLumex::CheckResult(r, "サーフェスを作れませんでした");
    }
    // Kept even when creation failed, so a later rebuild still knows the size and memory flags.
    Description = desc;
    SetColorKey(colorKey);
    // The request named no pixel format, so the real one is read back before AnalysePixelFormat
    // uses its masks.
    if (Surface) RefreshDescription();
    Width = width;
    Height = height;
    ColorKey = colorKey;
    ClipRect = RECT{0, 0, width, height};
    owner->AddSurfaceKeeper(this);
    AnalysePixelFormat(Description.ddpfPixelFormat);
}

TLumexSurface::~TLumexSurface() {
    if (Surface) {
        // Release answers the references still held, 0 if this was the last, so the count can go
        // to CheckResult like a result code.
        const ULONG left = Surface->Release();
        Surface = nullptr;
        TLumex::CheckResult(static_cast<std::int32_t>(left), "サーフェスの解放に失敗しました");
    }
    if (Owner) Owner->RemoveSurfaceKeeper(this);
}

void TLumexSurface::LoadFromFile(const std::string& fileName) {
    // Noted before loading, so a load that fails can still be repeated.
    SourceFile = fileName;
    SourceKind = 0;
    TLumexGenSurface::LoadFromFile(fileName);
}

void TLumexSurface::LoadFromArchive(const std::string& archiveFileName, const std::string& entryID) {
    SourceArchive = archiveFileName;
    SourceEntry = entryID;
    SourceKind = 1;
    TLumexGenSurface::LoadFromArchive(archiveFileName, entryID);
}

void TLumexSurface::ReloadSource() {
    if (SourceKind == 1 && !SourceArchive.empty()) LoadFromArchive(SourceArchive, SourceEntry);
    else if (SourceKind == 0 && !SourceFile.empty()) LoadFromFile(SourceFile);
}
