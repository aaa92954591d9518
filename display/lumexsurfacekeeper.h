// Keeps one plain surface of the display component: restores, releases and rebuilds it.
#pragma once
#include <cstdint>

class TLumex;
class TLumexSurface;

class TLumexSurfaceKeeper {
public:
    TLumexSurfaceKeeper(TLumex* owner, TLumexSurface* surface);

    void Restore();
    // index: the keeper's place in the component's list, for the log line.
    void Release(int index);
    void Rebuild(int index);

    TLumex* Owner;
    TLumexSurface* Surface;
    std::int32_t Width, Height;
};
