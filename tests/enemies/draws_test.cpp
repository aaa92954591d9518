// What each enemy and projectile sends to the device: blend mode, fog, depth test, colour key,
// material, texture, world matrix and primitives.
#include "enemies/beam.h"
#include "enemies/enemyshot.h"
#include "enemies/spreadbombshot.h"
#include "enemies/sugar.h"
#include "enemies/sugarl.h"
#include "enemies/trapshot.h"
#include "enemies/zab.h"
#include "sprites/spritelist.h"
#include "sprites/sharedscenery.h"
#include "tests/sheets/sheetkit.h"

#include <functional>

namespace {

// Checks the render states, material, world matrix and geometry that enemies and projectiles
// produce when drawn. A table-driven test runs the same assertions over several kinds of object,
// while two further tests look closely at the plate's size and the beam's colour. DrawFresh primes
// the manager, clears the recorder and draws, so the assertions read a single draw. SetUp also
// fills the global ZabVertices, which TearDown empties again before the base fixture shuts down.
class EnemyDraws : public sheetkit::SheetsFixture {
protected:
    void SetUp() override {
        sheetkit::SheetsFixture::SetUp();
        if (!Enemies) CreateObjectLists();
        manager->BuildBoxVertices(ZabVertices, 1.0f / 6, 0.05f);
    }
    void TearDown() override {
        ZabVertices = {};
        sheetkit::SheetsFixture::TearDown();
    }
    // Puts every cached state opposite to what the draw should set, then draws.
    void DrawFresh(tsprite& s) {
        manager->SetBlendAdditive();
        manager->SetFogEnable(true);
        manager->SetZEnable(false);
        manager->SetColorKeyEnable(false);
        recorder->Clear();
        s.Draw();
    }
};

// One row of the table. The last four floats before the count are the expected diffuse alpha, red,
// green and blue, compared exactly, which works because 0, 0.5 and 1 have exact float forms. The
// factory delays construction until the loop reaches the row.
struct Expect {
    const char* name;
    std::function<std::unique_ptr<tsprite>()> make;
    std::uint8_t blend; // 0 alpha, 2 opaque
    std::uint8_t z, key;
    float a, r, g, b;
    size_t primitives;
};

TEST_F(EnemyDraws, StatesMaterialAndPrimitives) {
    const Expect cases[] = {
        {"plate", [] { return Make<tsugar>(100, 200, 0, 8); }, 2, 1, 0, 1, 1, 1, 1, 6},
        {"large cube", [] { return Make<tsugarl>(tsugarl::Directed{}, 3, 100, 200, 160); }, 0, 1, 0, 1, 1, 1, 1, 6},
        {"homing, half faded in",
         [] {
             auto z = Make<tzab>(100, 200, 0);
             // Set by hand to catch the object partway through appearing, where the row expects an
             // alpha of 0.5.
             z->AppearCount = 30;
             return z;
         },
         0, 1, 0, 0.5f, 1, 1, 1, 6},
        {"bullet", [] { return Make<tenemyshot>(100, 200, TFloatPoint{0.0f, 2.0f}, 0); }, 2, 0, 1, 1, 0, 1, 0, 1},
        {"mine", [] { return Make<ttrapshot>(100, 200, ZeroVector); }, 0, 1, 0, 1, 0, 1, 0, 6},
        {"bomb shot", [] { return Make<tspreadbombshot>(100, 200, ZeroVector, TPoint{0, 0}, 0); }, 2, 1, 0, 1, 0, 0.5f,
         0, 6},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = c.make();
        // Three different non-zero angles make a swapped axis or a flipped sign show up in the
        // matrix.
        s->Rotation3D = {0.3f, -0.2f, 0.1f};
        DrawFresh(*s);
        EXPECT_EQ(manager->BlendMode, c.blend);
        EXPECT_EQ(manager->FogEnabled, 0);
        EXPECT_EQ(manager->ZEnabled, c.z);
        EXPECT_EQ(manager->ColorKeyEnabled, c.key);
        // Guards the back() call below, which is undefined on an empty vector; a failure here ends
        // the whole test, so later rows do not run.
        ASSERT_FALSE(recorder->materials.empty());
        const auto& m = recorder->materials.back().dcvDiffuse;
        EXPECT_EQ(m.a, c.a);
        EXPECT_EQ(m.r, c.r);
        EXPECT_EQ(m.g, c.g);
        EXPECT_EQ(m.b, c.b);
        EXPECT_EQ(recorder->primitives.size(), c.primitives);
        for (const auto& p : recorder->primitives) {
            EXPECT_EQ(p.type, static_cast<std::uint32_t>(platform::D3DPT_TRIANGLESTRIP));
            // Four vertices in a strip make two triangles, that is, one rectangular face per
            // primitive.
            EXPECT_EQ(p.v.size(), 4u);
        }
        ASSERT_FALSE(recorder->worlds.empty());
        const D3DMATRIX& w = recorder->worlds.back();
        // The recorded translation includes WorldOffset, whereas the matrix built below leaves it
        // out, so that one serves only for the rotation entries. Every factory must place its
        // object at (100, 200) for this to hold.
        EXPECT_EQ(w._41, ScreenToWorldX(100.0f) + WorldOffset.X);
        EXPECT_EQ(w._42, ScreenToWorldY(200.0f) + WorldOffset.Y);
        const D3DMATRIX expected = EulerMatrixOffset(0.3f, -0.2f, 0.1f, ScreenToWorldX(100.0f), ScreenToWorldY(200.0f), 0);
        EXPECT_EQ(w._11, expected._11);
        EXPECT_EQ(w._23, expected._23);
    }
}

TEST_F(EnemyDraws, PlateIsAThinSquareOfTwiceItsHitBox) {
    auto s = Make<tsugar>(100, 200, 0, 0); // at depth 10: drawn smaller
    DrawFresh(*s);
    ASSERT_EQ(recorder->primitives.size(), 6u);
    D3DVERTEX face[4];
    // The multiplication runs in long double and is rounded to float once at the end; rounding
    // earlier could change the last bit and break the exact vertex comparison.
    const float size = static_cast<float>(static_cast<long double>(ScreenToWorldWidth(24.0f)) * s->Scale);
    ASSERT_TRUE(BoxFaceVertices(face, 0, size, 0.025f));
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(recorder->primitives[0].v[k].x, face[k].x);
        EXPECT_EQ(recorder->primitives[0].v[k].z, face[k].z);
    }
}

TEST_F(EnemyDraws, BeamIsAGreenQuadThatWhitensAsItNarrows) {
    // The list takes ownership, so beam is a borrowed pointer that is valid only while the list
    // keeps the object.
    auto* beam = EnemyBullets->Add(Make<tbeam>(180, 100, 25, TFloatPoint{0.0f, 32.0f}, 96, 0));
    // One step carries the head from y 100 to 132, the vertical speed being 32.
    beam->Move();
    DrawFresh(*beam);
    ASSERT_EQ(recorder->primitives.size(), 1u);
    const auto& quad = recorder->primitives[0];
    ASSERT_EQ(quad.tl.size(), 4u);
    // Width 25 at DieCount 95: a = Round(255 * 25 / 25).
    EXPECT_EQ(beam->Width, 25);
    EXPECT_EQ(quad.tl[0].color, 0xFF00FF00u);
    // The head at (180, 132); the long side runs back up along the flight.
    EXPECT_EQ(quad.tl[0].sy, static_cast<float>(132 + DrawOffset.Y));
    EXPECT_EQ(quad.tl[2].sy, static_cast<float>(132 - 32 + DrawOffset.Y));
    // With the earlier step this makes 48 moves, half of the 96 given to the constructor.
    for (int f = 0; f < 47; ++f) beam->Move();
    DrawFresh(*beam);
    // Alpha follows the width, and red and blue take the remainder. A width of 13, for example,
    // gives 132.6, rounded to 133, leaving 122 for red and blue: 0x857AFF7A. Green stays at 255
    // throughout.
    const std::uint32_t a = static_cast<std::uint32_t>(std::llrint(255.0L * beam->Width / 25));
    EXPECT_EQ(recorder->primitives[0].tl[0].color, (a << 24) | ((255 - a) << 16) | 0xFF00u | (255 - a));
    EXPECT_EQ(manager->ZEnabled, 0);
    EXPECT_EQ(manager->BlendMode, 0);
}

} // namespace
