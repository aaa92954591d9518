// The ship against enemies and bullets, grazing, the ship's death, and the order of the tests in
// a frame.
#include "player/lockedmarker.h"
#include "player/lockonsite.h"
#include "player/playergenerator.h"
#include "player/playershot.h"
#include "player/shoteraser.h"
#include "player/sword.h"
#include "sprites/lightparticle.h"
#include "sprites/pointparticle.h"
#include "sprites/shockwave.h"
#include "tests/enemies/enemykit.h"
#include "tests/shell/collisionkit.h"

#include <string>

namespace {

using collisionkit::CollisionTest;
using collisionkit::MembersOf;

// Adds nothing to the shared fixture and only gives these tests a suite name of their own.
class PlayerTestsTest : public CollisionTest {};

// Ship at (180, 300): hit box (180..181, 306..307), body box (164..196, 284..316).
TEST_F(PlayerTestsTest, HitGrazeTable) {
    enum class tobject { Enemy, Bullet };
    struct tcase {
        const char* name;
        tobject object;
        float x, y;
        std::int32_t scene;
        std::int32_t powerTimer;
        std::int32_t stickY;
        bool dies;
        bool grazes;
        std::int32_t score;
    };
    const std::vector<tcase> cases = {
        {"enemy on the hit box", tobject::Enemy, 180, 306, 1, 0, 0, true, false, 0},
        {"bullet on the hit box", tobject::Bullet, 182, 308, 1, 0, 0, true, false, 0},
        {"bullet touching the hit box", tobject::Bullet, 185, 306, 1, 0, 0, false, true, 0},
        {"bullet on the body", tobject::Bullet, 190, 290, 1, 0, 0, false, true, 0},
        {"bullet on the body, chapter 00", tobject::Bullet, 190, 290, 10, 0, 0, false, true, 10},
        {"enemy on the body, chapter 00", tobject::Enemy, 170, 290, 10, 0, 0, false, true, 10},
        {"bullet touching the body", tobject::Bullet, 200, 290, 10, 0, 0, false, false, 0},
        {"power mode, stick up", tobject::Bullet, 182, 308, 1, 10, -1, false, false, 0},
        {"power mode, stick down", tobject::Bullet, 182, 308, 1, 10, 1, true, false, 0},
        {"endless power, stick up", tobject::Bullet, 182, 308, 1, -1, -1, true, false, 0},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        tplayer* ship = AddShip();
        ship->PowerTimer = c.powerTimer;
        form->Scene = c.scene;
        // Leaves a life to lose, so a death shows up as a generator for the next ship and not as
        // the end of the game.
        form->Lives = 1;
        form->Stick = {0, c.stickY};
        if (c.object == tobject::Enemy)
            AddEnemy(100, c.x, c.y)->HitBox = {-4, -4, 4, 4};
        else
            AddBullet(Make<tsprite>(), c.x, c.y);
        PlayerTests(*form);
        EXPECT_EQ(PlayerList->Count(), c.dies ? 0 : 1);
        // The form keeps its own pointer to the ship, which must be cleared together with the list
        // entry.
        EXPECT_EQ(form->Player == nullptr, c.dies);
        EXPECT_EQ(MembersOf<tplayergenerator>(*Effects).size(), c.dies ? 1u : 0u);
        // Each graze adds four particles; a hit adds none of them.
        EXPECT_EQ(MembersOf<tpointparticle>(*LowEffects).size(), c.grazes ? 4u : 0u);
        EXPECT_EQ(form->Score, c.score);
    }
}

// Which enemies can touch the ship; bullets in any state count.
TEST_F(PlayerTestsTest, WhatTouchesTheShip) {
    // An enemy still kills while it is dying, but not once it is dead, away from depth 0, waiting
    // for its start or marked as having no body contact. Bullets are not filtered by state, so
    // even a dead one that is still listed kills.
    enum class tcond { Alive, Dying, Dead, Deep, NotStarted, NoBodyContact, DeadBullet };
    struct tcase {
        tcond cond;
        bool dies;
    };
    for (const tcase& c : std::vector<tcase>{{tcond::Alive, true},
                                             {tcond::Dying, true},
                                             {tcond::Dead, false},
                                             {tcond::Deep, false},
                                             {tcond::NotStarted, false},
                                             {tcond::NoBodyContact, false},
                                             {tcond::DeadBullet, true}}) {
        SCOPED_TRACE(static_cast<int>(c.cond));
        Reset();
        AddShip();
        if (c.cond == tcond::DeadBullet) {
            AddBullet(Make<tsprite>(), 180, 306)->State = tsprite::Dead;
        } else {
            tenemy* e = AddEnemy(100, 180, 306);
            switch (c.cond) {
            case tcond::Dying: e->State = tsprite::Dying; break;
            case tcond::Dead: e->State = tsprite::Dead; break;
            case tcond::Deep: e->Z = 0.1f; break;
            case tcond::NotStarted: e->StartDelay = 3; break;
            case tcond::NoBodyContact: e->NoBodyContact = 1; break;
            // Alive needs no change to the enemy.
            default: break;
            }
        }
        PlayerTests(*form);
        EXPECT_EQ(PlayerList->Count(), c.dies ? 0 : 1);
    }
}

TEST_F(PlayerTestsTest, OnlyAnAliveShipIsTested) {
    for (std::uint8_t state : {tsprite::Appearing, std::uint8_t{4}}) {
        Reset();
        AddShip()->State = state;
        // Placed right on the hit box, where it would kill a ship that is alive, so the surviving
        // ship is due to its state alone.
        AddBullet(Make<tsprite>(), 180, 306);
        PlayerTests(*form);
        EXPECT_EQ(PlayerList->Count(), 1);
    }
    Reset();
    AddBullet(Make<tsprite>(), 180, 306);
    PlayerTests(*form); // no ship: nothing
    EXPECT_EQ(Effects->Count(), 0);
}

// Several grazes in one frame each count; a hit ends the tests, so later objects neither graze
// nor kill again.
TEST_F(PlayerTestsTest, GrazesAddUpAndAHitStopsTheTests) {
    AddShip();
    // Grazes score only in a scene such as this one, so the sum can be checked: three objects at
    // 10 points give 30, and at four particles each they give 12.
    form->Scene = 10;
    AddEnemy(100, 170, 290)->HitBox = {-4, -4, 4, 4};
    AddBullet(Make<tsprite>(), 190, 290);
    AddBullet(Make<tsprite>(), 190, 310);
    PlayerTests(*form);
    EXPECT_EQ(form->Score, 30);
    EXPECT_EQ(LowEffects->Count(), 12);

    Reset();
    AddShip();
    form->Scene = 10;
    form->Lives = 1;
    // Enemies are tested before bullets. If it were the other way round, the bullet would graze
    // first and leave 10 points and four particles.
    AddEnemy(100, 180, 306)->HitBox = {-4, -4, 4, 4}; // kills
    AddBullet(Make<tsprite>(), 190, 290);              // would graze
    PlayerTests(*form);
    EXPECT_EQ(form->Score, 0);
    EXPECT_EQ(LowEffects->Count(), 0);
    EXPECT_EQ(MembersOf<tplayergenerator>(*Effects).size(), 1u);
}

// Each particle takes two random draws, the speed from 4 to 11 and then the turn from -16 to 15.
// The ship stands at x 180.5 to show that the particles start from a rounded position.
TEST_F(PlayerTestsTest, GrazeDrawsInOrder) {
    AddShip(180.5f, 300.0f);
    AddBullet(Make<tsprite>(), 190, 290);
    enemykit::Stream stream(12, 16);
    PlayerTests(*form);
    const auto dots = MembersOf<tpointparticle>(*LowEffects);
    ASSERT_EQ(dots.size(), 4u);
    for (auto* d : dots) {
        // Each draw has its own statement, because the order in which function arguments are
        // evaluated is not fixed and the draws could change places.
        const std::int32_t speed = stream.Int(8) + 4;
        const std::int32_t turn = stream.Int(32) - 16;
        const TFloatPoint v = RotateVector1024({0.0f, static_cast<float>(speed)}, static_cast<std::int16_t>(turn));
        EXPECT_EQ(d->Velocity.X, v.X);
        EXPECT_EQ(d->Velocity.Y, v.Y);
        EXPECT_EQ(d->X, 180.0f); // rounded to even
        EXPECT_EQ(d->Y, 300.0f);
    }
    // Fails if the graze took more or fewer draws than the loop did.
    EXPECT_TRUE(stream.InStep());
}

// The death: locks and markers, swords and sights taken out, a respawn or the end of the game.
TEST_F(PlayerTestsTest, DeathTable) {
    struct tcase {
        std::int32_t lives;
        std::int32_t scene;
        bool bladeOnly;
        std::int32_t livesAfter;
        bool generator;
        bool endsGame;
    };
    for (const tcase& c : std::vector<tcase>{{2, 1, false, 1, true, false},
                                             {1, 10, true, 0, true, false},
                                             {0, 1, false, -1, false, true}}) {
        SCOPED_TRACE(c.lives);
        Reset();
        tplayer* ship = AddShip();
        form->Lives = c.lives;
        form->Scene = c.scene;
        form->BladeOnly = c.bladeOnly;
        tenemy* e = AddEnemy(400);
        // The lock must really be taken here, or the count of 0 checked later would prove nothing.
        ASSERT_GE(lock->TryLock(e->Serial), 0);
        Effects->Add(Make<tlockedmarker>(e->Serial));
        PlayerWeapons->Add(Make<tlockonsite>());
        PlayerWeapons->Add(Make<tsword>(TPoint{180, 300}, 64, 0, 0, 0));
        // Kept by pointer, so the check below can tell that this very shot is what remains after
        // the sight and the sword are gone.
        tsprite* shot = PlayerWeapons->Add(Make<tplayershot>(180, 200));
        static_cast<void>(ship);
        KillPlayer(*form);
        EXPECT_EQ(form->Lives, c.livesAfter);
        EXPECT_EQ(form->endGames, c.endsGame ? 1 : 0);
        const auto generators = MembersOf<tplayergenerator>(*Effects);
        ASSERT_EQ(generators.size(), c.generator ? 1u : 0u);
        if (c.generator) {
            EXPECT_EQ(generators[0]->BladeOnly, c.bladeOnly ? 1 : 0);
            EXPECT_EQ(generators[0]->UnlimitedPower, 0);
            EXPECT_EQ(generators[0]->Unarmed, c.scene == 10 ? 1 : 0);
        }
        EXPECT_EQ(PlayerList->Count(), 0);
        EXPECT_EQ(form->Player, nullptr);
        EXPECT_EQ(lock->LockCount(), 0);
        EXPECT_TRUE(MembersOf<tlockedmarker>(*Effects).empty());
        // Stops on a wrong count, because the next line reads the first entry.
        ASSERT_EQ(PlayerWeapons->Count(), 1); // the shot flies on
        EXPECT_EQ(PlayerWeapons->Items(0), shot);
        // The burst appears in all three cases, also when the game ends.
        EXPECT_EQ(MembersOf<tshockwave>(*Effects).size(), 1u);
        EXPECT_EQ(MembersOf<tlightparticle>(*Effects).size(), 32u);
    }
}

// Each of the 32 particles draws its speed first and then its direction, which makes 64 draws, and
// the shock wave takes one more at the end.
TEST_F(PlayerTestsTest, DeathDrawsInOrder) {
    AddShip(100.0f, 200.0f);
    form->Lives = 1;
    enemykit::Stream stream(21, 80);
    KillPlayer(*form);
    const auto lights = MembersOf<tlightparticle>(*Effects);
    ASSERT_EQ(lights.size(), 32u);
    for (auto* p : lights) {
        const float r = stream.Single();
        // Speeds run from 6 up to 12; a draw of 0.5 gives 9. The sum is formed in long double and
        // rounded to a float once, which matters because the velocities are compared exactly.
        const float speed = static_cast<float>(r * 6.0L + 6.0L);
        const std::int32_t a = stream.Int(1024);
        // The length is set after the rotation, so rounding in the rotated vector does not change
        // the speed.
        const TFloatPoint v = SetVectorLength(RotateVector1024(UpVector, static_cast<std::int16_t>(a)), speed);
        EXPECT_EQ(p->Velocity.X, v.X);
        EXPECT_EQ(p->Velocity.Y, v.Y);
        EXPECT_EQ(p->Size.Width, 64);
        EXPECT_EQ(p->Size.Height, 64);
        EXPECT_EQ(p->DieTime, 64);
        EXPECT_EQ(p->X, 100.0f);
        EXPECT_EQ(p->Y, 200.0f);
    }
    stream.Skip(1); // the shock wave's own direction
    EXPECT_TRUE(stream.InStep());
    const auto waves = MembersOf<tshockwave>(*Effects);
    ASSERT_EQ(waves.size(), 1u);
    EXPECT_EQ(waves[0]->Width, 768);
    EXPECT_EQ(waves[0]->Sprite, Sprite109);
}

// Within one frame: weapons in list order before player control, the ship after it. A bullet
// cancelled by a weapon is still listed when the ship is tested and kills it.
TEST_F(PlayerTestsTest, OrderWithinAFrame) {
    AddShip();
    form->Lives = 1;
    // One shot with a damage of 10 is enough to kill it, which leaves the second shot without a
    // living target.
    tenemy* e = AddEnemy(10, 180, 100);
    e->ScoreValue = 50;
    tsprite* first = PlayerWeapons->Add(Make<tplayershot>(180, 100));
    tsprite* second = PlayerWeapons->Add(Make<tplayershot>(180, 100));
    for (tsprite* s : {first, second}) {
        s->HitBox = {-4, -4, 4, 4};
        s->Damage = 10;
        // Keeps both shots on the enemy for the whole frame, so the second one misses because the
        // enemy is dead and not because it has moved away.
        s->Velocity = ZeroVector;
    }
    tsprite* bullet = AddBullet(Make<tsprite>(), 180, 306);
    bullet->Persistent = 1;
    // Lies over the bullet and cancels it in the weapon step, before the ship is tested.
    tsprite* eraser = PlayerWeapons->Add(Make<tshoteraser>(180, 306, 16));
    eraser->HitBox = {-8, -8, 8, 8};
    // The burst of the death needs the sprite sheets to be drawn; it is counted and dropped.
    std::size_t generators = 0;
    // Runs inside GameTick, after the ship has been tested. The count has to be taken before the
    // list is emptied, as nothing would be left to count once GameTick returns.
    form->afterPlayerTests = [&] {
        generators = MembersOf<tplayergenerator>(*Effects).size();
        Effects->FreeAll();
    };
    form->GameTick();
    EXPECT_EQ(generators, 1u);
    EXPECT_EQ(e->State, tsprite::Dead); // the first shot killed it
    EXPECT_EQ(form->Score, 50);
    // Both shots lie on the enemy, but score and kill are counted once.
    EXPECT_EQ(form->Kills, 1);
    EXPECT_EQ(PlayerList->Count(), 0); // the cancelled bullet still hit the ship
    EXPECT_EQ(form->Lives, 0);
    // The second shot found the enemy dead and flies on.
    ASSERT_GE(PlayerWeapons->IndexOf(second), 0);
    EXPECT_EQ(second->State, tsprite::Alive);
}

} // namespace
