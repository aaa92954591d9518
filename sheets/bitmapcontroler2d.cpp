// The manager's 2D drawing in screen pixels: sprites as pre-transformed textured quads (or plain
// surfaces copied unscaled), and untextured rectangles, quads, triangles, lines and points.
#include "sheets/bitmapcontroler.h"

#include "display/lumex.h"
#include "display/lumexsurface.h"
#include "display/lumextexture.h"
#include "platform/graphics/d3d.h"
#include "sheets/graphicsdll.h"
#include "support/numeric.h"

#include <algorithm>

using namespace platform;

namespace {

// Every vertex made here carries this same value, so interpolation across a primitive stays linear
// and a picture is not bent by perspective.
constexpr float kRhw = 0.2f;

// alpha x 2^24 + rest, wrapping as 32-bit arithmetic does.
D3DCOLOR WithAlpha(std::int32_t alpha, std::uint32_t rest) {
    // The cast to unsigned comes first, so a negative or large alpha wraps instead of overflowing
    // a signed product. Alpha 128 with rest 0xFF00 gives 0x8000FF00, alpha 256 wraps to 0 and -1
    // ends up as 255. A rest above 0xFFFFFF would carry into the alpha byte.
    return static_cast<std::uint32_t>(alpha) * 0x1000000u + rest;
}

// Texture coordinates stay zero, so this suits only the untextured primitives, whose callers
// select texture -1 before drawing.
D3DTLVERTEX ScreenVertex(std::int32_t x, std::int32_t y, D3DCOLOR colour) {
    return MakeTLVertex(static_cast<float>(x), static_cast<float>(y), 0.0f, kRhw, colour, 0, 0.0f, 0.0f);
}

TFloatRect RectOf(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    return FloatRect(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2));
}

} // namespace

// The 2D primitives sent to the device all end here, after the caller has set its render states
// and texture. Without a device the call does nothing, so callers do not test for one. The count
// is in vertices, not triangles or lines.
void tbitmapcontroler::DrawTL(std::uint32_t primitive, D3DTLVERTEX* vertices, std::uint32_t count) {
    if (IDirect3DDevice7* device = Device()) {
        ResetFloatState();
        device->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(primitive), D3DFVF_TLVERTEX, vertices, count, 0);
    }
}

// Each axis is resolved on its own, so a coded width can go with a plain height. For a 64 x 32
// picture, width -2 and height 10 become 128 and 10. Other values pass through unchanged,
// including -2 and -4 when all is false.
void tbitmapcontroler::ApplySizeCodes(std::int32_t index, std::int32_t& width, std::int32_t& height,
                                      bool all) const {
    if (width == -1) width = GetWidth(index);
    if (height == -1) height = GetHeight(index);
    if (!all) return;
    if (width == -2) width = 2 * GetWidth(index);
    if (height == -2) height = 2 * GetHeight(index);
    if (width == -4) width = 4 * GetWidth(index);
    if (height == -4) height = 4 * GetHeight(index);
}

// The size says how much of the picture is taken from its top-left corner. It is not a target
// size, so nothing is scaled. Without a display or a back buffer nothing is copied.
void tbitmapcontroler::CopySurface(TLumexSurface& surface, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height, bool keyed) {
    if (!Display || !Display->BackBuffer) return;
    RECT source;
    source.left = 0;
    source.top = 0;
    source.right = width < 0 ? surface.Width : width;
    source.bottom = height < 0 ? surface.Height : height;
    // The keyed copy leaves out source pixels that match the surface's colour key; the other
    // writes every pixel of the rectangle.
    TLumexGenSurface::DrawClipped(*Display->BackBuffer, surface, x, y, source,
                                  keyed ? DDBLTFAST_SRCCOLORKEY : DDBLTFAST_NOCOLORKEY);
}

// Shared body of DrawSprite and DrawSpriteNoKey. A texture takes precedence over a plain surface
// in the same slot, and an empty slot draws nothing. Alpha affects only the textured quad and
// keyedCopy only the surface copy; the textured path turns the colour key on in either case.
void tbitmapcontroler::DrawSpriteFamily(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t width,
                                        std::int32_t height, std::uint32_t alpha, bool keyedCopy) {
    if (index < 0) return;
    x += DrawOffset.X;
    y += DrawOffset.Y;
    // The codes must be resolved before the rectangle is built, since x + width needs a real size.
    ApplySizeCodes(index, width, height, true);
    if (TextureOf(index)) {
        SetBlendAlpha();
        SetColorKeyEnable(true);
        SetFogEnable(false);
        D3DTLVERTEX v[4];
        MakeQuadTL(v, RectOf(x, y, x + width, y + height), WithAlpha(static_cast<std::int32_t>(alpha), 0xFF00));
        SelectTexture(index);
        DrawTL(D3DPT_TRIANGLESTRIP, v, 4);
    } else if (TLumexSurface* s = SurfaceOf(index)) {
        CopySurface(*s, x, y, width, height, keyedCopy);
    }
}

void tbitmapcontroler::DrawSprite(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t width,
                                  std::int32_t height, std::int32_t alpha) {
    DrawSpriteFamily(index, x, y, width, height, static_cast<std::uint32_t>(alpha), true);
}

void tbitmapcontroler::DrawSpriteNoKey(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t width,
                                       std::int32_t height, std::uint8_t alpha) {
    DrawSpriteFamily(index, x, y, width, height, alpha, false);
}

// Only the -1 size code is understood here, and there is no alpha argument: the quad's colour is
// fixed with alpha 255. A plain surface ignores the requested size and is copied whole, keyed and
// without blending.
void tbitmapcontroler::DrawSpriteAdditive(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t width,
                                          std::int32_t height) {
    if (index < 0) return;
    x += DrawOffset.X;
    y += DrawOffset.Y;
    ApplySizeCodes(index, width, height, false);
    if (TextureOf(index)) {
        SetBlendAdditive();
        SetFogEnable(false);
        D3DTLVERTEX v[4];
        MakeQuadTL(v, RectOf(x, y, x + width, y + height), 0xFF00FF00u);
        SelectTexture(index);
        DrawTL(D3DPT_TRIANGLESTRIP, v, 4);
    } else if (TLumexSurface* s = SurfaceOf(index)) {
        CopySurface(*s, x, y, -1, -1, true);
    }
}

// Draws only in mode 2. DrawOffset is not added, so x and y are taken as final screen positions.
// Only the textured quad is mirrored; a plain surface is copied whole and unmirrored.
void tbitmapcontroler::DrawSpriteMirrored(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t width,
                                          std::int32_t height, std::int32_t alpha) {
    if (Mode != 2 || index < 0) return;
    ApplySizeCodes(index, width, height, true);
    if (TextureOf(index)) {
        SetBlendAlpha();
        D3DTLVERTEX v[4];
        MakeMirroredQuadTL(v, RectOf(x, y, x + width, y + height), WithAlpha(alpha, 0xFF00));
        SelectTexture(index);
        DrawTL(D3DPT_TRIANGLESTRIP, v, 4);
    } else if (TLumexSurface* s = SurfaceOf(index)) {
        CopySurface(*s, x, y, -1, -1, true);
    }
}

// Like DrawSpriteMirrored in mode and position handling, but with additive blending, a fixed
// colour and only the -1 size code.
void tbitmapcontroler::DrawSpriteMirroredAdditive(std::int32_t index, std::int32_t x, std::int32_t y,
                                                  std::int32_t width, std::int32_t height) {
    if (Mode != 2 || index < 0) return;
    ApplySizeCodes(index, width, height, false);
    if (TextureOf(index)) {
        SetBlendAdditive();
        D3DTLVERTEX v[4];
        MakeMirroredQuadTL(v, RectOf(x, y, x + width, y + height), 0xFF00FF00u);
        SelectTexture(index);
        DrawTL(D3DPT_TRIANGLESTRIP, v, 4);
    } else if (TLumexSurface* s = SurfaceOf(index)) {
        CopySurface(*s, x, y, -1, -1, true);
    }
}

void tbitmapcontroler::DrawSpriteRegion(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t sourceX,
                                        std::int32_t sourceY, std::int32_t width, std::int32_t height,
                                        std::uint8_t alpha) {
    // Index -1 draws a translucent green box with a brighter green border in place of a picture.
    // The unshifted x and y are passed on because FillRect adds DrawOffset itself. Other negative
    // indices draw nothing.
    if (index == -1) {
        FillRect(x, y, x + width, y + height, WithAlpha(alpha, 0x7700));
        DrawRectOutline(x, y, x + width, y + height, WithAlpha(alpha, 0xFF00));
        return;
    }
    if (index < 0) return;
    if (const TLumexTexture* t = TextureOf(index)) {
        SetBlendAlpha();
        SetFogEnable(false);
        SetZEnable(false);
        SelectTexture(index);
        // The offset is added only inside this branch, so the surface branch below adds it
        // separately.
        x += DrawOffset.X;
        y += DrawOffset.Y;
        // The source rectangle becomes fractions of the texture size, divided in ext and rounded
        // once to float. With a texture 256 wide, sourceX 64 and width 32 give u0 = 0.25 and u1 =
        // 0.375. Widening sourceX before the addition also keeps that sum out of 32-bit integer
        // arithmetic.
        const ext w = t->Width, h = t->Height;
        const float u0 = static_cast<float>(sourceX / w), u1 = static_cast<float>((static_cast<ext>(sourceX) + width) / w);
        const float v0 = static_cast<float>(sourceY / h), v1 = static_cast<float>((static_cast<ext>(sourceY) + height) / h);
        const D3DCOLOR colour = WithAlpha(alpha, 0xFF00);
        const auto fx = [](std::int32_t p) { return static_cast<float>(p); };
        // Corners run top-left, top-right, bottom-left, bottom-right, as a triangle strip needs.
        // The drawn size equals the source size, so the region is not scaled.
        D3DTLVERTEX v[4] = {
            MakeTLVertex(fx(x), fx(y), 0.0f, kRhw, colour, 0, u0, v0),
            MakeTLVertex(fx(x + width), fx(y), 0.0f, kRhw, colour, 0, u1, v0),
            MakeTLVertex(fx(x), fx(y + height), 0.0f, kRhw, colour, 0, u0, v1),
            MakeTLVertex(fx(x + width), fx(y + height), 0.0f, kRhw, colour, 0, u1, v1),
        };
        DrawTL(D3DPT_TRIANGLESTRIP, v, 4);
        // Unlike the other sprite draws, this one does not leave its texture selected.
        SelectTexture(-1);
    } else if (TLumexSurface* s = SurfaceOf(index)) {
        // The source region and alpha apply to textures only; a plain surface is copied whole.
        CopySurface(*s, x + DrawOffset.X, y + DrawOffset.Y, -1, -1, true);
    }
}

// ---- untextured primitives ----

void tbitmapcontroler::FillRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                D3DCOLOR colour) {
    SetBlendAlpha();
    SetFogEnable(false);
    SetZEnable(false);
    SelectTexture(-1);
    D3DTLVERTEX v[4];
    MakeQuadTL(v, RectOf(x1 + DrawOffset.X, y1 + DrawOffset.Y, x2 + DrawOffset.X, y2 + DrawOffset.Y), colour);
    DrawTL(D3DPT_TRIANGLESTRIP, v, 4);
}

// Mode 0 goes through the graphics library, with coordinates passed on without DrawOffset, and
// draws nothing while no library is bound. Mode 2 uses the device, and other modes draw nothing.
void tbitmapcontroler::DrawRectOutline(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                       D3DCOLOR colour) {
    if (Mode == 0) {
        if (auto drawrect = BoundEntry<tdrawrectproc>(tgraphicsentry::drawrect))
            drawrect(DllTarget, x1, y1, x2, y2, static_cast<std::int32_t>(colour), 255);
        return;
    }
    if (Mode != 2) return;
    SetBlendAlpha();
    SetFogEnable(false);
    SetZEnable(false);
    SelectTexture(-1);
    // A line strip of four sides needs five vertices, the last one closing the loop.
    D3DTLVERTEX v[5];
    MakeOutlineTL(v, RectOf(x1 + DrawOffset.X, y1 + DrawOffset.Y, x2 + DrawOffset.X, y2 + DrawOffset.Y), colour);
    DrawTL(D3DPT_LINESTRIP, v, 5);
}

// Corners must come in strip order: (0,0), (10,0), (0,10), (10,10) fills a square. Given in order
// around the edge, the two triangles would overlap and leave the left quarter empty.
void tbitmapcontroler::FillQuad(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                std::int32_t x3, std::int32_t y3, std::int32_t x4, std::int32_t y4,
                                D3DCOLOR colour) {
    SetBlendAlpha();
    SelectTexture(-1);
    SetFogEnable(false);
    SetZEnable(false);
    const std::int32_t ox = DrawOffset.X, oy = DrawOffset.Y;
    D3DTLVERTEX v[4] = {ScreenVertex(x1 + ox, y1 + oy, colour), ScreenVertex(x2 + ox, y2 + oy, colour),
                        ScreenVertex(x3 + ox, y3 + oy, colour), ScreenVertex(x4 + ox, y4 + oy, colour)};
    DrawTL(D3DPT_TRIANGLESTRIP, v, 4);
}

// Same strip order as FillQuad, but it works only in mode 2 and does not set fog or depth testing,
// so whatever the previous draw left applies.
void tbitmapcontroler::FillQuadPoints(std::span<const TPoint, 4> points, D3DCOLOR colour) {
    if (Mode != 2) return;
    SetBlendAlpha();
    SelectTexture(-1);
    D3DTLVERTEX v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = ScreenVertex(points[i].X + DrawOffset.X, points[i].Y + DrawOffset.Y, colour);
    DrawTL(D3DPT_TRIANGLESTRIP, v, 4);
}

// Colours pair with points by position, so both must be in the same strip order.
void tbitmapcontroler::FillQuadGradient(std::span<const TPoint, 4> points, std::span<const D3DCOLOR, 4> colours) {
    SetBlendAlpha();
    SetFogEnable(false);
    SetZEnable(false);
    SelectTexture(-1);
    D3DTLVERTEX v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = ScreenVertex(points[i].X + DrawOffset.X, points[i].Y + DrawOffset.Y, colours[i]);
    DrawTL(D3DPT_TRIANGLESTRIP, v, 4);
}

void tbitmapcontroler::DrawQuadOutline(std::span<const TPoint, 4> points, D3DCOLOR colour) {
    SetBlendAlpha();
    SetFogEnable(false);
    SetZEnable(false);
    SelectTexture(-1);
    // The points arrive in strip order, where 1 to 2 is a diagonal. Visiting 0, 1, 3, 2, 0 walks
    // around the edge instead and returns to the start.
    constexpr int order[5] = {0, 1, 3, 2, 0};
    D3DTLVERTEX v[5];
    for (int i = 0; i < 5; ++i)
        v[i] = ScreenVertex(points[order[i]].X + DrawOffset.X, points[order[i]].Y + DrawOffset.Y, colour);
    DrawTL(D3DPT_LINESTRIP, v, 5);
}

// Sets fog off but leaves depth testing as it was; draws only in mode 2.
void tbitmapcontroler::FillTriangle(std::span<const TPoint, 3> points, D3DCOLOR colour) {
    if (Mode != 2) return;
    SetBlendAlpha();
    SetFogEnable(false);
    SelectTexture(-1);
    D3DTLVERTEX v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = ScreenVertex(points[i].X + DrawOffset.X, points[i].Y + DrawOffset.Y, colour);
    DrawTL(D3DPT_TRIANGLELIST, v, 3);
}

void tbitmapcontroler::DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                D3DCOLOR colour) {
    if (Mode != 2) return;
    SetBlendAlpha();
    SelectTexture(-1);
    D3DTLVERTEX v[2] = {ScreenVertex(x1 + DrawOffset.X, y1 + DrawOffset.Y, colour),
                        ScreenVertex(x2 + DrawOffset.X, y2 + DrawOffset.Y, colour)};
    DrawTL(D3DPT_LINELIST, v, 2);
}

// The render states are set before the count is checked, so even an empty strip changes them for
// later draws.
void tbitmapcontroler::DrawLineStrip(std::span<const TPoint> points, std::span<const D3DCOLOR> colours,
                                     std::int32_t count) {
    SetBlendAlpha();
    SetFogEnable(false);
    SetZEnable(false);
    SelectTexture(-1);
    // A negative count is raised to 0 before the cast, since it would otherwise turn into a huge
    // unsigned number. The smallest limit wins: count 100 with 80 points and 70 colours draws 64,
    // and count 10 with 3 colours draws 3. This also keeps the loop inside the fixed array below.
    const std::size_t n = std::min({static_cast<std::size_t>(std::max(count, 0)),
                                    static_cast<std::size_t>(kMaxLineStrip), points.size(), colours.size()});
    if (n == 0) return;
    D3DTLVERTEX v[kMaxLineStrip];
    for (std::size_t i = 0; i < n; ++i)
        v[i] = ScreenVertex(points[i].X + DrawOffset.X, points[i].Y + DrawOffset.Y, colours[i]);
    DrawTL(D3DPT_LINESTRIP, v, static_cast<std::uint32_t>(n));
}

void tbitmapcontroler::DrawPoint(std::int32_t x, std::int32_t y, std::uint32_t rgb, std::int32_t alpha) {
    if (Mode != 2) return;
    SetBlendAlpha();
    SelectTexture(-1);
    // The rgb value must fit in the low 24 bits, because WithAlpha adds rather than masks. Alpha
    // 128 with 0xFF8040 gives 0x80FF8040.
    D3DTLVERTEX v[1] = {ScreenVertex(x + DrawOffset.X, y + DrawOffset.Y, WithAlpha(alpha, rgb))};
    DrawTL(D3DPT_POINTLIST, v, 1);
}
