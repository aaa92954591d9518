// Surfaces on the GL side: render targets (framebuffers with a colour texture and a depth buffer),
// the textures sampled from pixels, snapshots of a target, and the read-back for Lock and Unlock.
#include "platform/graphics/renderer/glrenderer.h"

#include "platform/graphics/fpuguard.h"
#include "platform/graphics/renderer/glinternal.h"
#include "platform/graphics/renderer/glshaders.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace platform {

using namespace gldetail;

namespace {

// The surface's pixels as 0xAARRGGBB texels.
void Convert(const SurfaceCore& surface, std::vector<std::uint32_t>& to) {
    // The result is tightly packed, width texels per row, whatever the pitch: with width 3 and a
    // pitch of 8 bytes, row 1 is read from byte 8 but written from texel 3. The glTexSubImage2D
    // calls rely on this.
    to.resize(static_cast<std::size_t>(surface.width) * surface.height);
    const int bytes = LayoutOf(surface.kind).bytes;
    for (int y = 0; y < surface.height; ++y) {
        const std::uint8_t* row = surface.pixels.data() + static_cast<std::ptrdiff_t>(y) * surface.pitch;
        std::uint32_t* out = to.data() + static_cast<std::size_t>(y) * surface.width;
        if (surface.kind == PixelKind::ARGB8888) {
            std::memcpy(out, row, static_cast<std::size_t>(surface.width) * 4);
        } else if (surface.kind == PixelKind::XRGB8888) {
            std::memcpy(out, row, static_cast<std::size_t>(surface.width) * 4);
            // The unused top byte may hold anything, so alpha is forced to 255 and the texel
            // samples as opaque. The raw byte is then no longer in the texel, which DropPixels has
            // to allow for.
            for (int x = 0; x < surface.width; ++x) out[x] |= 0xFF000000u;
        } else {
            for (int x = 0; x < surface.width; ++x) out[x] = ToArgb(surface.kind, ReadPixel(row + x * bytes, bytes));
        }
    }
}

// Grows a rectangle to cover another. An empty one is replaced instead of merged: {0,0,0,0} united
// with {10,10,20,20} must give {10,10,20,20}, not {0,0,20,20}.
void Unite(RECT& into, const RECT& r) {
    if (into.right <= into.left || into.bottom <= into.top) {
        into = r;
        return;
    }
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}

// Returns a texture with undefined contents and leaves it bound to the active unit. A zero width
// or height becomes 1, so that there is storage to attach or sample.
unsigned MakeTexture(int width, int height) {
    unsigned texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Unsized, so that the storage takes the byte order of the pixels (B, G, R, A): the rasterizer's
    // fast path, which copies the picture into the window, works on that order only.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, std::max(1, width), std::max(1, height), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 nullptr);
    return texture;
}

} // namespace

// The surface shares ownership of its renderer, so the renderer is still alive here to delete the
// GL objects.
SurfaceCore::~SurfaceCore() {
    if (renderer) renderer->Forget(*this);
}

// Does nothing without a context or when the framebuffer exists, so a repeated call keeps the
// picture. A new target starts opaque black; its former pixels are not uploaded.
void GlRenderer::MakeTarget(SurfaceCore& target) {
    FpuGuard fpu;
    GlSection gl(*this);
    if (!Current() || target.framebuffer) return;
    target.colour = MakeTexture(target.width, target.height);
    glGenFramebuffers(1, &target.framebuffer);
    BindDrawFramebuffer(target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.colour, 0);
    // glClear obeys the scissor box and the colour mask, so state left by an earlier draw would
    // leave part of the new texture undefined.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Must be set before the next call, which returns at once for a surface that is not a render
    // target.
    target.renderTarget = true;
    ReleaseTargetPixels(target);
}

// Frees the CPU copy of a target, whose picture lives in the framebuffer; ReadBack allocates it
// again when it is empty. A locked target keeps its memory, since the lock still refers to it.
void ReleaseTargetPixels(SurfaceCore& target) {
    if (!target.renderTarget || target.locked) return;
    target.pixels.clear();
    target.pixels.shrink_to_fit();
}

// Makes target.depth the depth attachment, or detaches depth when it is null. Batched draws that
// use the target are flushed first, so that they still run against the previous attachment.
// Attaching also clears the buffer, even one that already existed.
void GlRenderer::AttachDepth(SurfaceCore& target) {
    FpuGuard fpu;
    GlSection gl(*this);
    if (!Current() || !target.framebuffer) return;
    FlushIfUses(target);
    AwaitPresenter();
    BindDrawFramebuffer(target.framebuffer);
    SurfaceCore* z = target.depth.get();
    if (z && !z->depthBuffer) {
        // Lets the destructor of the depth surface reach Forget, which deletes the renderbuffer.
        z->renderer = shared_from_this();
        glGenRenderbuffers(1, &z->depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, z->depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, std::max(1, z->width), std::max(1, z->height));
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, z ? z->depthBuffer : 0);
    if (z) {
        // With the scissor test on or depth writes off, the clear would miss some or all of the
        // buffer.
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClearDepth(1.0);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
}

// Copies the framebuffer into target.pixels. The buffer is allocated before the context check, so
// the caller gets pitch * height bytes, zeroed if new, even when there is nothing to read. No
// vertical flip is needed: the vertex shader puts y = 0 at the bottom of clip space, so GL's row 0
// is the surface's top row.
void GlRenderer::ReadBack(SurfaceCore& target) {
    FpuGuard fpu;
    GlSection gl(*this);
    if (target.pixels.empty()) target.pixels.assign(static_cast<std::size_t>(target.pitch) * target.height, 0);
    if (!Current() || !target.framebuffer) return;
    Flush();
    AwaitPresenter();
    const std::size_t count = static_cast<std::size_t>(target.width) * target.height;
    convert_.resize(count);
    // Only the read binding changes, so boundFramebuffer_, which tracks the draw binding, stays
    // true.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
    glReadPixels(0, 0, target.width, target.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, convert_.data());
    const int bytes = LayoutOf(target.kind).bytes;
    for (int y = 0; y < target.height; ++y) {
        std::uint8_t* row = target.pixels.data() + static_cast<std::ptrdiff_t>(y) * target.pitch;
        const std::uint32_t* from = convert_.data() + static_cast<std::size_t>(y) * target.width;
        if (target.kind == PixelKind::XRGB8888) {
            for (int x = 0; x < target.width; ++x) {
                const std::uint32_t v = from[x] & 0x00FFFFFFu;
                std::memcpy(row + x * 4, &v, 4);
            }
        } else if (target.kind == PixelKind::RGB565) {
            for (int x = 0; x < target.width; ++x) {
                const std::uint32_t c = from[x];
                // Low bits are cut, not rounded: 0xFFFF8040 gives 0xF800 | 0x0400 | 0x0008 =
                // 0xFC08.
                const auto v = static_cast<std::uint16_t>((c >> 8 & 0xF800) | (c >> 5 & 0x07E0) | (c >> 3 & 0x001F));
                std::memcpy(row + x * 2, &v, 2);
            }
        } else {
            for (int x = 0; x < target.width; ++x) WritePixel(row + x * bytes, bytes, FromArgb(target.kind, from[x]));
        }
    }
}

// Puts target.pixels into the framebuffer by uploading them to the sampling texture and drawing
// that over the whole target. The first Flush sends earlier draws, which must land underneath, and
// frees batch_ for reuse.
void GlRenderer::WriteBack(SurfaceCore& target) {
    FpuGuard fpu;
    GlSection gl(*this);
    if (!Current() || !target.framebuffer) return;
    Flush();
    AwaitPresenter();
    Upload(target);
    DrawState state{};
    state.mode = kModeBlit;
    batch_.target = nullptr;
    batch_.texture = nullptr;
    batch_.state = state;
    batch_.fromSnapshot = false;
    batch_.open = true;
    // Not shared pointers of the target itself: the batch is sent right here.
    struct NoDelete {
        void operator()(SurfaceCore*) const {}
    };
    batch_.target = std::shared_ptr<SurfaceCore>(&target, NoDelete{});
    // Source and destination are one surface but two GL textures: the draw samples target.texture
    // and writes target.colour, so it never reads what it is writing.
    batch_.texture = batch_.target;
    const float w = static_cast<float>(target.width), h = static_cast<float>(target.height);
    // Positions are in pixels and texture coordinates in texels, both running from 0 to w and h,
    // so each pixel fetches the texel at its own place.
    const GpuVertex v[4] = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                            {w, 0, 0, 0, 0, 0, 0, 0, w, 0, 0},
                            {0, h, 0, 0, 0, 0, 0, 0, 0, h, 0},
                            {w, h, 0, 0, 0, 0, 0, 0, w, h, 0}};
    const std::uint32_t idx[6] = {0, 1, 2, 2, 1, 3};
    Append(v, 4, idx, 6);
    Flush();
    target.snapshotValid = false;
}

// Deletes the surface's GL objects and resets its fields so that later use builds them anew. A
// batch still using the surface is sent first. Without a context the names are merely cleared.
void GlRenderer::Forget(SurfaceCore& surface) {
    FpuGuard fpu;
    GlSection gl(*this);
    FlushIfUses(surface);
    if (Current()) {
        AwaitPresenter();
        // GL may hand out a deleted name again. If 5 were deleted and reused, a remembered 5 would
        // make BindDrawFramebuffer skip a bind that is needed.
        if (surface.framebuffer) boundFramebuffer_ = -1;
        unsigned textures[] = {surface.texture, surface.colour, surface.snapshot, surface.blackened};
        glDeleteTextures(4, textures);
        if (surface.framebuffer) glDeleteFramebuffers(1, &surface.framebuffer);
        if (surface.copyFramebuffer) glDeleteFramebuffers(1, &surface.copyFramebuffer);
        if (surface.depthBuffer) glDeleteRenderbuffers(1, &surface.depthBuffer);
    }
    surface.pixelsIn = 0;
    surface.texture = surface.colour = surface.snapshot = surface.framebuffer = surface.depthBuffer = 0;
    surface.copyFramebuffer = 0;
    surface.blackened = 0;
    surface.textureDirty = surface.blackenedDirty = true;
    surface.snapshotValid = false;
}

// RestorePixels comes before Convert because the pixels may exist only in a texture, and because
// both fill convert_. DropPixels comes last, as it compares the pixels with the texels still in
// convert_.
void GlRenderer::Upload(SurfaceCore& surface) {
    AwaitPresenter();
    if (!surface.renderer) surface.renderer = shared_from_this();
    RestorePixels(surface);
    if (!surface.texture) surface.texture = MakeTexture(surface.width, surface.height);
    Convert(surface, convert_);
    glBindTexture(GL_TEXTURE_2D, surface.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, surface.width, surface.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    convert_.data());
    surface.textureDirty = false;
    DropPixels(surface, surface.texture, false);
}

void GlRenderer::UploadBlackened(SurfaceCore& surface) {
    AwaitPresenter();
    if (!surface.renderer) surface.renderer = shared_from_this();
    RestorePixels(surface);
    if (!surface.blackened) surface.blackened = MakeTexture(surface.width, surface.height);
    Convert(surface, convert_);
    // The key goes through the same conversion as the pixels, so equal colours match exactly;
    // alpha is ignored. With a key of 0xFF00FF, the texel 0xFFFF00FF becomes 0.
    const std::uint32_t key = ToArgb(surface.kind, surface.key) & 0x00FFFFFFu;
    for (std::uint32_t& texel : convert_)
        if ((texel & 0x00FFFFFFu) == key) texel = 0;
    glBindTexture(GL_TEXTURE_2D, surface.blackened);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, surface.width, surface.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    convert_.data());
    surface.blackenedDirty = false;
    // Remembered so that TextureFor rebuilds the copy when the key changes although the pixels did
    // not.
    surface.blackenedKey = surface.key;
    DropPixels(surface, surface.blackened, true);
}

// Frees the CPU pixels after the first upload if the texture can reproduce them. The counter
// covers both kinds of upload and rises even when a later condition fails; a surface uploaded
// again keeps its pixels. Every early return leaves them untouched.
void GlRenderer::DropPixels(SurfaceCore& surface, unsigned copy, bool blackened) {
    if (++surface.uploads != 1 || surface.renderTarget || surface.locked || surface.pixels.empty()) return;
    const int bytes = LayoutOf(surface.kind).bytes;
    // Four bytes are a separate case because shifting a 32-bit value by 32 is undefined.
    const std::uint32_t all = bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
    // The raw bits that a texel cannot carry. If white converts to 0x7FFF in a two-byte format,
    // lost is 0x8000, and the first pixel's value of that bit must hold for the others too.
    const std::uint32_t lost = all & ~FromArgb(surface.kind, 0xFFFFFFFFu);
    const std::uint32_t fill = ReadPixel(surface.pixels.data(), bytes) & lost;
    bool keySeen = false;
    std::uint32_t key = 0;
    // Every pixel must come back exactly from its texel: bits the texel does not hold the same in
    // all of them, and in a blackened copy one raw value behind all the black texels.
    for (int y = 0; y < surface.height; ++y) {
        const std::uint8_t* row = surface.pixels.data() + static_cast<std::ptrdiff_t>(y) * surface.pitch;
        const std::uint32_t* texels = convert_.data() + static_cast<std::size_t>(y) * surface.width;
        for (int x = 0; x < surface.width; ++x) {
            const std::uint32_t raw = ReadPixel(row + x * bytes, bytes);
            if (blackened && texels[x] == 0) {
                if (!keySeen) key = raw;
                keySeen = true;
                if (raw != key) return;
            } else if ((FromArgb(surface.kind, texels[x]) | fill) != raw) {
                return;
            }
        }
    }
    surface.pixels.clear();
    surface.pixels.shrink_to_fit();
    surface.pixelsIn = copy;
    surface.droppedFill = fill;
    surface.droppedKey = blackened ? key : 0;
}

// Undoes DropPixels by reading the texture back; it overwrites convert_. Bytes between the end of
// a row and the pitch return as zero.
void GlRenderer::RestorePixels(SurfaceCore& surface) {
    if (!surface.pixelsIn) return;
    FpuGuard fpu;
    GlSection gl(*this);
    const int bytes = LayoutOf(surface.kind).bytes;
    surface.pixels.assign(static_cast<std::size_t>(surface.pitch) * surface.height, 0);
    const unsigned copy = surface.pixelsIn;
    const bool blackened = copy == surface.blackened && copy != surface.texture;
    // Cleared before the context check, so without a context the surface keeps zeroed pixels and
    // no later call tries to read the texture.
    surface.pixelsIn = 0;
    if (!Current()) return; // the window and its pictures are gone
    convert_.resize(static_cast<std::size_t>(surface.width) * surface.height);
    glBindTexture(GL_TEXTURE_2D, copy);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, convert_.data());
    for (int y = 0; y < surface.height; ++y) {
        std::uint8_t* row = surface.pixels.data() + static_cast<std::ptrdiff_t>(y) * surface.pitch;
        const std::uint32_t* texels = convert_.data() + static_cast<std::size_t>(y) * surface.width;
        // With droppedFill 0x8000, a texel that converts to 0x1234 is written as 0x9234; a zero
        // texel of a blackened copy gets droppedKey instead.
        for (int x = 0; x < surface.width; ++x)
            WritePixel(row + x * bytes, bytes,
                       blackened && texels[x] == 0 ? surface.droppedKey
                                                   : FromArgb(surface.kind, texels[x]) | surface.droppedFill);
    }
}

// The choice must agree with VariantFor, which leaves out the key test only where this returns the
// blackened copy: KeyAsBlack holds and the source is not a snapshot.
unsigned GlRenderer::TextureFor(const DrawState& state, SurfaceCore& texture, bool fromSnapshot) {
    if (fromSnapshot) return texture.snapshot;
    if (KeyAsBlack(state)) {
        if (texture.blackenedDirty || texture.blackenedKey != texture.key) UploadBlackened(texture);
        return texture.blackened;
    }
    if (texture.textureDirty) Upload(texture);
    return texture.texture;
}

// Copies the framebuffer as it stands; it does not flush, so draws still waiting in the batch are
// not in the copy.
void GlRenderer::TakeSnapshot(SurfaceCore& target) {
    AwaitPresenter();
    if (!target.snapshot) target.snapshot = MakeTexture(target.width, target.height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
    glBindTexture(GL_TEXTURE_2D, target.snapshot);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, target.width, target.height);
    target.snapshotValid = true;
    // Empty, so that Unite takes the next drawn rectangle as it is.
    target.snapshotDirty = RECT{};
}

// Collects what was drawn since the snapshot as one bounding box: {0,0,10,10} and {50,50,60,60}
// become {0,0,60,60}. Without a valid snapshot there is nothing to track.
void GlRenderer::MarkDrawn(SurfaceCore& target, const RECT& rect) {
    if (target.snapshotValid) Unite(target.snapshotDirty, rect);
}

void GlRenderer::BindDrawFramebuffer(unsigned framebuffer) {
    // The value -1 set by Forget matches no framebuffer name and so forces a real bind.
    if (static_cast<long>(framebuffer) == boundFramebuffer_) return;
    AwaitPresenter(); // another framebuffer sends what was drawn into the last one
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    boundFramebuffer_ = static_cast<long>(framebuffer);
}

} // namespace platform
