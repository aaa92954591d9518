/*
 * Hands out a chain of counted objects: Direct3DRMCreate makes an RM, its QueryInterface makes an
 * RM3, and that one's CreateDeviceFromClipper makes an RMDevice. Each starts with one count owned
 * by the caller and deletes itself when Release reaches zero. None points to another, so they can
 * be released in any order.
 */
#include "platform/graphics/d3drm.h"

namespace platform {

namespace {

class RMDevice final : public IDirect3DRMDevice3 {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // Kept in a local because refs_ must not be read once the object has deleted itself.
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

private:
    ~RMDevice() override = default;
    ULONG refs_ = 1;
};

class RM3 final : public IDirect3DRM3 {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT CreateDeviceFromClipper(IDirectDrawClipper* clipper, GUID*, int width, int height,
                                    IDirect3DRMDevice3** device) override {
        if (!device) return DDERR_INVALIDPARAMS;
        *device = nullptr;
        // The arguments are checked but not kept; a width of 0 fails and leaves *device null.
        if (!clipper || width <= 0 || height <= 0) return DDERR_INVALIDPARAMS;
        *device = new RMDevice;
        return DD_OK;
    }

private:
    ~RM3() override = default;
    ULONG refs_ = 1;
};

class RM final : public IDirect3DRM {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (!(iid == IID_IDirect3DRM3)) return E_NOINTERFACE;
        *out = static_cast<IDirect3DRM3*>(new RM3);
        return DD_OK;
    }

private:
    ~RM() override = default;
    ULONG refs_ = 1;
};

} // namespace

HRESULT Direct3DRMCreate(IDirect3DRM** rm) {
    if (!rm) return DDERR_INVALIDPARAMS;
    *rm = new RM;
    return DD_OK;
}

} // namespace platform
