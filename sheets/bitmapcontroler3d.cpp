// The manager's render-state caches, materials, texture selection, camera perspective and its 3D
// drawing of untransformed vertices.
#include "sheets/bitmapcontroler.h"

#include "display/lumex.h"
#include "display/lumextexture.h"
#include "platform/graphics/d3d.h"
#include "support/numeric.h"

#include <algorithm>

using namespace platform;

namespace {

// Texture corners in strip order: top left, top right, bottom left, bottom right. The four points
// of a quad must come in this same order; points given round the edge instead would fold the strip
// over itself.
constexpr float kTex[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

D3DMATRIX Identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

} // namespace

// Faces go in opposite pairs: 0 and 1 across z, 2 and 3 across y, 4 and 5 across x. a is half the
// extent in x and y, b half the extent in z, so face 2 with a = 1 and b = 3 lies at y = 1, with x
// from -1 to 1 and z from 3 to -3. Another face number returns false and leaves v untouched.
bool BoxFaceVertices(std::span<D3DVERTEX, 4> v, std::int32_t face, float a, float b) {
    struct Corner {
        float x, y, z;
    };
    Corner c[4];
    float nx = 0, ny = 0, nz = 0;
    switch (face) {
    case 0:
        c[0] = {-a, -a, -b}, c[1] = {a, -a, -b}, c[2] = {-a, a, -b}, c[3] = {a, a, -b};
        // The normals have length 2, not 1. Unless the device normalises them, this doubles the
        // diffuse light against a unit normal, so shortening them would darken lit faces.
        nz = -2;
        break;
    case 1:
        c[0] = {-a, -a, b}, c[1] = {a, -a, b}, c[2] = {-a, a, b}, c[3] = {a, a, b};
        nz = 2;
        break;
    case 2:
        c[0] = {-a, a, b}, c[1] = {a, a, b}, c[2] = {-a, a, -b}, c[3] = {a, a, -b};
        ny = 2;
        break;
    case 3:
        c[0] = {-a, -a, b}, c[1] = {a, -a, b}, c[2] = {-a, -a, -b}, c[3] = {a, -a, -b};
        ny = -2;
        break;
    case 4:
        c[0] = {-a, -a, -b}, c[1] = {-a, -a, b}, c[2] = {-a, a, -b}, c[3] = {-a, a, b};
        nx = -2;
        break;
    case 5:
        c[0] = {a, -a, -b}, c[1] = {a, -a, b}, c[2] = {a, a, -b}, c[3] = {a, a, b};
        nx = 2;
        break;
    default:
        return false;
    }
    for (int k = 0; k < 4; ++k) v[k] = MakeVertex(c[k].x, c[k].y, c[k].z, nx, ny, nz, kTex[k][0], kTex[k][1]);
    return true;
}

// Null without a Display or while the Display holds no device. The functions below that talk to
// the device test for this and drop the call.
IDirect3DDevice7* tbitmapcontroler::Device() const { return Display ? Display->Device : nullptr; }

void tbitmapcontroler::SendState(std::uint32_t state, std::uint32_t value) {
    if (IDirect3DDevice7* device = Device()) device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
}

// The matrix stays on the device until the next one is sent. Draws that send none, such as
// DrawScreenQuad3D, use the one left here.
void tbitmapcontroler::SendWorld(const D3DMATRIX& matrix) {
    IDirect3DDevice7* device = Device();
    if (!device) return;
    ResetFloatState();
    D3DMATRIX m = matrix;
    device->SetTransform(D3DTRANSFORMSTATE_WORLD, &m);
}

// The arrays are in red, green, blue, alpha order. Specular colour and power are zero, so the
// material gives no highlights.
void tbitmapcontroler::SendMaterial(const float diffuse[4], const float ambient[4], const float emissive[4]) {
    IDirect3DDevice7* device = Device();
    if (!device) return;
    ResetFloatState();
    D3DMATERIAL7 material;
    material.dcvDiffuse = {diffuse[0], diffuse[1], diffuse[2], diffuse[3]};
    material.dcvAmbient = {ambient[0], ambient[1], ambient[2], ambient[3]};
    material.dcvEmissive = {emissive[0], emissive[1], emissive[2], emissive[3]};
    material.dcvSpecular = {0, 0, 0, 0};
    material.dvPower = 0;
    device->SetMaterial(&material);
}

// count is the number of vertices, not of primitives: a strip of 4 makes two triangles. The vertex
// format carries position, normal and texture coordinates, so the device transforms the points by
// the current world, view and projection matrices.
void tbitmapcontroler::Draw3D(std::uint32_t primitive, const D3DVERTEX* vertices, std::uint32_t count) {
    if (IDirect3DDevice7* device = Device()) {
        ResetFloatState();
        device->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(primitive), D3DFVF_VERTEX, const_cast<D3DVERTEX*>(vertices),
                              count, 0);
    }
}

// ---- render-state caches ----

void tbitmapcontroler::SetColorKeyEnable(bool on) {
    // A repeated request costs no device call. This works only while the state is changed through
    // this setter, since a change made elsewhere would leave the cached value stale.
    if (ColorKeyEnabled == on) return;
    ColorKeyEnabled = on;
    SendState(D3DRENDERSTATE_COLORKEYENABLE, on ? 1 : 0);
}

void tbitmapcontroler::SetFogEnable(bool on) {
    if (FogEnabled == on) return;
    FogEnabled = on;
    SendState(D3DRENDERSTATE_FOGENABLE, on ? 1 : 0);
}

void tbitmapcontroler::SetZEnable(bool on) {
    if (ZEnabled == on) return;
    ZEnabled = on;
    ResetFloatState();
    SendState(D3DRENDERSTATE_ZENABLE, on ? D3DZB_TRUE : D3DZB_FALSE);
}

// 0 draws both sides, 1 drops faces whose corners run counter-clockwise on screen. Another value
// is cached but sends nothing, so the device keeps its former mode.
void tbitmapcontroler::SetCullMode(std::int32_t mode) {
    if (CullMode == mode) return;
    CullMode = mode;
    if (mode == 0) SendState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    if (mode == 1) SendState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
}

void tbitmapcontroler::SetFillMode(std::int32_t mode) {
    if (FillMode == mode) return;
    FillMode = mode;
    if (mode == 0) {
        SendState(D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID);
        SendState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
    } else if (mode == 1) {
        // Wireframe leaves the shade mode alone: coming from mode 2 the lines stay flat shaded,
        // coming from mode 0 they stay Gouraud shaded.
        SendState(D3DRENDERSTATE_FILLMODE, D3DFILL_WIREFRAME);
    } else if (mode == 2) {
        SendState(D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID);
        SendState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
    }
}

// BlendMode holds 0 for alpha, 1 for additive and 2 for opaque. Opaque leaves the blend factors as
// they are, which is why the other two send both factors each time they take over.
void tbitmapcontroler::SetBlendOpaque() {
    if (BlendMode == 2) return;
    SendState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    BlendMode = 2;
}

void tbitmapcontroler::SetBlendAlpha() {
    if (BlendMode == 0) return;
    SendState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    // Result = source × alpha + target × (1 - alpha): a source of 200 at alpha 0.5 over 100 gives
    // 150.
    SendState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    SendState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    BlendMode = 0;
}

void tbitmapcontroler::SetBlendAdditive() {
    if (BlendMode == 1) return;
    SendState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    // Source and target are summed and capped at full brightness, so black adds nothing and the
    // source's alpha does not weigh the result.
    SendState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    SendState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    BlendMode = 1;
}

// Alpha comes first in the parameters but last in the arrays. The ambient colour is half the
// diffuse one, and the emissive one is black, so without light the surface is black.
void tbitmapcontroler::SetMaterialColor(float a, float r, float g, float b) {
    const float diffuse[4] = {r, g, b, a};
    const float ambient[4] = {r / 2, g / 2, b / 2, a};
    const float emissive[4] = {0, 0, 0, a};
    SendMaterial(diffuse, ambient, emissive);
}

void tbitmapcontroler::SelectTexture(std::int32_t index) {
    IDirect3DDevice7* device = Device();
    if (!device) return;
    ResetFloatState();
    // -1 asks for no texture. A null surface unbinds stage 0, so later draws show the plain
    // material colour.
    const TLumexTexture* t = index == -1 ? nullptr : TextureOf(index);
    device->SetTexture(0, t ? t->Surface : nullptr);
}

// Both cameras show x and y from -5 to 5 on the plane z = 0, the range MapX and MapY produce. For
// 90 the scale is 1 at distance 5, and 5 / 1 = 5; for other values it is 2 at distance 10, and 10
// / 2 = 5. Changing a distance without its scale would shift sprites off their screen positions.
void tbitmapcontroler::SetPerspective(std::int32_t value) {
    if (value == Perspective) return;
    Perspective = value;
    D3DMATRIX view = Identity();
    view._43 = value == 90 ? 5.0f : 10.0f;
    const float nearZ = 0.1f, farZ = 5000.0f;
    // Depth after the divide is q × (z - nearZ) / z, which is 0 at 0.1 and 1 at 5000. The 1 in _34
    // copies z into w for that divide.
    const float q = farZ / (farZ - nearZ);
    const float s = value == 90 ? 1.0f : 2.0f;
    D3DMATRIX projection{};
    projection._11 = s;
    projection._22 = s;
    projection._33 = q;
    projection._34 = 1.0f;
    projection._43 = -q * nearZ;
    ResetFloatState();
    if (IDirect3DDevice7* device = Device()) {
        device->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
        device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
    }
}

// ---- vertex draws ----

void tbitmapcontroler::DrawStrip3D(std::span<const D3DVERTEX> vertices, std::int32_t count, const D3DMATRIX& matrix) {
    SendWorld(matrix);
    // The count is clamped to what the span holds: -3 becomes 0, and 10 with 6 vertices becomes 6.
    // The world matrix has been sent even if nothing is drawn.
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), vertices.size());
    if (n > 0) Draw3D(D3DPT_TRIANGLESTRIP, vertices.data(), static_cast<std::uint32_t>(n));
}

void tbitmapcontroler::DrawQuads3D(std::span<const D3DVERTEX> vertices, std::int32_t count, const D3DMATRIX& matrix) {
    SendWorld(matrix);
    // Each group of four vertices is a strip of its own, so neighbouring quads are not joined.
    // count is rounded up to whole quads: 6 draws two if the span holds 8 vertices, but only one
    // if it holds 7.
    for (std::int32_t start = 0; start < count; start += 4) {
        if (static_cast<std::size_t>(start) + 4 > vertices.size()) break;
        Draw3D(D3DPT_TRIANGLESTRIP, vertices.data() + start, 4);
    }
}

void tbitmapcontroler::DrawVertexQuad(std::span<const D3DVERTEX, 4> vertices, const D3DMATRIX& matrix) {
    SendWorld(matrix);
    Draw3D(D3DPT_TRIANGLESTRIP, vertices.data(), 4);
}

void tbitmapcontroler::DrawBoxFace(const D3DMATRIX& matrix, std::int32_t face, float size, float depth) {
    D3DVERTEX v[4];
    // An unknown face returns before the world matrix is touched.
    if (!BoxFaceVertices(v, face, size, depth)) return;
    SendWorld(matrix);
    Draw3D(D3DPT_TRIANGLESTRIP, v, 4);
}

// size is half the edge: a size of 1 gives a cube 2 units wide.
void tbitmapcontroler::DrawCube(const D3DMATRIX& matrix, float size) {
    for (std::int32_t f = 0; f < 6; ++f) DrawBoxFace(matrix, f, size, size);
}

// Face f takes vertices 4f to 4f + 3, the grouping DrawQuads3D expects with a count of 24.
void tbitmapcontroler::BuildBoxVertices(std::span<D3DVERTEX, 24> vertices, float size, float depth) {
    for (std::int32_t f = 0; f < 6; ++f)
        BoxFaceVertices(std::span<D3DVERTEX, 4>(vertices.data() + 4 * f, 4), f, size, depth);
}

void tbitmapcontroler::DrawQuad3D(std::span<const TVec3, 4> p, const D3DMATRIX& matrix) {
    D3DVERTEX v[4];
    // The normal is fixed along -z whatever plane the points lie in, so lighting follows the
    // matrix and not the shape of the quad.
    for (int k = 0; k < 4; ++k) v[k] = MakeVertex(p[k].X, p[k].Y, p[k].Z, 0, 0, -2, kTex[k][0], kTex[k][1]);
    SendWorld(matrix);
    Draw3D(D3DPT_TRIANGLESTRIP, v, 4);
}

void tbitmapcontroler::DrawQuad3DWithDepth(std::span<const TVec3, 4> p, const D3DMATRIX& matrix) {
    // Depth testing stays on after this call, for later draws too.
    SetZEnable(true);
    D3DVERTEX v[4];
    for (int k = 0; k < 4; ++k) v[k] = MakeVertex(p[k].X, p[k].Y, p[k].Z, 0, 0, -1, kTex[k][0], kTex[k][1]);
    SendWorld(matrix);
    Draw3D(D3DPT_TRIANGLESTRIP, v, 4);
}

void tbitmapcontroler::DrawQuadOutline3D(std::span<const TVec3, 4> p, const D3DMATRIX& matrix) {
    // The points arrive in strip order, so the outline visits 0, 1, 3, 2 to follow the edge; 0, 1,
    // 2, 3 would draw a diagonal from 1 to 2. The repeated 0 closes the loop, and tex is reordered
    // to match.
    constexpr int order[5] = {0, 1, 3, 2, 0};
    constexpr float tex[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    D3DVERTEX v[5];
    for (int k = 0; k < 5; ++k) {
        const TVec3& q = p[order[k]];
        v[k] = MakeVertex(q.X, q.Y, q.Z, 0, 0, -2, tex[k][0], tex[k][1]);
    }
    SendWorld(matrix);
    Draw3D(D3DPT_LINESTRIP, v, 5);
}

void tbitmapcontroler::DrawTriangleOutline3D(std::span<const TVec3, 3> p, const D3DMATRIX& matrix) {
    // The fourth point repeats the first, since a line strip does not close itself.
    constexpr int order[4] = {0, 1, 2, 0};
    constexpr float tex[4][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 0}};
    D3DVERTEX v[4];
    for (int k = 0; k < 4; ++k) {
        const TVec3& q = p[order[k]];
        v[k] = MakeVertex(q.X, q.Y, q.Z, 0, 0, -2, tex[k][0], tex[k][1]);
    }
    SendWorld(matrix);
    Draw3D(D3DPT_LINESTRIP, v, 4);
}

void tbitmapcontroler::FillTriangle3D(std::span<const TVec3, 3> p, const D3DMATRIX& matrix,
                                      const TFloatColor& colour) {
    // The state these setters leave behind is not restored, so the next draw must choose its own
    // blending, depth, fog, colour key, texture and material.
    SetBlendAlpha();
    SetZEnable(true);
    SetFogEnable(false);
    SetColorKeyEnable(false);
    SelectTexture(-1);
    SetMaterialColor(colour.A, colour.R, colour.G, colour.B);
    D3DVERTEX v[3];
    for (int k = 0; k < 3; ++k) v[k] = MakeVertex(p[k].X, p[k].Y, p[k].Z, 0, 0, -1, kTex[k][0], kTex[k][1]);
    SendWorld(matrix);
    Draw3D(D3DPT_TRIANGLESTRIP, v, 3);
}

// ---- sprites from screen rectangles ----

float tbitmapcontroler::MapX(std::int32_t x) const {
    // Maps 0 to -5 and MapWidth to 5: with a MapWidth of 800, x = 200 gives -2.5.
    return static_cast<float>(static_cast<ext>(x) / MapWidth * 10 - 5);
}

// Screen y grows downwards and world y upwards, so 0 maps to 5 and MapHeight to -5.
float tbitmapcontroler::MapY(std::int32_t y) const {
    return static_cast<float>(5 - static_cast<ext>(y) / MapHeight * 10);
}

void tbitmapcontroler::DrawScreenQuad3D(const D3DVERTEX* vertices, std::int32_t index) {
    SelectTexture(index);
    Draw3D(D3DPT_TRIANGLESTRIP, vertices, 4);
}

void tbitmapcontroler::DrawSprite3D(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                    float angleX, float angleY, float angleZ, D3DCOLOR colour, std::int32_t index) {
    // In another Mode nothing is drawn and no state is changed.
    if (Mode != 2) return;
    SetBlendAlpha();
    // A D3DCOLOR holds alpha, red, green and blue from the top byte down: 0x80FF0000 gives red 1
    // and alpha 128 / 255, about 0.5.
    const auto channel = [colour](int shift) {
        return static_cast<float>(static_cast<ext>((colour >> shift) & 0xFFu) / 255);
    };
    const float m[4] = {channel(16), channel(8), channel(0), channel(24)};
    // The emissive colour is added without any light, so the sprite keeps at least this colour in
    // an unlit scene.
    SendMaterial(m, m, m);
    const D3DMATRIX turn = EulerMatrixOffset(angleX, angleY, angleZ, 0, 0, 0);
    D3DVERTEX v[4];
    // The rectangle takes both x values before both y values, unlike the parameters.
    MakeQuadVertices(v, TFloatRectZ{MapX(x1), MapX(x2), MapY(y1), MapY(y2), 0}, turn);
    DrawScreenQuad3D(v, index);
}

void tbitmapcontroler::DrawSprite3DAdditive(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                            float angleX, float angleY, float angleZ, std::int32_t index) {
    if (Mode != 2) return;
    SetBlendAdditive();
    const float green[4] = {0, 1, 0, 1};
    SendMaterial(green, green, green);
    const D3DMATRIX turn = EulerMatrixOffset(angleX, angleY, angleZ, 0, 0, 0);
    D3DVERTEX v[4];
    MakeQuadVertices(v, TFloatRectZ{MapX(x1), MapX(x2), MapY(y1), MapY(y2), 0}, turn);
    DrawScreenQuad3D(v, index);
}

void tbitmapcontroler::DrawTexturedQuadAdditive(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                                std::int32_t x3, std::int32_t y3, std::int32_t x4, std::int32_t y4,
                                                std::int32_t index) {
    if (Mode != 2) return;
    SetBlendAdditive();
    const float green[4] = {0, 1, 0, 1};
    SendMaterial(green, green, green);
    const std::int32_t xs[4] = {x1, x2, x3, x4}, ys[4] = {y1, y2, y3, y4};
    D3DVERTEX v[4];
    // The corners must come in strip order, top left, top right, bottom left, bottom right, but
    // may form a free shape. The quad is not turned by angles here.
    for (int k = 0; k < 4; ++k) v[k] = MakeVertex(MapX(xs[k]), MapY(ys[k]), 0, -2, 0, 0, kTex[k][0], kTex[k][1]);
    DrawScreenQuad3D(v, index);
}
