// Batching: the draws and blits collected in issue order, sent with the state they share when it
// changes or the picture is needed; the GL state a batch is drawn with; clears.
#include "platform/graphics/renderer/glrenderer.h"

#include "platform/graphics/d3d.h"
#include "platform/graphics/fpuguard.h"
#include "platform/graphics/renderer/glinternal.h"
#include "platform/graphics/renderer/glshaders.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace platform {

using namespace gldetail;

namespace {

// Half a pixel less a little: from an integer position to just inside D3D's pixel centre.
constexpr float kCentreNudge = 0.5f - 1.0f / 256.0f;

// How much sent work makes the rasterizer start on it (see StartRasterizing).
constexpr std::size_t kStartTriangles = 2048;
constexpr double kStartPixels = 256.0 * 1024.0;
constexpr int kStartBatches = 24;

GLenum BlendFactor(std::uint32_t d3d) {
    switch (d3d) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    default: return GL_ONE;
    }
}

GLenum DepthFunc(std::uint32_t d3d) {
    switch (d3d) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    case D3DCMP_ALWAYS: return GL_ALWAYS;
    default: return GL_LEQUAL;
    }
}

// Writes a batch into a buffer, which only grows: the draws read it when they are issued, so it
// is free again at once.
void Stream(GLenum target, unsigned buffer, std::size_t& capacity, const void* data, std::size_t bytes) {
    glBindBuffer(target, buffer);
    if (bytes > capacity) {
        capacity = std::max(bytes, capacity * 2);
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

// Whether the texels of a picture other than those of its key colour are known to lie inside its
// keyBox, working it out from its pixels when they are at hand. Pictures larger than 256 x 256 are
// not looked at.
bool KnowKeyBox(SurfaceCore& s) {
    if (s.keyBoxValid && s.keyBoxKey == s.key) return true;
    if (s.pixels.empty() || s.renderTarget || s.width > 256 || s.height > 256) return false;
    const int bytes = LayoutOf(s.kind).bytes;
    const std::uint32_t key = ToArgb(s.kind, s.key) & 0x00FFFFFFu;
    int x0 = s.width, y0 = s.height, x1 = 0, y1 = 0;
    for (int y = 0; y < s.height; ++y) {
        const std::uint8_t* row = s.pixels.data() + static_cast<std::ptrdiff_t>(y) * s.pitch;
        for (int x = 0; x < s.width; ++x)
            if ((ToArgb(s.kind, ReadPixel(row + x * bytes, bytes)) & 0x00FFFFFFu) != key) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y + 1);
            }
    }
    s.keyBox = x0 < x1 ? RECT{x0, y0, x1, y1} : RECT{};
    s.keyBoxKey = s.key;
    s.keyBoxValid = true;
    return true;
}

// A sprite's pixel k (from its left or top edge, at a whole pixel) is sampled at texel coordinate
// t0 + (k + kSpritePhase) * step: its centre, past the edge that the sprite nudge moves 1/256 back.
constexpr double kSpritePhase = 0.5 + 1.0 / 256.0;

// The pixels [k0, k1) of a sprite's span of n that may sample a texel of [c0, c1), the texels
// repeating every size; false when a pixel samples too near a texel's edge to be sure which it is.
bool SampledSpan(double t0, double step, int n, int size, long c0, long c1, int& k0, int& k1) {
    constexpr double kMargin = 1.0 / 512.0;
    k0 = n;
    k1 = 0;
    for (int k = 0; k < n; ++k) {
        const double t = t0 + (k + kSpritePhase) * step, whole = std::floor(t);
        if (t - whole < kMargin || whole + 1.0 - t < kMargin) return false;
        long texel = static_cast<long>(std::fmod(whole, static_cast<double>(size)));
        if (texel < 0) texel += size;
        if (texel >= c0 && texel < c1) {
            k0 = std::min(k0, k);
            k1 = k + 1;
        }
    }
    return true;
}

bool Overlaps(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

void SetKey(DrawState& state, PixelKind kind, std::uint32_t key) {
    const PixelLayout& l = LayoutOf(kind);
    state.keyOn = 1;
    state.keyR = (key & l.r) >> l.rshift;
    state.keyG = (key & l.g) >> l.gshift;
    state.keyB = (key & l.b) >> l.bshift;
    state.keyShiftR = static_cast<std::uint32_t>(8 - l.rbits);
    state.keyShiftG = static_cast<std::uint32_t>(8 - l.gbits);
    state.keyShiftB = static_cast<std::uint32_t>(8 - l.bbits);
    const std::uint32_t argb = ToArgb(kind, key);
    state.keyColour[0] = static_cast<float>(argb >> 16 & 0xFF) / 255.0f;
    state.keyColour[1] = static_cast<float>(argb >> 8 & 0xFF) / 255.0f;
    state.keyColour[2] = static_cast<float>(argb & 0xFF) / 255.0f;
}

void GlRenderer::Blit(const std::shared_ptr<SurfaceCore>& target, int dx, int dy,
                      const std::shared_ptr<SurfaceCore>& source, int sx, int sy, int w, int h, bool keyed) {
    FpuGuard fpu;
    GlSection gl(*this);
    if (!Current() || !target->framebuffer) return;
    if (keyed && !source->renderTarget && KnowKeyBox(*source)) {
        // Key-coloured texels are not drawn: only the part of the block that holds others is.
        const RECT& k = source->keyBox;
        const int l = std::max(sx, static_cast<int>(k.left)), t = std::max(sy, static_cast<int>(k.top));
        const int r = std::min(sx + w, static_cast<int>(k.right)), b = std::min(sy + h, static_cast<int>(k.bottom));
        if (r <= l || b <= t) return;
        dx += l - sx;
        dy += t - sy;
        sx = l;
        sy = t;
        w = r - l;
        h = b - t;
    }
    DrawState state{};
    state.mode = kModeBlit;
    if (keyed) SetKey(state, source->kind, source->key);
    const RECT from{sx, sy, sx + w, sy + h};
    bool fromSnapshot = false;
    if (source->renderTarget) {
        if (!source->snapshotValid || Overlaps(from, source->snapshotDirty)) {
            Flush();
            TakeSnapshot(*source);
        }
        fromSnapshot = true;
    }
    if (!(batch_.open && batch_.target == target && batch_.texture == source && batch_.fromSnapshot == fromSnapshot &&
          std::memcmp(&batch_.state, &state, sizeof state) == 0)) {
        Flush();
        batch_.target = target;
        batch_.texture = source;
        batch_.fromSnapshot = fromSnapshot;
        batch_.state = state;
        batch_.open = true;
    }
    const float x0 = static_cast<float>(dx), y0 = static_cast<float>(dy);
    const float x1 = static_cast<float>(dx + w), y1 = static_cast<float>(dy + h);
    const float u0 = static_cast<float>(sx), v0 = static_cast<float>(sy);
    const float u1 = static_cast<float>(sx + w), v1 = static_cast<float>(sy + h);
    const GpuVertex v[4] = {{x0, y0, 0, 0, 0, 0, 0, 0, u0, v0, 0},
                            {x1, y0, 0, 0, 0, 0, 0, 0, u1, v0, 0},
                            {x0, y1, 0, 0, 0, 0, 0, 0, u0, v1, 0},
                            {x1, y1, 0, 0, 0, 0, 0, 0, u1, v1, 0}};
    const std::uint32_t idx[6] = {0, 1, 2, 2, 1, 3};
    Append(v, 4, idx, 6);
    MarkDrawn(*target, RECT{dx, dy, dx + w, dy + h});
}

void GlRenderer::Clear(SurfaceCore& target, const RECT& rect, bool colour, std::uint32_t argb, bool depth, float z) {
    FpuGuard fpu;
    GlSection gl(*this);
    if (!Current() || !target.framebuffer) return;
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    Flush();
    BindDrawFramebuffer(target.framebuffer);
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    GLbitfield mask = 0;
    if (colour) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(static_cast<float>(argb >> 16 & 0xFF) / 255.0f, static_cast<float>(argb >> 8 & 0xFF) / 255.0f,
                     static_cast<float>(argb & 0xFF) / 255.0f, 1.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (depth && target.depth) {
        glDepthMask(GL_TRUE);
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (mask) glClear(mask);
    if (colour) MarkDrawn(target, rect);
}

void GlRenderer::Begin(const std::shared_ptr<SurfaceCore>& target, const DrawState& state,
                       const std::shared_ptr<SurfaceCore>& texture) {
    FpuGuard fpu;
    GlSection gl(*this);
    bool fromSnapshot = false;
    if (texture && texture->renderTarget) {
        if (!texture->snapshotValid || texture->snapshotDirty.right > texture->snapshotDirty.left) {
            Flush();
            if (Current()) TakeSnapshot(*texture);
        }
        fromSnapshot = true;
    }
    const bool same = batch_.open && batch_.target == target && batch_.texture == texture &&
                      batch_.fromSnapshot == fromSnapshot && batch_.vertices.size() < (1u << 18) &&
                      std::memcmp(&batch_.state, &state, sizeof state) == 0;
    if (!same) {
        Flush();
        batch_.target = target;
        batch_.texture = texture;
        batch_.fromSnapshot = fromSnapshot;
        batch_.state = state;
        batch_.open = true;
    }
    MarkDrawn(*target, RECT{state.vpX, state.vpY, state.vpX + state.vpW, state.vpY + state.vpH});
}

std::uint32_t GlRenderer::AddRecord(const float* record) {
    auto& r = batch_.records;
    if (r.size() >= static_cast<std::size_t>(kRecordFloats) &&
        std::memcmp(r.data() + r.size() - kRecordFloats, record, sizeof(float) * kRecordFloats) == 0)
        return static_cast<std::uint32_t>(r.size() / kRecordFloats - 1);
    r.insert(r.end(), record, record + kRecordFloats);
    return static_cast<std::uint32_t>(r.size() / kRecordFloats - 1);
}

// Where a keyed sprite samples its key colour, it changes nothing (the key texels are discarded, or
// drawn as transparent black that the blend adds as nothing: see KeyAsBlack). A screen-aligned quad
// at whole pixels, mapping each axis of the picture onto one of the screen's, is cut to the pixels
// that may sample other texels. 0: the quad stays as it is; 1: cut, into out; 2: nothing of it shows.
int GlRenderer::CutKeyedQuad(const GpuVertex* v, const std::uint32_t* idx, GpuVertex* out) const {
    const DrawState& s = batch_.state;
    if (s.mode != kModePretransformed || s.primitive != kTriangles || s.fill != D3DFILL_SOLID || !s.keyOn ||
        !batch_.texture || batch_.fromSnapshot || !KnowKeyBox(*batch_.texture))
        return 0;
    float x0 = v[0].x, x1 = x0, y0 = v[0].y, y1 = y0;
    for (int i = 1; i < 4; ++i) {
        if (v[i].z != v[0].z || v[i].w != v[0].w || v[i].diffuse != v[0].diffuse) return 0;
        x0 = std::min(x0, v[i].x);
        x1 = std::max(x1, v[i].x);
        y0 = std::min(y0, v[i].y);
        y1 = std::max(y1, v[i].y);
    }
    auto whole = [](float f) { return std::floor(f) == f && std::fabs(f) <= 65536.0f; };
    if (!(x0 < x1 && y0 < y1) || !whole(x0) || !whole(x1) || !whole(y0) || !whole(y1)) return 0;
    // One vertex at each corner; u set by x alone and v by y alone.
    int corner[4] = {-1, -1, -1, -1};
    for (int i = 0; i < 4; ++i) {
        if ((v[i].x != x0 && v[i].x != x1) || (v[i].y != y0 && v[i].y != y1)) return 0;
        int& c = corner[(v[i].x == x0 ? 0 : 1) + (v[i].y == y0 ? 0 : 2)];
        if (c >= 0) return 0;
        c = i;
    }
    const float u0 = v[corner[0]].u, u1 = v[corner[1]].u, t0 = v[corner[0]].v, t1 = v[corner[2]].v;
    for (int i = 0; i < 4; ++i)
        if (v[i].u != (v[i].x == x0 ? u0 : u1) || v[i].v != (v[i].y == y0 ? t0 : t1)) return 0;
    // Two triangles of three corners each that share exactly a diagonal.
    for (int a = 0; a < 6; ++a)
        if (idx[a] > 3) return 0;
    if (idx[0] == idx[1] || idx[1] == idx[2] || idx[0] == idx[2] || idx[3] == idx[4] || idx[4] == idx[5] ||
        idx[3] == idx[5])
        return 0;
    int shared = 0, sharedIndex[3] = {};
    for (int a = 0; a < 3; ++a)
        for (int b = 3; b < 6; ++b)
            if (idx[a] == idx[b]) sharedIndex[shared++] = static_cast<int>(idx[a]);
    if (shared != 2 || v[sharedIndex[0]].x == v[sharedIndex[1]].x || v[sharedIndex[0]].y == v[sharedIndex[1]].y)
        return 0;
    const SurfaceCore& picture = *batch_.texture;
    const RECT& box = picture.keyBox;
    const int n = static_cast<int>(x1 - x0), m = static_cast<int>(y1 - y0);
    if (n > 4096 || m > 4096) return 0;
    const double w = picture.width, h = picture.height;
    int k0 = 0, k1 = 0, j0 = 0, j1 = 0;
    if (!SampledSpan(u0 * w, (static_cast<double>(u1) - u0) * w / n, n, picture.width, box.left, box.right, k0, k1) ||
        !SampledSpan(t0 * h, (static_cast<double>(t1) - t0) * h / m, m, picture.height, box.top, box.bottom, j0, j1))
        return 0;
    if (k0 >= k1 || j0 >= j1) return 2;
    if (k0 == 0 && k1 == n && j0 == 0 && j1 == m) return 0;
    const float nx0 = x0 + static_cast<float>(k0), nx1 = x0 + static_cast<float>(k1);
    const float ny0 = y0 + static_cast<float>(j0), ny1 = y0 + static_cast<float>(j1);
    const auto nu0 = static_cast<float>(u0 + (static_cast<double>(u1) - u0) * k0 / n);
    const auto nu1 = static_cast<float>(u0 + (static_cast<double>(u1) - u0) * k1 / n);
    const auto nt0 = static_cast<float>(t0 + (static_cast<double>(t1) - t0) * j0 / m);
    const auto nt1 = static_cast<float>(t0 + (static_cast<double>(t1) - t0) * j1 / m);
    for (int i = 0; i < 4; ++i) {
        out[i] = v[i];
        const bool left = v[i].x == x0, top = v[i].y == y0;
        out[i].x = left ? nx0 : nx1;
        out[i].u = left ? nu0 : nu1;
        out[i].y = top ? ny0 : ny1;
        out[i].v = top ? nt0 : nt1;
    }
    return 1;
}

void GlRenderer::Append(const GpuVertex* vertices, std::size_t vertexCount, const std::uint32_t* indices,
                        std::size_t indexCount) {
    GpuVertex cut[4];
    if (vertexCount == 4 && indexCount == 6) {
        const int how = CutKeyedQuad(vertices, indices, cut);
        if (how == 2) return;
        if (how == 1) vertices = cut;
    }
    const auto base = static_cast<std::uint32_t>(batch_.vertices.size());
    // Untransformed corners get one colour when they have the same diffuse colour, normal and draw.
    auto same = [lit = batch_.state.mode == kModeUntransformed](const GpuVertex& a, const GpuVertex& b) {
        return a.diffuse == b.diffuse &&
               (!lit || (a.nx == b.nx && a.ny == b.ny && a.nz == b.nz && a.record == b.record));
    };
    if (batch_.state.primitive == kTriangles)
        for (std::size_t i = 0; i + 2 < indexCount && batch_.oneColour; i += 3) {
            const GpuVertex& a = vertices[indices[i]];
            if (!same(a, vertices[indices[i + 1]]) || !same(a, vertices[indices[i + 2]])) batch_.oneColour = false;
        }
    else
        batch_.oneColour = false;
    batch_.vertices.insert(batch_.vertices.end(), vertices, vertices + vertexCount);
    const std::size_t at = batch_.indices.size();
    batch_.indices.resize(at + indexCount);
    for (std::size_t i = 0; i < indexCount; ++i) batch_.indices[at + i] = indices[i] + base;
    if (batch_.state.mode != kModeUntransformed && vertexCount > 0) {
        float x0 = vertices[0].x, x1 = x0, y0 = vertices[0].y, y1 = y0;
        for (std::size_t i = 1; i < vertexCount; ++i) {
            x0 = std::min(x0, vertices[i].x);
            x1 = std::max(x1, vertices[i].x);
            y0 = std::min(y0, vertices[i].y);
            y1 = std::max(y1, vertices[i].y);
        }
        batch_.pixels += static_cast<double>(x1 - x0) * static_cast<double>(y1 - y0);
    }
}

void GlRenderer::FlushIfUses(const SurfaceCore& surface) {
    if (batch_.open && (batch_.target.get() == &surface || batch_.texture.get() == &surface)) Flush();
}

void GlRenderer::ApplyState(const DrawState& s, SurfaceCore& target, const Program& program, bool textured) {
    const int* u = program.uniforms;
    glUniform2f(u[uTarget], static_cast<float>(target.width), static_cast<float>(target.height));
    glUniform3i(u[uKey], static_cast<GLint>(s.keyR), static_cast<GLint>(s.keyG), static_cast<GLint>(s.keyB));
    glUniform3i(u[uKeyShift], static_cast<GLint>(s.keyShiftR), static_cast<GLint>(s.keyShiftG),
                static_cast<GLint>(s.keyShiftB));
    glUniform3fv(u[uKeyColour], 1, s.keyColour);
    if (s.mode == kModeBlit) {
        if (batch_.texture)
            glUniform2f(u[uTexelScale], 1.0f / static_cast<float>(batch_.texture->width),
                        1.0f / static_cast<float>(batch_.texture->height));
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_CLAMP);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        return;
    }
    if (s.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(BlendFactor(s.srcBlend), BlendFactor(s.dstBlend));
    } else {
        glDisable(GL_BLEND);
    }
    if (s.zEnable && target.depth) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(DepthFunc(s.zFunc));
        glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    if (s.cull == D3DCULL_CCW || s.cull == D3DCULL_CW) {
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(s.cull == D3DCULL_CCW ? GL_BACK : GL_FRONT);
    } else {
        glDisable(GL_CULL_FACE);
    }
    glPolygonMode(GL_FRONT_AND_BACK,
                  s.fill == D3DFILL_WIREFRAME ? GL_LINE : s.fill == D3DFILL_POINT ? GL_POINT : GL_FILL);
    const int x0 = std::clamp(s.vpX, 0, target.width), y0 = std::clamp(s.vpY, 0, target.height);
    const int x1 = std::clamp(s.vpX + s.vpW, 0, target.width), y1 = std::clamp(s.vpY + s.vpH, 0, target.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, x1 - x0, y1 - y0);
    if (s.mode == kModePretransformed) {
        glEnable(GL_DEPTH_CLAMP);
        glDepthRange(0.0, 1.0);
    } else {
        glDisable(GL_DEPTH_CLAMP);
        glDepthRange(s.minZ, s.maxZ);
    }
    const bool sprite = s.mode == kModePretransformed && textured && s.primitive == kTriangles && s.fill == D3DFILL_SOLID;
    glUniform1f(u[uNudge], sprite ? -1.0f / 256.0f : kCentreNudge);
    glUniform4f(u[uViewport], static_cast<float>(s.vpX), static_cast<float>(s.vpY), static_cast<float>(s.vpW),
                static_cast<float>(s.vpH));
    glUniformMatrix4fv(u[uProj], 1, GL_FALSE, s.proj);
    glUniform1i(u[uLightOn], s.lightOn ? 1 : 0);
    glUniform3fv(u[uLightDir], 1, s.lightDir);
    glUniform3fv(u[uLightDiffuse], 1, s.lightDiffuse);
    glUniform3fv(u[uLightAmbient], 1, s.lightAmbient);
    glUniform3fv(u[uAmbient], 1, s.ambient);
    glUniform2f(u[uFogRange], s.fogStart, s.fogEnd);
    glUniform3f(u[uFogColor], static_cast<float>(s.fogColour >> 16 & 0xFF) / 255.0f,
                static_cast<float>(s.fogColour >> 8 & 0xFF) / 255.0f, static_cast<float>(s.fogColour & 0xFF) / 255.0f);
}

void GlRenderer::Flush() {
    if (!batch_.open) return;
    FpuGuard fpu;
    GlSection gl(*this);
    Batch& b = batch_;
    if (!b.indices.empty() && Current() && b.target->framebuffer) {
        SurfaceCore& target = *b.target;
        unsigned texture = 0;
        if (b.texture) texture = TextureFor(b.state, *b.texture, b.fromSnapshot);
        std::uint32_t variant = VariantFor(b.state, texture != 0, b.fromSnapshot, b.oneColour);
        // A plain blit of a picture without alpha writes each texel as it is, into the colour alone:
        // the rasterizer copies such rectangles on its fast path, which a bound Z buffer rules out.
        const bool copy = variant == kModeBlit && texture && !b.fromSnapshot && LayoutOf(b.texture->kind).abits == 0;
        if (copy) variant |= kCopy;
        if (const Program* program = ProgramFor(variant)) {
            if (copy && !target.copyFramebuffer) {
                glGenFramebuffers(1, &target.copyFramebuffer);
                BindDrawFramebuffer(target.copyFramebuffer);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.colour, 0);
            }
            BindDrawFramebuffer(copy ? target.copyFramebuffer : target.framebuffer);
            glViewport(0, 0, target.width, target.height);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glUseProgram(program->id);
            glBindVertexArray(vao_);
            ApplyState(b.state, target, *program, texture != 0);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture);
            if (b.records.empty()) b.records.assign(kRecordFloats, 0.0f);
            Stream(GL_TEXTURE_BUFFER, recordBuffer_, recordCapacity_, b.records.data(),
                   b.records.size() * sizeof(float));
            Stream(GL_ARRAY_BUFFER, vbo_, vertexCapacity_, b.vertices.data(), b.vertices.size() * sizeof(GpuVertex));
            Stream(GL_ELEMENT_ARRAY_BUFFER, ibo_, indexCapacity_, b.indices.data(),
                   b.indices.size() * sizeof(std::uint32_t));
            const GLenum primitive = b.state.primitive == kLines    ? GL_LINES
                                     : b.state.primitive == kPoints ? GL_POINTS
                                                                    : GL_TRIANGLES;
            glDrawElements(primitive, static_cast<GLsizei>(b.indices.size()), GL_UNSIGNED_INT, nullptr);
            sentTriangles_ += b.indices.size() / 3;
            sentPixels_ += std::min(b.pixels, static_cast<double>(target.width) * target.height * 4.0);
            ++sentBatches_;
            if (sentTriangles_ >= kStartTriangles || sentPixels_ >= kStartPixels || sentBatches_ >= kStartBatches)
                StartRasterizing();
        }
    }
    b.vertices.clear();
    b.indices.clear();
    b.records.clear();
    b.pixels = 0;
    b.oneColour = true;
    b.target.reset();
    b.texture.reset();
    b.open = false;
}

void GlRenderer::StartRasterizing() {
    // While the last picture is not sent yet, this work must come after it. The rasterizer keeps a
    // copy of its whole shader state, some 30 KB, for each batch: once many batches wait, the
    // picture is waited for, so that they do not pile up while it is still being drawn.
    if (PresenterBusy()) {
        if (sentBatches_ < kStartBatches) return;
        AwaitPresenter();
    }
    glFlush();
    sentTriangles_ = 0;
    sentPixels_ = 0;
    sentBatches_ = 0;
}

} // namespace platform
