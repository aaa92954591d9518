// Keeps one texture of the display component: restores, releases and rebuilds it.
#pragma once

class TLumex;
class TLumexTexture;

class TLumexTextureKeeper {
public:
    TLumexTextureKeeper(TLumex* owner, TLumexTexture* texture);

    void Restore();
    void Release(int index);
    void Rebuild(int index);

    TLumex* Owner;
    TLumexTexture* Texture;
};
