// The pixels and GL objects behind one DirectDraw surface; shared by its interface object and
// by whatever draws with it, so a surface released while still in use stays valid until the end.
#pragma once
#include "platform/graphics/ddraw.h"
#include "platform/graphics/pixelformat.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class GlRenderer;

struct SurfaceCore {
    DWORD caps = 0;
    int width = 0, height = 0;
    PixelKind kind = PixelKind::XRGB8888;
    int pitch = 0;
    std::vector<std::uint8_t> pixels; // none for the primary surface and the Z buffer
    // A picture uploaded once and unchanged since gives its pixels up: a sampling copy holds each of
    // them exactly, and they are read back from it when they are wanted again.
    unsigned pixelsIn = 0;           // that texture (texture or blackened), or 0
    std::uint32_t droppedFill = 0;   // the bits the copy does not hold, the same in every pixel
    std::uint32_t droppedKey = 0;    // a blackened copy's key colour (raw), for its black texels
    int uploads = 0;
    bool keyed = false;
    DWORD key = 0;
    // The texels not of the key colour lie inside keyBox (empty when there are none), for the key
    // keyBoxKey and the pixels as they are while keyBoxValid.
    bool keyBoxValid = false;
    DWORD keyBoxKey = 0;
    RECT keyBox{};
    bool locked = false;
    bool lockedReadOnly = false;
    bool primary = false;
    bool zbuffer = false;
    // A render target's picture lives in its framebuffer; pixels hold it only between Lock and Unlock
    // (and for a copy on the CPU).
    bool renderTarget = false;
    std::shared_ptr<SurfaceCore> depth; // the attached Z buffer of a render target

    // GL objects, made and freed by the renderer.
    std::shared_ptr<GlRenderer> renderer;
    unsigned texture = 0;      // sampling copy of pixels
    bool textureDirty = true;  // pixels changed since the last upload
    unsigned blackened = 0;    // sampling copy with the key-coloured texels transparent black
    bool blackenedDirty = true;
    DWORD blackenedKey = 0;    // the key it was made for
    unsigned framebuffer = 0, colour = 0, depthBuffer = 0;
    unsigned copyFramebuffer = 0; // the colour texture alone, for plain blits
    unsigned snapshot = 0;     // copy of the picture for blits from the target itself
    bool snapshotValid = false;
    RECT snapshotDirty;        // what was drawn into the target since the copy was taken

    SurfaceCore() = default;
    SurfaceCore(const SurfaceCore&) = delete;
    SurfaceCore& operator=(const SurfaceCore&) = delete;
    ~SurfaceCore();

    // The pixels were written: the sampling copies and the key box are out of date.
    void PixelsChanged() {
        textureDirty = blackenedDirty = true;
        keyBoxValid = false;
    }
    bool HasPixels() const { return !pixels.empty() || pixelsIn != 0 || renderTarget; }
    PixelBuffer Buffer() { return PixelBuffer{pixels.data(), pitch, width, height}; }
};

// A render target's pixels are wanted only while it is locked or copied from on the CPU: outside
// that they are given back (ReadBack makes them again).
void ReleaseTargetPixels(SurfaceCore& target);

} // namespace platform
