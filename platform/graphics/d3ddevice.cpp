/*
 * Turns Direct3D 7 device calls into batched draws for the shared renderer. The setters check and
 * store state without drawing; a draw call checks its vertex format or buffer, then hands over to
 * Draw, which expands the primitive into an index list, snapshots the stored state with MakeState,
 * and passes state, transform record and vertices to the renderer in that order. State is read at
 * draw time, so a setter affects later draws only. The viewport, matrices, lights, material and
 * texture are shared by these paths, while indices_ and vertices_ are scratch storage refilled by
 * each draw. EndScene flushes the renderer.
 */
#include "platform/graphics/d3ddevice.h"

#include "platform/graphics/ddsurface.h"
#include "platform/graphics/fpuguard.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// Stands in for a vertex colour when the format has none: all four channels at full.
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
// The number of vertices a 16-bit index can name, 0 to 65535. DrawPrimitive refuses a larger
// count.
constexpr DWORD kMaxVertices = 65536;

D3DMATRIX Identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Views the matrix as 16 consecutive floats, row by row, so element (r, c) is at r * 4 + c. This
// relies on _11 being the first member and the rest following in row order.
const float* At(const D3DMATRIX& m) { return &m._11; }

// Row-vector product: a then b.
void Multiply(const D3DMATRIX& a, const D3DMATRIX& b, float out[16]) {
    // out must not overlap a or b, since it is written while both are still being read. With row
    // vectors, the translation of the product ends up in out[12] to out[14].
    const float* x = At(a);
    const float* y = At(b);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += x[r * 4 + k] * y[k * 4 + c];
            out[r * 4 + c] = sum;
        }
}

// Rows of the inverse transpose of the upper 3x3 of m (4x4, row-major), the normals' matrix.
void NormalMatrix(const float* m, float out[9]) {
    const float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    // A matrix flattened to a plane or a line has no inverse. Its upper 3x3 is then used as it
    // stands, which avoids dividing by zero or by a value close to it. Example: a scale of (1, 1,
    // 0) gives det 0 and takes this path.
    if (std::fabs(det) < 1e-20f) {
        const float copy[9] = {a, b, c, d, e, f, g, h, i};
        std::memcpy(out, copy, sizeof copy);
        return;
    }
    // Example: a scale of (2, 1, 1) has det 2, and the first element becomes (1 * 1 - 0) / 2 = 0.5
    // while the other two diagonal elements stay 1. Normals thus shrink along the stretched axis
    // and stay perpendicular to the surface, but not of unit length.
    const float k = 1.0f / det;
    // inverse(M)^T: the cofactor matrix divided by the determinant
    const float t[9] = {(e * i - f * h) * k, -(d * i - f * g) * k, (d * h - e * g) * k,
                        -(b * i - c * h) * k, (a * i - c * g) * k, -(a * h - b * g) * k,
                        (b * f - c * e) * k, -(a * f - c * d) * k, (a * e - b * d) * k};
    std::memcpy(out, t, sizeof t);
}

// Writes four floats in r, g, b, a order; at must have room for all of them.
void Put(float* at, const D3DCOLORVALUE& c) {
    at[0] = c.r;
    at[1] = c.g;
    at[2] = c.b;
    at[3] = c.a;
}

// Copies the bytes instead of casting the pointer, because vertex data from the caller need not be
// aligned for a 32-bit read.
std::uint32_t Word(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Both ends are included.
bool Between(DWORD v, DWORD lo, DWORD hi) { return v >= lo && v <= hi; }

} // namespace

// target must not be null. renderer_ is read through target_, not through the parameter, which has
// been moved from by then; target_ therefore has to be declared before renderer_ in the class, as
// members are initialised in declaration order.
Direct3DDevice::Direct3DDevice(std::shared_ptr<SurfaceCore> target, const GUID& kind)
    : target_(std::move(target)), renderer_(target_->renderer), kind_(kind) {
    viewport_.dwWidth = static_cast<DWORD>(target_->width);
    viewport_.dwHeight = static_cast<DWORD>(target_->height);
    world_ = view_ = projection_ = Identity();
    states_[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = 1;
    // Depth testing starts on only when the target already has a depth buffer.
    states_[D3DRENDERSTATE_ZENABLE] = target_->depth ? D3DZB_TRUE : D3DZB_FALSE;
    states_[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
    states_[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
    states_[D3DRENDERSTATE_ZWRITEENABLE] = 1;
    states_[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    states_[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    states_[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    states_[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
    states_[D3DRENDERSTATE_FOGTABLEMODE] = D3DFOG_NONE;
    // Fog distances are floats carried in DWORD states, so their bits are stored, not their
    // rounded value: 1.0f is kept as 0x3F800000. MakeState converts them back the same way.
    states_[D3DRENDERSTATE_FOGSTART] = std::bit_cast<DWORD>(0.0f);
    states_[D3DRENDERSTATE_FOGEND] = std::bit_cast<DWORD>(1.0f);
    states_[D3DRENDERSTATE_LIGHTING] = 1;
    stage_[D3DTSS_COLOROP] = D3DTOP_MODULATE;
    stage_[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    stage_[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    stage_[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
    stage_[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    stage_[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
}

// The body runs before the members are destroyed, so work that still uses the target is flushed
// while this device holds its share of it.
Direct3DDevice::~Direct3DDevice() {
    FpuGuard fpu;
    if (renderer_) renderer_->FlushIfUses(*target_);
}

ULONG Direct3DDevice::AddRef() { return ++refs_; }

ULONG Direct3DDevice::Release() {
    // The count is copied first because refs_ is gone once the object has deleted itself. Callers
    // must not touch the device after 0 is returned.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT Direct3DDevice::GetCaps(D3DDEVICEDESC7* desc) {
    if (!desc) return DDERR_INVALIDPARAMS;
    *desc = D3DDEVICEDESC7{};
    desc->dwDevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    desc->dwMinTextureWidth = desc->dwMinTextureHeight = 1;
    desc->dwMaxTextureWidth = desc->dwMaxTextureHeight = kMaxSurfaceSide;
    desc->dwMaxActiveLights = 1;
    desc->deviceGUID = kind_;
    return D3D_OK;
}

HRESULT Direct3DDevice::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) {
    if (!callback) return DDERR_INVALIDPARAMS;
    for (PixelKind kind : {PixelKind::ARGB8888, PixelKind::RGB565, PixelKind::ARGB1555, PixelKind::ARGB4444}) {
        // Built anew for each call, so a callback that alters its format does not affect the next
        // one.
        DDPIXELFORMAT format = FormatOf(kind);
        // Stopping early is the callback's choice, not an error, so the result is still D3D_OK.
        if (callback(&format, context) == static_cast<HRESULT>(D3DENUMRET_CANCEL)) break;
    }
    return D3D_OK;
}

HRESULT Direct3DDevice::BeginScene() {
    if (inScene_) return D3DERR_SCENE_IN_SCENE;
    inScene_ = true;
    return D3D_OK;
}

HRESULT Direct3DDevice::EndScene() {
    if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
    // Only the flag pairs BeginScene with EndScene; Draw does not look at it.
    inScene_ = false;
    FpuGuard fpu;
    renderer_->Flush();
    return D3D_OK;
}

// Clears through the renderer at once, one call per rectangle. A stencil flag passes the check,
// but only colour and depth requests are handed on, and the stencil value is ignored.
HRESULT Direct3DDevice::Clear(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD) {
    if (!(flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) return DDERR_INVALIDPARAMS;
    if (count && !rects) return DDERR_INVALIDPARAMS;
    const LONG vx = static_cast<LONG>(viewport_.dwX), vy = static_cast<LONG>(viewport_.dwY);
    const RECT view{vx, vy, vx + static_cast<LONG>(viewport_.dwWidth), vy + static_cast<LONG>(viewport_.dwHeight)};
    FpuGuard fpu;
    // Cuts the rectangle down to the viewport. Example: with a viewport of 640x480 at the origin,
    // (600, -10, 700, 20) becomes (600, 0, 640, 20).
    auto clear = [&](RECT r) {
        r.left = std::max(r.left, view.left);
        r.top = std::max(r.top, view.top);
        r.right = std::min(r.right, view.right);
        r.bottom = std::min(r.bottom, view.bottom);
        renderer_->Clear(*target_, r, (flags & D3DCLEAR_TARGET) != 0, color, (flags & D3DCLEAR_ZBUFFER) != 0, z);
    };
    if (count == 0) clear(view);
    for (DWORD i = 0; i < count; ++i) clear(RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2});
    return D3D_OK;
}

HRESULT Direct3DDevice::SetViewport(D3DVIEWPORT7* v) {
    if (!v) return DDERR_INVALIDPARAMS;
    // The sums are made in 64 bits because a 32-bit one could wrap: dwX 0xFFFFFFFF with width 2
    // would give 1 and seem to fit. A stored viewport thus always lies within the target. The
    // depth range is tested by negating the valid case, so a NaN is refused too.
    const auto w = static_cast<std::uint64_t>(target_->width), h = static_cast<std::uint64_t>(target_->height);
    if (v->dwWidth == 0 || v->dwHeight == 0 || std::uint64_t{v->dwX} + v->dwWidth > w ||
        std::uint64_t{v->dwY} + v->dwHeight > h || !(v->dvMinZ >= 0.0f && v->dvMaxZ <= 1.0f && v->dvMinZ <= v->dvMaxZ))
        return DDERR_INVALIDPARAMS;
    viewport_ = *v;
    return D3D_OK;
}

HRESULT Direct3DDevice::GetViewport(D3DVIEWPORT7* v) {
    if (!v) return DDERR_INVALIDPARAMS;
    *v = viewport_;
    return D3D_OK;
}

HRESULT Direct3DDevice::SetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* m) {
    if (!m) return DDERR_INVALIDPARAMS;
    switch (state) {
    case D3DTRANSFORMSTATE_WORLD: world_ = *m; return D3D_OK;
    case D3DTRANSFORMSTATE_VIEW: view_ = *m; return D3D_OK;
    case D3DTRANSFORMSTATE_PROJECTION: projection_ = *m; return D3D_OK;
    default: return DDERR_INVALIDPARAMS;
    }
}

HRESULT Direct3DDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* m) {
    if (!m) return DDERR_INVALIDPARAMS;
    switch (state) {
    case D3DTRANSFORMSTATE_WORLD: *m = world_; return D3D_OK;
    case D3DTRANSFORMSTATE_VIEW: *m = view_; return D3D_OK;
    case D3DTRANSFORMSTATE_PROJECTION: *m = projection_; return D3D_OK;
    default: return DDERR_INVALIDPARAMS;
    }
}

HRESULT Direct3DDevice::SetLight(DWORD index, D3DLIGHT7* light) {
    if (!light || index >= kLights) return DDERR_INVALIDPARAMS;
    // Point and spot lights are accepted and stored, but MakeState skips them.
    if (!Between(light->dltType, D3DLIGHT_POINT, D3DLIGHT_DIRECTIONAL)) return DDERR_INVALIDPARAMS;
    lights_[index] = *light;
    lightSet_[index] = true;
    return D3D_OK;
}

HRESULT Direct3DDevice::LightEnable(DWORD index, BOOL enable) {
    if (index >= kLights) return DDERR_INVALIDPARAMS;
    // This happens even when enable is zero, so the slot counts as set from then on.
    if (!lightSet_[index]) {
        // A light enabled before it was set is the default one: white, shining along +z.
        D3DLIGHT7 light;
        light.dcvDiffuse = D3DCOLORVALUE{1, 1, 1, 0};
        lights_[index] = light;
        lightSet_[index] = true;
    }
    lightOn_[index] = enable != 0;
    return D3D_OK;
}

HRESULT Direct3DDevice::SetMaterial(D3DMATERIAL7* material) {
    if (!material) return DDERR_INVALIDPARAMS;
    material_ = *material;
    return D3D_OK;
}

// Values of the enumerated states are checked here because MakeState copies them into the draw
// state without another look. A state not listed gives DDERR_UNSUPPORTED, a bad value
// DDERR_INVALIDPARAMS, and in both cases the old value stays.
HRESULT Direct3DDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    bool valid = true;
    switch (state) {
    case D3DRENDERSTATE_TEXTUREPERSPECTIVE:
    case D3DRENDERSTATE_ZWRITEENABLE:
    case D3DRENDERSTATE_DITHERENABLE:
    case D3DRENDERSTATE_ALPHABLENDENABLE:
    case D3DRENDERSTATE_FOGENABLE:
    case D3DRENDERSTATE_SPECULARENABLE:
    case D3DRENDERSTATE_STIPPLEDALPHA:
    case D3DRENDERSTATE_COLORKEYENABLE:
    case D3DRENDERSTATE_LIGHTING:
    case D3DRENDERSTATE_FOGCOLOR:
    case D3DRENDERSTATE_FOGSTART:
    case D3DRENDERSTATE_FOGEND:
    case D3DRENDERSTATE_AMBIENT: break;
    case D3DRENDERSTATE_ZENABLE: valid = value <= D3DZB_TRUE; break;
    case D3DRENDERSTATE_FILLMODE: valid = Between(value, D3DFILL_POINT, D3DFILL_SOLID); break;
    case D3DRENDERSTATE_SHADEMODE: valid = Between(value, D3DSHADE_FLAT, D3DSHADE_GOURAUD); break;
    case D3DRENDERSTATE_CULLMODE: valid = Between(value, D3DCULL_NONE, D3DCULL_CCW); break;
    case D3DRENDERSTATE_ZFUNC: valid = Between(value, D3DCMP_NEVER, D3DCMP_ALWAYS); break;
    case D3DRENDERSTATE_FOGTABLEMODE: valid = value == D3DFOG_NONE || value == D3DFOG_LINEAR; break;
    case D3DRENDERSTATE_SRCBLEND:
    case D3DRENDERSTATE_DESTBLEND:
        valid = value == D3DBLEND_ZERO || value == D3DBLEND_ONE || value == D3DBLEND_SRCALPHA ||
                value == D3DBLEND_INVSRCALPHA;
        break;
    default: return DDERR_UNSUPPORTED;
    }
    if (!valid) return DDERR_INVALIDPARAMS;
    states_[state] = value;
    return D3D_OK;
}

HRESULT Direct3DDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    // The bound keeps the array index in range, as state can be any DWORD cast to the enum.
    if (!value || state >= states_.size()) return DDERR_INVALIDPARAMS;
    *value = states_[state];
    return D3D_OK;
}

HRESULT Direct3DDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
    // There is a single texture stage, so stage_ is indexed by state alone.
    if (stage != 0) return DDERR_UNSUPPORTED;
    switch (state) {
    case D3DTSS_COLOROP:
    case D3DTSS_ALPHAOP:
        if (!Between(value, D3DTOP_DISABLE, D3DTOP_MODULATE)) return DDERR_INVALIDPARAMS;
        break;
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2:
        if (value > D3DTA_TEXTURE) return DDERR_INVALIDPARAMS;
        break;
    default: return DDERR_UNSUPPORTED;
    }
    stage_[state] = value;
    return D3D_OK;
}

HRESULT Direct3DDevice::SetTexture(DWORD stage, IDirectDrawSurface7* texture) {
    if (stage != 0) return DDERR_INVALIDPARAMS;
    if (!texture) {
        texture_.reset();
        return D3D_OK;
    }
    DDSurface* surface = DDSurface::From(texture);
    // From gives null for an interface it can't use, and the texture selected before then stays
    // selected, as it does when the caps check fails.
    if (!surface) return DDERR_INVALIDOBJECT;
    if (!(surface->Core()->caps & DDSCAPS_TEXTURE)) return DDERR_INVALIDPARAMS;
    // Holds the surface's core, not the interface pointer passed in, whose reference count is left
    // alone.
    texture_ = surface->Core();
    return D3D_OK;
}

// Fills s from the stored state. Groups that do not apply to the draw stay zero, so two draws with
// blending off, say, get the same blend fields whatever factors were set.
void Direct3DDevice::MakeState(DrawState& s, bool pretransformed, std::uint32_t primitive) const {
    std::memset(&s, 0, sizeof s);
    s.mode = pretransformed ? kModePretransformed : kModeUntransformed;
    s.primitive = primitive;
    s.blend = states_[D3DRENDERSTATE_ALPHABLENDENABLE] ? 1 : 0;
    if (s.blend) {
        s.srcBlend = states_[D3DRENDERSTATE_SRCBLEND];
        s.dstBlend = states_[D3DRENDERSTATE_DESTBLEND];
    }
    // Without a depth buffer the test is off whatever the state says, and zWrite and zFunc stay
    // zero with it.
    s.zEnable = states_[D3DRENDERSTATE_ZENABLE] != D3DZB_FALSE && target_->depth ? 1 : 0;
    if (s.zEnable) {
        s.zWrite = states_[D3DRENDERSTATE_ZWRITEENABLE] ? 1 : 0;
        s.zFunc = states_[D3DRENDERSTATE_ZFUNC];
    }
    // Culling and fill mode apply to triangles only; points and lines get fixed values, so
    // changing those states makes no difference to them.
    s.cull = primitive == kTriangles ? states_[D3DRENDERSTATE_CULLMODE] : D3DCULL_NONE;
    s.fill = primitive == kTriangles ? states_[D3DRENDERSTATE_FILLMODE] : D3DFILL_SOLID;
    s.flat = states_[D3DRENDERSTATE_SHADEMODE] == D3DSHADE_FLAT ? 1 : 0;
    // Fog needs both the enable flag and the linear mode; either alone leaves it off.
    if (states_[D3DRENDERSTATE_FOGENABLE] && states_[D3DRENDERSTATE_FOGTABLEMODE] == D3DFOG_LINEAR) {
        s.fogOn = 1;
        s.fogColour = states_[D3DRENDERSTATE_FOGCOLOR] & 0x00FFFFFFu;
        s.fogStart = std::bit_cast<float>(states_[D3DRENDERSTATE_FOGSTART]);
        s.fogEnd = std::bit_cast<float>(states_[D3DRENDERSTATE_FOGEND]);
    }
    // With no texture the stage fields stay zero, a value below every D3DTOP operation, so it
    // can't be mistaken for one that was set.
    if (texture_) {
        if (states_[D3DRENDERSTATE_COLORKEYENABLE] && texture_->keyed) SetKey(s, texture_->kind, texture_->key);
        s.colorOp = stage_[D3DTSS_COLOROP];
        s.colorArg1 = stage_[D3DTSS_COLORARG1];
        s.colorArg2 = stage_[D3DTSS_COLORARG2];
        s.alphaOp = stage_[D3DTSS_ALPHAOP];
        s.alphaArg1 = stage_[D3DTSS_ALPHAARG1];
        s.alphaArg2 = stage_[D3DTSS_ALPHAARG2];
    }
    s.vpX = static_cast<std::int32_t>(viewport_.dwX);
    s.vpY = static_cast<std::int32_t>(viewport_.dwY);
    s.vpW = static_cast<std::int32_t>(viewport_.dwWidth);
    s.vpH = static_cast<std::int32_t>(viewport_.dwHeight);
    // Pretransformed vertices are already in screen space and carry their final colours, so the
    // depth range, projection and lighting stay zero.
    if (pretransformed) return;
    s.minZ = viewport_.dvMinZ;
    s.maxZ = viewport_.dvMaxZ;
    std::memcpy(s.proj, At(projection_), sizeof s.proj);
    s.lighting = states_[D3DRENDERSTATE_LIGHTING] ? 1 : 0;
    if (!s.lighting) return;
    const DWORD ambient = states_[D3DRENDERSTATE_AMBIENT];
    // The ambient colour is packed as 0xAARRGGBB. Example: 0x00804020 gives 128 / 255, 64 / 255
    // and 32 / 255, about 0.50, 0.25 and 0.13.
    s.ambient[0] = static_cast<float>(ambient >> 16 & 0xFF) / 255.0f;
    s.ambient[1] = static_cast<float>(ambient >> 8 & 0xFF) / 255.0f;
    s.ambient[2] = static_cast<float>(ambient & 0xFF) / 255.0f;
    // Takes the first light that is set, enabled and directional, then stops, as the draw state
    // has room for one.
    for (int i = 0; i < kLights; ++i) {
        const D3DLIGHT7& l = lights_[i];
        if (!lightSet_[i] || !lightOn_[i] || l.dltType != D3DLIGHT_DIRECTIONAL) continue;
        // Towards the light, in eye space: the direction turned by the view and reversed.
        const D3DVECTOR& d = l.dvDirection;
        // Only the upper 3x3 of the view is used: a direction has no position, so the translation
        // must not affect it.
        const float x = d.x * view_._11 + d.y * view_._21 + d.z * view_._31;
        const float y = d.x * view_._12 + d.y * view_._22 + d.z * view_._32;
        const float z = d.x * view_._13 + d.y * view_._23 + d.z * view_._33;
        const float length = std::sqrt(x * x + y * y + z * z);
        // A zero direction can't be normalised. lightDir then stays zero while the light still
        // counts as on, so its ambient part is kept.
        if (length > 0.0f) {
            s.lightDir[0] = -x / length;
            s.lightDir[1] = -y / length;
            s.lightDir[2] = -z / length;
        }
        s.lightOn = 1;
        s.lightDiffuse[0] = l.dcvDiffuse.r;
        s.lightDiffuse[1] = l.dcvDiffuse.g;
        s.lightDiffuse[2] = l.dcvDiffuse.b;
        s.lightAmbient[0] = l.dcvAmbient.r;
        s.lightAmbient[1] = l.dcvAmbient.g;
        s.lightAmbient[2] = l.dcvAmbient.b;
        break;
    }
}

// Packs the per-draw transform and material into kRecordFloats floats, which r must have room for:
// world-view matrix at 0, normal matrix at 16, diffuse at 28, ambient at 32, emissive at 36 and
// the vertex colour flag at 40. Readers of the record depend on these offsets.
void Direct3DDevice::MakeRecord(float* r, bool vertexDiffuse) const {
    std::memset(r, 0, sizeof(float) * kRecordFloats);
    float wv[16];
    Multiply(world_, view_, wv);
    std::memcpy(r, wv, sizeof wv);
    float n[9];
    NormalMatrix(wv, n);
    // Each row of three is padded to four floats: row 1 starts at r[20], and r[19] keeps the zero
    // from the memset.
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) r[16 + row * 4 + c] = n[row * 3 + c];
    Put(r + 28, material_.dcvDiffuse);
    Put(r + 32, material_.dcvAmbient);
    Put(r + 36, material_.dcvEmissive);
    // Tells a format without a colour from one whose vertices happen to be white, since Draw fills
    // in white for the former.
    r[40] = vertexDiffuse ? 1.0f : 0.0f;
}

// Shared by both draw calls. Strips are expanded into separate lines or triangles, so the renderer
// sees three primitive kinds. Indices count from data, the first vertex of the range, and not from
// the start of a vertex buffer.
HRESULT Direct3DDevice::Draw(D3DPRIMITIVETYPE type, const VertexLayout& layout, const std::uint8_t* data,
                             DWORD vertexCount, const std::uint16_t* indices, DWORD indexCount) {
    std::uint32_t primitive;
    switch (type) {
    case D3DPT_POINTLIST: primitive = kPoints; break;
    case D3DPT_LINELIST:
    case D3DPT_LINESTRIP: primitive = kLines; break;
    case D3DPT_TRIANGLELIST:
    case D3DPT_TRIANGLESTRIP: primitive = kTriangles; break;
    default: return D3DERR_INVALIDPRIMITIVETYPE;
    }
    const DWORD n = indices ? indexCount : vertexCount;
    // Checked before anything is queued, so a bad index draws nothing, and the indices passed to
    // Append all lie within the vertices uploaded with them.
    if (indices)
        for (DWORD i = 0; i < indexCount; ++i)
            if (indices[i] >= vertexCount) return DDERR_INVALIDPARAMS;
    auto at = [&](DWORD i) -> std::uint32_t { return indices ? indices[i] : i; };
    indices_.clear();
    switch (type) {
    case D3DPT_POINTLIST:
        for (DWORD i = 0; i < n; ++i) indices_.push_back(at(i));
        break;
    case D3DPT_LINELIST:
        // A leftover vertex is dropped: 5 vertices give 2 lines. Testing i + 1 < n rather than i <
        // n - 1 matters for n = 0, where the unsigned n - 1 would wrap to a huge count.
        for (DWORD i = 0; i + 1 < n; i += 2) indices_.insert(indices_.end(), {at(i), at(i + 1)});
        break;
    case D3DPT_LINESTRIP:
        for (DWORD i = 0; i + 1 < n; ++i) indices_.insert(indices_.end(), {at(i), at(i + 1)});
        break;
    case D3DPT_TRIANGLELIST:
        for (DWORD i = 0; i + 2 < n; i += 3) indices_.insert(indices_.end(), {at(i), at(i + 1), at(i + 2)});
        break;
    default:
        // Every second triangle of a strip turns the other way; its first vertex stays first.
        for (DWORD i = 0; i + 2 < n; ++i) {
            // Example: vertices 0 to 3 give (0, 1, 2) and (1, 3, 2). Without the swap every second
            // triangle would be culled as back-facing.
            if (i % 2 == 0) indices_.insert(indices_.end(), {at(i), at(i + 1), at(i + 2)});
            else indices_.insert(indices_.end(), {at(i), at(i + 2), at(i + 1)});
        }
        break;
    }
    // Too few vertices for one primitive is a success that draws nothing. Past this point there is
    // at least one vertex, so reading the first one below is valid.
    if (indices_.empty()) return D3D_OK;

    FpuGuard fpu;
    DrawState state;
    MakeState(state, layout.pretransformed, primitive);
    if (layout.pretransformed) {
        // One rhw for the whole draw: plain interpolation gives the same values, cheaper.
        float first;
        // The rhw follows x, y and z, hence offset 12. The scan covers the whole vertex range,
        // even vertices no index uses, and ends at the first that differs.
        std::memcpy(&first, data + 12, 4);
        state.affine = 1;
        for (DWORD i = 1; i < vertexCount && state.affine; ++i) {
            float rhw;
            std::memcpy(&rhw, data + static_cast<std::size_t>(i) * layout.stride + 12, 4);
            if (rhw != first) state.affine = 0;
        }
    }
    // Begin comes first, as the record and the vertices that follow belong to the state and
    // texture it is given.
    renderer_->Begin(target_, state, texture_);
    std::uint32_t record = 0;
    if (!layout.pretransformed) {
        float r[kRecordFloats];
        // One record serves the whole draw, and each vertex carries its number so that it finds
        // its own matrices and material.
        MakeRecord(r, layout.diffuse >= 0);
        record = renderer_->AddRecord(r);
    }
    // The vector is reused, so old vertices remain in it. The loop has to assign every field of
    // GpuVertex, or values from an earlier draw would leak into this one.
    vertices_.resize(vertexCount);
    for (DWORD i = 0; i < vertexCount; ++i) {
        const std::uint8_t* v = data + static_cast<std::size_t>(i) * layout.stride;
        GpuVertex& g = vertices_[i];
        // Copies straight across neighbouring fields: 16 bytes fill x, y, z and w, with the rhw
        // landing in w. The normal and the texture pair below are copied the same way, so the
        // order of these fields in GpuVertex matters.
        std::memcpy(&g.x, v, layout.pretransformed ? 16 : 12);
        if (!layout.pretransformed) g.w = 1.0f;
        g.nx = g.ny = g.nz = 0.0f;
        if (layout.normal >= 0) std::memcpy(&g.nx, v + layout.normal, 12);
        g.diffuse = layout.diffuse >= 0 ? Word(v + layout.diffuse) : kWhite;
        g.u = g.v = 0.0f;
        if (layout.texture >= 0) std::memcpy(&g.u, v + layout.texture, 8);
        g.record = layout.pretransformed ? 0u : record;
    }
    renderer_->Append(vertices_.data(), vertices_.size(), indices_.data(), indices_.size());
    return D3D_OK;
}

HRESULT Direct3DDevice::DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, void* vertices, DWORD count, DWORD) {
    VertexLayout layout;
    if (!ParseVertexFormat(fvf, &layout)) return D3DERR_INVALIDVERTEXFORMAT;
    // A null pointer is refused even when count is 0.
    if (!vertices || count > kMaxVertices) return DDERR_INVALIDPARAMS;
    return Draw(type, layout, static_cast<const std::uint8_t*>(vertices), count, nullptr, 0);
}

HRESULT Direct3DDevice::DrawIndexedPrimitiveVB(D3DPRIMITIVETYPE type, IDirect3DVertexBuffer7* buffer,
                                               DWORD startVertex, DWORD vertexCount, std::uint16_t* indices,
                                               DWORD indexCount, DWORD) {
    VertexBuffer* vb = VertexBuffer::From(buffer);
    if (!vb || !indices) return DDERR_INVALIDPARAMS;
    // A locked buffer may still be being written by the caller, so it can't be read for drawing.
    if (vb->Locked()) return D3DERR_VERTEXBUFFERLOCKED;
    // Added in 64 bits so that a large startVertex can't wrap past the check.
    if (std::uint64_t{startVertex} + vertexCount > vb->Count()) return DDERR_INVALIDPARAMS;
    const VertexLayout& layout = vb->Layout();
    // The data pointer is moved to startVertex, so index 0 means that vertex: with startVertex
    // 100, index 5 reads vertex 105 of the buffer.
    return Draw(type, layout, vb->Data() + static_cast<std::size_t>(startVertex) * layout.stride, vertexCount,
                indices, indexCount);
}

} // namespace platform
