/*
 * Carries one surface through memory loss and through the replacement of the DirectDraw object. A
 * lost surface is restored in place, whereas Release and Rebuild form a pair around a new
 * DirectDraw object. The TLumexSurface itself stays alive in between and supplies the description,
 * colour key and picture source.
 */
#include "display/lumexsurfacekeeper.h"

#include "display/lumex.h"
#include "display/lumexsurface.h"

using namespace platform;

TLumexSurfaceKeeper::TLumexSurfaceKeeper(TLumex* owner, TLumexSurface* surface)
    : Owner(owner), Surface(surface), Width(surface->Width), Height(surface->Height) {}

void TLumexSurfaceKeeper::Restore() {
    if (!Surface->IsLost()) return;
    Surface->Restore();
    TLumex::DetailedLog("サーフェスを復元します");
    // Restoring brings back the memory but not the picture, and LoadBMP refuses a lost surface, so
    // loading comes last.
    Surface->ReloadSource();
}

void TLumexSurfaceKeeper::Release(int index) {
    TLumex::DetailedLog("DirectDrawオブジェクトの解放に伴い、" + std::to_string(index) + "番のサーフェスを解放します");
    if (Surface->Surface) Surface->Surface->Release();
    // The null pointer keeps the surface's destructor from releasing it a second time.
    Surface->Surface = nullptr;
}

void TLumexSurfaceKeeper::Rebuild(int index) {
    TLumex::DetailedLog(std::to_string(index) + "番のサーフェスを再構築します");
    DDSURFACEDESC2 desc = Surface->Description;
    // Leaving out the pixel format lets the new surface take that of the current display mode.
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    IDirectDraw7* dd = Owner->DirectDraw;
    IDirectDrawSurface7* made = nullptr;
    HRESULT r = dd ? dd->CreateSurface(&desc, &made, nullptr) : DDERR_INVALIDOBJECT;
    if (r != DD_OK) {
        made = nullptr;
        TLumex::DetailedLog("システムメモリにサーフェスを再構築します");
        desc.ddsCaps.dwCaps = (desc.ddsCaps.dwCaps & ~(DDSCAPS_VIDEOMEMORY | DDSCAPS_NONLOCALVIDMEM | DDSCAPS_LOCALVIDMEM)) |
                              DDSCAPS_SYSTEMMEMORY;
        r = dd ? dd->CreateSurface(&desc, &made, nullptr) : DDERR_INVALIDOBJECT;
        if (r != DD_OK) made = nullptr;
        TLumex::CheckResult(r, "サーフェスを作れませんでした");
    }
    Surface->Surface = made;
    Surface->SetColorKey(Surface->ColorKey);
    if (made) {
        Surface->RefreshDescription();
        // A new display mode may have brought a new pixel format.
        Surface->AnalysePixelFormat(Surface->Description.ddpfPixelFormat);
    }
    Surface->ReloadSource();
}
