// The sight, the lock squares and markers, and the lasers' trail as they reach the device.
#include "player/lockedmarker.h"
#include "player/lockonlaser.h"
#include "player/lockonlaser8lock.h"
#include "player/lockonsite.h"
#include "player/lockonsquare.h"
#include "player/player.h"
#include "player/spreadbomb.h"
#include "enemies/enemy.h"
#include "sprites/flare.h"
#include "sprites/triangleparticle3d.h"
#include "tests/player/playerkit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using playerkit::DrawFixture;
using playerkit::GameFixture;
using playerkit::MembersOf;

using SightTest = GameFixture;
using LockSpritesDraw = DrawFixture;

// Direct3D's number for a line strip, where each point joins to the one before, so the four sides
// of a square take five points.
constexpr std::uint32_t kLineStrip = 3;

// Enemies holds the new enemy and the caller only borrows the pointer, which is dead after
// Enemies->FreeAll. Position and hit points are set after the insertion.
tenemy* AddEnemy(float x, float y, std::int32_t hp = 100) {
    tenemy* e = Enemies->Add(Make<tenemy>());
    e->X = x;
    e->Y = y;
    e->HitPoints = hp;
    return e;
}

} // namespace

TEST_F(SightTest, SightFields) {
    auto sight = Make<tlockonsite>();
    EXPECT_EQ(sight->SightAngle, 0);
    EXPECT_EQ(sight->Width, 51);
    EXPECT_EQ(sight->Height, 51);
    // The box is measured from the sight's centre and is smaller than the picture: 36 across
    // against 51.
    EXPECT_EQ(sight->HitBox.Left, -18);
    EXPECT_EQ(sight->HitBox.Top, -18);
    EXPECT_EQ(sight->HitBox.Right, 18);
    EXPECT_EQ(sight->HitBox.Bottom, 18);
    EXPECT_EQ(sight->Invulnerable, -1);
    EXPECT_TRUE(sight->Persistent);
    // Its count never runs down: the shell never consumes the sight.
    for (int i = 0; i < 5; ++i) sight->Move();
    EXPECT_EQ(sight->Invulnerable, -1);
}

TEST_F(SightTest, SightRidesAheadOfTheShipAtItsAngle) {
    tplayer* ship = PlayerList->Add(Make<tplayer>(false, false, false));
    // The test adds no sight of its own; it takes the first one found in PlayerWeapons once the
    // ship exists. The at() throws if there is none.
    tlockonsite* sight = MembersOf<tlockonsite>(*PlayerWeapons).at(0);
    ship->X = 180.25f;
    ship->Y = 400.5f;
    // Angles run 1024 to the turn and 0 points up the screen, where Y shrinks. So 256 is a quarter
    // turn to the right, and 128 is 45 degrees: 100 * 0.7071 gives 70.71 on both axes.
    const struct {
        std::int32_t distance, angle;
        float dx, dy; // offset from the ship, close to
    } cases[] = {{176, 0, 0, -176}, {48, 0, 0, -48}, {224, 0, 0, -224}, {48, 256, 48, 0},
                 {224, 768, -224, 0}, {224, 512, 0, 224}, {100, 128, 70.71f, -70.71f}};
    for (const auto& c : cases) {
        // The distance is read from the ship and the angle from the sight, so both must be set
        // before Move.
        ship->SightDistance = c.distance;
        sight->SightAngle = c.angle;
        sight->Move();
        const TFloatPoint v = RotateVector1024({0.0f, static_cast<float>(c.distance)}, static_cast<std::int16_t>(c.angle));
        // The subtraction runs in the wide type and is rounded to float once, which is what makes
        // an exact comparison possible.
        EXPECT_EQ(sight->X, static_cast<float>(static_cast<ext>(ship->X) - v.X));
        EXPECT_EQ(sight->Y, static_cast<float>(static_cast<ext>(ship->Y) - v.Y));
        // The exact checks above use the same rotation helper as their reference, so a wrong
        // direction in it would pass them. These hand-worked offsets would catch it.
        EXPECT_NEAR(sight->X - ship->X, c.dx, 0.01f) << c.distance << " at " << c.angle;
        EXPECT_NEAR(sight->Y - ship->Y, c.dy, 0.01f) << c.distance << " at " << c.angle;
    }
    // Without a ship the sight stays where it is.
    PlayerList->FreeAll();
    // The ship pointer is dead from here on; only the sight may still be used.
    const float x = sight->X, y = sight->Y;
    sight->Move();
    EXPECT_EQ(sight->X, x);
    EXPECT_EQ(sight->Y, y);
}

TEST_F(LockSpritesDraw, SightDrawsThreeGreenOutlines) {
    auto sight = Make<tlockonsite>();
    // Both coordinates are exact halves, and halves go to the even neighbour: down for 100.5, up
    // for 61.5.
    sight->X = 100.5f; // rounds to 100
    sight->Y = 61.5f;  // rounds to 62
    sight->Draw();
    ASSERT_EQ(recorder->primitives.size(), 3u);
    const struct {
        int grow;
        std::uint32_t colour;
    } outlines[] = {{0, 0xFF00FF00u}, {1, 0x7700FF00u}, {-1, 0x7700FF00u}};
    for (int k = 0; k < 3; ++k) {
        const sheetkit::Primitive& p = recorder->primitives[k];
        EXPECT_EQ(p.type, kLineStrip);
        ASSERT_EQ(p.tl.size(), 5u);
        // Half of 51 is cut to 25, and 140 shifts X alone into screen space. The first outline
        // spans 215 to 265 across and 37 to 87 down; the fainter two lie one pixel outside and one
        // inside it.
        const float x1 = 140 + 100 - 25 - outlines[k].grow, x2 = 140 + 100 + 25 + outlines[k].grow;
        const float y1 = 62 - 25 - outlines[k].grow, y2 = 62 + 25 + outlines[k].grow;
        // Points 0 and 2 of the strip are opposite corners, so these four checks fix the whole
        // square.
        EXPECT_EQ(p.tl[0].sx, x1);
        EXPECT_EQ(p.tl[0].sy, y1);
        EXPECT_EQ(p.tl[2].sx, x2);
        EXPECT_EQ(p.tl[2].sy, y2);
        for (const D3DTLVERTEX& v : p.tl) EXPECT_EQ(v.color, outlines[k].colour);
    }
}

TEST_F(LockSpritesDraw, MarkerSitsOnItsEnemyAndDiesWhenItStopsBeingAlive) {
    // The picture has to be registered before LoadSprite asks for it by number.
    sheetkit::RegisterPicture(108, 64, 64, [](int, int) { return 0x00FF00u; });
    Sprite108 = manager->LoadSprite(108, "SPRITE", 0);
    recorder->Clear();
    // This enemy comes first in the list, so a marker that took the first enemy instead of
    // matching the serial would be drawn in the wrong place.
    tenemy* other = AddEnemy(10.0f, 10.0f);
    tenemy* e = AddEnemy(200.4f, 300.6f);
    auto marker = Make<tlockedmarker>(e->Serial);
    EXPECT_EQ(marker->Width, 32);
    EXPECT_TRUE(marker->Persistent);
    marker->Move();
    marker->Draw();
    ASSERT_EQ(recorder->primitives.size(), 1u);
    const sheetkit::Primitive& p = recorder->primitives[0];
    // X 200.4 rounds to 200 and Y 300.6 to 301, so the corner lands at 317, 281. The right edge at
    // 381 shows that the 64-pixel picture is not squeezed to the marker's Width of 32.
    EXPECT_EQ(p.tl[0].sx, 140.0f + 200 - 23);
    EXPECT_EQ(p.tl[0].sy, 301.0f - 20);
    EXPECT_EQ(p.tl[3].sx, 140.0f + 200 - 23 + 64); // natural size
    EXPECT_EQ(p.tl[0].color >> 24, 255u);
    EXPECT_EQ(marker->State, tsprite::Alive);
    // Draw itself looks at the enemy's state and ends the marker; no Move is needed. Appearing
    // counts as not alive too. The marker is set back to Alive in each round, or the second would
    // start with one already dead.
    for (const std::uint8_t state : {tsprite::Dying, tsprite::Appearing}) {
        e->State = state;
        marker->State = tsprite::Alive;
        recorder->Clear();
        marker->Draw();
        EXPECT_EQ(marker->State, tsprite::Dead);
        EXPECT_TRUE(recorder->primitives.empty());
    }
    static_cast<void>(other);
    // The index belongs to the picture loaded by this test, so it is not left behind for others.
    Sprite108 = -1;
}

TEST_F(LockSpritesDraw, SquaresTurnAndShrinkOntoTheEnemy) {
    tenemy* e = AddEnemy(120.5f, 200.0f); // rounds to 120
    auto square = Make<tlockonsquare>(e->Serial);
    // The square begins its life in Dying: the death count-down is its whole animation, and its
    // size follows the frames that remain.
    EXPECT_EQ(square->State, tsprite::Dying);
    EXPECT_EQ(square->DieTime, 20);
    EXPECT_EQ(square->Width, 512);
    square->Draw();
    ASSERT_EQ(recorder->primitives.size(), 3u);
    ASSERT_EQ(recorder->materials.size(), 3u);
    // The outer and inner outlines differ from the main one by 4 in side length, which is 2 pixels
    // at each edge.
    const float sides[3] = {512, 516, 508};
    const float alphas[3] = {1.0f, 0.5f, 0.5f};
    for (int k = 0; k < 3; ++k) {
        const sheetkit::Primitive& p = recorder->primitives[k];
        EXPECT_EQ(p.type, kLineStrip);
        ASSERT_EQ(p.v.size(), 5u);
        // The corners are centred on the origin in world units with Y pointing up, so the first
        // point is the upper left. The enemy's position enters only through the world matrix
        // checked below.
        const float h = ScreenToWorldSize(sides[k]) / 2;
        EXPECT_EQ(p.v[0].x, -h);
        EXPECT_EQ(p.v[0].y, h);
        EXPECT_EQ(recorder->materials[k].dcvDiffuse.a, alphas[k]);
        EXPECT_EQ(recorder->materials[k].dcvDiffuse.r, 0.0f);
        EXPECT_EQ(recorder->materials[k].dcvDiffuse.g, 1.0f);
    }
    ASSERT_FALSE(recorder->worlds.empty());
    const D3DMATRIX& w = recorder->worlds.back();
    EXPECT_EQ(w._41, static_cast<float>(static_cast<ext>(ScreenToWorldX(120.0f)) + WorldOffset.X));
    EXPECT_EQ(w._42, static_cast<float>(static_cast<ext>(ScreenToWorldY(200.0f)) + WorldOffset.Y));
    // Ten frames on: turned by 1 radian, at half size.
    for (int i = 0; i < 10; ++i) square->Move();
    // Each Move adds a tenth of a radian, and the float sum may miss 1 by a little, hence the
    // tolerance.
    EXPECT_NEAR(square->Rotation3D.Z, 1.0f, 1e-5f);
    recorder->Clear();
    square->Draw();
    ASSERT_EQ(recorder->primitives.size(), 3u);
    // Ten of twenty frames remain: 512 * 10 / 20 = 256.
    EXPECT_EQ(recorder->primitives[0].v[0].y, ScreenToWorldSize(256.0f) / 2);
    // It vanishes after its twenty frames.
    for (int i = 0; i < 9; ++i) square->Move();
    // Ten and nine moves make nineteen, so one frame is still left; the twentieth move ends it.
    EXPECT_EQ(square->State, tsprite::Dying);
    square->Move();
    EXPECT_EQ(square->State, tsprite::Dead);
    // With its enemy gone it draws nothing.
    Enemies->FreeAll();
    recorder->Clear();
    square->Draw();
    EXPECT_TRUE(recorder->primitives.empty());
}

TEST_F(LockSpritesDraw, TrailIsFiveStripsWithOneColourAPointFadingWhileDying) {
    tenemy* e = AddEnemy(180.0f, 470.0f);
    auto laser = Make<tlockonlaser>(180, 240, 0.0f, e->Serial, 0, 0);
    for (int i = 0; i < 4; ++i) laser->Move();
    recorder->Clear();
    laser->Draw();
    ASSERT_EQ(recorder->primitives.size(), 5u);
    // The trail is drawn once in place and once shifted a pixel to each side, which thickens the
    // line. The order matters, as strips are compared by index.
    const TPoint offsets[5] = {{0, 0}, {1, 0}, {-1, 0}, {0, -1}, {0, 1}};
    for (int k = 0; k < 5; ++k) {
        const sheetkit::Primitive& p = recorder->primitives[k];
        EXPECT_EQ(p.type, kLineStrip);
        ASSERT_EQ(p.tl.size(), 48u);
        for (int i = 0; i < 48; ++i) {
            EXPECT_EQ(p.tl[i].sx, static_cast<float>(140 + laser->Trail[i].X + offsets[k].X));
            EXPECT_EQ(p.tl[i].sy, static_cast<float>(laser->Trail[i].Y + offsets[k].Y));
            // Colour belongs to the point, not the strip, so all five copies carry the same 48
            // colours.
            EXPECT_EQ(p.tl[i].color, laser->TrailColours[i]);
        }
    }
    // Half-way through its fade each alpha is halved and rounded, the colour kept.
    laser->Kill();
    for (int i = 0; i < 30; ++i) laser->Move();
    // Thirty moves after Kill must be the middle of the fade for the factor of one half below to
    // hold.
    ASSERT_EQ(laser->DieCount, 30);
    const auto trail = laser->Trail;
    recorder->Clear();
    laser->Draw();
    ASSERT_EQ(recorder->primitives.size(), 5u);
    for (int i = 0; i < 48; ++i) {
        const std::uint32_t c = laser->TrailColours[i];
        // Halves go to the even neighbour in the default rounding mode: alpha 255 gives 127.5 and
        // becomes 128, while 253 gives 126.5 and becomes 126.
        const auto alpha = static_cast<std::uint32_t>(std::nearbyint((c >> 24) * 0.5L));
        EXPECT_EQ(recorder->primitives[0].tl[i].color, (alpha << 24) | (c & 0xFFFFFFu)) << i;
    }
    for (int i = 0; i < 48; ++i) { // drawing leaves the trail alone
        EXPECT_EQ(laser->Trail[i].X, trail[i].X);
        EXPECT_EQ(laser->Trail[i].Y, trail[i].Y);
    }
}

TEST_F(LockSpritesDraw, EightLockHitAddsASpreadBombEveryTime) {
    tenemy* e = AddEnemy(180.0f, 100.0f, 9600);
    // Two bombs are already out, so a limit on bombs in flight would show up as a missing third
    // one.
    PlayerWeapons->Add(Make<tspreadbomb>(10, 10, ZeroVector, 24, 384, Sprite186));
    PlayerWeapons->Add(Make<tspreadbomb>(20, 20, ZeroVector, 24, 384, Sprite186));
    auto laser = Make<tlockonlaser8lock>(180, 400, 0.0f, e->Serial, 7);
    // The laser is placed slightly off its enemy at 180, 100, so the bomb's X of 182 proves that
    // it starts from the laser's rounded position and not from the target's.
    laser->X = 181.5f; // rounds to 182
    laser->Y = 99.5f;  // rounds to 100
    laser->Kill();
    EXPECT_EQ(laser->State, tsprite::Dying);
    // Collected only after Kill, since it is Kill that adds the third bomb.
    const auto bombs = MembersOf<tspreadbomb>(*PlayerWeapons);
    ASSERT_EQ(bombs.size(), 3u);
    EXPECT_EQ(bombs[2]->X, 182.0f);
    EXPECT_EQ(bombs[2]->Y, 100.0f);
    EXPECT_EQ(bombs[2]->BlastSize, 384);
    EXPECT_EQ(bombs[2]->Sprite, Sprite186);
    EXPECT_EQ(bombs[2]->Velocity.X, 0.0f);
    EXPECT_EQ(bombs[2]->Velocity.Y, 0.0f);
    EXPECT_EQ(PlayerWeapons->Items(PlayerWeapons->Count() - 1), bombs[2]); // appended
    // Its hit shows sixteen sparks and no flare.
    EXPECT_EQ(MembersOf<ttriangleparticle3d>(*Effects).size(), 16u);
    EXPECT_TRUE(MembersOf<tflare>(*Effects).empty());
    // Its first collision test finds an empty box: the box comes from its first Draw.
    TRect box;
    // Equal left and right edges give the box no width.
    bombs[2]->GetHitBox(box);
    EXPECT_EQ(box.Left, box.Right);
}
