// Direct3D Retained Mode stand-in: the objects exist, count their references and do nothing.
#pragma once
#include "platform/graphics/ddraw.h"

namespace platform {

class IDirect3DRMDevice3 {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IDirect3DRMDevice3() = default;
};

class IDirect3DRM3 {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT CreateDeviceFromClipper(IDirectDrawClipper* clipper, GUID* deviceKind, int width, int height,
                                            IDirect3DRMDevice3** device) = 0;

protected:
    virtual ~IDirect3DRM3() = default;
};

class IDirect3DRM {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // IID_IDirect3DRM3 gives the version-3 interface of the same object.
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;

protected:
    virtual ~IDirect3DRM() = default;
};

extern const GUID IID_IDirect3DRM3;

HRESULT Direct3DRMCreate(IDirect3DRM** rm);

} // namespace platform
