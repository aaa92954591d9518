/*
 * Checks the geometry routines against expected values included below and against properties that
 * need no table. Most tests loop over the case structs, call a routine for each case and compare
 * the results as exact floats, tracing the inputs in hex so that a failure names its case. The
 * long angle tables are compared by hash and by pinned entries. Rectangle, quad and rotation-order
 * tests use small inputs whose results can be followed by hand. WorldOffset is global state that
 * one test changes and puts back.
 */
#include "display/geometry.h"
#include "display/s_mathpack.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace {

// The table field holds one of the four names that PinnedEntries compares as text; with any other
// name the looked-up value would stay 0.
struct TableEntry { const char* table; int index; float value; };
struct LengthCase { float x, y, length; };
struct NormalizeCase { float x, y, nx, ny; };
struct DistanceCase { float ax, ay, bx, by, distance; };
struct SumCase { float ax, ay, bx, by, x, y; };
// The length field is the wanted length and rx, ry the resulting vector; SetVectorLength and
// ScaleToLength have separate tables of this type because they treat short vectors differently.
struct ScaleCase { float x, y, length, rx, ry; };
struct RotateCase { float x, y; int angle; float rx, ry; };
struct AngleCase { float x, y; int angle1024, angle4096; };
// The angles are in radians and x, y, z is the translation. The same cases serve EulerMatrix and
// EulerMatrixOffset.
struct EulerCase { float ax, ay, az, x, y, z; D3DMATRIX m; };
struct VectorCase { TVec4 in, out; };
struct RotateZCase { float x, y, z; int angle; float rx, ry, rz; };
// One case feeds two checks: length is the measured length of the input, and rx, ry, rz is the
// input brought to the length in want.
struct Vector3Case { float x, y, z, want, length, rx, ry, rz; };
struct QuadCase { TFloatRectZ r; D3DMATRIX m; D3DVERTEX v[4]; };
struct QuadTLCase { float left, top, right, bottom, u0, u1, v0, v1; };

// Expected values, worked out step by step in extended and single precision by
// geometry_reference.py (mpmath), independently of this machine's long double.
#include "geometry_reference.inc"

constexpr float kInf = std::numeric_limits<float>::infinity();

std::string Hex(float f) {
    char buf[48];
    // The %a form shows the exact binary value, so two floats that differ in the last bit print
    // differently; 1.5 prints as 0x1.8p+0.
    std::snprintf(buf, sizeof buf, "%a", static_cast<double>(f));
    return buf;
}

// Equal as floats (so +0 matches -0), or both not a number; prints hex on a mismatch.
::testing::AssertionResult SameFloat(const char* ae, const char* be, float a, float b) {
    if (a == b || (std::isnan(a) && std::isnan(b))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ae << " = " << Hex(a) << ", expected " << be << " = " << Hex(b);
}
#define EXPECT_SAME(a, b) EXPECT_PRED_FORMAT2(SameFloat, a, b)

void ExpectMatrix(const D3DMATRIX& got, const D3DMATRIX& want) {
    // The cast compiles only while the matrix is exactly as large as sixteen floats, so an added
    // field is caught at build time.
    const auto g = std::bit_cast<std::array<float, 16>>(got);
    const auto w = std::bit_cast<std::array<float, 16>>(want);
    // The message turns the flat index into the field name: i = 6 gives 6 / 4 + 1 = 2 and 6 % 4 +
    // 1 = 3, the cell _23.
    for (int i = 0; i < 16; ++i) EXPECT_SAME(g[i], w[i]) << "cell _" << i / 4 + 1 << i % 4 + 1;
}

void ExpectVec4(TVec4 got, TVec4 want) {
    EXPECT_SAME(got.X, want.X);
    EXPECT_SAME(got.Y, want.Y);
    EXPECT_SAME(got.Z, want.Z);
    EXPECT_SAME(got.W, want.W);
}

void ExpectVertex(const D3DVERTEX& got, const D3DVERTEX& want) {
    const auto g = std::bit_cast<std::array<float, 8>>(got);
    const auto w = std::bit_cast<std::array<float, 8>>(want);
    for (int i = 0; i < 8; ++i) EXPECT_SAME(g[i], w[i]) << "field " << i;
}

// This is the 32-bit FNV-1a hash over the bytes of each float, low byte first by shifting, so the
// result does not depend on the machine's byte order. 1.0 is 0x3F800000 and feeds 00, 00, 80, 3F.
// Working on bits, it also notices a changed last bit or the sign of a zero.
std::uint32_t Fnv(std::span<const float> table) {
    std::uint32_t h = 0x811C9DC5u;
    for (float f : table) {
        const std::uint32_t b = std::bit_cast<std::uint32_t>(f);
        for (int k = 0; k < 4; ++k) h = (h ^ ((b >> (8 * k)) & 0xFF)) * 0x01000193u;
    }
    return h;
}

// Read during ordinary static initialization: the tables must already be filled by then.
const float cosAtStaticInit = CosTable1024[0];
const float mathSinAtStaticInit = MathSinTable[1024];

} // namespace

TEST(GeometryRecords, BuildersPlaceArgumentsInTheirFields) {
    // The arguments are all different, so two swapped fields cannot go unnoticed.
    const TFloatRect r = FloatRect(1, 2, 3, 4); // left, top, right, bottom
    EXPECT_EQ(r.X1, 1);
    EXPECT_EQ(r.X2, 3);
    EXPECT_EQ(r.Y1, 2);
    EXPECT_EQ(r.Y2, 4);

    const TFloatColor c = FloatColor(0.5f, 0.25f, 0.125f, 1);
    // The first argument lands in A and the last in B.
    EXPECT_EQ(c.A, 0.5f);
    EXPECT_EQ(c.B, 1);

    const D3DVERTEX v = MakeVertex(1, 2, 3, 4, 5, 6, 7, 8);
    const auto vf = std::bit_cast<std::array<float, 8>>(v);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(vf[i], i + 1);

    const D3DTLVERTEX t = MakeTLVertex(1, 2, 3, 4, 0xFF102030u, 0x00405060u, 7, 8);
    EXPECT_EQ(t.sx, 1);
    EXPECT_EQ(t.rhw, 4);
    EXPECT_EQ(t.color, 0xFF102030u);
    EXPECT_EQ(t.specular, 0x00405060u);
    EXPECT_EQ(t.tu, 7);
    EXPECT_EQ(t.tv, 8);

    EXPECT_EQ(FloatVector(3, -4).Y, -4);
    EXPECT_EQ(FloatPoint(3, -4).X, 3);
    EXPECT_EQ(Vec4(1, 2, 3, 4).W, 4);
    EXPECT_EQ(Vector3(1, 2, 3).Z, 3);
    EXPECT_EQ(UpVector.X, 0);
    EXPECT_EQ(UpVector.Y, -1);
}

TEST(AngleTables, FilledBeforeOtherStartUpCode) {
    // The copies were taken during this file's own start-up. Were the tables filled by ordinary
    // start-up code in another source file, the order between the two would be open and the copies
    // could read 0.
    EXPECT_EQ(cosAtStaticInit, 1.0f);
    // Entry 1024 of 4096 is a quarter turn, where the sine is 1.
    EXPECT_EQ(mathSinAtStaticInit, 1.0f);
}

TEST(AngleTables, EveryEntryMatchesTheExtendedPrecisionReference) {
    // A wrong hash says only that some entry differs; PinnedEntries can then name single entries.
    EXPECT_EQ(Fnv(SinTable1024), kHashSin1024);
    EXPECT_EQ(Fnv(CosTable1024), kHashCos1024);
    EXPECT_EQ(Fnv(SinTable4096), kHashSin4096);
    EXPECT_EQ(Fnv(CosTable4096), kHashCos4096);
    // The two Math tables have no hash of their own. They are held to the 4096 tables, already
    // hashed above, and each mismatch reports its index.
    for (int i = 0; i < 4096; ++i) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(MathSinTable[i]), std::bit_cast<std::uint32_t>(SinTable4096[i])) << i;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(MathCosTable[i]), std::bit_cast<std::uint32_t>(CosTable4096[i])) << i;
    }
}

// The tables come from glibc's sinl/cosl. The x87 FSIN/FCOS instructions differ from them on
// exactly three entries, next to multiples of pi/2: Cos4096[1024], Sin4096[2048] and
// Cos4096[3072] would be -0x1p-65, -0x1p-64 and 0x1.cp-63 (both copies of the 4096 tables).
TEST(AngleTables, PinnedEntries) {
    for (const TableEntry& e : kTableEntries) {
        const std::string name = e.table;
        float got = 0;
        if (name == "Sin1024") got = SinTable1024[e.index];
        if (name == "Cos1024") got = CosTable1024[e.index];
        if (name == "Sin4096") got = SinTable4096[e.index];
        if (name == "Cos4096") got = CosTable4096[e.index];
        // Compared as bits, so unlike EXPECT_SAME this tells +0 from -0.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(e.value))
            << name << "[" << e.index << "] = " << Hex(got) << ", expected " << Hex(e.value);
    }
    // These entries are tiny but not zero because pi has no exact binary value. The error doubles
    // with the angle, so the sine at half a turn is twice the cosine at a quarter turn.
    EXPECT_SAME(CosTable4096[1024], -0x1.d9ccecp-66f); // about -2.5e-20
    EXPECT_SAME(SinTable4096[2048], -0x1.d9ccecp-65f);
    EXPECT_SAME(CosTable4096[3072], 0x1.b1acd8p-63f);
}

TEST(Vectors, LengthAndNormalize) {
    for (const LengthCase& c : kVectorLength) {
        SCOPED_TRACE(Hex(c.x) + ", " + Hex(c.y));
        EXPECT_SAME(VectorLength({c.x, c.y}), c.length);
    }
    for (const NormalizeCase& c : kNormalize) {
        SCOPED_TRACE(Hex(c.x) + ", " + Hex(c.y));
        const TFloatPoint n = Normalize({c.x, c.y});
        EXPECT_SAME(n.X, c.nx);
        EXPECT_SAME(n.Y, c.ny);
    }
}

TEST(Vectors, DistanceAndSum) {
    for (const DistanceCase& c : kDistance)
        EXPECT_SAME(Distance({c.ax, c.ay}, {c.bx, c.by}), c.distance) << Hex(c.ax) << " " << Hex(c.bx);
    for (const SumCase& c : kAddVectors) {
        const TFloatPoint s = AddVectors({c.ax, c.ay}, {c.bx, c.by});
        EXPECT_SAME(s.X, c.x);
        EXPECT_SAME(s.Y, c.y);
    }
}

// The table holds (0, 0), (0.001, 0.002), a vector whose squared length is the single just
// below 1e-5 (below only against the extended constant) and one just above it.
TEST(Vectors, SetVectorLengthAndScaleToLength) {
    for (const ScaleCase& c : kSetVectorLength) {
        SCOPED_TRACE(Hex(c.x) + ", " + Hex(c.y) + " to " + Hex(c.length));
        const TFloatPoint r = SetVectorLength({c.x, c.y}, c.length);
        EXPECT_SAME(r.X, c.rx);
        EXPECT_SAME(r.Y, c.ry);
    }
    for (const ScaleCase& c : kScaleToLength) {
        SCOPED_TRACE(Hex(c.x) + ", " + Hex(c.y) + " to " + Hex(c.length));
        const TFloatPoint r = ScaleToLength({c.x, c.y}, c.length);
        EXPECT_SAME(r.X, c.rx);
        EXPECT_SAME(r.Y, c.ry);
    }
    // The squared length is 0.000001 + 0.000004 = 0.000005, below the limit of 1e-5, so the
    // direction is dropped and the whole length goes to X.
    const TFloatPoint shortOne = SetVectorLength({0.001f, 0.002f}, 3);
    EXPECT_EQ(shortOne.X, 3.0f);
    EXPECT_EQ(shortOne.Y, 0.0f);
    // ScaleToLength differs here: a zero vector stays zero instead of becoming (3, 0).
    const TFloatPoint none = ScaleToLength({0, 0}, 3);
    EXPECT_EQ(none.X, 0.0f);
    EXPECT_EQ(none.Y, 0.0f);
}

TEST(Vectors, RotateTakesTheLowBitsOfTheAngle) {
    for (const RotateCase& c : kRotate1024) {
        SCOPED_TRACE("1024: " + Hex(c.x) + ", " + Hex(c.y) + " by " + std::to_string(c.angle));
        // The narrowing keeps the low 16 bits, which include the ten the table index needs; an
        // angle of -256 has the low bits 768, three quarters of a turn.
        const TFloatPoint r = RotateVector1024({c.x, c.y}, static_cast<std::int16_t>(c.angle));
        EXPECT_SAME(r.X, c.rx);
        EXPECT_SAME(r.Y, c.ry);
    }
    for (const RotateCase& c : kRotate4096) {
        SCOPED_TRACE("4096: " + Hex(c.x) + ", " + Hex(c.y) + " by " + std::to_string(c.angle));
        const TFloatPoint r = RotateVector4096({c.x, c.y}, static_cast<std::int16_t>(c.angle));
        EXPECT_SAME(r.X, c.rx);
        EXPECT_SAME(r.Y, c.ry);
    }
    const TFloatPoint quarter = RotateVector1024({1, 0}, 256);
    // X is the cosine of pi/2 rounded to single. The 1024 table is therefore further from zero
    // here than entry 1024 of the 4096 table, which is about -2.5e-20.
    EXPECT_SAME(quarter.X, -4.37113883e-08f);
    EXPECT_SAME(quarter.Y, 1.0f);
}

TEST(Vectors, VectorAngle) {
    for (const AngleCase& c : kVectorAngle) {
        SCOPED_TRACE(Hex(c.x) + ", " + Hex(c.y));
        EXPECT_EQ(VectorAngle1024({c.x, c.y}), c.angle1024);
        EXPECT_EQ(VectorAngle4096({c.x, c.y}), c.angle4096);
    }
    // The zero vector has no direction and stops at the end of the quarter.
    EXPECT_EQ(VectorAngle1024(ZeroVector), 255);
    // A quarter is 256 steps of 1024 or 1024 steps of 4096, so its last step is 255 or 1023.
    EXPECT_EQ(VectorAngle4096(ZeroVector), 1023);
    // Negative zeros fall in the same quadrants as zeros.
    EXPECT_EQ(VectorAngle1024({-0.0f, 1}), 256);
    // The vector points along -x, half a turn, which is 512 of 1024.
    EXPECT_EQ(VectorAngle1024({-1, -0.0f}), 512);
}

TEST(Rects, OverlapNeedsSharedArea) {
    // The fields run Left, Top, Right, Bottom. The inside and shared-edge pairs appear in both
    // orders, so a check that looks at one rectangle's edges only would fail. Touching does not
    // count: Right 10 against Left 10 leaves a shared width of 0.
    struct Case { TRect a, b; bool overlap; } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, true},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, true},    // inside
        {{2, 2, 3, 3}, {0, 0, 10, 10}, true},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false}, // shared right edge
        {{10, 0, 20, 10}, {0, 0, 10, 10}, false}, // shared left edge
        {{0, 0, 10, 10}, {0, 10, 10, 20}, false}, // shared bottom edge
        {{0, 10, 10, 20}, {0, 0, 10, 10}, false}, // shared top edge
        {{0, 0, 10, 10}, {10, 10, 20, 20}, false}, // shared corner
        {{0, 0, 10, 10}, {9, 9, 20, 20}, true},
        {{0, 0, 10, 10}, {-5, 3, -1, 4}, false},
        {{-10, -10, -1, -1}, {-2, -2, 5, 5}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RectsOverlap(c.a, c.b), c.overlap)
            << c.a.Left << "," << c.a.Top << "," << c.a.Right << "," << c.a.Bottom << " / " << c.b.Left << ","
            << c.b.Top << "," << c.b.Right << "," << c.b.Bottom;
}

TEST(Matrices, EulerMatrix) {
    for (const EulerCase& c : kEuler) {
        SCOPED_TRACE(Hex(c.ax) + " " + Hex(c.ay) + " " + Hex(c.az));
        ExpectMatrix(EulerMatrix(c.ax, c.ay, c.az, c.x, c.y, c.z), c.m);
    }
}

TEST(Matrices, EulerMatrixOffsetAddsWorldOffset) {
    const TFloatPoint saved = WorldOffset;
    // Expects the plain EulerMatrix results, so WorldOffset must be zero on entry. A test that
    // left it changed would make this loop fail.
    for (const EulerCase& c : kEuler) ExpectMatrix(EulerMatrixOffset(c.ax, c.ay, c.az, c.x, c.y, c.z), c.m);
    WorldOffset = kTestWorldOffset;
    for (const EulerCase& c : kEulerOffset) {
        SCOPED_TRACE(Hex(c.ax) + " " + Hex(c.ay) + " " + Hex(c.az));
        ExpectMatrix(EulerMatrixOffset(c.ax, c.ay, c.az, c.x, c.y, c.z), c.m);
    }
    // The EXPECT checks do not leave the test on a mismatch, so the offset is restored after
    // failed comparisons too.
    WorldOffset = saved;
}

TEST(Matrices, EulerMatrixTurnsAboutZThenXThenY) {
    // A point on +x turned a quarter about Z alone lands on +y (row vectors).
    const TVec4 p = Vec3TimesMatrix({1, 0, 0}, EulerMatrix(0, 0, 1.5707964f, 0, 0, 0));
    // The angle is pi/2 rounded to single, whose cosine is about -4e-8 rather than 0, so X needs a
    // tolerance. The sine rounds to exactly 1, so Y does not.
    EXPECT_NEAR(p.X, 0, 1e-7);
    EXPECT_EQ(p.Y, 1);
    // About X alone: +y goes to +z. About Y alone: +z goes to +x.
    const TVec4 q = Vec3TimesMatrix({0, 1, 0}, EulerMatrix(1.5707964f, 0, 0, 0, 0, 0));
    EXPECT_EQ(q.Z, 1);
    const TVec4 r = Vec3TimesMatrix({0, 0, 1}, EulerMatrix(0, 1.5707964f, 0, 0, 0, 0));
    EXPECT_EQ(r.X, 1);
    // Order: Z first, then X: +x -> +y (Z) -> +z (X).
    const TVec4 s = Vec3TimesMatrix({1, 0, 0}, EulerMatrix(1.5707964f, 0, 1.5707964f, 0, 0, 0));
    // With X first, +x would lie on the axis and stay, and Z would then carry it to +y, leaving Z
    // at 0. The value 1 therefore fixes the order.
    EXPECT_EQ(s.Z, 1);
}

TEST(Matrices, ProductRoundsOnceAfterTheSum) {
    // Both orders are checked because a matrix product depends on the order of its operands;
    // swapped arguments would pass with neither.
    ExpectMatrix(MatrixMultiply(kMatrixA, kMatrixB), kProductAB);
    ExpectMatrix(MatrixMultiply(kMatrixB, kMatrixA), kProductBA);
    ExpectMatrix(MatrixMultiply(kMatrixB, kMatrixC), kProductBC);
    ExpectMatrix(MatrixMultiply(kMatrixA, kMatrixA), kProductAA);
    // Summed in single steps, 1 + 1e-8 - 1 would lose the 1e-8.
    EXPECT_SAME(kProductAA._12, -0x1.666666p+0f);
    // A result written over an operand is still the product.
    D3DMATRIX m = kMatrixA;
    m = MatrixMultiply(m, m);
    ExpectMatrix(m, kProductAA);
}

TEST(Matrices, VectorTimesMatrix) {
    for (const VectorCase& c : kVec4TimesA) ExpectVec4(Vec4TimesMatrix(c.in, kMatrixA), c.out);
    for (const VectorCase& c : kVec4TimesB) ExpectVec4(Vec4TimesMatrix(c.in, kMatrixB), c.out);
    // The W of the stored input is left out, so these cases can share a struct with the 4-vector
    // ones.
    for (const VectorCase& c : kVec3TimesA) ExpectVec4(Vec3TimesMatrix({c.in.X, c.in.Y, c.in.Z}, kMatrixA), c.out);
    // The fourth row (translation) contributes nothing to a 3-vector.
    D3DMATRIX moved = kMatrixB;
    // The offsets are large against the input, so a routine that added the fourth row could not
    // pass by rounding.
    moved._41 = 100;
    moved._42 = -100;
    moved._43 = 50;
    ExpectVec4(Vec3TimesMatrix({0.3f, -0.7f, 2}, moved), Vec3TimesMatrix({0.3f, -0.7f, 2}, kMatrixB));
}

TEST(MathPack, RotateZ4096TurnsAgainstRotateVector4096) {
    for (const RotateZCase& c : kRotateZ) {
        SCOPED_TRACE(Hex(c.x) + ", " + Hex(c.y) + " by " + std::to_string(c.angle));
        const TVec3 r = RotateZ4096({c.x, c.y, c.z}, static_cast<std::int16_t>(c.angle));
        EXPECT_SAME(r.X, c.rx);
        EXPECT_SAME(r.Y, c.ry);
        EXPECT_SAME(r.Z, c.rz);
    }
    const TVec3 z = RotateZ4096({1, 0, 0}, 1024);
    const TFloatPoint v = RotateVector4096({1, 0}, 1024);
    // A quarter turn takes +x to +y in RotateVector4096 and to -y in RotateZ4096, so only the sign
    // of Y may differ.
    EXPECT_SAME(z.Y, -v.Y);
}

// Each square is a single before the sum: (1e-23, 0, 0) has length 0 and keeps no direction.
TEST(MathPack, Vector3LengthAndSetVector3Length) {
    // 1e-23 squared is 1e-46, less than half the smallest positive single of about 1.4e-45, so it
    // rounds to 0 although the vector itself is not zero.
    for (const Vector3Case& c : kVector3Length) {
        SCOPED_TRACE(Hex(c.x) + ", " + Hex(c.y) + ", " + Hex(c.z));
        EXPECT_SAME(Vector3Length({c.x, c.y, c.z}), c.length);
        const TVec3 r = SetVector3Length({c.x, c.y, c.z}, c.want);
        EXPECT_SAME(r.X, c.rx);
        EXPECT_SAME(r.Y, c.ry);
        EXPECT_SAME(r.Z, c.rz);
    }
}

TEST(Quads, MakeQuadVertices) {
    for (const QuadCase& c : kQuadVertices) {
        // The rectangle and the first matrix cell identify the case; the inner trace adds the
        // vertex, and ExpectVertex the field.
        SCOPED_TRACE(Hex(c.r.X1) + " " + Hex(c.r.X2) + " " + Hex(c.r.Y1) + " " + Hex(c.r.Y2) + " m " +
                     Hex(c.m._11));
        D3DVERTEX v[4];
        MakeQuadVertices(v, c.r, c.m);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            ExpectVertex(v[k], c.v[k]);
        }
    }
}

TEST(Quads, QuadVerticesCollapseWhenGivenBackwards) {
    // Three uneven angles make the output coordinates depend on both sides of the rectangle, so
    // the equalities below hold only if the width or height really is zero.
    const D3DMATRIX m = EulerMatrix(0.3f, -0.2f, 0.7f, 9, 9, 9);
    D3DVERTEX v[4];
    // The braces fill X1, X2, Y1, Y2 in that order, unlike FloatRect, which takes left, top,
    // right, bottom. Vertices 0 and 1 lie on the Y1 edge and 2 and 3 on the Y2 edge, so a missing
    // width joins the two of each pair.
    MakeQuadVertices(v, {2, -1, 0.5f, -0.5f, 0}, m); // X1 > X2: no width
    EXPECT_EQ(v[0].x, v[1].x);
    EXPECT_EQ(v[0].y, v[1].y);
    EXPECT_EQ(v[2].x, v[3].x);
    // Y1 is expected to be the larger here, as in a space where y points up. A missing height
    // joins vertex 0 with 2 and 1 with 3.
    MakeQuadVertices(v, {-1, 1, -0.5f, 0.5f, 0}, m); // Y1 < Y2: no height
    EXPECT_EQ(v[0].x, v[2].x);
    EXPECT_EQ(v[0].y, v[2].y);
    EXPECT_EQ(v[1].z, v[3].z);
    // The normal is turned but keeps length 2.
    const float len = std::sqrt(v[0].nx * v[0].nx + v[0].ny * v[0].ny + v[0].nz * v[0].nz);
    // A rotation keeps lengths, so the 2 comes from the normal before turning; code that needs a
    // unit normal cannot take it from here as it is. The tolerance covers rounding in the turn and
    // in the sum.
    EXPECT_NEAR(len, 2.0f, 1e-6);
}

TEST(Quads, MakeQuadTL) {
    for (const QuadTLCase& c : kQuadTL) {
        SCOPED_TRACE(Hex(c.left) + " " + Hex(c.top) + " " + Hex(c.right) + " " + Hex(c.bottom));
        D3DTLVERTEX v[4];
        MakeQuadTL(v, FloatRect(c.left, c.top, c.right, c.bottom), 0x80FF00FFu);
        // The vertices run left top, right top, left bottom, right bottom, and the four arrays
        // below repeat that order for positions and texture coordinates alike.
        const float sx[4] = {c.left, c.right, c.left, c.right}, sy[4] = {c.top, c.top, c.bottom, c.bottom};
        const float tu[4] = {c.u0, c.u1, c.u0, c.u1}, tv[4] = {c.v0, c.v0, c.v1, c.v1};
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            EXPECT_SAME(v[k].sx, sx[k]);
            EXPECT_SAME(v[k].sy, sy[k]);
            EXPECT_SAME(v[k].sz, 0.0f);
            EXPECT_SAME(v[k].rhw, 0.2f);
            EXPECT_EQ(v[k].color, 0x80FF00FFu);
            EXPECT_EQ(v[k].specular, 0u);
            EXPECT_SAME(v[k].tu, tu[k]);
            EXPECT_SAME(v[k].tv, tv[k]);
        }
    }
}

TEST(Quads, ZeroSizedScreenQuadGivesInfiniteTextureCoordinates) {
    D3DTLVERTEX v[4];
    MakeQuadTL(v, FloatRect(5, 5, 5, 9), 0xFFFFFFFFu); // no width
    // The texture shift is half a unit divided by the size. With width 0 it is infinite, so both
    // the left edge, 0 minus it, and the right edge, 1 minus it, become minus infinity.
    EXPECT_EQ(v[0].tu, -kInf);
    EXPECT_EQ(v[1].tu, -kInf);
    // The height is 9 - 5 = 4, so the shift is 0.5 / 4 = 0.125, giving 0 - 0.125 at the top and 1
    // - 0.125 = 0.875 at the bottom.
    EXPECT_SAME(v[0].tv, -0.125f);
    EXPECT_SAME(v[3].tv, 0.875f);
    MakeQuadTL(v, FloatRect(5, 5, 9, 5), 0xFFFFFFFFu); // no height
    EXPECT_SAME(v[0].tu, -0.125f);
    EXPECT_EQ(v[0].tv, -kInf);
    EXPECT_EQ(v[3].tv, -kInf);
    // Right minus left is -0 - 0 = -0, and dividing by it turns the sign of the shift, hence plus
    // infinity. Equal positive edges as above give +0 and minus infinity.
    MakeQuadTL(v, FloatRect(0.0f, 0, -0.0f, 1), 0xFFFFFFFFu); // width -0
    EXPECT_EQ(v[0].tu, kInf);
    EXPECT_EQ(v[1].tu, kInf);
}

TEST(Quads, MirroredAndOutline) {
    const TFloatRect r = FloatRect(10.5f, 20, 30, 40.25f);
    D3DTLVERTEX q[4];
    MakeMirroredQuadTL(q, r, 0x11223344u);
    const float qsx[4] = {10.5f, 30, 10.5f, 30}, qsy[4] = {20, 20, 40.25f, 40.25f};
    // Only u is mirrored, running from 1 at the left to 0 at the right. The values are exactly 0
    // and 1, without the half-unit shift of MakeQuadTL.
    const float qtu[4] = {1, 0, 1, 0}, qtv[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(q[k].sx, qsx[k]);
        EXPECT_EQ(q[k].sy, qsy[k]);
        EXPECT_EQ(q[k].sz, 0.0f);
        EXPECT_EQ(q[k].rhw, 0.2f);
        EXPECT_EQ(q[k].color, 0x11223344u);
        EXPECT_EQ(q[k].specular, 0u);
        EXPECT_EQ(q[k].tu, qtu[k]);
        EXPECT_EQ(q[k].tv, qtv[k]);
    }
    D3DTLVERTEX o[5];
    MakeOutlineTL(o, r, 0x11223344u);
    // The points go round the rectangle instead of in the quad's zigzag order: left top, right
    // top, right bottom, left bottom, then up the left side again. The last one ends at 20 - 1 =
    // 19, one unit above the top edge, so it is not a copy of point 0.
    const float osx[5] = {10.5f, 30, 30, 10.5f, 10.5f}, osy[5] = {20, 20, 40.25f, 40.25f, 19};
    // Points 2 and 3 have u 0 and 1 although they lie at the right and the left, the same sequence
    // as in an unmirrored quad. Matching u to the corners would fail here.
    const float otu[5] = {0, 1, 0, 1, 0}, otv[5] = {0, 0, 1, 1, 0};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(o[k].sx, osx[k]);
        EXPECT_EQ(o[k].sy, osy[k]);
        EXPECT_EQ(o[k].sz, 0.0f);
        EXPECT_EQ(o[k].rhw, 0.2f);
        EXPECT_EQ(o[k].color, 0x11223344u);
        EXPECT_EQ(o[k].specular, 0u);
        EXPECT_EQ(o[k].tu, otu[k]);
        EXPECT_EQ(o[k].tv, otv[k]);
    }
}

namespace {

// The matrix as the extended-precision formula gives it, every sine and cosine from sinl and cosl.
D3DMATRIX ExtendedEuler(float ax, float ay, float az) {
    // Each sine and cosine is rounded to single before it enters the extended sums, and each cell
    // is rounded once more at the end. Leaving out the first rounding would change last bits.
    const auto s = [](float a) { return static_cast<long double>(static_cast<float>(sinl(a))); };
    const auto c = [](float a) { return static_cast<long double>(static_cast<float>(cosl(a))); };
    const long double sx = s(ax), cx = c(ax), sy = s(ay), cy = c(ay), sz = s(az), cz = c(az);
    // Starts at zero, so the fourth column and the translation row need no assignment apart from
    // _44. This fits only calls with a zero translation, as in the test below.
    D3DMATRIX m{};
    m._11 = static_cast<float>(cz * cy + sz * sx * sy);
    m._12 = static_cast<float>(sz * cx);
    m._13 = static_cast<float>(sz * sx * cy - cz * sy);
    m._21 = static_cast<float>(cz * sx * sy - sz * cy);
    m._22 = static_cast<float>(cz * cx);
    m._23 = static_cast<float>(sz * sy + cz * sx * cy);
    m._31 = static_cast<float>(cx * sy);
    m._32 = static_cast<float>(-sx);
    m._33 = static_cast<float>(cx * cy);
    m._44 = 1.0f;
    return m;
}

} // namespace

// The sines and cosines are kept by angle and mostly come from the double functions: every matrix
// must still be the extended formula's, bit for bit, for angles seen again, zeros of both signs,
// angles near and far beyond the compared range, and angles that share a keeping slot.
TEST(Matrices, EulerMatrixIsTheExtendedFormulasForEveryKindOfAngle) {
    // Singles near 5000 are 2^-11, about 0.0005, apart, so 4999.9995 and 5000.0005 are the direct
    // neighbours of 5000. The last entry, -1.0e-42, is subnormal.
    std::vector<float> angles = {0.0f, -0.0f, 1.0f, -1.0f, 3.14159265f, 1.5707964f, 4999.9995f, -5000.0f,
                                 5000.0005f, -7777.7f, 1.0e6f, -3.0e9f, 3.4e38f, 1.0e-30f, -1.0e-42f};
    float spin = 0.0f;
    // The sum is formed in extended precision and rounded to single at each step, so the angles
    // climb to about 450 and carry the accumulated rounding with them.
    for (int i = 0; i < 3000; ++i) angles.push_back(spin = static_cast<float>(spin + 0.15L));
    std::uint32_t seed = 12345;
    for (int i = 0; i < 3000; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on each run and a
        // failing angle can be found again.
        seed = seed * 1664525u + 1013904223u;
        // Read as signed and divided by 2^31, the word lies between -1 and 1; times 6000 it
        // reaches beyond 5000 on both sides.
        angles.push_back(static_cast<float>(static_cast<std::int32_t>(seed)) / 2147483648.0f * 6000.0f);
    }
    // The second pass meets the same angles again, so values kept from earlier calls are compared
    // as well as fresh ones.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < angles.size(); ++i) {
            // The list holds 15 + 3000 + 3000 = 6015 angles, which shares no factor with 7, so b
            // also visits each of them once per pass, in another order: i = 0 takes entry 3, i = 1
            // entry 10.
            const float a = angles[i], b = angles[(i * 7 + 3) % angles.size()];
            SCOPED_TRACE(Hex(a) + " " + Hex(b));
            ExpectMatrix(EulerMatrix(a, b, a, 0, 0, 0), ExtendedEuler(a, b, a));
            // Zeros of both signs on the first two axes leave b to act alone.
            ExpectMatrix(EulerMatrix(0.0f, -0.0f, b, 0, 0, 0), ExtendedEuler(0.0f, -0.0f, b));
        }
}

TEST(Vectors, LengthAlongAnAxisIsTheExtendedRoot) {
    for (float v : {0.0f, -0.0f, 1.0f, -3.5f, 1.0e-40f, 3.0e38f, -1.7e38f, 0.15f}) {
        // Squared as a single, 3.0e38 would overflow and 1.0e-40 would vanish. The extended type
        // holds both squares, so the expected root is the absolute value of v.
        const long double w = v;
        const float root = static_cast<float>(std::sqrt(w * w));
        EXPECT_SAME(VectorLength({v, 0.0f}), root);
        EXPECT_SAME(VectorLength({0.0f, v}), root);
        EXPECT_SAME(VectorLength({-0.0f, v}), root);
    }
}
