#include "display/geometry.h"

#include "support/numeric.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr ext Pi = 3.14159265358979323846264338327950288L;

// Each table covers one full turn. FillTables writes them once; other files read them through the
// const references below.
float sin1024[1024], cos1024[1024];
float sin4096[4096], cos4096[4096];


// Filled before any other start-up code runs. The sines and cosines are glibc's
// extended-precision sinl and cosl.
[[gnu::constructor(101)]] void FillTables() {
    for (int i = 0; i < 1024; ++i) {
        // Here the angle is rounded to single before its sine is taken, while the 4096 loop keeps
        // it extended. Entry i of this table can therefore differ in the last bit from entry 4 * i
        // of the larger one.
        const float angle = Single(static_cast<ext>(i) / 512 * Pi);
        sin1024[i] = Single(std::sin(static_cast<ext>(angle)));
        cos1024[i] = Single(std::cos(static_cast<ext>(angle)));
    }
    for (int i = 0; i < 4096; ++i) {
        const ext angle = static_cast<ext>(i) / 2048 * Pi;
        sin4096[i] = Single(std::sin(angle));
        cos4096[i] = Single(std::cos(angle));
    }
}

// Cells of a matrix by row and column, 0-based.
constexpr float D3DMATRIX::*kCells[4][4] = {
    {&D3DMATRIX::_11, &D3DMATRIX::_12, &D3DMATRIX::_13, &D3DMATRIX::_14},
    {&D3DMATRIX::_21, &D3DMATRIX::_22, &D3DMATRIX::_23, &D3DMATRIX::_24},
    {&D3DMATRIX::_31, &D3DMATRIX::_32, &D3DMATRIX::_33, &D3DMATRIX::_34},
    {&D3DMATRIX::_41, &D3DMATRIX::_42, &D3DMATRIX::_43, &D3DMATRIX::_44},
};

// Direction by bisection over the first quarter of the cosine table.
template <int Steps>
std::int16_t Angle(TFloatPoint v, const float (&cosTable)[Steps]) {
    constexpr int Quarter = Steps / 4, Half = Steps / 2;
    // The search compares X with cosines, so the vector must have length 1 first.
    const TFloatPoint n = Normalize(v);
    int quadrant;
    float x;
    if (n.Y > 0) {
        quadrant = n.X > 0 ? 1 : 2;
    } else if (n.Y < 0) {
        quadrant = n.X >= 0 ? 4 : 3;
    } else { // zero, or not a number
        // A zero vector has X 0 and goes to quadrant 1. For not-a-number all comparisons fail,
        // which leads to quadrant 3 and the result Half.
        quadrant = n.X >= 0 ? 1 : 3;
    }
    // Mirrors the left half onto the right, so x is a first-quarter cosine in all four cases.
    x = (quadrant == 2 || quadrant == 3) ? -n.X : n.X;

    // Cosines fall over the quarter, so this finds the first entry not above x and stops at the
    // last one if there is none. For x = 0 all entries are larger, so a becomes 255 in the small
    // table.
    int lo = 0, hi = Quarter - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (cosTable[mid] > x)
            lo = mid + 1;
        else
            hi = mid;
    }
    const int a = lo;
    // Quadrants 2 and 4 run backwards from their far end. Straight down, (0, 1), is quadrant 2
    // with a = 255 and gives 511 - 255 = 256; straight up gives 1023 - 255 = 768.
    switch (quadrant) {
    case 1: return static_cast<std::int16_t>(a);
    case 2: return static_cast<std::int16_t>(Half - 1 - a);
    case 3: return static_cast<std::int16_t>(Half + a);
    default: return static_cast<std::int16_t>(Steps - 1 - a);
    }
}

// 0.5 / size as a single; a zero size gives the infinity the division would, without dividing.
float HalfTexel(float size) {
    // copysign keeps the sign of a negative zero, as the division would.
    if (size == 0) return std::copysign(std::numeric_limits<float>::infinity(), size);
    return Single(0.5L / size);
}

// With the same value at all vertices the texture is interpolated linearly, without perspective.
constexpr float kScreenRhw = 0.2f;

} // namespace

const float (&SinTable1024)[1024] = sin1024;
const float (&CosTable1024)[1024] = cos1024;
const float (&SinTable4096)[4096] = sin4096;
const float (&CosTable4096)[4096] = cos4096;

TFloatPoint WorldOffset{0.0f, 0.0f};

TFloatPoint FloatPoint(float x, float y) { return {x, y}; }
TFloatPoint FloatVector(float x, float y) { return {x, y}; }
// The arguments come as left, top, right, bottom but the fields are X1, X2, Y1, Y2, so the middle
// two change places: (1, 2, 3, 4) is stored as {1, 3, 2, 4}.
TFloatRect FloatRect(float left, float top, float right, float bottom) { return {left, right, top, bottom}; }
TFloatColor FloatColor(float a, float r, float g, float b) { return {a, r, g, b}; }
TVec3 Vec3(float x, float y, float z) { return {x, y, z}; }
TVec4 Vec4(float x, float y, float z, float w) { return {x, y, z, w}; }

D3DVERTEX MakeVertex(float x, float y, float z, float nx, float ny, float nz, float tu, float tv) {
    return {x, y, z, nx, ny, nz, tu, tv};
}

D3DTLVERTEX MakeTLVertex(float sx, float sy, float sz, float rhw, D3DCOLOR color, D3DCOLOR specular, float tu,
                         float tv) {
    return {sx, sy, sz, rhw, color, specular, tu, tv};
}

bool RectsOverlap(const TRect& a, const TRect& b) {
    // The comparisons are strict: a right edge at 10 against a left edge at 10 fails the first
    // test.
    return a.Right > b.Left && a.Left < b.Right && a.Bottom > b.Top && a.Top < b.Bottom;
}

TFloatPoint AddVectors(TFloatPoint a, TFloatPoint b) {
    return {Single(static_cast<ext>(a.X) + b.X), Single(static_cast<ext>(a.Y) + b.Y)};
}

float VectorLength(TFloatPoint v) {
    // Along an axis the square is exact and so is its root: the length is the other component's size.
    if (v.X == 0.0f) return std::fabs(v.Y);
    if (v.Y == 0.0f) return std::fabs(v.X);
    const ext x = v.X, y = v.Y;
    return Single(std::sqrt(x * x + y * y));
}

float Distance(TFloatPoint a, TFloatPoint b) {
    const ext dx = static_cast<ext>(a.X) - b.X;
    const ext dy = static_cast<ext>(a.Y) - b.Y;
    return Single(std::sqrt(dx * dx + dy * dy));
}

TFloatPoint Normalize(TFloatPoint v) {
    const float l = VectorLength(v);
    if (l == 0) return {0.0f, 0.0f};
    return {Single(static_cast<ext>(v.X) / l), Single(static_cast<ext>(v.Y) / l)};
}

TFloatPoint ScaleToLength(TFloatPoint v, float length) {
    const float l = VectorLength(v);
    if (l == 0) return ZeroVector;
    // Multiplies first and rounds once. Normalizing and then scaling would round twice and could
    // end on another last bit.
    return {Single(static_cast<ext>(v.X) * length / l), Single(static_cast<ext>(v.Y) * length / l)};
}

TFloatPoint SetVectorLength(TFloatPoint v, float length) {
    // Rounds after each step, unlike ScaleToLength, so the two are not interchangeable. For (3, 4)
    // and length 10: q = 25, f = sqrt(100 / 25) = 2, result (6, 8).
    const float xx = Single(static_cast<ext>(v.X) * v.X);
    const float yy = Single(static_cast<ext>(v.Y) * v.Y);
    const float q = Single(static_cast<ext>(xx) + yy);
    // Stops before a division by almost nothing; the old direction is lost and the result lies
    // along X.
    if (q < 1e-5L) return {length, 0.0f};
    // Squaring drops the sign, so length -10 acts like 10 here, whereas ScaleToLength would turn
    // the vector round.
    const float length2 = Single(static_cast<ext>(length) * length);
    const float f = Single(std::sqrt(static_cast<ext>(length2) / q));
    return {Single(static_cast<ext>(v.X) * f), Single(static_cast<ext>(v.Y) * f)};
}

TFloatPoint RotateVector1024(TFloatPoint v, std::int16_t angle) {
    // The mask wraps angles in both directions: 1025 becomes 1 and -1 becomes 1023.
    const ext c = CosTable1024[angle & 1023];
    const ext s = SinTable1024[angle & 1023];
    return {Single(v.X * c - v.Y * s), Single(v.X * s + v.Y * c)};
}

TFloatPoint RotateVector4096(TFloatPoint v, std::int16_t angle) {
    const ext c = CosTable4096[angle & 4095];
    const ext s = SinTable4096[angle & 4095];
    return {Single(v.X * c - v.Y * s), Single(v.X * s + v.Y * c)};
}

std::int16_t VectorAngle1024(TFloatPoint v) { return Angle(v, cos1024); }
std::int16_t VectorAngle4096(TFloatPoint v) { return Angle(v, cos4096); }

namespace {

// x rounded to single, when an error of a few units in the last place of the double x cannot
// change that: false when x lies that near a halfway point between two singles.
// The next single above (up) or below a finite one.
float NextSingle(float f, bool up) {
    if (f == 0.0f) return up ? std::numeric_limits<float>::denorm_min() : -std::numeric_limits<float>::denorm_min();
    const auto bits = std::bit_cast<std::uint32_t>(f);
    return std::bit_cast<float>((f > 0.0f) == up ? bits + 1 : bits - 1);
}

bool SurelySingle(double x, float& out) {
    const float f = static_cast<float>(x);
    const double below = (static_cast<double>(f) + NextSingle(f, false)) / 2;
    const double above = (static_cast<double>(f) + NextSingle(f, true)) / 2;
    const double margin = std::fabs(x) * 0x1p-48 + 0x1p-1000;
    if (x - below <= margin || above - x <= margin) return false;
    out = f;
    return true;
}

// The sine and cosine of a single, each rounded to single as the extended-precision sinl and cosl
// give them. Many objects of a frame share an angle (a volley turns alike, most objects not at all),
// so the last ones worked out are kept by angle; a new angle goes through the double sine and
// cosine, exact enough to give the same single but in the rare halfway case. That was compared with
// sinl and cosl for every single from -5000 to 5000; larger angles take the extended functions.
constexpr float kComparedAngles = 5000.0f;
struct tsinecosine {
    std::uint32_t bits;
    bool known;
    float sine, cosine;
};

void SineCosine(float angle, ext& sine, ext& cosine) {
    // Most objects do not turn about most axes: sinl and cosl of a zero of either sign.
    if (angle == 0.0f) {
        sine = angle;
        cosine = 1;
        return;
    }
    static thread_local std::array<tsinecosine, 1024> kept{};
    const auto bits = std::bit_cast<std::uint32_t>(angle);
    tsinecosine& k = kept[(bits * 2654435761u) >> 22];
    if (!k.known || k.bits != bits) {
        k.bits = bits;
        k.known = true;
        const double a = angle;
        const bool compared = std::fabs(angle) <= kComparedAngles; // false for NaN too
        if (!compared || !SurelySingle(std::sin(a), k.sine))
            k.sine = Single(std::sin(static_cast<ext>(angle)));
        if (!compared || !SurelySingle(std::cos(a), k.cosine))
            k.cosine = Single(std::cos(static_cast<ext>(angle)));
    }
    sine = k.sine;
    cosine = k.cosine;
}

} // namespace

D3DMATRIX EulerMatrix(float ax, float ay, float az, float x, float y, float z) {
    ext sx, cx, sy, cy, sz, cz;
    SineCosine(ax, sx, cx);
    SineCosine(ay, sy, cy);
    SineCosine(az, sz, cz);
    D3DMATRIX m;
    m._11 = Single(cz * cy + sz * sx * sy);
    m._12 = Single(sz * cx);
    m._13 = Single(sz * sx * cy - cz * sy);
    m._14 = 0.0f;
    m._21 = Single(cz * sx * sy - sz * cy);
    m._22 = Single(cz * cx);
    m._23 = Single(sz * sy + cz * sx * cy);
    m._24 = 0.0f;
    m._31 = Single(cx * sy);
    m._32 = Single(-sx);
    m._33 = Single(cx * cy);
    m._34 = 0.0f;
    m._41 = x;
    m._42 = y;
    m._43 = z;
    m._44 = 1.0f;
    return m;
}

D3DMATRIX EulerMatrixOffset(float ax, float ay, float az, float x, float y, float z) {
    return EulerMatrix(ax, ay, az, Single(static_cast<ext>(x) + WorldOffset.X),
                       Single(static_cast<ext>(y) + WorldOffset.Y), z);
}

TVec4 Vec3TimesMatrix(TVec3 v, const D3DMATRIX& m) { return Vec4TimesMatrix({v.X, v.Y, v.Z, 0.0f}, m); }

TVec4 Vec4TimesMatrix(TVec4 v, const D3DMATRIX& m) {
    const ext in[4] = {v.X, v.Y, v.Z, v.W};
    float out[4];
    // Row vector times matrix: result j sums over column j and is rounded once at the end.
    for (int j = 0; j < 4; ++j)
        out[j] = Single(in[0] * (m.*kCells[0][j]) + in[1] * (m.*kCells[1][j]) + in[2] * (m.*kCells[2][j]) +
                        in[3] * (m.*kCells[3][j]));
    return {out[0], out[1], out[2], out[3]};
}

D3DMATRIX MatrixMultiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            ext sum = static_cast<ext>(a.*kCells[i][0]) * (b.*kCells[0][j]);
            for (int k = 1; k < 4; ++k) sum += static_cast<ext>(a.*kCells[i][k]) * (b.*kCells[k][j]);
            r.*kCells[i][j] = Single(sum);
        }
    return r;
}

void MakeQuadVertices(std::span<D3DVERTEX, 4> vertices, const TFloatRectZ& r, const D3DMATRIX& m) {
    // Expects X1 <= X2 and Y1 >= Y2. For X 10 to 30 and Y 50 to 20, hx is -10 and hy 15. With an
    // axis the other way round both corners get the same coordinate and the quad collapses.
    const float hx = Single((static_cast<ext>(r.X1) - r.X2) / 2);
    const float hy = Single((static_cast<ext>(r.Y1) - r.Y2) / 2);
    const float ahx = std::fabs(hx), ahy = std::fabs(hy);
    const TVec3 corners[4] = {{hx, hy, 0.0f}, {ahx, hy, 0.0f}, {hx, -ahy, 0.0f}, {ahx, -ahy, 0.0f}};
    constexpr float tex[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const TVec4 n = Vec4TimesMatrix({0.0f, 0.0f, -2.0f, 0.0f}, m);
    for (int k = 0; k < 4; ++k) {
        // The product ignores the translation row of m, so the corner turns about the origin. The
        // centre is added afterwards: in the example above 10 + 10 = 20 and 50 - 15 = 35.
        const TVec4 t = Vec3TimesMatrix(corners[k], m);
        vertices[k] = MakeVertex(Single(static_cast<ext>(t.X) + ahx + r.X1), Single(static_cast<ext>(t.Y) - hy + r.Y1),
                                 Single(static_cast<ext>(t.Z) + r.Z), n.X, n.Y, n.Z, tex[k][0], tex[k][1]);
    }
}

void MakeQuadTL(std::span<D3DTLVERTEX, 4> vertices, const TFloatRect& r, D3DCOLOR color) {
    // A width of 32 gives du = 0.015625, so u runs from -0.015625 to 0.984375.
    const float du = HalfTexel(Single(static_cast<ext>(r.X2) - r.X1));
    const float dv = HalfTexel(Single(static_cast<ext>(r.Y2) - r.Y1));
    const float u0 = -du, u1 = Single(1.0L - du);
    const float v0 = -dv, v1 = Single(1.0L - dv);
    vertices[0] = MakeTLVertex(r.X1, r.Y1, 0.0f, kScreenRhw, color, 0, u0, v0);
    vertices[1] = MakeTLVertex(r.X2, r.Y1, 0.0f, kScreenRhw, color, 0, u1, v0);
    vertices[2] = MakeTLVertex(r.X1, r.Y2, 0.0f, kScreenRhw, color, 0, u0, v1);
    vertices[3] = MakeTLVertex(r.X2, r.Y2, 0.0f, kScreenRhw, color, 0, u1, v1);
}

void MakeMirroredQuadTL(std::span<D3DTLVERTEX, 4> vertices, const TFloatRect& r, D3DCOLOR color) {
    // The left edge gets u = 1 and the right edge 0. There is no half-texel shift as in
    // MakeQuadTL.
    vertices[0] = MakeTLVertex(r.X1, r.Y1, 0.0f, kScreenRhw, color, 0, 1.0f, 0.0f);
    vertices[1] = MakeTLVertex(r.X2, r.Y1, 0.0f, kScreenRhw, color, 0, 0.0f, 0.0f);
    vertices[2] = MakeTLVertex(r.X1, r.Y2, 0.0f, kScreenRhw, color, 0, 1.0f, 1.0f);
    vertices[3] = MakeTLVertex(r.X2, r.Y2, 0.0f, kScreenRhw, color, 0, 0.0f, 1.0f);
}

void MakeOutlineTL(std::span<D3DTLVERTEX, 5> vertices, const TFloatRect& r, D3DCOLOR color) {
    vertices[0] = MakeTLVertex(r.X1, r.Y1, 0.0f, kScreenRhw, color, 0, 0.0f, 0.0f);
    vertices[1] = MakeTLVertex(r.X2, r.Y1, 0.0f, kScreenRhw, color, 0, 1.0f, 0.0f);
    // The corners go round the rectangle, so the lower right comes before the lower left, the
    // reverse of the strip order of the quads.
    vertices[2] = MakeTLVertex(r.X2, r.Y2, 0.0f, kScreenRhw, color, 0, 0.0f, 1.0f);
    vertices[3] = MakeTLVertex(r.X1, r.Y2, 0.0f, kScreenRhw, color, 0, 1.0f, 1.0f);
    vertices[4] = MakeTLVertex(r.X1, Single(static_cast<ext>(r.Y1) - 1), 0.0f, kScreenRhw, color, 0, 0.0f, 0.0f);
}
