// What each background sends to the device, from a state where every cached render state is
// unknown, so each state the draw sets shows.
#include "sprites/background.h"
#include "sprites/backgroundball.h"
#include "sprites/backgroundgradation.h"
#include "sprites/scrollvectorcontroler.h"
#include "sprites/vscrollbackgroundflatboard.h"
#include "sprites/vscrollbackgroundslot.h"
#include "sprites/vscrollbackgroundtube.h"

#include "display/lumextexture.h"
#include "support/rand_mt_d5.h"
#include "tests/sprites/backgroundkit.h"

#include <set>
#include <utility>
#include <vector>

namespace {

using namespace platform;
using backgroundkit::RS;
using backgroundkit::SameMatrix;
using Calls = std::vector<std::string>;

// Expected entries of the recorder's call list. Whole lists are compared, so the order of these
// three counts as much as their values.
const std::string kAlphaBlend[] = {RS(D3DRENDERSTATE_ALPHABLENDENABLE, 1), RS(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA),
                                   RS(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA)};
const std::string kOpaque = RS(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
const std::string kZOn = RS(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
const std::string kZOff = RS(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
const std::string kFogOn = RS(D3DRENDERSTATE_FOGENABLE, 1);
const std::string kFogOff = RS(D3DRENDERSTATE_FOGENABLE, 0);
const std::string kKeyOff = RS(D3DRENDERSTATE_COLORKEYENABLE, 0);
const std::string kSolid[] = {RS(D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID), RS(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD)};
const std::string kWire = RS(D3DRENDERSTATE_FILLMODE, D3DFILL_WIREFRAME);
// The same text as kSolid[0], for places where the fill mode is set back without the shade mode
// following it.
const std::string kDeviceSolid = RS(D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID);
const std::string kCullCCW = RS(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
const std::string kCullNone = RS(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
// The 4 is the vertex count: one strip of four vertices makes the two triangles of a quad.
const std::string kStrip = "DP " + std::to_string(D3DPT_TRIANGLESTRIP) + " 4";

Calls Join(std::initializer_list<std::vector<std::string>> parts) {
    Calls out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Calls Repeat(const std::string& s, int n) { return Calls(static_cast<std::size_t>(n), s); }

class Draws : public backgroundkit::BackgroundFixture {
protected:
    void SetUp() override {
        // The kit's setup goes first, because the steps below already need the manager.
        BackgroundFixture::SetUp();
        CameraMatrix = backgroundkit::SomeCamera();
        // Static, so the bytes outlive each single test: the registration is handed a bare pointer
        // and a size.
        static const std::vector<std::uint8_t>& model = backgroundkit::TriangleModel();
        platform::RegisterResource("MODEL", "#9102", model.data(), model.size());
        // The number has to match the "#9102" registered above, the Windows way of writing a
        // numeric resource id as a name.
        modelSlot = manager->AddModel(9102);
        // An empty slot draws nothing, so a failed load is caught here and not later as a puzzling
        // gap in the call list.
        ASSERT_NE(manager->ModelOf(modelSlot), nullptr);
        faceTexture = Picture(9250, 64, 64);
        ASSERT_NE(manager->TextureOf(faceTexture), nullptr);
    }
    IDirectDrawSurface7* Surface(std::int32_t index) const { return manager->TextureOf(index)->Surface; }
    // Changing the perspective moves the view distance in _43: 5 while the sprite is drawn, 10
    // afterwards. A draw that did not switch back would leave every later sprite with the wrong
    // view.
    void ExpectPerspective90Then45() const {
        ASSERT_EQ(recorder->views.size(), 2u);
        EXPECT_EQ(recorder->views.front()._43, 5.0f);
        EXPECT_EQ(recorder->views.back()._43, 10.0f);
        EXPECT_EQ(manager->Perspective, 45);
    }
    // Alpha comes first in the arguments. The ASSERT leaves this helper alone, and the calling
    // test goes on.
    void ExpectMaterial(float a, float r, float g, float b) const {
        ASSERT_EQ(recorder->materials.size(), 1u);
        const D3DCOLORVALUE& d = recorder->materials[0].dcvDiffuse;
        EXPECT_EQ(d.r, r);
        EXPECT_EQ(d.g, g);
        EXPECT_EQ(d.b, b);
        EXPECT_EQ(d.a, a);
    }

    std::int32_t modelSlot = -1;
    std::int32_t faceTexture = -1;
};

TEST_F(Draws, TunnelTexturedOrWireframe) {
    auto tube = Make<tvscrollbackgroundtube>(TVec3{0.0f, -0.6f, 0.0f}, 0.0f, 0.0f);
    tube->Position3D = {0.5f, 20.0f, 3.0f};
    tube->Rotation3D = {0.1f, 0.2f, 0.3f};
    // Both shapes draw the last face, so this one texture shows in either. The three entries at -1
    // leave no TEX entry of their own in the expected calls.
    tube->FaceTextures = {-1, -1, -1, faceTexture};
    D3DMATRIX pose;
    tube->GetPoseMatrix(pose);
    // Pose first, then camera: Direct3D multiplies row vectors from the left, so the left matrix
    // is applied first. Swapped, the tube would turn about the wrong point.
    const D3DMATRIX world = MatrixMultiply(pose, CameraMatrix);
    const Calls head{"VIEW", "PROJ", kOpaque, kZOn, kKeyOff, "MAT"};
    for (std::int32_t shape : {1, 0}) {
        tube->SegmentShape = shape;
        const int faces = shape == 1 ? 4 : 3;
        IsWireframe = 0;
        // Forgets the cached states and empties the recorder too. Without it, states left by the
        // previous draw would be held back as unchanged, and the single world matrix expected
        // below would be one of several.
        ForgetStates();
        tube->Draw();
        EXPECT_EQ(recorder->calls, Join({head, {"TEX"}, {kSolid[0], kSolid[1], kFogOn, "WORLD"},
                                         Repeat(kStrip, faces), {"VIEW", "PROJ"}}))
            << shape;
        EXPECT_EQ(recorder->textures.back(), Surface(faceTexture));
        ExpectMaterial(1, 0, 1, 0);
        ExpectPerspective90Then45();
        ASSERT_EQ(recorder->worlds.size(), 1u);
        EXPECT_TRUE(SameMatrix(recorder->worlds[0], world));
        // The faces are the shared box sides: all four, or the last three.
        const std::span<const D3DVERTEX> expected =
            shape == 1 ? std::span<const D3DVERTEX>(Cube8Vertices) : std::span<const D3DVERTEX>(Cube8SideVertices);
        // Vertices lie in groups of four, so corner 1 of face 2 is entry 9. The byte comparison
        // also covers normals and texture coordinates.
        for (int f = 0; f < faces; ++f)
            for (int k = 0; k < 4; ++k) {
                const D3DVERTEX& got = recorder->primitives[static_cast<std::size_t>(f)].v[static_cast<std::size_t>(k)];
                EXPECT_EQ(std::memcmp(&got, &expected[static_cast<std::size_t>(4 * f + k)], sizeof got), 0);
            }

        IsWireframe = 1;
        ForgetStates();
        tube->Draw();
        // Wireframe goes without texture and fog, and the solid fill is put back before the view,
        // so the next sprite does not inherit the lines.
        EXPECT_EQ(recorder->calls, Join({head, {"TEX 0", kWire, kFogOff, "WORLD"}, Repeat(kStrip, faces),
                                         {kSolid[0], kSolid[1], "VIEW", "PROJ"}}))
            << shape;
    }
}

TEST_F(Draws, SlotCullsStraightOnTheDevicePastTheCache) {
    // The fractions show the rounding: the world matrix is expected at 180 and 241, whole pixels.
    auto slot = Make<tvscrollbackgroundslot>(TFloatPoint{0.0f, 20.0f}, 180.4f, 240.6f);
    slot->ModelSlot = modelSlot;
    const D3DMATRIX world =
        MatrixMultiply(EulerMatrix(0, 0, 0, ScreenToWorldX(180.0f), ScreenToWorldY(241.0f), 0), CameraMatrix);
    const Calls head{"VIEW", "PROJ", kOpaque, kZOn, kFogOn, kKeyOff, "MAT", "TEX 0"};

    ForgetStates();
    slot->Draw();
    EXPECT_EQ(recorder->calls, Join({head, {kSolid[0], kSolid[1], kCullCCW, kCullCCW, "WORLD", "DIP", kCullNone,
                                            "VIEW", "PROJ"}}));
    // The last cull entry sent none to the device while the cache still holds 1, so that call went
    // round the cache. A change that sends it through the manager would fail here.
    EXPECT_EQ(manager->CullMode, 1); // the cache still says counter-clockwise
    ExpectMaterial(1, 0.5f, 0.5f, 0.5f);
    ExpectPerspective90Then45();
    ASSERT_EQ(recorder->worlds.size(), 1u);
    EXPECT_TRUE(SameMatrix(recorder->worlds[0], world));

    // As the game leaves it: the cache at none already.
    IsWireframe = 1;
    ForgetStates();
    // This has to follow ForgetStates, which would wipe the value. With the cache at 0 the list
    // below holds one counter-clockwise entry, where the unknown cache gave two.
    manager->CullMode = 0;
    slot->Draw();
    EXPECT_EQ(recorder->calls, Join({head, {kWire, kCullCCW, "WORLD", "DIP", kCullNone, kSolid[0], kSolid[1],
                                            "VIEW", "PROJ"}}));

    // An empty slot draws nothing but still sets the states.
    IsWireframe = 0;
    slot->ModelSlot = modelSlot + 1;
    ForgetStates();
    slot->Draw();
    // WORLD and DIP are missing, yet culling is still set and taken back, and the perspective is
    // restored.
    EXPECT_EQ(recorder->calls,
              Join({head, {kSolid[0], kSolid[1], kCullCCW, kCullCCW, kCullNone, "VIEW", "PROJ"}}));
}

TEST_F(Draws, BoardIsAnUntexturedQuadAtItsOffsetAndDepth) {
    // The seed makes the run repeatable, but the expected matrix reads offset, turn and depth back
    // from the board, so no particular draw matters.
    Seed(5);
    auto board = Make<tvscrollbackgroundflatboard>(TFloatPoint{0.0f, 8.0f}, 180.3f, 100.0f,
                                                   TFloatColor{0.5f, 1.0f, 0.75f, 0.0f}, 16);
    board->OffsetY = 2.5f;
    board->Rotation3D.X = -0.08f;
    // X is rounded to 180 before the drawn offset is added, so the offset keeps its fraction if it
    // has one. Y is 100 + 2.5 = 102.5 and is not rounded after the sum.
    const D3DMATRIX world = MatrixMultiply(
        EulerMatrix(-0.08f, 0, board->Rotation3D.Z, ScreenToWorldX(static_cast<float>(180 + board->OffsetX)),
                    ScreenToWorldY(102.5f), board->Depth),
        CameraMatrix);
    for (std::uint8_t wire : {0, 1}) {
        IsWireframe = wire; // changes nothing
        ForgetStates();
        board->Draw();
        EXPECT_EQ(recorder->calls, Join({{"VIEW", "PROJ"}, {kAlphaBlend[0], kAlphaBlend[1], kAlphaBlend[2]},
                                         {kZOn, kFogOff, kKeyOff, "MAT", "TEX 0", "WORLD", kStrip, "VIEW", "PROJ"}}));
        ExpectMaterial(1, 1.0f, 0.75f, 0.0f); // alpha 1 whatever the colour says
        ASSERT_EQ(recorder->worlds.size(), 1u);
        EXPECT_TRUE(SameMatrix(recorder->worlds[0], world));
        EXPECT_EQ(std::memcmp(recorder->primitives[0].v.data(), QuadVertices.data(), sizeof QuadVertices), 0);
    }
}

TEST_F(Draws, GradationUsesNoCameraAndVanishesInWireframe) {
    // The plane finds its picture through this global, which is why the texture check below
    // expects this surface.
    Sprite311 = faceTexture;
    auto plane = Make<tbackgroundgradation>();
    for (int i = 0; i < 3; ++i) plane->Move();
    // The field is a float, so the angle is rounded after each of the three steps. A plain 0.015
    // could differ in the last bit.
    EXPECT_EQ(plane->Rotation3D.Z, static_cast<float>(static_cast<float>(static_cast<float>(0.005L) + 0.005L) + 0.005L));
    ForgetStates();
    plane->Draw();
    // No VIEW or PROJ entry: the plane leaves the perspective alone, and its world matrix below is
    // the bare turn without CameraMatrix.
    EXPECT_EQ(recorder->calls, Join({{kAlphaBlend[0], kAlphaBlend[1], kAlphaBlend[2]},
                                     {kZOn, kFogOff, kKeyOff, "MAT", "TEX", "WORLD", kStrip}}));
    EXPECT_EQ(recorder->textures.back(), Surface(faceTexture));
    ExpectMaterial(1, 0, 1, 0);
    ASSERT_EQ(recorder->worlds.size(), 1u);
    EXPECT_TRUE(SameMatrix(recorder->worlds[0], EulerMatrix(0, 0, plane->Rotation3D.Z, 0, 0, 0)));
    // Columns are x, y, z, tu, tv. The rows run top left, top right, bottom left, bottom right,
    // the order a triangle strip needs.
    const float corners[4][5] = {{-6.5f, 6.5f, 0, 0, 0}, {6.5f, 6.5f, 0, 1, 0}, {-6.5f, -6.5f, 0, 0, 1}, {6.5f, -6.5f, 0, 1, 1}};
    for (int k = 0; k < 4; ++k) {
        const D3DVERTEX& v = recorder->primitives[0].v[static_cast<std::size_t>(k)];
        EXPECT_EQ(v.x, corners[k][0]);
        EXPECT_EQ(v.y, corners[k][1]);
        EXPECT_EQ(v.tu, corners[k][3]);
        EXPECT_EQ(v.tv, corners[k][4]);
        EXPECT_EQ(v.nz, -2.0f);
    }
    IsWireframe = 1;
    ForgetStates();
    plane->Draw();
    // The list can be empty because ForgetStates dropped the calls of the first draw. Not even a
    // render state may be set.
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(Draws, BallIsAlwaysAWireframeUnderTheCamera) {
    // The ball takes its model from this global, and without a loaded one there would be no DIP
    // entry to check.
    Model102 = modelSlot;
    auto ball = Make<tbackgroundball>();
    EXPECT_EQ(ball->Position3D.Z, 300.0f);
    ball->Move();
    constexpr long double pi = 3.14159265358979323846264338327950288L;
    // X starts at a quarter turn already rounded to float, then one step of pi/10000 is added and
    // rounded again. Y starts at zero and moves one and a half times as fast.
    EXPECT_EQ(ball->Rotation3D.X, static_cast<float>(static_cast<float>(pi / 2) + pi / 10000));
    EXPECT_EQ(ball->Rotation3D.Y, static_cast<float>(3 * pi / 20000));
    D3DMATRIX pose;
    ball->GetPoseMatrix(pose);
    for (std::uint8_t wire : {0, 1}) {
        IsWireframe = wire;
        ForgetStates();
        ball->Draw();
        // The fill mode is switched right around the model and back to solid without a shade mode
        // entry. The list is the same for both values of IsWireframe, so the ball leaves the
        // device solid even in wireframe mode.
        EXPECT_EQ(recorder->calls,
                  (Calls{kOpaque, kZOff, kFogOff, kKeyOff, "MAT", "TEX 0", "WORLD", kWire, "DIP", kDeviceSolid}));
        ExpectMaterial(1, 0.5f, 0.5f, 0.5f);
        ASSERT_EQ(recorder->worlds.size(), 1u);
        EXPECT_TRUE(SameMatrix(recorder->worlds[0], MatrixMultiply(pose, CameraMatrix)));
    }
}

// ---- the floor ----

class Floor : public Draws {
protected:
    void SetUp() override {
        Draws::SetUp();
        // Replaces the camera that Draws::SetUp has just set, so it has to come after that call.
        // With no camera in the product, the world matrices hold the tile positions directly.
        CameraMatrix = backgroundkit::Identity();
        Sprite250 = faceTexture;
    }
    // The tile centres of the last draw, from the world matrices (identity camera, no turn).
    std::vector<std::pair<float, float>> Tiles() const {
        std::vector<std::pair<float, float>> out;
        // _41 and _42 are the translation of a row-vector matrix, and each tile sets one world
        // matrix, so there is one pair per tile in drawing order.
        for (const D3DMATRIX& m : recorder->worlds) out.emplace_back(m._41, m._42);
        return out;
    }
};

TEST_F(Floor, DrawsTheWalksOfTheGridWithTheirOverlaps) {
    auto floor = Make<tbackground>(TVec3{0.0f, -0.4f, 0.0f}, 0.0f, 0.0f);
    ForgetStates();
    floor->Draw();
    // Columns at 0 and -10, then 0 and 10; in each, rows 0 and 10 upwards, then 10, 0, -10 downwards.
    std::vector<std::pair<float, float>> expected;
    // Four columns of five rows give 20 draws but just nine different tiles: column 0 and rows 0
    // and 10 come up in both walks. Order and repeats are part of the check.
    for (float x : {0.0f, -10.0f, 0.0f, 10.0f})
        for (float y : {0.0f, 10.0f, 10.0f, 0.0f, -10.0f}) expected.emplace_back(x, y);
    EXPECT_EQ(Tiles(), expected);
    Calls tiles;
    // Each tile is a world matrix and a strip. The states are set once before the first tile and
    // not repeated.
    for (int i = 0; i < 20; ++i) tiles.insert(tiles.end(), {"WORLD", kStrip});
    EXPECT_EQ(recorder->calls, Join({{"VIEW", "PROJ", kOpaque, kFogOn, kKeyOff, "TEX", "MAT", kZOn}, tiles,
                                     {"VIEW", "PROJ"}}));
    EXPECT_EQ(recorder->textures.back(), Surface(faceTexture));
    ExpectMaterial(1, 1, 1, 1);
    const D3DVERTEX& corner = recorder->primitives[0].v[0];
    // The tile reaches 5 to each side of its centre, so tiles a pitch of 10 apart meet without a
    // gap.
    EXPECT_EQ(corner.x, -5.0f);
    EXPECT_EQ(corner.y, 5.0f);
    EXPECT_EQ(corner.nz, -1.0f);
}

// Wherever the floor stands within its wrap range, its tiles cover -5..5 on both axes.
TEST_F(Floor, GridCoversTheSquareAroundTheOrigin) {
    // The values sit on and just beside the half pitch of 5, where a walk gains or loses a tile,
    // and close to the wrap at 10.
    const float positions[] = {0.0f, 4.99f, 5.0f, 5.01f, -5.0f, -5.01f, 9.99f, -9.99f, 0.25f};
    auto floor = Make<tbackground>(TVec3{0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    for (float px : positions)
        for (float py : positions) {
            floor->Position3D = {px, py, 0.0f};
            // Tiles reads everything recorded, so without this the tiles of earlier positions
            // would help to cover the square. The states do not matter here, so the cache is left
            // as it is.
            recorder->Clear();
            floor->Draw();
            // Sample the square on a fine lattice; every point lies in some tile.
            const auto tiles = Tiles();
            // 41 points a quarter apart run from -5 to 5 with both ends included, and float holds
            // all of them exactly.
            for (int i = 0; i <= 40; ++i)
                for (int j = 0; j <= 40; ++j) {
                    const float x = -5.0f + 0.25f * static_cast<float>(i), y = -5.0f + 0.25f * static_cast<float>(j);
                    // The bounds include the edges, so a point on the seam between two tiles
                    // counts as covered.
                    bool covered = false;
                    for (const auto& [cx, cy] : tiles)
                        covered = covered || (x >= cx - 5 && x <= cx + 5 && y >= cy - 5 && y <= cy + 5);
                    ASSERT_TRUE(covered) << "floor at " << px << ", " << py << ": point " << x << ", " << y;
                }
            // Limits the work per frame, so a change cannot pass by laying ever more tiles. At the
            // origin the floor takes 20.
            EXPECT_LE(tiles.size(), 36u);
        }
}

TEST_F(Floor, MovesAtTheControllersFactorKeepsItsVelocityAndWraps) {
    auto controller = Make<tscrollvectorcontroler>();
    // The floor reads its factor through this global, so later changes to controller->Factor take
    // effect in its next Move.
    ScrollVectorControler = controller.get();
    controller->Factor = 0.9f;
    const TVec3 v{0.3f, -0.4f, 0.0f};
    auto floor = Make<tbackground>(v, 0.0f, 0.0f);
    floor->Move();
    // The factor scales the step and not the stored velocity. Written back, it would slow the
    // floor further with every frame.
    EXPECT_EQ(std::memcmp(&floor->Velocity3D, &v, sizeof v), 0);
    EXPECT_EQ(floor->Position3D.X, static_cast<float>(static_cast<long double>(0.3f) * 0.9f));
    EXPECT_EQ(floor->Position3D.Y, static_cast<float>(static_cast<long double>(-0.4f) * 0.9f));
    EXPECT_EQ(floor->Position3D.Z, 0.0f);

    // A pitch or more is taken back by one pitch, on each axis apart.
    struct Case {
        // Worked through: 9.5 + 0.5 reaches 10 and wraps to 0, while 9.4 + 0.5 = 9.9 is short of
        // the pitch and stays. The negative pair mirrors this.
        float start, step, after;
    };
    const Case cases[] = {{9.5f, 0.5f, 0.0f}, {9.4f, 0.5f, 9.9f}, {-9.5f, -0.5f, 0.0f}, {-9.4f, -0.5f, -9.9f}};
    controller->Factor = 1.0f;
    for (const Case& c : cases) {
        // Y gets the mirrored values, so both axes wrap in opposite directions within one Move and
        // a mix-up between them would show.
        floor->Velocity3D = {c.step, -c.step, 0.0f};
        floor->Position3D = {c.start, -c.start, 0.0f};
        floor->Move();
        EXPECT_NEAR(floor->Position3D.X, c.after, 1e-6f) << c.start;
        EXPECT_NEAR(floor->Position3D.Y, -c.after, 1e-6f) << c.start;
    }

    // Over a long run at the Enter key's speed, and at a fast one, it stays inside (-10, 10).
    for (float speed : {-0.4f, 9.7f}) {
        // The fast speed of 9.7 is still under the pitch. From below 10 a step ends below 19.7, so
        // taking back one pitch is enough to stay inside.
        floor->Velocity3D = {speed / 3, speed, 0.0f};
        floor->Position3D = {0.0f, 0.0f, 0.0f};
        for (int i = 0; i < 2000; ++i) {
            floor->Move();
            ASSERT_GT(floor->Position3D.X, -10.0f);
            ASSERT_LT(floor->Position3D.X, 10.0f);
            ASSERT_GT(floor->Position3D.Y, -10.0f);
            ASSERT_LT(floor->Position3D.Y, 10.0f);
        }
    }
}

// A position that never reaches the edges (not a number) ends the walks all the same.
TEST_F(Floor, WalksEndForAPositionThatIsNotANumber) {
    auto floor = Make<tbackground>(TVec3{0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    // Every ordered comparison with a NaN is false, so a walk that waits for X to pass an edge
    // would not stop by that test.
    floor->Position3D.X = std::numeric_limits<float>::quiet_NaN();
    floor->Draw();
    EXPECT_GT(recorder->worlds.size(), 0u);
    // The perspective is back at 45, which shows that the draw ran through to its closing step.
    EXPECT_EQ(manager->Perspective, 45);
}

} // namespace
