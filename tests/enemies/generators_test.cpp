// The formation generator, the homing enemy with its creator, the large cube with its creator,
// and the body-contact rule of the enemy base.
#include "enemies/enemy.h"
#include "enemies/enemygenerator.h"
#include "enemies/enemyshot.h"
#include "enemies/sugar.h"
#include "enemies/sugarl.h"
#include "enemies/sugarlcreater.h"
#include "enemies/zab.h"
#include "enemies/zabcreater.h"
#include "sprites/bomb.h"
#include "sprites/lightparticle.h"
#include "tests/enemies/enemykit.h"

#include <cmath>

using namespace enemykit;

namespace {

// Drives enemies and their creators by calling Move by hand and compares where, when and with what
// values new objects appear. The fixture supplies a 360 by 480 field centred on (180, 240), Level
// 0 and fresh object lists. Members spawned while just the creator is moved stay put, so their X
// and Y still show the spawn place. Random results are predicted by a Stream, which seeds the game
// stream when built and so must come directly before the checked call, after any object whose own
// construction draws. InStep takes a word itself, so a Stream needs one word more than the
// expected draws, and a later check needs a new Stream.
class Generators : public EnemyFixture {};

// Contact needs four things at once: state 0 or 1, Z exactly 0, Age not below StartDelay, and
// NoBodyContact clear. The rows after the first two mostly break one condition of the first row;
// with StartDelay 5, Age 4 fails and Age 5 already passes, so the delay ends on the equal frame.
TEST_F(Generators, CanTouchPlayerTable) {
    struct Case {
        std::uint8_t state;
        float z;
        std::int32_t startDelay, age;
        std::uint8_t noBody;
        bool touches;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, true},  {1, 0, 0, 0, 0, true},     {2, 0, 0, 0, 0, false}, {3, 0, 0, 0, 0, false},
        {0, 0.05f, 0, 0, 0, false}, {0, -0.01f, 0, 0, 0, false}, {0, 0, 5, 4, 0, false}, {0, 0, 5, 5, 0, true},
        {0, 0, 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        tenemy e;
        e.State = c.state;
        e.Z = c.z;
        e.StartDelay = c.startDelay;
        e.Age = c.age;
        e.NoBodyContact = c.noBody;
        EXPECT_EQ(e.CanTouchPlayer(), c.touches) << int(c.state) << " " << c.z << " " << c.age << " " << int(c.noBody);
    }
}

struct Member {
    // The number of the generator's Move on which the member appears, its spawn place in field
    // pixels, and the MoveType it must carry.
    int frame, x, y, type;
};

TEST_F(Generators, FormationPatterns) {
    struct Case {
        std::int32_t pattern;
        std::vector<Member> members;
        int deathFrame; // -1: never
        bool persistent, entering;
    };
    std::vector<Member> ring4, ring5;
    for (int i = 0; i < 6; ++i) {
        // Angles count 1024 to the full turn. The ring starts 240 pixels left of the centre and
        // advances 102 units a member, so six members span 510 units, just under half a circle: i
        // = 0 gives (-60, 240) and i = 5 gives (420, 237).
        const TFloatPoint p = RotateVector1024({-240.0f, 0.0f}, static_cast<std::int16_t>(102 * i));
        const int x = static_cast<int>(std::llrint(180.0L + p.X)), y = static_cast<int>(std::llrint(240.0L + p.Y));
        ring4.push_back({1, x, y, 4});
        ring5.push_back({1, x, y, 5});
    }
    // The documented places of the ring.
    const int places[6][2] = {{-60, 240}, {-15, 99}, {105, 12}, {252, 11}, {373, 97}, {420, 237}};
    // The expected ring comes from RotateVector1024 itself, so a wrong direction or scale there
    // could pass unnoticed. These literal places pin it down independently, with one pixel of room
    // for rounding.
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(ring4[i].x, places[i][0], 1);
        EXPECT_NEAR(ring4[i].y, places[i][1], 1);
    }
    // Patterns come in mirrored pairs. Pattern 0 places a member every 8 frames, 93 pixels further
    // right, and 1 runs the same places backwards; 2 climbs 13 right and 51 up every 24 frames,
    // and 3 uses 359 - x. Patterns 4 to 7 make all their members on the first Move. A generator
    // dies on the Move that makes its last member, while pattern 8 makes nothing and stays alive.
    const Case cases[] = {
        {0, {{8, 44, 0, 0}, {16, 137, 0, 0}, {24, 230, 0, 0}, {32, 323, 0, 0}}, 32, false, false},
        {1, {{8, 323, 0, 0}, {16, 230, 0, 0}, {24, 137, 0, 0}, {32, 44, 0, 0}}, 32, false, false},
        {2, {{24, 0, 464, 2}, {48, 13, 413, 2}, {72, 26, 362, 2}, {96, 39, 311, 2}}, 96, false, false},
        {3, {{24, 359, 464, 3}, {48, 346, 413, 3}, {72, 333, 362, 3}, {96, 320, 311, 3}}, 96, false, false},
        {4, ring4, 1, true, false},
        {5, ring5, 1, true, false},
        {6, {{1, -8, -120, 6}, {1, 56, -152, 6}, {1, 120, -184, 6}}, 1, false, true},
        {7, {{1, 368, -120, 7}, {1, 304, -152, 7}, {1, 240, -184, 7}}, 1, false, true},
        {8, {}, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        // Members are counted from the start of the list, so leftovers of the previous pattern
        // would be taken for members of this one.
        Enemies->FreeAll();
        Effects->FreeAll();
        // Two words are enough: one for MemberValue, drawn during construction, and one for
        // InStep.
        Stream s(40 + c.pattern, 2);
        auto* g = Effects->Add(Make<tenemygenerator>(5, 6, TFloatPoint{1.0f, 0.0f}, c.pattern, 300));
        EXPECT_EQ(g->MemberValue, s.Int(2));
        EXPECT_TRUE(s.InStep());
        const std::int32_t value = g->MemberValue;
        size_t made = 0;
        int died = -1;
        for (int f = 1; f <= 120; ++f) {
            const bool wasDead = g->State == tsprite::Dead;
            g->Move();
            // Only the change to Dead is recorded, so died holds the frame of death itself.
            if (!wasDead && g->State == tsprite::Dead) died = f;
            auto sugars = Members<tsugar>(*Enemies);
            // A Move may add several members or none. The cursor made carries over between frames,
            // so a member is checked once, on the frame it first shows up, which is what makes the
            // comparison with m.frame meaningful.
            for (; made < sugars.size(); ++made) {
                ASSERT_LT(made, c.members.size());
                const Member& m = c.members[made];
                const tsugar* e = sugars[made];
                EXPECT_EQ(f, m.frame) << made;
                EXPECT_EQ(e->X, static_cast<float>(m.x)) << made;
                EXPECT_EQ(e->Y, static_cast<float>(m.y)) << made;
                EXPECT_EQ(e->MoveType, m.type);
                EXPECT_EQ(e->ScoreValue, 300);
                EXPECT_EQ(e->EnemyValue, value);
                EXPECT_EQ(e->Persistent, c.persistent ? 1 : 0);
                EXPECT_EQ(e->Entering, c.entering ? 1 : 0);
                if (c.entering) {
                    EXPECT_EQ(e->Drag96, 1);
                }
            }
            // The exit comes after the member scan because the last member and the generator's
            // death fall on the same Move; leaving earlier would miss that member.
            if (g->State == tsprite::Dead) break;
        }
        EXPECT_EQ(made, c.members.size());
        EXPECT_EQ(died, c.deathFrame);
    }
}

TEST_F(Generators, ZabConstructionAppearsAndAims) {
    Stream s(60, 3);
    auto* z = Enemies->Add(Make<tzab>(100, 100, 4));
    EXPECT_EQ(Bits(z->Rotation3D.X), Bits(s.Single()));
    EXPECT_EQ(Bits(z->Rotation3D.Y), Bits(s.Single()));
    EXPECT_TRUE(s.InStep());
    EXPECT_EQ(z->State, tsprite::Appearing);
    EXPECT_EQ(z->SmallFry, 1);
    EXPECT_EQ(z->DieTime, 1);
    AddPlayer(100, 400);
    for (int f = 1; f < 60; ++f) {
        Frame(*Enemies);
        ASSERT_EQ(z->State, tsprite::Appearing) << f;
        ASSERT_FALSE(z->CanTouchPlayer());
    }
    Frame(*Enemies);
    EXPECT_EQ(z->State, tsprite::Alive);
    EXPECT_EQ(Bits(z->Velocity.Y), Bits(0.5f));
    EXPECT_EQ(z->Velocity.X, 0.0f);
    EXPECT_EQ(z->Boost104, 1);
    EXPECT_TRUE(z->CanTouchPlayer());
    // 4 % a frame until the speed reaches 2.
    int frames = 0;
    // From 0.5 the speed is 0.5 * 1.04^35 = 1.97 after 35 frames and 2.05 after 36, and Boost104
    // clears in the frame that reaches 2. The bound of 100 keeps a boost that never ends from
    // hanging the run.
    while (z->Boost104 && frames < 100) {
        Frame(*Enemies);
        ++frames;
    }
    EXPECT_GE(VectorLength(z->Velocity), 2.0f);
    EXPECT_EQ(frames, 36);
}

TEST_F(Generators, ZabWithoutAShipFallsStraightDown) {
    auto z = Make<tzab>(100, 100, 0);
    // Calling Activate directly skips the 60 frames of appearing. With PlayerList empty there is
    // nothing to aim at, and the same speed of 0.5 goes straight down.
    z->Activate();
    EXPECT_EQ(z->Velocity.X, 0.0f);
    EXPECT_EQ(z->Velocity.Y, 0.5f);
}

TEST_F(Generators, ZabShootsEverySixtyFramesWithItsKind) {
    AddPlayer(300, 470);
    for (std::int32_t kind : {0, 1}) {
        SCOPED_TRACE(kind);
        Enemies->FreeAll();
        EnemyBullets->FreeAll();
        auto* z = Enemies->Add(Make<tzab>(20, 20, 0));
        z->ShotKind = kind;
        z->Velocity = {0, 0};
        std::vector<int> fired;
        for (int f = 1; f <= 130; ++f) {
            const std::int32_t before = EnemyBullets->Count();
            z->Move();
            // On becoming alive the zab would set off towards the ship and gain speed. Clearing
            // both after each Move keeps its distance to the ship large, so the firing frames
            // depend on the clock alone.
            z->Velocity = {0, 0}; // keep it in place
            z->Boost104 = 0;
            if (EnemyBullets->Count() > before) fired.push_back(f);
        }
        EXPECT_EQ(fired, kind == 1 ? std::vector<int>({60, 120}) : std::vector<int>());
    }
}

// The distance test comes before the draw: at 100 pixels nothing is fired and no word is taken, at
// 128 one shot costs one word. Both zabs are built before their Stream because construction draws
// two words of its own.
TEST_F(Generators, ZabShootTakesNoDrawNearTheShip) {
    AddPlayer(100, 200);
    auto z = Make<tzab>(100, 100, 0);
    Stream s(5, 3);
    z->ZabShoot(); // 100 pixels: too near
    EXPECT_TRUE(s.InStep());
    auto far = Make<tzab>(100, 72, 0); // 128 pixels
    Stream t(6, 3);
    far->ZabShoot();
    const float r = t.Single();
    EXPECT_TRUE(t.InStep());
    auto shots = Members<tenemyshot>(*EnemyBullets);
    ASSERT_EQ(shots.size(), 1u);
    // The ship is straight below, so Y holds the whole speed, from 2.2 up to 4.4. The sum is
    // formed in long double and rounded to float once; rounding in between could change the last
    // bit.
    EXPECT_EQ(Bits(shots[0]->Velocity.Y), Bits(Single(2.2L + 2.2L * r)));
}

// Level 0 places a zab every 4 Moves, 64 units (22.5 degrees) apart; level 1 takes 8 Moves and 128
// units (45 degrees). At level 1 the third zab is therefore 256 units round, directly right of the
// centre.
TEST_F(Generators, ZabRingTurnsClockwiseAtRadius224) {
    for (std::int32_t level : {0, 1}) {
        SCOPED_TRACE(level);
        Level = level;
        Enemies->FreeAll();
        auto* c = Effects->Add(Make<tzabcreater>(0));
        c->Limit = 4;
        c->ShotKind = 1;
        c->Score = 250;
        const int interval = level == 0 ? 4 : 8, step = level == 0 ? 64 : 128;
        std::vector<int> frames;
        // Only Move is called, not a pass over the list, so the dead creator is not freed and its
        // State can still be read after the loop.
        for (int f = 1; f <= 40 && c->State != tsprite::Dead; ++f) {
            const std::int32_t before = Enemies->Count();
            c->Move();
            if (Enemies->Count() > before) frames.push_back(f);
        }
        EXPECT_EQ(frames, std::vector<int>({interval, 2 * interval, 3 * interval, 4 * interval}));
        EXPECT_EQ(c->State, tsprite::Dead); // in the frame of the fourth
        auto zabs = Members<tzab>(*Enemies);
        ASSERT_EQ(zabs.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            const TFloatPoint p = RotateVector1024({0.0f, -224.0f}, static_cast<std::int16_t>(step * i));
            EXPECT_EQ(zabs[i]->X, static_cast<float>(std::llrint(180.0L + p.X)));
            EXPECT_EQ(zabs[i]->Y, static_cast<float>(std::llrint(240.0L + p.Y)));
            // Rounding shifts X and Y by at most 0.5 each, which moves a place by at most 0.71
            // pixels; 0.8 allows for just that.
            EXPECT_NEAR(std::hypot(zabs[i]->X - 180.0, zabs[i]->Y - 240.0), 224.0, 0.8);
            EXPECT_EQ(zabs[i]->ScoreValue, 250);
            EXPECT_EQ(zabs[i]->ShotKind, 1);
        }
        // Clockwise on the screen: from the top towards the right.
        EXPECT_GT(zabs[1]->X, zabs[0]->X);
        Effects->FreeAll();
    }
}

TEST_F(Generators, ZabRandomPlacesDrawYThenX) {
    Level = 0;
    auto c = Make<tzabcreater>(1);
    // Six Moves make nothing, and the seventh places the first zab. The Stream is built between
    // them so that its first word is the first one that zab takes.
    for (int f = 1; f < 7; ++f) c->Move();
    EXPECT_EQ(Enemies->Count(), 0);
    Stream s(17, 8);
    c->Move();
    // The order of these two statements is the point: Y takes the first word and X the second. Y
    // lies in 20 to 479 and X in 20 to 359, so neither falls within 20 pixels of the top or left
    // edge.
    const std::int32_t y = 20 + s.Int(460);
    const std::int32_t x = 20 + s.Int(340);
    s.Skip(2); // the zab's own construction
    EXPECT_TRUE(s.InStep());
    auto zabs = Members<tzab>(*Enemies);
    ASSERT_EQ(zabs.size(), 1u);
    EXPECT_EQ(zabs[0]->X, static_cast<float>(x));
    EXPECT_EQ(zabs[0]->Y, static_cast<float>(y));
    EXPECT_EQ(zabs[0]->ScoreValue, 100);
}

// With no Limit set, the creator ends by age: 659 Moves leave it alive and the 660th, equal to
// LifeLimit, kills it.
TEST_F(Generators, ZabCreatorWithoutLimitEndsAtItsLifeLimit) {
    auto* c = Effects->Add(Make<tzabcreater>(0));
    c->LifeLimit = 660;
    for (int f = 1; f < 660; ++f) c->Move();
    EXPECT_EQ(c->State, tsprite::Alive);
    c->Move();
    EXPECT_EQ(c->State, tsprite::Dead);
}

TEST_F(Generators, LargeCubeDirectedEntry) {
    for (std::int32_t dir = 0; dir <= 8; ++dir) {
        SCOPED_TRACE(dir);
        Stream s(30 + dir, 2);
        auto e = Make<tsugarl>(tsugarl::Directed{}, dir, 10, 20, 160);
        EXPECT_EQ(e->DieTime, 16 + s.Int(16));
        EXPECT_TRUE(s.InStep());
        // Directions go clockwise from straight up in steps of 45 degrees at speed 10, so 3 heads
        // right and down; 8 stands still.
        const TFloatPoint v = dir < 8 ? RotateVector1024({0.0f, -10.0f}, static_cast<std::int16_t>(128 * dir))
                                      : TFloatPoint{0.0f, 0.0f};
        EXPECT_EQ(Bits(e->Velocity.X), Bits(v.X));
        EXPECT_EQ(Bits(e->Velocity.Y), Bits(v.Y));
        EXPECT_EQ(e->HitPoints, 160);
        EXPECT_EQ(e->MaxHitPoints, 160);
        EXPECT_EQ(e->ScoreValue, 5000);
        EXPECT_EQ(e->MaxImpulse, 6.0f);
        EXPECT_EQ(e->Entering, 1);
        EXPECT_EQ(e->CubeSize, 26);
        EXPECT_EQ(e->SmallFry, 0);
    }
}

// In this entry the place and velocity passed in have no effect: the cube starts at x = -26 or
// 385, equally far outside columns 0 and 359, and moves inwards. The two seeds make the first word
// choose either corner. The four draws must stay in this order, as each expected value reads the
// next word.
TEST_F(Generators, LargeCubeFromCornerDrawsInOrder) {
    for (std::int32_t seed : {SeedWhereFirst(2, 0), SeedWhereFirst(2, 1)}) {
        Stream s(seed, 5);
        auto e = Make<tsugarl>(tsugarl::FromCorner{}, 99, 99, TFloatPoint{9.0f, 9.0f}, 1, 2);
        const std::int32_t corner = s.Int(2);
        EXPECT_EQ(e->Direction, corner);
        EXPECT_EQ(e->EnemyValue, s.Int(2));
        EXPECT_EQ(e->AnimInterval, 10 + s.Int(50));
        EXPECT_EQ(e->DieTime, 16 + s.Int(16));
        EXPECT_TRUE(s.InStep());
        EXPECT_EQ(e->X, corner == 0 ? -26.0f : 385.0f);
        EXPECT_EQ(e->Y, -51.0f);
        EXPECT_EQ(e->Velocity.X, corner == 0 ? 4.0f : -4.0f);
        EXPECT_EQ(e->Velocity.Y, 5.0f);
        EXPECT_EQ(e->MaxImpulse, 4.0f);
        EXPECT_EQ(e->HitPoints, 640);
    }
}

TEST_F(Generators, LargeCubeBurstAndExit) {
    for (std::int32_t level : {0, 1}) {
        SCOPED_TRACE(level);
        Level = level;
        Enemies->FreeAll();
        EnemyBullets->FreeAll();
        AddPlayer(180, 460);
        auto* e = Enemies->Add(Make<tsugarl>(tsugarl::Directed{}, 3, 100, 100, 160));
        int f = 0;
        while (e->Step == 0 && f < 500) e->Move(), ++f;
        ASSERT_EQ(e->Step, 1);
        // Entry slows the cube down, and the step to firing comes once the speed is below 0.4.
        EXPECT_LT(VectorLength(e->Velocity), 0.4f);
        const int interval = level == 0 ? 4 : 8, burst = level == 0 ? 30 : 15;
        // Every Step-1 frame draws the speed; a firing frame also the turn.
        int frames = 0, shots = 0;
        while (e->Step == 1 && frames < 1000) {
            // Age advances inside Move, so the value that decides about firing is worked out
            // beforehand. The Stream is seeded anew each frame because the InStep below uses up a
            // word.
            const int age = e->Age + 1;
            Stream s(1000 + frames, 3);
            e->Move();
            const float r = s.Single();
            if (age % interval == 0) {
                // The turn runs from -192 to 191, about 67.5 degrees to either side of the ship.
                // The speed word is read first even on frames without a shot.
                const std::int32_t turn = s.Int(384) - 192;
                ++shots;
                auto bullets = Members<tenemyshot>(*EnemyBullets);
                ASSERT_EQ(bullets.size(), static_cast<size_t>(shots));
                const tenemyshot* b = bullets.back();
                EXPECT_EQ(b->X, static_cast<float>(e->RoundX() - 8));
                const TFloatPoint aim = SetVectorLength(
                    {static_cast<float>(180 - e->RoundX()), static_cast<float>(460 - e->RoundY())},
                    Single(1.5L + 3.0L * r));
                const TFloatPoint v = RotateVector1024(aim, static_cast<std::int16_t>(turn));
                EXPECT_EQ(Bits(b->Velocity.X), Bits(v.X));
                EXPECT_EQ(Bits(b->Velocity.Y), Bits(v.Y));
            }
            EXPECT_TRUE(s.InStep());
            ++frames;
        }
        EXPECT_EQ(shots, burst);
        EXPECT_EQ(e->ShotCount, burst);
        EXPECT_EQ(e->Step, 2);
        EXPECT_EQ(e->Velocity.X, -0.5f * static_cast<float>(1)); // direction 3: to the left
        EXPECT_EQ(e->Velocity.Y, 0.25f);
        e->Move();
        EXPECT_EQ(Bits(e->Velocity.X), Bits(Single(-0.5L * static_cast<long double>(1.02f))));
        // The next level adds its own ship; the old one would otherwise remain in front of it in
        // PlayerList.
        PlayerList->FreeAll();
    }
}

TEST_F(Generators, LargeCubeClockStandsStillWhileKnockedBack) {
    auto* e = Enemies->Add(Make<tsugarl>(tsugarl::Directed{}, 5, 200, 100, 160));
    e->Step = 1;
    e->Velocity = {0, 0};
    for (int f = 0; f < 3; ++f) e->Move();
    const std::int32_t age = e->Age;
    e->Push({20.0f, 0.0f}, 0);
    int frames = 0;
    while ((e->Impulse.X != 0 || e->Impulse.Y != 0) && frames < 200) {
        Stream s(3, 2);
        e->Move();
        // While any impulse is left after Move, the cube neither ages nor draws. The Move in which
        // it reaches zero is excluded here because that one already counts as a normal frame.
        if (e->Impulse.X != 0 || e->Impulse.Y != 0) {
            EXPECT_EQ(e->Age, age);
            EXPECT_TRUE(s.InStep()); // no speed draw while knocked back
        }
        ++frames;
    }
    EXPECT_GT(frames, 10);
    EXPECT_EQ(e->Age, age + 1); // the frame the impulse died out counts
    EXPECT_EQ(e->ShotCount, 1); // Age 4 is a firing frame; without a ship only the count goes on
}

TEST_F(Generators, LargeCubeVanishLightsSoundAndExplosion) {
    auto e = Make<tsugarl>(tsugarl::Directed{}, 5, 200, 100, 160);
    e->Velocity = {1, 1};
    Stream s(8, 40);
    e->Vanish();
    auto lights = Members<tlightparticle>(*Effects);
    ASSERT_EQ(lights.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        // Speed and angle are read into locals, since C++ does not fix the order in which function
        // arguments are evaluated; drawing inside the call could swap the two words. Speeds run
        // from 2 to 6.
        const float r = s.Single();
        const std::int32_t a = s.Int(1024);
        const TFloatPoint v =
            RotateVector1024(SetVectorLength(UpVector, Single(2 + 4.0L * r)), static_cast<std::int16_t>(a));
        EXPECT_EQ(Bits(lights[i]->Velocity.X), Bits(v.X));
        EXPECT_EQ(Bits(lights[i]->Velocity.Y), Bits(v.Y));
        EXPECT_EQ(lights[i]->DieTime, 17);
        EXPECT_EQ(lights[i]->Width, 32);
    }
    EXPECT_TRUE(s.InStep());
    auto bombs = Members<tbomb>(*Effects);
    ASSERT_EQ(bombs.size(), 1u);
    // The explosion is added after the 16 lights. It takes over the cube's velocity unchanged here
    // because ExplosionOffset is zero.
    EXPECT_EQ(Effects->Items(16), bombs[0]);
    EXPECT_EQ(bombs[0]->Width, 512);
    EXPECT_EQ(bombs[0]->Velocity.X, 1.0f);
}

TEST_F(Generators, LargeCubeCreatorSendsThreeFromTheCorner) {
    for (std::int32_t kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        Enemies->FreeAll();
        auto* c = Effects->Add(Make<tsugarlcreater>(kind));
        std::vector<int> frames;
        int died = -1;
        for (int f = 1; f <= 80 && c->State != tsprite::Dead; ++f) {
            const std::int32_t before = Enemies->Count();
            c->Move();
            if (Enemies->Count() > before) frames.push_back(f);
            if (c->State == tsprite::Dead) died = f;
        }
        if (kind == 2) {
            EXPECT_TRUE(frames.empty());
            EXPECT_EQ(died, 1);
            continue;
        }
        EXPECT_EQ(frames, std::vector<int>({20, 40, 60}));
        EXPECT_EQ(died, 60);
        auto cubes = Members<tsugarl>(*Enemies);
        ASSERT_EQ(cubes.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            // The outermost place comes first. For kind 0 the cubes start at (-122, 26), (-71,
            // -38) and (-20, -102); kind 1 mirrors x about 180, giving 482, 431 and 380.
            // Directions 3 and 5 lead them down into the field from the left and right.
            const int m = 2 - i;
            EXPECT_EQ(cubes[i]->X, static_cast<float>(kind == 0 ? 180 - 200 - 51 * m : 180 + 200 + 51 * m));
            EXPECT_EQ(cubes[i]->Y, static_cast<float>(64 * m - 102));
            EXPECT_EQ(cubes[i]->Direction, kind == 0 ? 3 : 5);
            EXPECT_EQ(cubes[i]->HitPoints, 160);
        }
        Effects->FreeAll();
    }
}

} // namespace
