// Module routines of the sprite-sheet manager: texture sizes, world conversions, square makers, box
// faces and the floating-point reset.
#include "sheets/bitmapcontroler.h"
#include "support/floatstate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each side is judged on its own, so 512x32 passes though it is not square, and 64x63 fails for
// its height alone. Zero needs its own refusal: the usual x & (x - 1) test gives 0 for it and
// would count it as a power of two.
TEST(TextureSize, PowersOfTwoFrom16To1024Only) {
    struct Case {
        int w, h;
        bool texture;
    } cases[] = {{16, 16, true},   {1024, 1024, true}, {512, 32, true},   {32, 512, true},  {8, 16, false},
                 {16, 8, false},   {2048, 16, false},  {16, 2048, false}, {273, 1024, false}, {0, 0, false},
                 {-16, 16, false}, {48, 64, false},    {64, 63, false}};
    for (const Case& c : cases) EXPECT_EQ(IsTextureSize(c.w, c.h), c.texture) << c.w << "x" << c.h;
}

// The conversions divide by these global sizes, so a test that changes them must put them back, or
// later tests in the same program would convert with the wrong divisors. gtest runs TearDown even
// after a failed ASSERT in the test body.
class GlobalsScope : public ::testing::Test {
protected:
    // This order is the only link to the indices in TearDown: 0 is WorldMapWidth, 1 is FieldWidth,
    // 2 is FieldHeight.
    void SetUp() override { saved_ = {WorldMapWidth, FieldWidth, FieldHeight}; }
    void TearDown() override {
        WorldMapWidth = saved_[0];
        FieldWidth = saved_[1];
        FieldHeight = saved_[2];
    }
    std::array<std::int32_t, 3> saved_{};
};

// X(360) is 360 / 480 * 10 - 5 = 2.5, while XSq(360) is 360 / 360 * 7.5 - 3.75 = 3.75. Y runs the
// other way, from 5 at 0 down to -5 at 480, and the size conversions scale without an offset, so
// 48 gives 1.
TEST_F(GlobalsScope, ConversionsAtRunTimeSizes) {
    WorldMapWidth = 480;
    FieldWidth = 360;
    FieldHeight = 480;
    struct Case {
        float (*f)(float);
        float in, out;
        const char* name;
    } cases[] = {
        {ScreenToWorldX, 0, -5, "X(0)"},           {ScreenToWorldX, 360, 2.5f, "X(360)"},
        {ScreenToWorldY, 0, 5, "Y(0)"},            {ScreenToWorldY, 480, -5, "Y(480)"},
        {ScreenToWorldXSquare, 180, 0, "XSq(180)"}, {ScreenToWorldXSquare, 0, -3.75f, "XSq(0)"},
        {ScreenToWorldXSquare, 360, 3.75f, "XSq(360)"}, {ScreenToWorldSize, 48, 1, "Size(48)"},
        {ScreenToWorldWidth, 48, 1, "Width(48)"},  {ScreenToWorldHeight, 240, 5, "Height(240)"},
        {ScreenToWorldYSquare, 120, 2.5f, "YSq(120)"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.f(c.in), c.out) << c.name;
}

TEST_F(GlobalsScope, ConversionsRoundOnceFromExtendedPrecision) {
    WorldMapWidth = 480;
    FieldHeight = 480;
    FieldWidth = 360;
    // x / 480 * 10 - 5 with one rounding at the end, against the same in double steps.
    for (float x : {1.0f, 7.0f, 13.3f, 101.7f, 359.9f}) {
        // Widening x first makes the whole expression long double, so the cast in the comparison
        // is the only narrowing.
        const long double exact = static_cast<long double>(x) / 480 * 10 - 5;
        EXPECT_EQ(ScreenToWorldX(x), static_cast<float>(exact)) << x;
        const long double sq = static_cast<long double>(x) / 360 * 7.5L - 3.75L;
        EXPECT_EQ(ScreenToWorldXSquare(x), static_cast<float>(sq)) << x;
    }
}

// The divisors are looked up at each call: 600 / 600 * 10 - 5 = 5. Size(24) = 24 / 240 * 10 = 1
// also shows that this conversion divides by FieldHeight and not by WorldMapWidth.
TEST_F(GlobalsScope, ConversionsReadTheCurrentDivisors) {
    WorldMapWidth = 600; // the stored value before the main form sets 480
    FieldHeight = 240;
    EXPECT_EQ(ScreenToWorldX(600), 5.0f);
    EXPECT_EQ(ScreenToWorldY(240), -5.0f);
    EXPECT_EQ(ScreenToWorldSize(24), 1.0f);
}

TEST(SquareMakers, CornersInStripOrder) {
    const auto s = MakeSquare(2);
    // The argument is the full side, so 2 reaches 1 each way from the centre.
    const TVec3 square[4] = {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
    const auto r = MakeRectangle(4, 2);
    const TVec3 rect[4] = {{-2, 1, 0}, {2, 1, 0}, {-2, -1, 0}, {2, -1, 0}};
    const auto f = MakeFlatSquare(3);
    // The flat square lies in the XZ plane with Y at 0, its first two corners at positive Z.
    const TVec3 flat[4] = {{-1.5f, 0, 1.5f}, {1.5f, 0, 1.5f}, {-1.5f, 0, -1.5f}, {1.5f, 0, -1.5f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(s[k].X, square[k].X);
        EXPECT_EQ(s[k].Y, square[k].Y);
        EXPECT_EQ(s[k].Z, square[k].Z);
        EXPECT_EQ(r[k].X, rect[k].X);
        EXPECT_EQ(r[k].Y, rect[k].Y);
        EXPECT_EQ(f[k].X, flat[k].X);
        EXPECT_EQ(f[k].Y, flat[k].Y);
        EXPECT_EQ(f[k].Z, flat[k].Z);
    }
}

TEST(BoxFaces, CornersNormalsAndTextureOfEachFace) {
    // Both are half extents, a for X and Y and b for Z, so this box measures 1 x 1 x 0.5.
    const float a = 0.5f, b = 0.25f;
    // face: corners in strip order, normal
    const float table[6][4][3] = {
        {{-a, -a, -b}, {a, -a, -b}, {-a, a, -b}, {a, a, -b}}, {{-a, -a, b}, {a, -a, b}, {-a, a, b}, {a, a, b}},
        {{-a, a, b}, {a, a, b}, {-a, a, -b}, {a, a, -b}},     {{-a, -a, b}, {a, -a, b}, {-a, -a, -b}, {a, -a, -b}},
        {{-a, -a, -b}, {-a, -a, b}, {-a, a, -b}, {-a, a, b}}, {{a, -a, -b}, {a, -a, b}, {a, a, -b}, {a, a, b}},
    };
    // The normals have length 2, not 1, and the square root further down holds them to that.
    const float normals[6][3] = {{0, 0, -2}, {0, 0, 2}, {0, 2, 0}, {0, -2, 0}, {-2, 0, 0}, {2, 0, 0}};
    const float tex[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    D3DVERTEX all[24];
    // BuildBoxVertices needs no device; an unconnected manager is enough.
    tbitmapcontroler manager(nullptr, 2, 360, 480, 0);
    manager.BuildBoxVertices(all, a, b);
    for (int f = 0; f < 6; ++f) {
        D3DVERTEX v[4];
        ASSERT_TRUE(BoxFaceVertices(v, f, a, b));
        for (int k = 0; k < 4; ++k) {
            // The box array keeps its faces one after another, four vertices each: face 2, corner
            // 1 is element 9.
            const D3DVERTEX& w = all[4 * f + k];
            EXPECT_EQ(v[k].x, table[f][k][0]) << f << "/" << k;
            EXPECT_EQ(v[k].y, table[f][k][1]) << f << "/" << k;
            EXPECT_EQ(v[k].z, table[f][k][2]) << f << "/" << k;
            EXPECT_EQ(v[k].nx, normals[f][0]);
            EXPECT_EQ(v[k].ny, normals[f][1]);
            EXPECT_EQ(v[k].nz, normals[f][2]);
            EXPECT_EQ(v[k].tu, tex[k][0]);
            EXPECT_EQ(v[k].tv, tex[k][1]);
            EXPECT_EQ(std::sqrt(v[k].nx * v[k].nx + v[k].ny * v[k].ny + v[k].nz * v[k].nz), 2.0f);
            EXPECT_EQ(w.x, v[k].x);
            EXPECT_EQ(w.y, v[k].y);
            EXPECT_EQ(w.z, v[k].z);
            EXPECT_EQ(w.nx, v[k].nx);
            EXPECT_EQ(w.ny, v[k].ny);
            EXPECT_EQ(w.nz, v[k].nz);
        }
    }
    D3DVERTEX v[4];
    EXPECT_FALSE(BoxFaceVertices(v, 6, a, b));
    EXPECT_FALSE(BoxFaceVertices(v, -1, a, b));
}

TEST(FloatState, ResetRestoresTheDefaultAfterAChange) {
    // Without a default state at the start, a passing check after the reset would prove nothing.
    ASSERT_TRUE(IsDefaultFloatState(ReadFloatState()));
    // Single precision and round up on x87, round toward zero on SSE, as a driver might leave them.
    const std::uint16_t changed = 0x087F & ~0x0300;
    __asm__ volatile("fldcw %0" : : "m"(changed));
    const std::uint32_t mxcsr = 0x7F80;
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
    // EXPECT and not ASSERT: returning here would skip the reset and leave the changed rounding to
    // the tests that follow.
    EXPECT_FALSE(IsDefaultFloatState(ReadFloatState()));
    ResetFloatState();
    EXPECT_TRUE(IsDefaultFloatState(ReadFloatState()));
}

TEST(Globals, StoredValuesBeforeTheFormSetsThem) {
    // Other tests of this program may change them; only the untouched ones are checked.
    EXPECT_EQ(ScreenWidth, 800);
    EXPECT_EQ(ScreenHeight, 600);
    EXPECT_EQ(FieldCentreX, 300);
    EXPECT_EQ(FieldCentreY, 240);
    EXPECT_EQ(IsWireframe, 0);
    EXPECT_EQ(PadCentred, 0);
    EXPECT_EQ(PadLeft, 0);
    EXPECT_EQ(ExplosionOffset.X, 0.0f);
    EXPECT_EQ(ExplosionOffset.Y, 0.0f);
    // A zero here means the matrix does not start out as the identity.
    EXPECT_EQ(CameraMatrix._11, 0.0f);
}

} // namespace
