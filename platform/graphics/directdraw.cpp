/*
 * Implements the DirectDraw object over SDL's desktop size and an OpenGL renderer, along with
 * small clipper and palette objects. A caller obtains the object from DirectDrawCreateEx, ties it
 * to a form with SetCooperativeLevel, may then set a mode, and creates surfaces. Window, mode and
 * renderer sit in one DisplayState, which the Direct3D object also receives, and NeedRenderer
 * fills in the renderer when a primary or 3D surface first asks for it. CreateSurface describes
 * each surface in a SurfaceCore and wraps that in a DDSurface. The screen depth is mirrored in a
 * file-wide variable, so it can be read without an object.
 */
#include "platform/graphics/directdraw.h"

#include "platform/graphics/d3d.h"
#include "platform/graphics/d3drm.h"
#include "platform/graphics/ddsurface.h"
#include "platform/graphics/direct3d.h"
#include "platform/graphics/fpuguard.h"
#include "platform/graphics/renderer/glrenderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// The identifiers differ only in n, so each needs its own: with a repeated n two interfaces would
// compare equal and QueryInterface would take the first branch that matches.
constexpr GUID OurGuid(std::uint8_t n) { return GUID{0x564D4400u, 0x4444, 0x0007, {0, 0, 0, 0, 0, 0, 0, n}}; }

// The screen's bits per pixel: 32 on the desktop, the mode's while one is set.
int gScreenBits = 32;

// Falls back to 640 x 480 when SDL fails or reports an empty size, so the result is positive in
// either case.
void DesktopSize(int* width, int* height) {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        *width = mode.w;
        *height = mode.h;
    } else {
        *width = 640;
        *height = 480;
    }
}

class Clipper final : public IDirectDrawClipper {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The count goes into a local because refs_ no longer exists once the object has deleted
        // itself.
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    // Accepts any window and keeps nothing of it, so this clipper holds no clip region.
    HRESULT SetHWnd(DWORD, HWND) override { return DD_OK; }

private:
    ~Clipper() override = default;
    ULONG refs_ = 1;
};

class Palette final : public IDirectDrawPalette {
public:
    explicit Palette(const PALETTEENTRY* entries) {
        // Reads 256 entries whatever the caller meant to supply, so the array must be at least
        // that long.
        if (entries) std::copy(entries, entries + 256, entries_);
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT SetEntries(DWORD, DWORD start, DWORD count, const PALETTEENTRY* entries) override {
        // Testing start first keeps 256 - start from wrapping. With start 250 a count of 6 fits
        // and 7 is refused; a test on start + count could overflow and let a huge count through.
        if (!entries || start > 256 || count > 256 - start) return DDERR_INVALIDPARAMS;
        std::copy(entries, entries + count, entries_ + start);
        return DD_OK;
    }
    HRESULT GetEntries(DWORD, DWORD start, DWORD count, PALETTEENTRY* entries) override {
        if (!entries || start > 256 || count > 256 - start) return DDERR_INVALIDPARAMS;
        std::copy(entries_ + start, entries_ + start + count, entries);
        return DD_OK;
    }

private:
    ~Palette() override = default;
    ULONG refs_ = 1;
    PALETTEENTRY entries_[256];
};

DDSURFACEDESC2 ModeDesc(int width, int height, int bits) {
    DDSURFACEDESC2 d;
    d.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
    d.dwWidth = static_cast<DWORD>(width);
    d.dwHeight = static_cast<DWORD>(height);
    // Bytes in one row: 640 pixels at 16 bits give 1280, at 32 bits 2560.
    d.lPitch = width * bits / 8;
    d.ddpfPixelFormat = FormatOf(bits == 16 ? PixelKind::RGB565 : PixelKind::XRGB8888);
    return d;
}

std::shared_ptr<SurfaceCore> PixelCore(DWORD caps, int width, int height, PixelKind kind) {
    auto core = std::make_shared<SurfaceCore>();
    core->caps = caps;
    core->width = width;
    core->height = height;
    core->kind = kind;
    const int row = width * LayoutOf(kind).bytes;
    // Rounds up to a multiple of 16: five RGB565 pixels take 10 bytes, and (10 + 15) & ~15 gives a
    // pitch of 16.
    core->pitch = (row + 15) & ~15; // rows padded: readers must go by the pitch
    // The pitch is widened before the multiplication, so the size is not computed in int. The
    // pixels start as zero.
    core->pixels.assign(static_cast<std::size_t>(core->pitch) * height, 0);
    return core;
}

// A surface not asked for in system memory is reported as lying in local video memory, even when
// its pixels are held by the CPU.
DWORD Placement(DWORD caps) {
    return caps & DDSCAPS_SYSTEMMEMORY ? caps : caps | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
}

} // namespace

const GUID IID_IDirectDraw7 = OurGuid(1);
const GUID IID_IDirect3D7 = OurGuid(2);
const GUID IID_IDirect3DTnLHalDevice = OurGuid(3);
const GUID IID_IDirect3DHALDevice = OurGuid(4);
const GUID IID_IDirect3DMMXDevice = OurGuid(5);
const GUID IID_IDirect3DRGBDevice = OurGuid(6);
const GUID IID_IDirect3DRampDevice = OurGuid(7);
const GUID IID_IDirect3DRefDevice = OurGuid(8);
const GUID IID_IDirect3DRM3 = OurGuid(9);

// One value serves the whole process: SetDisplayMode and RestoreDisplayMode write it, so with
// several objects the last change counts.
int ScreenBitsPerPixel() { return gScreenBits; }

HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, void* context) {
    if (!callback) return DDERR_INVALIDPARAMS;
    // Reports a single driver under a null GUID, the one value DirectDrawCreateEx takes. The
    // callback's answer is ignored because nothing follows that it could stop.
    callback(nullptr, "Primary Display Driver", "display", context);
    return DD_OK;
}

HRESULT DirectDrawCreateEx(GUID* guid, void** directDraw, REFIID iid, void*) {
    if (!directDraw) return DDERR_INVALIDPARAMS;
    *directDraw = nullptr;
    // The output has been cleared by now, so a refused request leaves null behind. On success the
    // new object's count is already one, and that reference is the caller's.
    if (guid || !(iid == IID_IDirectDraw7)) return DDERR_INVALIDPARAMS;
    *directDraw = static_cast<IDirectDraw7*>(new DirectDrawObject);
    return DD_OK;
}

DirectDrawObject::DirectDrawObject() : display_(std::make_shared<DisplayState>()) {
    DesktopSize(&display_->width, &display_->height);
}

// Without this, a mode still set would leave the form full screen and gScreenBits at the mode's
// depth after the object is gone.
DirectDrawObject::~DirectDrawObject() { RestoreDisplayMode(); }

ULONG DirectDrawObject::AddRef() { return ++refs_; }

ULONG DirectDrawObject::Release() {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT DirectDrawObject::QueryInterface(REFIID iid, void** out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (iid == IID_IDirectDraw7) {
        // The caller receives a further reference to this same object and must release it
        // separately.
        AddRef();
        *out = static_cast<IDirectDraw7*>(this);
        return DD_OK;
    }
    // Each query makes a new Direct3D object, so two queries give different pointers. It is handed
    // display_ and not this object, whose count therefore stays as it was.
    if (iid == IID_IDirect3D7) {
        *out = static_cast<IDirect3D7*>(new Direct3DObject(display_));
        return DD_OK;
    }
    return E_NOINTERFACE;
}

HRESULT DirectDrawObject::GetCaps(DDCAPS* driver, DDCAPS* emulation) {
    DDCAPS caps;
    caps.dwCaps = DDCAPS_3D | DDCAPS_BLT | DDCAPS_COLORKEY;
    caps.dwCKeyCaps = 0;
    // A fixed 64 MB, 67,108,864 bytes, as both total and free; creating surfaces does not lower
    // it.
    caps.dwVidMemTotal = caps.dwVidMemFree = 64u << 20;
    caps.ddsCaps.dwCaps = DDSCAPS_3DDEVICE | DDSCAPS_TEXTURE | DDSCAPS_ZBUFFER | DDSCAPS_OFFSCREENPLAIN |
                          DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_BACKBUFFER | DDSCAPS_VIDEOMEMORY |
                          DDSCAPS_SYSTEMMEMORY;
    if (driver) *driver = caps;
    if (emulation) *emulation = caps;
    return DD_OK;
}

HRESULT DirectDrawObject::SetCooperativeLevel(HWND window, DWORD flags) {
    TForm* form = FormFromHandle(window);
    if (!form) return DDERR_INVALIDPARAMS;
    // Both flags are needed: full screen without exclusive counts as not exclusive and passes only
    // if DDSCL_NORMAL is given too.
    const bool exclusive = (flags & (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)) == (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    if (!exclusive && !(flags & DDSCL_NORMAL)) return DDERR_INVALIDPARAMS;
    // Once a form is bound it cannot be exchanged, as the renderer is created once, for that
    // form's window.
    if (display_->form && display_->form != form) return DDERR_INVALIDPARAMS;
    // Giving up exclusive access also ends a mode that is set, since SetDisplayMode allows one
    // only while exclusive.
    if (!exclusive) RestoreDisplayMode();
    display_->form = form;
    display_->exclusive = exclusive;
    return DD_OK;
}

HRESULT DirectDrawObject::SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD, DWORD) {
    // SetCooperativeLevel stores the exclusive flag together with a form it has checked for null,
    // so the form can be used below.
    if (!display_->exclusive) return DDERR_NOCOOPERATIVELEVELSET;
    int dw = 0, dh = 0;
    DesktopSize(&dw, &dh);
    const bool game = width == 640 && height == 480 && (bits == 16 || bits == 32);
    // On a 1920 x 1080 desktop, 1920 x 1080 is accepted at 32 bits and refused at 16; only 640 x
    // 480 offers both depths.
    const bool desktop = static_cast<int>(width) == dw && static_cast<int>(height) == dh && bits == 32;
    if (!game && !desktop) return DDERR_INVALIDMODE;
    FpuGuard fpu;
    display_->form->SetFullScreen(true);
    display_->modeSet = true;
    // Surfaces created from here on take their size and default format from these fields; existing
    // ones are not resized.
    display_->width = static_cast<int>(width);
    display_->height = static_cast<int>(height);
    display_->bits = static_cast<int>(bits);
    gScreenBits = display_->bits;
    return DD_OK;
}

HRESULT DirectDrawObject::RestoreDisplayMode() {
    // The destructor and SetCooperativeLevel call this without checking for a mode, so with none
    // set it must leave the form alone.
    if (!display_->modeSet) return DD_OK;
    FpuGuard fpu;
    if (display_->form) display_->form->SetFullScreen(false);
    display_->modeSet = false;
    display_->bits = 32;
    DesktopSize(&display_->width, &display_->height);
    gScreenBits = 32;
    return DD_OK;
}

HRESULT DirectDrawObject::GetDisplayMode(DDSURFACEDESC2* mode) {
    if (!mode) return DDERR_INVALIDPARAMS;
    *mode = ModeDesc(display_->width, display_->height, display_->bits);
    return DD_OK;
}

HRESULT DirectDrawObject::EnumDisplayModes(DWORD, DDSURFACEDESC2*, void* context, LPDDENUMMODESCALLBACK2 callback) {
    if (!callback) return DDERR_INVALIDPARAMS;
    int dw = 0, dh = 0;
    DesktopSize(&dw, &dh);
    // These are the modes SetDisplayMode accepts. The flags and the description to match are
    // ignored, so the caller must do its own filtering.
    DDSURFACEDESC2 modes[] = {ModeDesc(640, 480, 16), ModeDesc(640, 480, 32), ModeDesc(dw, dh, 32)};
    // On a 640 x 480 desktop the third entry would repeat the second, so it is left out.
    const int count = dw == 640 && dh == 480 ? 2 : 3;
    for (int i = 0; i < count; ++i)
        if (callback(&modes[i], context) == static_cast<HRESULT>(DDENUMRET_CANCEL)) break;
    return DD_OK;
}

HRESULT DirectDrawObject::NeedRenderer() {
    if (display_->renderer) return DD_OK;
    if (!display_->form) return DDERR_NOCOOPERATIVELEVELSET;
    display_->form->Handle();
    HRESULT result = DD_OK;
    // On failure the pointer stays empty, so the next surface that needs a renderer tries again.
    display_->renderer = GlRenderer::ForWindow(display_->form->SdlWindow(), &result);
    return display_->renderer ? DD_OK : result;
}

HRESULT DirectDrawObject::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, void*) {
    if (!desc || !surface) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (!(desc->dwFlags & DDSD_CAPS)) return DDERR_INVALIDPARAMS;
    const DWORD caps = desc->ddsCaps.dwCaps;
    // Lives until the function returns, so the floating-point state is restored on each of the
    // exits below.
    FpuGuard fpu;

    if (caps & DDSCAPS_PRIMARYSURFACE) {
        if (HRESULT r = NeedRenderer(); r != DD_OK) return r;
        const bool flipping = (caps & DDSCAPS_FLIP) != 0;
        // A flipping primary needs exclusive access, the complex flag and exactly one back buffer;
        // longer chains are refused.
        if (flipping && (!display_->exclusive || !(caps & DDSCAPS_COMPLEX) ||
                         !(desc->dwFlags & DDSD_BACKBUFFERCOUNT) || desc->dwBackBufferCount != 1))
            return DDERR_INVALIDPARAMS;
        // The front surface gets no pixel storage or pitch here, only the screen's size and format
        // and the renderer. The back buffer below has both CPU pixels and a render target.
        auto core = std::make_shared<SurfaceCore>();
        core->caps = Placement(caps | DDSCAPS_FRONTBUFFER);
        core->primary = true;
        core->width = display_->width;
        core->height = display_->height;
        core->kind = display_->Kind();
        core->renderer = display_->renderer;
        auto* primary = new DDSurface(core);
        if (flipping) {
            auto back = PixelCore(Placement(DDSCAPS_BACKBUFFER | (caps & DDSCAPS_3DDEVICE)), display_->width,
                                  display_->height, display_->Kind());
            back->renderer = display_->renderer;
            display_->renderer->MakeTarget(*back);
            primary->SetBackBuffer(new DDSurface(back));
        }
        *surface = primary;
        return DD_OK;
    }

    if (!(desc->dwFlags & DDSD_WIDTH) || !(desc->dwFlags & DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
    // Limiting before the cast turns a width such as 0xFFFFFFFF into one past the maximum, which
    // the range test then refuses.
    const int width = static_cast<int>(std::min<DWORD>(desc->dwWidth, kMaxSurfaceSide + 1));
    const int height = static_cast<int>(std::min<DWORD>(desc->dwHeight, kMaxSurfaceSide + 1));
    if (width < 1 || height < 1 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return DDERR_INVALIDPARAMS;

    if (caps & DDSCAPS_ZBUFFER) {
        if (!(desc->dwFlags & DDSD_PIXELFORMAT) || !(desc->ddpfPixelFormat.dwFlags & DDPF_ZBUFFER))
            return DDERR_INVALIDPIXELFORMAT;
        // Only size and flags are recorded for a Z buffer: no pixels are allocated, and the bit
        // depth asked for is not looked at.
        auto core = std::make_shared<SurfaceCore>();
        core->caps = Placement(caps);
        core->zbuffer = true;
        core->width = width;
        core->height = height;
        *surface = new DDSurface(core);
        return DD_OK;
    }

    // The default when no format is given: textures get an alpha channel, other surfaces match the
    // screen. An explicit format replaces it or fails the call.
    PixelKind kind = (caps & DDSCAPS_TEXTURE) ? PixelKind::ARGB8888 : display_->Kind();
    if (desc->dwFlags & DDSD_PIXELFORMAT) {
        if (!KindOfFormat(desc->ddpfPixelFormat, &kind)) return DDERR_INVALIDPIXELFORMAT;
    }
    if (!(caps & (DDSCAPS_TEXTURE | DDSCAPS_OFFSCREENPLAIN))) return DDERR_INVALIDCAPS;
    auto core = PixelCore(Placement(caps), width, height, kind);
    if (desc->dwFlags & DDSD_CKSRCBLT) {
        core->keyed = true;
        // A key is one raw pixel value in the surface's own format; the high end of the range is
        // not read.
        core->key = desc->ddckCKSrcBlt.dwColorSpaceLowValue;
    }
    if (caps & DDSCAPS_3DDEVICE) {
        // Refused before NeedRenderer, so a bad combination does not create a renderer.
        if (caps & DDSCAPS_TEXTURE) return DDERR_INVALIDCAPS;
        if (HRESULT r = NeedRenderer(); r != DD_OK) return r;
        core->renderer = display_->renderer;
        display_->renderer->MakeTarget(*core);
    }
    *surface = new DDSurface(core);
    return DD_OK;
}

HRESULT DirectDrawObject::CreateClipper(DWORD, IDirectDrawClipper** clipper, void*) {
    if (!clipper) return DDERR_INVALIDPARAMS;
    *clipper = new Clipper;
    return DD_OK;
}

HRESULT DirectDrawObject::CreatePalette(DWORD, PALETTEENTRY* entries, IDirectDrawPalette** palette, void*) {
    if (!palette || !entries) return DDERR_INVALIDPARAMS;
    *palette = new Palette(entries);
    return DD_OK;
}

// Returns at once, so it does not pace a loop that calls it.
HRESULT DirectDrawObject::WaitForVerticalBlank(DWORD, void*) { return DD_OK; }

HRESULT DirectDrawObject::FlipToGDISurface() { return DD_OK; }

} // namespace platform
