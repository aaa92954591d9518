// Spears with their generator, and the spread bomb.
#include "player/shoteraser.h"
#include "player/spear.h"
#include "player/speargenerator.h"
#include "player/spreadbomb.h"
#include "sprites/fullscreenfilter.h"
#include "sprites/lightparticle.h"
#include "sprites/shockwave.h"
#include "sprites/effectsupport.h"
#include "tests/player/playerkit.h"

namespace {

using playerkit::DrawFixture;
using playerkit::DrawsTaken;
using playerkit::GameFixture;
using playerkit::MembersOf;
using playerkit::SoundFixture;

// The Enemies list owns the new sprite; the returned pointer is valid only until the list frees
// it. A plain tsprite is enough because a spear generator needs no more from its target than a
// serial and a position.
tsprite* AddEnemy(float x, float y, std::uint8_t state = tsprite::Alive) {
    tsprite* e = Enemies->Add(Make<tsprite>());
    e->X = x;
    e->Y = y;
    e->State = state;
    return e;
}

// ---- generator ----

using SpearGeneratorTest = GameFixture;

// The first enemy is a decoy: a search that took the head of the list instead of matching the
// serial would aim at (10, 10).
TEST_F(SpearGeneratorTest, ThrowsAtTheTargetBySerialOneFrameLater) {
    AddEnemy(10, 10);
    tsprite* target = AddEnemy(180.4f, 100.0f, tsprite::Dying); // any state will do
    Effects->Add(Make<tspeargenerator>(180, 400, 1, target->Serial, 2));
    Effects->Pass(true);
    const auto spears = MembersOf<tspear>(*PlayerWeapons);
    ASSERT_EQ(spears.size(), 1u);
    const tspear* spear = spears[0];
    EXPECT_EQ(spear->TargetSerial, target->Serial);
    EXPECT_EQ(spear->Level, 2);
    EXPECT_EQ(spear->Damage, 1600);
    EXPECT_EQ(spear->X, 180.0f);
    EXPECT_EQ(spear->Y, 400.0f);
    // The target's X of 180.4 counts as 180, so the aim is straight up and the direction (0, -300)
    // is scaled to the spear's speed of 32. With the fraction kept, X would not be exactly 0.
    EXPECT_EQ(spear->Velocity.X, 0.0f);
    EXPECT_EQ(spear->Velocity.Y, -32.0f);
    // The generator is dead but still at index 0, since a list frees dead members only on a later
    // Pass.
    EXPECT_EQ(Effects->Items(0)->State, tsprite::Dead);
}

TEST_F(SpearGeneratorTest, TargetGoneThrowsNothing) {
    tsprite* target = AddEnemy(100, 100);
    // The serial is copied out because target dangles once Enemies is freed, while the generator
    // still holds the number.
    const std::int32_t serial = target->Serial;
    Effects->Add(Make<tspeargenerator>(180, 400, 3, serial, 1));
    Effects->Pass(true);
    Enemies->FreeAll();
    // The delay of 3 runs out on the third Pass, after the enemy has gone. The failed lookup
    // throws nothing, yet the generator still dies, so it cannot linger and retry.
    Effects->Pass(true);
    Effects->Pass(true);
    EXPECT_EQ(Effects->Items(0)->State, tsprite::Dead);
    EXPECT_EQ(PlayerWeapons->Count(), 0);
}

// Thrower and target coincide, so the direction has zero length and cannot be scaled. The throw
// then falls back to full speed along positive X.
TEST_F(SpearGeneratorTest, ATargetOnTheSpotGivesALevelThrow) {
    tsprite* target = AddEnemy(180, 400);
    Effects->Add(Make<tspeargenerator>(180, 400, 1, target->Serial, 3));
    Effects->Pass(true);
    const auto spears = MembersOf<tspear>(*PlayerWeapons);
    ASSERT_EQ(spears.size(), 1u);
    EXPECT_EQ(spears[0]->Velocity.X, 32.0f);
    EXPECT_EQ(spears[0]->Velocity.Y, 0.0f);
    EXPECT_EQ(spears[0]->Damage, 2880);
}

// ---- spear flight ----

using SpearTest = GameFixture;

// Each particle costs four draws, so 1, 4 and 8 particles take 4, 16 and 32. The lists are emptied
// for every row because the counts cover whole lists.
TEST_F(SpearTest, FlightDrawsParticlesAndOneEraserByLevel) {
    const struct {
        int level, draws, particles, halfSide, damage;
    } cases[] = {{1, 4, 1, 16, 640}, {2, 16, 4, 16, 1600}, {3, 32, 8, 32, 2880}};
    for (const auto& c : cases) {
        Effects->FreeAll();
        PlayerWeapons->FreeAll();
        // The spear is held by the test and not added to PlayerWeapons, so that list holds only
        // what the Move lays down.
        auto spear = Make<tspear>(180, 400, TFloatPoint{0, -32}, 0, c.level);
        EXPECT_EQ(spear->Damage, c.damage);
        EXPECT_EQ(DrawsTaken([&] { spear->Move(); }), c.draws) << c.level;
        EXPECT_EQ(MembersOf<tlightparticle>(*Effects).size(), static_cast<std::size_t>(c.particles));
        const auto erasers = MembersOf<tshoteraser>(*PlayerWeapons);
        ASSERT_EQ(erasers.size(), 1u);
        EXPECT_EQ(erasers[0]->HitBox.Right, c.halfSide);
        EXPECT_EQ(erasers[0]->X, 180.0f);
        // The eraser is placed after the step, at 400 - 32 = 368, and not where the spear started.
        EXPECT_EQ(erasers[0]->Y, 368.0f);
    }
}

// Reseeding with the same number replays the stream the spear used. The loop must draw in the
// spear's order, which is Y, speed, turn, then X; a swapped pair would shift every later value.
TEST_F(SpearTest, FlightParticlesFromDrawsInOrder) {
    auto spear = Make<tspear>(100, 300, TFloatPoint{12, -29}, 0, 2);
    Seed(31);
    spear->Move();
    const auto lights = MembersOf<tlightparticle>(*Effects);
    ASSERT_EQ(lights.size(), 4u);
    Seed(31);
    for (int n = 0; n < 4; ++n) {
        // The spear has already moved, to (112, 271), and that is the centre of the scatter.
        // RandomInt(64) gives 0 to 63, so Y lies from 239 to 302. Separate statements keep the
        // draws in order, which C++ does not promise for function arguments.
        const std::int32_t y = spear->RoundY() - 32 + RandomInt(64);
        const float r = RandomSingle();
        const std::int32_t turn = RandomInt(256);
        // The particle follows the flight direction at a speed from 2 up to 4, turned by -128 to
        // 127 units.
        const TFloatPoint v = RotateVector1024(SetVectorLength(spear->Velocity, static_cast<float>(r * 2.0L + 2)),
                                               static_cast<std::int16_t>(turn - 128));
        const std::int32_t x = spear->RoundX() - 32 + RandomInt(64);
        EXPECT_EQ(lights[n]->X, static_cast<float>(x)) << n;
        EXPECT_EQ(lights[n]->Y, static_cast<float>(y)) << n;
        EXPECT_EQ(lights[n]->Velocity.X, v.X) << n;
        EXPECT_EQ(lights[n]->Velocity.Y, v.Y) << n;
        EXPECT_EQ(lights[n]->Width, 64);
        EXPECT_EQ(lights[n]->DieTime, 64);
    }
}

// A hundred steps of 32 take Y from 100 to about -3100. The spear must not mark itself as having
// left the screen, nor die, however far out it gets.
TEST_F(SpearTest, AMissedSpearFliesOnBeyondTheField) {
    auto spear = Make<tspear>(180, 100, TFloatPoint{0, -32}, 0, 1);
    for (int n = 0; n < 100; ++n) spear->Move();
    EXPECT_EQ(spear->State, tsprite::Alive);
    EXPECT_LT(spear->Y, -3000.0f);
    EXPECT_EQ(spear->LeftScreen, 0);
}

// The list picks up members appended while it is walking, so an eraser laid by the spear gets its
// own Move in that Pass and has already used up a frame when first seen.
TEST_F(SpearTest, ErasersAppendedDuringThePassAreMovedInTheSameFrame) {
    PlayerWeapons->Add(Make<tspear>(180, 400, TFloatPoint{0, -32}, 0, 1));
    PlayerWeapons->Pass(true);
    auto erasers = MembersOf<tshoteraser>(*PlayerWeapons);
    ASSERT_EQ(erasers.size(), 1u);
    EXPECT_EQ(erasers[0]->FramesLeft, 1);
    PlayerWeapons->Pass(true);
    erasers = MembersOf<tshoteraser>(*PlayerWeapons);
    // The older eraser is dead but still listed, next to the one laid in this Pass. The next Pass
    // frees one and adds one, so the count holds at two.
    ASSERT_EQ(erasers.size(), 2u);
    EXPECT_EQ(erasers[0]->State, tsprite::Dead);
    PlayerWeapons->Pass(true); // the first is freed
    EXPECT_EQ(MembersOf<tshoteraser>(*PlayerWeapons).size(), 2u);
}

using SpearHitTest = SoundFixture;

TEST_F(SpearHitTest, HitEffectsBySoundLevel) {
    const struct {
        int level;
        const char* sound;
    } cases[] = {{1, "crash"}, {2, "crash"}, {3, "thunder"}};
    for (const auto& c : cases) {
        // A new driver gives each row empty channels, so Played reports only this row's sound.
        // Assigning it destroys the old driver, so SoundDriver has to be pointed at the new one
        // before Kill plays anything.
        driver = std::make_unique<tsonveldriver>(sonvel.get());
        for (const char* key : {"crash", "thunder"})
            ASSERT_TRUE(driver->AddSound(sound.data(), static_cast<std::int32_t>(sound.size()), key));
        SoundDriver = driver.get();
        Effects->FreeAll();
        Overlay->FreeAll();
        form.Shake = 0;
        auto spear = Make<tspear>(180, 200, TFloatPoint{0, -32}, 0, c.level);
        // The 32 draws are two for each of the 16 particles, speed and turn. Seed 8 is used again
        // below to replay them.
        EXPECT_EQ(DrawsTaken([&] { spear->Kill(); }, 8), 32);
        EXPECT_EQ(Played(), std::vector<std::string>{c.sound});
        EXPECT_EQ(form.Shake, 8);
        EXPECT_EQ(spear->State, tsprite::Dying);
        EXPECT_EQ(spear->DieCount, 512);

        const auto flashes = MembersOf<tfullscreenfilter>(*Overlay);
        ASSERT_EQ(flashes.size(), 1u);
        EXPECT_EQ(flashes[0]->FadeDirection, tfullscreenfilter::FadeOut);
        EXPECT_EQ(flashes[0]->Colour, 0xFFFFFF);
        EXPECT_EQ(flashes[0]->Alpha, 0x77);
        EXPECT_EQ(flashes[0]->DieTime, 64);
        const auto waves = MembersOf<tshockwave>(*Effects);
        ASSERT_EQ(waves.size(), 1u);
        EXPECT_EQ(waves[0]->Width, 768);
        EXPECT_EQ(waves[0]->DieTime, 24);
        EXPECT_EQ(waves[0]->Velocity.X, 0.0f);
        EXPECT_EQ(waves[0]->Velocity.Y, 0.0f);
        const auto lights = MembersOf<tlightparticle>(*Effects);
        ASSERT_EQ(lights.size(), 16u);
        Seed(8);
        for (const tlightparticle* l : lights) {
            // Speeds run from 4 to 11, faster than the flight particles. There are no draws for
            // position: the burst starts exactly at the spear.
            const std::int32_t speed = RandomInt(8) + 4;
            const std::int32_t turn = RandomInt(256);
            const TFloatPoint v = RotateVector1024(SetVectorLength({0, -32}, static_cast<float>(speed)),
                                                   static_cast<std::int16_t>(turn - 128));
            EXPECT_EQ(l->Velocity.X, v.X);
            EXPECT_EQ(l->Velocity.Y, v.Y);
            EXPECT_EQ(l->X, 180.0f);
        }

        // Dying, it flies on and still lays erasers.
        spear->Move();
        EXPECT_EQ(spear->Y, 168.0f);
        EXPECT_EQ(spear->DieCount, 511);
        // One eraser in total means that Kill laid none and this Move laid one. That relies on the
        // list being emptied at the end of each row.
        EXPECT_EQ(MembersOf<tshoteraser>(*PlayerWeapons).size(), 1u);
        PlayerWeapons->FreeAll();
    }
}

// ---- spread bomb ----

using BombTest = SoundFixture;

// The side grows evenly to 128, a third of the full 384, over 12 frames: frame k shows 128 * k /
// 12 rounded, so 10.67 gives 11 and 53.33 gives 53. The box values are half sides, so at k = 3 the
// box spans -21 to 21 and reaches beyond the drawn side of 32.
TEST_F(BombTest, GrowthTableWithTheHitBoxOfThePreviousDraw) {
    auto bomb = Make<tspreadbomb>(180, 240, TFloatPoint{0, 0}, 24, 384, 0);
    const int side[12] = {11, 21, 32, 43, 53, 64, 75, 85, 96, 107, 117, 128};
    const int box[11] = {6, 13, 21, 27, 34, 42, 48, 55, 62, 69, 75};
    int previous = 0;
    for (int k = 1; k <= 12; ++k) {
        // The order Move, check, Draw matters: Draw is what updates the hit box, so a check after
        // Draw would see the new box and miss the one-frame lag.
        bomb->Move();
        // Until this frame's Draw, the collision test sees the last Draw's box.
        EXPECT_EQ(bomb->HitBox.Right, previous) << k;
        bomb->Draw();
        EXPECT_EQ(bomb->DrawnSide(), side[k - 1]) << k;
        if (k < 12) {
            EXPECT_EQ(bomb->State, tsprite::Alive) << k;
            EXPECT_EQ(bomb->HitBox.Left, -box[k - 1]) << k;
            EXPECT_EQ(bomb->HitBox.Bottom, box[k - 1]) << k;
        } else {
            // The twelfth frame ends the growth and starts the fade. The box of the eleventh Draw
            // still stands after this Move and is emptied only by the Draw that follows.
            EXPECT_EQ(bomb->State, tsprite::Dying);
            EXPECT_EQ(bomb->HitBox.Right, 0);
        }
        previous = bomb->HitBox.Right;
    }
    EXPECT_EQ(Played(), std::vector<std::string>{"speciallockbomb"});
    EXPECT_EQ(form.Shake, 8);
    // Fading: no box, still growing to the full side.
    for (int j = 1; j <= 24; ++j) {
        // The fade takes 24 frames, during which the side goes from 128 to 384. The bomb is Dying
        // through the 23rd and Dead on the 24th.
        bomb->Move();
        bomb->Draw();
        EXPECT_EQ(bomb->HitBox.Right, 0);
        if (j < 24) {
            EXPECT_EQ(bomb->State, tsprite::Dying) << j;
        }
    }
    EXPECT_EQ(bomb->DrawnSide(), 384);
    EXPECT_EQ(bomb->State, tsprite::Dead);
}

// While dormant, neither Move nor Draw may touch the growth count or the hit box, and the shake
// and the sound wait as well.
TEST_F(BombTest, AStartDelayKeepsTheBombDormant) {
    auto bomb = Make<tspreadbomb>(180, 240, TFloatPoint{0, 0}, 24, 384, 0);
    bomb->StartDelay = 3;
    for (int n = 1; n <= 2; ++n) {
        bomb->Move();
        bomb->Draw();
        EXPECT_EQ(bomb->GrowCount, 12);
        EXPECT_EQ(bomb->HitBox.Right, 0);
    }
    EXPECT_EQ(form.Shake, 0);
    EXPECT_TRUE(Played().empty());
    EXPECT_EQ(bomb->Started, 0);
    // The Move that uses up the delay also starts the bomb and takes the first growth step, so a
    // delay of 3 costs only two idle frames.
    bomb->Move();
    EXPECT_EQ(bomb->Started, 1);
    EXPECT_EQ(bomb->GrowCount, 11);
    EXPECT_EQ(form.Shake, 8);
}

using BombDraw = DrawFixture;

TEST_F(BombDraw, DrawnCentredAtItsSideAndFadingAlpha) {
    auto bomb = Make<tspreadbomb>(100, 200, TFloatPoint{0, 0}, 24, 384, Sprite186);
    bomb->Move();
    bomb->Draw();
    ASSERT_EQ(recorder->primitives.size(), 1u);
    auto v = recorder->primitives[0].tl;
    // The first side is 11 and its half is cut to 5, so the left edge is 95 and the right edge 95
    // + 11 = 106 before the field offset. The odd pixel falls on the right and lower side.
    EXPECT_EQ(v[0].sx, 140.0f + 100 - 5);
    EXPECT_EQ(v[0].sy, 200.0f - 5);
    EXPECT_EQ(v[3].sx, 140.0f + 100 - 5 + 11);
    EXPECT_EQ(v[0].color >> 24, 255u);
    // With the Move above this makes 18: 12 growing and 6 fading. No Draw happens in between, so
    // the fade count depends on Move alone.
    for (int n = 0; n < 17; ++n) bomb->Move(); // 6 fading frames: DieCount 18 of 24
    recorder->Clear();
    bomb->Draw();
    ASSERT_EQ(recorder->primitives.size(), 1u);
    EXPECT_EQ(recorder->primitives[0].tl[0].color >> 24, 191u); // round(0.75 * 255) = round(191.25)
}

// No Move is made first: Draw itself derives the rotation from the velocity, and flight to the
// right gives a quarter turn of -pi / 2.
TEST_F(BombDraw, SpearIsAnOpaqueQuadTurnedToItsFlight) {
    auto spear = Make<tspear>(180, 240, TFloatPoint{32, 0}, 0, 1);
    EXPECT_EQ(spear->Width, 32);
    EXPECT_EQ(spear->Height, 64);
    spear->Draw();
    EXPECT_FLOAT_EQ(spear->Rotation3D.Z, static_cast<float>(-kPi / 2));
    ASSERT_EQ(recorder->primitives.size(), 1u);
    EXPECT_EQ(recorder->textures.back(), SurfaceOfSprite(Sprite211));
    EXPECT_EQ(manager->BlendMode, 2);
    EXPECT_EQ(manager->ColorKeyEnabled, 1);
    EXPECT_EQ(manager->ZEnabled, 0);
    EXPECT_EQ(recorder->materials.back().dcvDiffuse.g, 1.0f);
    const auto& v = recorder->primitives[0].v;
    // The vertices are in world units and still span the full width of 32 along X, so the turn is
    // not worked into them.
    EXPECT_FLOAT_EQ(v[1].x - v[0].x, ScreenToWorldWidth(32));
}

} // namespace
