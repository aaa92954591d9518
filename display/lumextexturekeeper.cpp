/*
 * Restoring and rebuilding both end by reloading the texture's source, because the surface needs
 * its pixels filled again; releasing also clears the pointer, so a second release only logs.
 */
#include "display/lumextexturekeeper.h"

#include "display/lumex.h"
#include "display/lumextexture.h"

TLumexTextureKeeper::TLumexTextureKeeper(TLumex* owner, TLumexTexture* texture) : Owner(owner), Texture(texture) {}

void TLumexTextureKeeper::Restore() {
    Texture->Restore();
    Texture->ReloadSource();
}

void TLumexTextureKeeper::Release(int index) {
    TLumex::DetailedLog("DirectDrawオブジェクトの解放に伴い、" + std::to_string(index) + "番のテクスチャを解放します");
    if (Texture->Surface) Texture->Surface->Release();
    Texture->Surface = nullptr;
}

void TLumexTextureKeeper::Rebuild(int index) {
    TLumex::DetailedLog(std::to_string(index) + "番のテクスチャを再構築します");
    Texture->CreateTextureSurface();
    Texture->ReloadSource();
}
