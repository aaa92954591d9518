/*
 * Carries out surface calls on a shared SurfaceCore, which holds the pixels, size, colour key,
 * lock flags and depth link. BltFast and Blt lead to Copy, except that a blit onto the primary
 * goes to the renderer's Present. Before the CPU touches pixels, the renderer is asked to bring
 * them up to date; after a write, PixelsChanged is called. Each successful Lock needs an Unlock,
 * because until then Copy and a further Lock answer DDERR_SURFACEBUSY.
 */
#include "platform/graphics/ddsurface.h"

#include "platform/graphics/fpuguard.h"
#include "platform/graphics/renderer/glrenderer.h"

namespace platform {

namespace {

void Describe(const SurfaceCore& s, DDSURFACEDESC2* desc) {
    *desc = DDSURFACEDESC2{};
    desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc->dwWidth = static_cast<DWORD>(s.width);
    desc->dwHeight = static_cast<DWORD>(s.height);
    desc->ddsCaps.dwCaps = s.caps;
    // A Z buffer reports its depth format and stops here, with no pitch and no colour key.
    if (s.zbuffer) {
        desc->ddpfPixelFormat.dwFlags = DDPF_ZBUFFER;
        desc->ddpfPixelFormat.dwZBufferBitDepth = 24;
        desc->ddpfPixelFormat.dwZBitMask = 0x00FFFFFF;
        return;
    }
    desc->ddpfPixelFormat = FormatOf(s.kind);
    if (s.HasPixels()) {
        desc->dwFlags |= DDSD_PITCH;
        desc->lPitch = s.pitch;
    }
    if (s.keyed) {
        desc->dwFlags |= DDSD_CKSRCBLT;
        desc->ddckCKSrcBlt.dwColorSpaceLowValue = desc->ddckCKSrcBlt.dwColorSpaceHighValue = s.key;
    }
}

// Right and bottom are exclusive and an empty rectangle fails: on a 640x480 surface {0, 0, 640,
// 480} passes, while {10, 10, 10, 20} does not, as left must be below right.
bool Valid(const RECT& r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width &&
           r.bottom <= height;
}

} // namespace

DDSurface::DDSurface(std::shared_ptr<SurfaceCore> core) : core_(std::move(core)) {}

// The cast also gives null for a null pointer, so callers need just one test on the result.
DDSurface* DDSurface::From(IDirectDrawSurface7* surface) { return dynamic_cast<DDSurface*>(surface); }

ULONG DDSurface::AddRef() { return ++refs_; }

ULONG DDSurface::Release() {
    const ULONG left = --refs_;
    if (left == 0) {
        // Must come before the delete, while core_ is still reachable. The core itself may outlive
        // this object, as a device or a depth link can share it.
        if (core_->renderer) {
            FpuGuard fpu;
            core_->renderer->FlushIfUses(*core_);
        }
        if (backBuffer_) backBuffer_->Release();
        delete this;
    }
    return left;
}

HRESULT DDSurface::GetSurfaceDesc(DDSURFACEDESC2* desc) {
    if (!desc) return DDERR_INVALIDPARAMS;
    Describe(*core_, desc);
    return DD_OK;
}

HRESULT DDSurface::Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, void*) {
    SurfaceCore& s = *core_;
    if (!desc) return DDERR_INVALIDPARAMS;
    if (!s.HasPixels()) return DDERR_UNSUPPORTED;
    if (s.locked) return DDERR_SURFACEBUSY;
    const RECT whole{0, 0, s.width, s.height};
    const RECT r = rect ? *rect : whole;
    if (!Valid(r, s.width, s.height)) return DDERR_INVALIDRECT;
    FpuGuard fpu;
    const bool readOnly = (flags & DDLOCK_READONLY) != 0;
    // A render target is read back even for a read-only lock, since the caller needs its current
    // picture. For other surfaces the flush is skipped when read-only, because the pixels will not
    // change.
    if (s.renderTarget) s.renderer->ReadBack(s);
    else if (s.renderer && !readOnly) s.renderer->FlushIfUses(s);
    if (s.renderer) s.renderer->RestorePixels(s);
    s.locked = true;
    s.lockedReadOnly = readOnly;
    Describe(s, desc);
    desc->dwFlags |= DDSD_LPSURFACE | DDSD_PITCH;
    desc->lPitch = s.pitch;
    // The address is taken after the renderer calls above. With a pitch of 1280 and 2 bytes a
    // pixel, a rectangle at left 10, top 2 starts at byte 2 * 1280 + 10 * 2 = 2580.
    desc->lpSurface = s.pixels.data() + static_cast<std::ptrdiff_t>(r.top) * s.pitch +
                      r.left * LayoutOf(s.kind).bytes;
    return DD_OK;
}

HRESULT DDSurface::Unlock(RECT*) {
    SurfaceCore& s = *core_;
    if (!s.locked) return DDERR_NOTLOCKED;
    s.locked = false;
    // A read-only lock ends without PixelsChanged or WriteBack, so anything written during it is
    // not passed on to the renderer.
    if (s.lockedReadOnly) {
        ReleaseTargetPixels(s);
        return DD_OK;
    }
    FpuGuard fpu;
    s.PixelsChanged();
    if (s.renderTarget) s.renderer->WriteBack(s);
    ReleaseTargetPixels(s);
    return DD_OK;
}

HRESULT DDSurface::SetColorKey(DWORD flags, DDCOLORKEY* key) {
    if (flags != DDCKEY_SRCBLT) return DDERR_INVALIDPARAMS;
    core_->keyed = key != nullptr;
    // Just the low value is kept: the key is one pixel value, not a range, and GetColorKey returns
    // it as both ends.
    core_->key = key ? key->dwColorSpaceLowValue : 0;
    return DD_OK;
}

HRESULT DDSurface::GetColorKey(DWORD flags, DDCOLORKEY* key) {
    if (flags != DDCKEY_SRCBLT || !key) return DDERR_INVALIDPARAMS;
    if (!core_->keyed) return DDERR_NOTFOUND;
    key->dwColorSpaceLowValue = key->dwColorSpaceHighValue = core_->key;
    return DD_OK;
}

HRESULT DDSurface::Copy(LONG x, LONG y, DDSurface* source, RECT* sourceRect, bool keyed) {
    if (!source) return DDERR_INVALIDOBJECT;
    SurfaceCore& d = *core_;
    SurfaceCore& s = *source->core_;
    if (!d.HasPixels() || !s.HasPixels()) return DDERR_UNSUPPORTED;
    const RECT whole{0, 0, s.width, s.height};
    const RECT r = sourceRect ? *sourceRect : whole;
    if (!Valid(r, s.width, s.height)) return DDERR_INVALIDRECT;
    if (d.locked || s.locked) return DDERR_SURFACEBUSY;
    // Formats may differ here if either side is a render target; a target as source is checked
    // again below, so in the end only copies into a target can convert.
    if (!d.renderTarget && !s.renderTarget && d.kind != s.kind) return DDERR_INVALIDPIXELFORMAT;
    // Clip to this surface, shortening the source.
    long long sx = r.left, sy = r.top, w = r.right - r.left, h = r.bottom - r.top;
    long long dx = x, dy = y;
    // Cutting the left edge moves the source too: x = -5 with sx = 0 and w = 20 gives sx = 5, w =
    // 15, dx = 0. The 64-bit values keep extreme positions from overflowing.
    if (dx < 0) { sx -= dx; w += dx; dx = 0; }
    if (dy < 0) { sy -= dy; h += dy; dy = 0; }
    if (dx + w > d.width) w = d.width - dx;
    if (dy + h > d.height) h = d.height - dy;
    // A copy clipped away entirely counts as success.
    if (w <= 0 || h <= 0) return DD_OK;
    keyed = keyed && s.keyed;
    FpuGuard fpu;
    if (d.renderTarget) {
        d.renderer->Blit(core_, static_cast<int>(dx), static_cast<int>(dy), source->core_, static_cast<int>(sx),
                         static_cast<int>(sy), static_cast<int>(w), static_cast<int>(h), keyed);
        return DD_OK;
    }
    if (s.renderTarget) {
        if (d.kind != s.kind) return DDERR_INVALIDPIXELFORMAT;
        s.renderer->ReadBack(s);
    }
    if (d.renderer) {
        // Has to run before CopyBlock overwrites the pixels that earlier batches may still refer
        // to.
        d.renderer->FlushIfUses(d);
        d.renderer->RestorePixels(d);
    }
    if (s.renderer) s.renderer->RestorePixels(s);
    CopyBlock(d.Buffer(), static_cast<int>(dx), static_cast<int>(dy), s.Buffer(), static_cast<int>(sx),
              static_cast<int>(sy), static_cast<int>(w), static_cast<int>(h), s.kind, keyed, s.key);
    ReleaseTargetPixels(s);
    d.PixelsChanged();
    return DD_OK;
}

HRESULT DDSurface::BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags) {
    // The casts let negative positions through: 0xFFFFFFFB becomes -5, which Copy then clips.
    return Copy(static_cast<LONG>(x), static_cast<LONG>(y), From(source), sourceRect,
                (flags & DDBLTFAST_SRCCOLORKEY) != 0);
}

HRESULT DDSurface::Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags, DDBLTFX*) {
    DDSurface* from = From(source);
    if (!from) return DDERR_INVALIDOBJECT;
    SurfaceCore& s = *from->core_;
    const RECT whole{0, 0, s.width, s.height};
    const RECT r = sourceRect ? *sourceRect : whole;
    // On the primary, destRect and the flags are ignored, and the source has to be a render
    // target.
    if (core_->primary) {
        if (!s.renderTarget) return DDERR_UNSUPPORTED;
        if (!Valid(r, s.width, s.height)) return DDERR_INVALIDRECT;
        FpuGuard fpu;
        s.renderer->Present(s, r);
        return DD_OK;
    }
    const RECT d = destRect ? *destRect : RECT{0, 0, core_->width, core_->height};
    if (d.right - d.left != r.right - r.left || d.bottom - d.top != r.bottom - r.top) return DDERR_UNSUPPORTED;
    return Copy(d.left, d.top, from, sourceRect, (flags & DDBLT_KEYSRC) != 0);
}

HRESULT DDSurface::GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** surface) {
    if (!caps || !surface) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (!(caps->dwCaps & DDSCAPS_BACKBUFFER) || !backBuffer_) return DDERR_NOTFOUND;
    // The caller receives its own count and must release it.
    backBuffer_->AddRef();
    *surface = backBuffer_;
    return DD_OK;
}

HRESULT DDSurface::AddAttachedSurface(IDirectDrawSurface7* surface) {
    DDSurface* z = From(surface);
    if (!z) return DDERR_INVALIDOBJECT;
    if (!z->core_->zbuffer || !(core_->caps & DDSCAPS_3DDEVICE)) return DDERR_CANNOTATTACHSURFACE;
    if (core_->depth) return DDERR_SURFACEALREADYATTACHED;
    // Shares the core without counting the Z surface, so the depth buffer stays usable after that
    // surface is released. It is set before AttachDepth, which is given only this core.
    core_->depth = z->core_;
    FpuGuard fpu;
    if (core_->renderTarget) core_->renderer->AttachDepth(*core_);
    return DD_OK;
}

HRESULT DDSurface::DeleteAttachedSurface(DWORD, IDirectDrawSurface7* surface) {
    DDSurface* z = From(surface);
    // A null surface detaches whatever depth buffer is present; a non-null one must be the one
    // attached.
    if (surface && (!z || z->core_ != core_->depth)) return DDERR_SURFACENOTATTACHED;
    if (!core_->depth) return DDERR_SURFACENOTATTACHED;
    core_->depth.reset();
    FpuGuard fpu;
    if (core_->renderTarget) core_->renderer->AttachDepth(*core_);
    return DD_OK;
}

HRESULT DDSurface::SetClipper(IDirectDrawClipper*) { return DD_OK; }
HRESULT DDSurface::SetPalette(IDirectDrawPalette*) { return DD_OK; }
HRESULT DDSurface::IsLost() { return DD_OK; }
HRESULT DDSurface::Restore() { return DD_OK; }

} // namespace platform
