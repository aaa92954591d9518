// The player's weapons against enemies and bullets: what each weapon reaches, which enemy takes
// the hit, damage, scoring, kill counts, the gauge, locks, blade wear and bullet cancel.
#include "enemies/enemyshot.h"
#include "enemies/spreadbombshot.h"
#include "player/bladewave.h"
#include "player/lockedmarker.h"
#include "player/lockonlaser.h"
#include "player/lockonsite.h"
#include "player/lockonsquare.h"
#include "player/magazine.h"
#include "player/playerinvisibleshot.h"
#include "player/playershot.h"
#include "player/shoteraser.h"
#include "player/spear.h"
#include "player/spreadbomb.h"
#include "sprites/digitalnumber.h"
#include "sprites/fullscreenfilter.h"
#include "sprites/lightparticle.h"
#include "sprites/pointparticle.h"
#include "sprites/shockwave2d.h"
#include "sprites/triangleparticle.h"
#include "sprites/triangleparticle3d.h"
#include "display/s_mathpack.h"
#include "tests/enemies/enemykit.h"
#include "tests/shell/collisionkit.h"

#include <string>

namespace {

using collisionkit::CollisionTest;
using collisionkit::MembersOf;

// The tables below name a weapon by one of these kinds, AddKind builds the sprite for it and Name
// labels the failing row. Other stands for a plain tsprite that is none of the weapon classes, so
// it exercises what WeaponTests does with a sprite it has no special rule for.
enum class tkind { Shot, Blade, Eraser, Bomb, Spear, Laser, Sight, Other };

const char* Name(tkind k) {
    switch (k) {
    case tkind::Shot: return "shot";
    case tkind::Blade: return "blade";
    case tkind::Eraser: return "eraser";
    case tkind::Bomb: return "bomb";
    case tkind::Spear: return "spear";
    case tkind::Laser: return "laser";
    case tkind::Sight: return "sight";
    case tkind::Other: return "other";
    }
    return "?";
}

// Adds a weapon factory to the shared collision fixture. Tests that loop over a table call Reset
// before each row, so locks, effects, score and sprites of one row cannot leak into the next.
class WeaponTestsTest : public CollisionTest {
protected:
    // A weapon of kind k over (180, 100) aimed (spears, lasers) at target.
    tsprite* AddKind(tkind k, std::int32_t target, std::int32_t slot = 3) {
        switch (k) {
        case tkind::Shot: return AddWeapon(Make<tplayershot>(180, 100));
        case tkind::Blade: return AddWeapon(Make<tplayerinvisibleshot>(180, 100, 8, 8, 10, TFloatPoint{0, -1}));
        case tkind::Eraser: return AddWeapon(Make<tshoteraser>(180, 100, 8));
        case tkind::Bomb: return AddWeapon(Make<tspreadbomb>(180, 100, ZeroVector, 24, 64, 0));
        case tkind::Spear: return AddWeapon(Make<tspear>(180, 100, TFloatPoint{0, -8}, target, 1));
        case tkind::Laser: {
            auto* l = AddWeapon(Make<tlockonlaser>(180, 100, 0.0f, target, slot, 0));
            // A multiplier of 1 keeps a laser kill at the plain score value with no kill gauge.
            // The scoring table overwrites it per row.
            l->Multiplier = 1;
            return l;
        }
        case tkind::Sight: {
            auto* s = AddWeapon(Make<tlockonsite>(), 180.0f, 100.0f, 0);
            // The box is set by hand and reaches 18 to each side, so the sight covers both the
            // enemy at (180, 100) and the second one some tests put at (184, 104).
            s->HitBox = {-18, -18, 18, 18};
            return s;
        }
        case tkind::Other: return AddWeapon(Make<tsprite>());
        }
        // Reached only for a value outside the enum. Callers dereference the result without a
        // check, so a new kind needs its own case above.
        return nullptr;
    }
};

// Which weapon reaches an enemy at which depth; spears and lasers only their own target.
TEST_F(WeaponTestsTest, DepthAndTargetTable) {
    // z is the depth of the enemy, and targeted tells whether the weapon is given that enemy's
    // serial. It makes a difference for spears and lasers only.
    struct tcase {
        tkind kind;
        float z;
        bool targeted;
        bool hit;
    };
    // The rows bracket each reach from both sides. A shot hits at depth 0 but not at 0.1, a blade
    // still at 0.1 but not at 0.3, and erasers, bombs and plain sprites at 0.3 but not at 0.6.
    // Spears and lasers ignore depth: they hit their target at 0.6 and miss a stranger at 0. The
    // sight locks at either depth.
    const std::vector<tcase> cases = {
        {tkind::Shot, 0.0f, false, true},    {tkind::Shot, 0.1f, false, false},  {tkind::Shot, -0.1f, false, false},
        {tkind::Blade, 0.0f, false, true},   {tkind::Blade, 0.1f, false, true},  {tkind::Blade, -0.1f, false, true},
        {tkind::Blade, 0.3f, false, false},  {tkind::Eraser, 0.3f, false, true}, {tkind::Eraser, -0.3f, false, true},
        {tkind::Eraser, 0.6f, false, false}, {tkind::Bomb, 0.3f, false, true},   {tkind::Bomb, 0.6f, false, false},
        {tkind::Other, 0.3f, false, true},   {tkind::Other, 0.6f, false, false}, {tkind::Spear, 0.6f, true, true},
        {tkind::Spear, 0.0f, false, false},  {tkind::Laser, 0.6f, true, true},   {tkind::Laser, 0.0f, false, false},
        {tkind::Sight, 0.6f, false, true},   {tkind::Sight, 0.0f, false, true},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(std::string(Name(c.kind)) + " z " + std::to_string(c.z) + (c.targeted ? " targeted" : ""));
        Reset();
        AddShip();
        tenemy* e = AddEnemy(200, 180, 100, c.z);
        // With the offset of 1000 the serial cannot be that of the one enemy on the field, which
        // makes the weapon aimed at something else.
        tsprite* w = AddKind(c.kind, c.targeted ? e->Serial : e->Serial + 1000);
        WeaponTests(*form, *w);
        // A sight shows its hit by a lock instead of lost hit points, so it is judged apart from
        // the consumed weapons.
        if (c.kind == tkind::Sight) {
            EXPECT_EQ(lock->IsLocked(e->Serial), c.hit);
            EXPECT_EQ(w->State, tsprite::Alive); // never consumed
        } else {
            EXPECT_EQ(e->HitPoints < 200, c.hit);
            // Being used up must go together with dealing damage. The check is for "not Alive",
            // which leaves open the end state a kind of weapon goes into.
            EXPECT_EQ(w->State != tsprite::Alive, c.hit);
        }
    }
}

// The first enemy in list order that may be hit takes it; LastHitSerial follows every overlap
// before the start and invulnerability tests.
TEST_F(WeaponTestsTest, FirstQualifyingEnemyTakesTheHit) {
    // What is done to the first enemy in the list. Every value but Alive must make the shot pass
    // it by and take the second.
    enum class tfirst { Alive, Dying, NotStarted, Invulnerable, Deep, Apart };
    struct tcase {
        tfirst first;
        int hit; // index of the enemy hit
        int lastHit;
    };
    // In the Alive row the second enemy overlaps as well, yet LastHitSerial stays with the first:
    // the walk ends at the first hit. In the NotStarted and Invulnerable rows the second overlap
    // overwrites the first one's serial, so these rows alone cannot show that the first was
    // recorded. The next test isolates that.
    const std::vector<tcase> cases = {
        {tfirst::Alive, 0, 0},        {tfirst::Dying, 1, 1}, {tfirst::NotStarted, 1, 1},
        {tfirst::Invulnerable, 1, 1}, {tfirst::Deep, 1, 1},  {tfirst::Apart, 1, 1},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.first));
        Reset();
        AddShip();
        // Both enemies lie under the shot, 4 apart in each direction, so list order and the state
        // set below decide who is hit, not position.
        tenemy* e[2] = {AddEnemy(100), AddEnemy(100, 184, 104)};
        switch (c.first) {
        case tfirst::Alive: break;
        case tfirst::Dying: e[0]->State = tsprite::Dying; break;
        case tfirst::NotStarted: e[0]->StartDelay = 5; break;
        case tfirst::Invulnerable: e[0]->Invulnerable = 3; break;
        // By the depth table 0.1 is already out of a shot's reach.
        case tfirst::Deep: e[0]->Z = 0.1f; break;
        case tfirst::Apart: e[0]->X = 300; break;
        }
        tsprite* shot = AddKind(tkind::Shot, 0);
        WeaponTests(*form, *shot);
        // One shot takes 10 hit points. The other enemy, at index 1 - hit, must keep all 100,
        // since a shot is spent on a single enemy.
        EXPECT_EQ(e[c.hit]->HitPoints, 90);
        EXPECT_EQ(e[1 - c.hit]->HitPoints, 100);
        EXPECT_EQ(LastHitSerial, e[c.lastHit]->Serial);
        EXPECT_EQ(shot->State, tsprite::Dead);
    }
}

TEST_F(WeaponTestsTest, OverlapWithoutAHitStillMovesTheTargetBar) {
    AddShip();
    tenemy* e = AddEnemy(100);
    // A start delay rules out damage but not the overlap. With no second enemy to overwrite it,
    // LastHitSerial shows that it is set before the delay is looked at.
    e->StartDelay = 10;
    tsprite* shot = AddKind(tkind::Shot, 0);
    WeaponTests(*form, *shot);
    EXPECT_EQ(LastHitSerial, e->Serial);
    EXPECT_EQ(e->HitPoints, 100);
    EXPECT_EQ(shot->State, tsprite::Alive);

    // Touching edges do not overlap.
    Reset();
    AddShip();
    // At 12 to the right of the shot the two boxes share just an edge. The overlap test has to be
    // strict for this to count as a miss.
    tenemy* beside = AddEnemy(100, 192, 100);
    WeaponTests(*form, *AddKind(tkind::Shot, 0));
    // The first half left an enemy's serial here, so 0 means both that Reset cleared it and that
    // the touching enemy did not set it.
    EXPECT_EQ(LastHitSerial, 0);
    EXPECT_EQ(beside->HitPoints, 100);
}

// Score, kill counts, gauge and the pop-up of laser kills.
TEST_F(WeaponTestsTest, LaserKillScoringTable) {
    // The columns from score to laserKills are what one laser hit adds, and multiplierAfter is the
    // value left in the laser. That one differs from the input where the cap applies: 600 at x256
    // is cut to x2 and pays 600 * 2 = 1200, with the gauge of a x2 kill, 5.
    struct tcase {
        std::int32_t value, multiplier;
        bool smallFry;
        std::int32_t hitPoints;
        std::int32_t score, gauge, kills, laserKills;
        bool digit;
        std::int32_t multiplierAfter;
    };
    // Small fry pay value times multiplier and a gauge taken from the multiplier, on the kill
    // alone. Others give a flat 20 gauge for the hit, whether they survive or not, and the plain
    // value when killed, which counts as a kill but not as a laser kill.
    const std::vector<tcase> cases = {
        {600, 256, true, 10, 1200, 5, 1, 1, true, 2},  // forced to 2 above 500
        {100, 16, true, 10, 1600, 20, 1, 1, true, 16},
        {100, 256, true, 10, 25600, 40, 1, 1, true, 256},
        {100, 1, true, 10, 100, 0, 1, 1, true, 1},     // special laser
        {0, 16, true, 10, 0, 20, 0, 0, false, 16},     // nothing counted, no digit
        {100, 16, false, 10, 100, 20, 1, 0, false, 16}, // not small fry: plain value and the hit gauge
        {100, 16, true, 200, 0, 0, 0, 0, false, 16},   // survives
        {100, 16, false, 200, 0, 20, 0, 0, false, 16},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE("value " + std::to_string(c.value) + " x" + std::to_string(c.multiplier) +
                     (c.smallFry ? " small" : "") + " hp " + std::to_string(c.hitPoints));
        Reset();
        AddShip();
        // Starting from non-zero score and gauge shows that the hit adds to them and does not
        // overwrite them.
        form->Score = 1000;
        form->Gauge = 500;
        tenemy* e = AddEnemy(c.hitPoints);
        e->ScoreValue = c.value;
        e->SmallFry = c.smallFry;
        // TryLock returns the slot it filled. It must be 0 here because the laser below is built
        // for slot 0, and that is the slot checked for release.
        ASSERT_EQ(lock->TryLock(e->Serial), 0);
        auto* laser = static_cast<tlockonlaser*>(AddKind(tkind::Laser, e->Serial, 0));
        laser->Multiplier = c.multiplier;
        // The trail point is put far from the laser's own position, so the digit's coordinates
        // tell which of the two it was placed at.
        laser->Trail[0] = {50, 60};
        laser->Velocity = {0.0f, -12.0f};
        WeaponTests(*form, *laser);
        EXPECT_EQ(form->Score - 1000, c.score);
        EXPECT_EQ(form->Gauge - 500, c.gauge);
        EXPECT_EQ(form->Kills, c.kills);
        EXPECT_EQ(form->LaserKills, c.laserKills);
        EXPECT_EQ(laser->Multiplier, c.multiplierAfter);
        EXPECT_EQ(e->State == tsprite::Dead, c.hitPoints <= 10);
        EXPECT_EQ(lock->Slots[0].Target, -1); // the slot is given back, hit or kill
        const auto digits = MembersOf<tdigitalnumber>(*Effects);
        // This has to be an ASSERT: the checks below index digits[0], which does not exist if the
        // pop-up is missing.
        ASSERT_EQ(digits.size(), c.digit ? 1u : 0u);
        if (c.digit) {
            // The pop-up shows the points awarded after multiplying, for example "1600" for a
            // value of 100 at x16.
            EXPECT_EQ(digits[0]->Text, std::to_string(c.score));
            EXPECT_EQ(digits[0]->FirstDigit, Sprite120);
            EXPECT_EQ(digits[0]->X, 50.0f);
            EXPECT_EQ(digits[0]->Y, 60.0f);
            EXPECT_EQ(digits[0]->Velocity.X, 0.0f);
            EXPECT_EQ(digits[0]->Velocity.Y, -1.0f);
            EXPECT_EQ(digits[0]->DieTime, 192);
        }
        // A killing laser pushes its target along its flight at length 3.
        EXPECT_EQ(e->Impulse.Y, c.hitPoints <= 10 ? -3.0f : 0.0f);
    }
}

// The gauge is 5 for each time the multiplier can be halved before it reaches 1, with remainders
// dropped: 255 halves 7 times and gives 35, 256 halves 8 times and gives 40. Anything from 1 down,
// negatives included, gives 0.
TEST(LaserKillGauge, FivePerHalving) {
    for (auto [m, g] : std::vector<std::pair<int, int>>{{-4, 0}, {0, 0}, {1, 0}, {2, 5}, {3, 5}, {4, 10}, {8, 15},
                                                        {16, 20}, {255, 35}, {256, 40}})
        EXPECT_EQ(LaserKillGauge(m), g) << m;
}

// Gauge and score of the other weapons; the sight's hit counts too.
TEST_F(WeaponTestsTest, HitAndKillGaugeTable) {
    struct tcase {
        tkind kind;
        bool smallFry;
        std::int32_t powerTimer;
        std::int32_t hitPoints;
        std::int32_t gauge;
    };
    // A blade earns 10 for hitting an enemy that is not small fry and 20 more for any kill, hence
    // 30, or 20 on small fry. Shots, bombs and the sight earn 1 per hit, nothing on small fry in
    // the shot's case, and no kill bonus shows in the shot's row. A positive power timer stops the
    // blade's gauge, while -1 does not.
    const std::vector<tcase> cases = {
        {tkind::Shot, false, 0, 100, 1},   {tkind::Shot, true, 0, 100, 0},    {tkind::Shot, false, 0, 5, 1},
        {tkind::Blade, false, 0, 100, 10}, {tkind::Blade, true, 0, 100, 0},   {tkind::Blade, false, 0, 5, 30},
        {tkind::Blade, true, 0, 5, 20},    {tkind::Blade, false, 30, 100, 0}, {tkind::Blade, false, 30, 5, 0},
        {tkind::Blade, false, -1, 5, 30},  {tkind::Sight, false, 0, 100, 1},  {tkind::Bomb, false, 0, 100, 1},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(std::string(Name(c.kind)) + (c.smallFry ? " small" : "") + " power " +
                     std::to_string(c.powerTimer) + " hp " + std::to_string(c.hitPoints));
        Reset();
        tplayer* ship = AddShip();
        ship->PowerTimer = c.powerTimer;
        // Half damage in the power row still has to be enough to kill the enemy with 5 hit points,
        // since that row expects the score and the kill without any gauge.
        form->PowerBladeFactor = 0.5f;
        tenemy* e = AddEnemy(c.hitPoints);
        e->SmallFry = c.smallFry;
        e->ScoreValue = 70;
        WeaponTests(*form, *AddKind(c.kind, 0));
        EXPECT_EQ(form->Gauge, c.gauge);
        // Rows use 5 or 100 hit points, so 10 separates those that die from those that survive.
        // The sight is left out because it locks instead of killing.
        const bool killed = c.hitPoints <= 10 && c.kind != tkind::Sight;
        EXPECT_EQ(form->Score, killed ? 70 : 0);
        EXPECT_EQ(form->Kills, killed ? 1 : 0);
        EXPECT_EQ(form->LaserKills, 0);
    }
}

// The factor applies only while the timer is above 0, so 0 and -1 both deal the full 50. The last
// row pins the half case: 50 * 0.25 = 12.5 must give 12, not 13.
TEST_F(WeaponTestsTest, PowerModeBladeDamageIsRoundedFactor) {
    struct tcase {
        std::int32_t powerTimer;
        float factor;
        std::int32_t damage;
    };
    for (const tcase& c : std::vector<tcase>{{0, 0.3f, 50}, {10, 0.3f, 15}, {10, 0.4f, 20}, {10, 0.5f, 25},
                                             {-1, 0.5f, 50}, {10, 0.25f, 12}}) {
        SCOPED_TRACE(c.factor);
        Reset();
        AddShip()->PowerTimer = c.powerTimer;
        form->PowerBladeFactor = c.factor;
        tenemy* e = AddEnemy(1000);
        tsprite* blade = AddKind(tkind::Blade, 0);
        blade->Damage = 50;
        WeaponTests(*form, *blade);
        EXPECT_EQ(1000 - e->HitPoints, c.damage);
    }
}

// Blade wear by one hit, with BladeGaugeMax before it.
TEST_F(WeaponTestsTest, BladeWearTable) {
    struct tcase {
        float before;
        std::int32_t powerTimer;
        bool breaks;
        float after;
    };
    // A wearing hit takes 0.75. The blade breaks when that carries it from above 60 to 60 or less:
    // 60.75 becomes exactly 60 and breaks, 61 becomes 60.25 and holds. A blade that starts at 60
    // or below goes on wearing without breaking again. Wear needs a timer of exactly 0, so here -1
    // acts like a power mode, unlike for damage and gauge.
    const std::vector<tcase> cases = {
        {60.75f, 0, true, 60.0f},   {60.5f, 0, true, 59.75f},  {61.0f, 0, false, 60.25f}, {60.0f, 0, false, 59.25f},
        {59.75f, 0, false, 59.0f},  {120.0f, 5, false, 120.0f}, {60.5f, -1, false, 60.5f},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " power " + std::to_string(c.powerTimer));
        Reset();
        tplayer* ship = AddShip();
        ship->BladeGaugeMax = c.before;
        ship->PowerTimer = c.powerTimer;
        form->PowerBladeFactor = 0.5f;
        tenemy* e = AddEnemy(1000);
        tsprite* blade = AddKind(tkind::Blade, 0);
        WeaponTests(*form, *blade);
        EXPECT_EQ(ship->BladeGaugeMax, c.after);
        EXPECT_EQ(form->SwordBroken, c.breaks ? 1 : 0);
        EXPECT_EQ(form->Shake, c.breaks ? 8 : 0);
        const auto magazines = MembersOf<tmagazine>(*Effects);
        // A break throws out one magazine of the BrokenBlade kind, and other hits must leave none.
        // The ASSERT also guards the magazines[0] access below.
        ASSERT_EQ(magazines.size(), c.breaks ? 1u : 0u);
        if (c.breaks) {
            EXPECT_EQ(magazines[0]->Kind, tmagazine::BrokenBlade);
            EXPECT_EQ(MembersOf<tshockwave2d>(*Effects).size(), 1u);
            EXPECT_EQ(MembersOf<tpointparticle>(*Effects).size(), 32u);
            EXPECT_EQ(MembersOf<tfullscreenfilter>(*Effects).size(), 1u);
        }
        // A break does not cancel the hit that caused it: the blade is still consumed and the
        // enemy still damaged.
        EXPECT_EQ(blade->State, tsprite::Dead);
        EXPECT_LT(e->HitPoints, 1000);
    }
}

// From 120 down to 60 at 0.75 a hit is 60 / 0.75 = 80 hits. All the values on the way are exact in
// binary floating point, so the gauge can be compared for equality.
TEST_F(WeaponTestsTest, FullBladeBreaksOnThe80thWearingHit) {
    tplayer* ship = AddShip();
    ship->BladeGaugeMax = 120.0f;
    // The enemy must outlive all the hits, or later blades would find nothing to wear on.
    AddEnemy(1000000);
    int broke = 0;
    // The bound of 81 ends the loop one hit past the expected break, so a blade that does not
    // break fails the test instead of hanging it.
    for (int hit = 1; hit <= 81 && !broke; ++hit) {
        // Each hit needs a fresh blade because the previous one was consumed.
        WeaponTests(*form, *AddKind(tkind::Blade, 0));
        if (form->SwordBroken) broke = hit;
    }
    EXPECT_EQ(broke, 80);
    EXPECT_EQ(ship->BladeGaugeMax, 60.0f);
}

// The blade's own gauge falls by 4 on small fry and 16 on others, not in a power mode; one wave
// per swing (GroupId).
TEST_F(WeaponTestsTest, BladeHitGaugeAndOneWavePerSwing) {
    struct tcase {
        bool smallFry;
        std::int32_t powerTimer;
        std::int32_t bladeGauge;
    };
    // The timer of -1 counts as no power mode here: the gauge falls from 100 to 96 as it does at
    // 0, although the same timer spares BladeGaugeMax in the wear table.
    for (const tcase& c : std::vector<tcase>{{true, 0, 96}, {false, 0, 84}, {false, 7, 100}, {true, -1, 96}}) {
        Reset();
        tplayer* ship = AddShip();
        ship->BladeGauge = 100;
        ship->PowerTimer = c.powerTimer;
        AddEnemy(1000)->SmallFry = c.smallFry;
        WeaponTests(*form, *AddKind(tkind::Blade, 0));
        EXPECT_EQ(ship->BladeGauge, c.bladeGauge);
    }

    Reset();
    AddShip();
    AddEnemy(1000);
    // The last 5 comes after a 6 and must still add no wave. Remembering just the latest swing
    // would let it through and give three waves.
    for (std::int32_t group : {5, 5, 6, 5}) {
        tsprite* blade = AddKind(tkind::Blade, 0);
        blade->GroupId = group;
        WeaponTests(*form, *blade);
    }
    const auto waves = MembersOf<tbladewave>(*Effects);
    ASSERT_EQ(waves.size(), 2u);
    EXPECT_EQ(waves[0]->GroupId, 5);
    EXPECT_EQ(waves[1]->GroupId, 6);
}

// Sparks of a blade hit from the game stream in order, the 3D sparks' own draws included.
TEST_F(WeaponTestsTest, BladeHitDrawsInOrder) {
    AddShip();
    tenemy* e = AddEnemy(1000);
    // The fractional position shows the rounding of the light particles: 180.25 goes to 180 and
    // 100.5 to 100, a half going to the even number.
    auto* blade = AddWeapon(Make<tplayerinvisibleshot>(180, 100, 8, 8, 10, TFloatPoint{0.0f, -2.0f}), 180.25f, 100.5f);
    // The stream is set up before the call and read afterwards in the order the game draws.
    // Changing, adding or dropping one draw in WeaponTests shifts all later values, and InStep at
    // the end checks that both sides used the same number.
    enemykit::Stream stream(77, 64);
    WeaponTests(*form, *blade);

    const auto sparks3d = MembersOf<ttriangleparticle3d>(*Effects);
    const auto lights = MembersOf<tlightparticle>(*Effects);
    ASSERT_EQ(sparks3d.size(), 4u);
    ASSERT_EQ(lights.size(), 4u);
    for (auto* p : sparks3d) {
        // Length and angle are drawn in statements of their own because C++ leaves the order of
        // evaluation of function arguments open. The length barely matters to the result, since
        // the vector is rescaled to speed below, but its draw must still be taken.
        const std::int32_t len = stream.Int(4) + 2;
        const std::int32_t a = stream.Int(1024);
        const TFloatPoint v = RotateVector1024(SetVectorLength(UpVector, static_cast<float>(len)),
                                               static_cast<std::int16_t>(a));
        // The product is formed in long double and narrowed to float once. The checks below
        // compare exactly, so the rounding has to match the game's.
        const float speed = static_cast<float>(stream.Single() * 0.2L);
        // The third component equals the length of the flat vector, so a spark leaves halfway
        // between the plane and the depth axis. Y changes sign on the way into 3D space.
        TVec3 w = SetVector3Length(Vec3(v.X, -v.Y, VectorLength(v)), speed);
        w = RotateZ4096(w, static_cast<std::int16_t>(stream.Int(1024) - 512));
        stream.Skip(3); // the spark's own tumble
        EXPECT_EQ(p->InitialVelocity3D.X, w.X);
        EXPECT_EQ(p->InitialVelocity3D.Y, w.Y);
        EXPECT_EQ(p->InitialVelocity3D.Z, w.Z);
        EXPECT_EQ(p->DieTime, 240);
    }
    // The lights are drawn after all the 3D sparks, not in turn with them, and the loops here must
    // keep that order. Each takes four draws: length, angle, width, height.
    for (auto* p : lights) {
        const std::int32_t len = stream.Int(4) + 2;
        const std::int32_t a = stream.Int(1024);
        const TFloatPoint v = RotateVector1024(SetVectorLength(UpVector, static_cast<float>(len)),
                                               static_cast<std::int16_t>(a));
        const std::int32_t width = stream.Int(32) + 32;
        const std::int32_t height = stream.Int(32) + 32;
        EXPECT_EQ(p->Size.Width, width);
        EXPECT_EQ(p->Size.Height, height);
        EXPECT_EQ(p->Velocity.X, v.X);
        EXPECT_EQ(p->Velocity.Y, v.Y);
        EXPECT_EQ(p->X, 180.0f);
        EXPECT_EQ(p->Y, 100.0f);
        EXPECT_EQ(p->Sprite, Sprite112);
    }
    stream.Skip(1); // the wave's turn
    EXPECT_TRUE(stream.InStep());
    // A surviving enemy is pushed by the box's own velocity.
    EXPECT_EQ(e->Impulse.Y, -2.0f);
}

TEST_F(WeaponTestsTest, BladeBreakDrawsInOrder) {
    // The ship stands well away from the blade, so the dots' position below proves that the break
    // bursts from the ship and not from the point of the hit.
    tplayer* ship = AddShip(100.0f, 200.0f);
    // One hit takes this to 59.75, which crosses 60 and breaks the blade.
    ship->BladeGaugeMax = 60.5f;
    AddEnemy(1000);
    tsprite* blade = AddKind(tkind::Blade, 0);
    enemykit::Stream stream(78, 256);
    WeaponTests(*form, *blade);
    // Four 3D sparks take 7 draws each and four lights take 4 each, and the wave takes one: 45 in
    // all. If a hit's sparks change their number of draws, this sum must change with them.
    stream.Skip(4 * 7 + 4 * 4 + 1); // sparks and the wave
    const auto magazine = MembersOf<tmagazine>(*Effects);
    ASSERT_EQ(magazine.size(), 1u);
    EXPECT_EQ(magazine[0]->Velocity.X, -4.0f);
    EXPECT_EQ(magazine[0]->Velocity.Y, static_cast<float>(stream.Single() * 16.0L - 8.0L));
    const auto dots = MembersOf<tpointparticle>(*Effects);
    ASSERT_EQ(dots.size(), 32u);
    for (auto* d : dots) {
        // The speed draw comes before the turn draw. The dots start out leftwards at a speed
        // between 4 and 8 and are then turned.
        const float r = stream.Single();
        const std::int32_t turn = stream.Int(256) - 128;
        const TFloatPoint v = RotateVector1024({static_cast<float>(-4.0L - r * 4.0L), 0.0f}, static_cast<std::int16_t>(turn));
        EXPECT_EQ(d->Velocity.X, v.X);
        EXPECT_EQ(d->Velocity.Y, v.Y);
        EXPECT_EQ(d->X, 100.0f);
        EXPECT_EQ(d->Y, 200.0f);
    }
    EXPECT_TRUE(stream.InStep());
}

// The sight: one lock per frame, none again on a locked enemy within 15 frames of the last lock.
TEST_F(WeaponTestsTest, SightLockTable) {
    struct tcase {
        const char* name;
        std::int32_t sinceLastLock; // FrameCount - LastLockFrame
        bool firstLocked;           // the first enemy holds a lock already
        std::int32_t shipState;
        bool unarmed;
        std::int32_t locksOnFirst, locksOnSecond;
    };
    // Both enemies lie under the sight, so "fresh" also shows that one call makes one lock. Within
    // 0 to 14 frames a locked first enemy is passed over and the second gets the lock. At 15
    // frames, or with a last lock later than the clock, the first is locked again. The wait does
    // not hold back an enemy without a lock.
    const std::vector<tcase> cases = {
        {"fresh", 100, false, 0, false, 1, 0},
        {"locked, 14 frames", 14, true, 0, false, 1, 1},
        {"locked, 0 frames", 0, true, 0, false, 1, 1},
        {"locked, 15 frames", 15, true, 0, false, 2, 0},
        {"locked, clock behind", -1, true, 0, false, 2, 0},
        {"not locked, 3 frames", 3, false, 0, false, 1, 0},
        {"flying in", 100, false, 4, false, 0, 0},
        {"unarmed", 100, false, 0, true, 0, 0},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        tplayer* ship = AddShip();
        ship->State = static_cast<std::uint8_t>(c.shipState);
        ship->Unarmed = c.unarmed;
        form->FrameCount = 1000;
        form->LastLockFrame = 1000 - c.sinceLastLock;
        tenemy* a = AddEnemy(400);
        tenemy* b = AddEnemy(400, 184, 104);
        if (c.firstLocked) {
            ASSERT_GE(lock->TryLock(a->Serial), 0);
        }
        // An arbitrary marker, so that any write to LastHitSerial by the sight would show.
        LastHitSerial = 77;
        tsprite* sight = AddKind(tkind::Sight, 0);
        WeaponTests(*form, *sight);
        EXPECT_EQ(lock->CountOn(a->Serial), c.locksOnFirst);
        EXPECT_EQ(lock->CountOn(b->Serial), c.locksOnSecond);
        // The lock the test itself placed is taken off. "locked, 14 frames" gives 1 + 1 - 1 = 1
        // and "locked, 15 frames" gives 2 + 0 - 1 = 1.
        const int newLocks = c.locksOnFirst + c.locksOnSecond - (c.firstLocked ? 1 : 0);
        // The frame is stamped when a lock is made and otherwise kept, or a ship that cannot lock
        // would push the waiting time ahead.
        EXPECT_EQ(form->LastLockFrame, newLocks ? 1000 : 1000 - c.sinceLastLock);
        EXPECT_EQ(MembersOf<tlockedmarker>(*Effects).size(), static_cast<std::size_t>(newLocks));
        EXPECT_EQ(MembersOf<tlockonsquare>(*Effects).size(), static_cast<std::size_t>(newLocks));
        EXPECT_EQ(LastHitSerial, 77); // the sight never moves the target bar
        EXPECT_EQ(sight->State, tsprite::Alive);
        EXPECT_EQ(form->Gauge, newLocks); // +1 for the hit of a locked enemy
    }
}

TEST_F(WeaponTestsTest, SightOverAnEnemyShotGoesOnWithoutLocking) {
    AddShip();
    auto* shot = Enemies->Add(Make<tenemyshot>(180, 100, TFloatPoint{0, 1}, 0));
    // With no hit points left, the sight's hit is enough to finish the shot, even though the sight
    // itself takes none away.
    shot->HitPoints = 0;
    WeaponTests(*form, *AddKind(tkind::Sight, 0));
    EXPECT_FALSE(lock->IsLocked(shot->Serial));
    EXPECT_EQ(form->Gauge, 1);
    EXPECT_EQ(shot->State, tsprite::Dead); // its hit points were already gone
}

TEST_F(WeaponTestsTest, SightIsNotTestedWithoutAShip) {
    // An enemy at 0 hit points would die from any hit, as the enemy shot does in the previous
    // test. Staying Alive therefore proves that the sight was not applied at all.
    tenemy* e = AddEnemy(0);
    WeaponTests(*form, *AddKind(tkind::Sight, 0));
    EXPECT_EQ(e->State, tsprite::Alive);
    EXPECT_FALSE(lock->IsLocked(e->Serial));
}

// Without a ship weapons are consumed without damage or score; pushes and slot releases remain.
TEST_F(WeaponTestsTest, WithoutAShip) {
    for (tkind k : {tkind::Shot, tkind::Blade, tkind::Bomb, tkind::Spear, tkind::Laser}) {
        SCOPED_TRACE(Name(k));
        Reset();
        // The 5 hit points would not survive a normal hit, and the offset of 10 right and down
        // gives the bomb's push a known sign on both axes.
        tenemy* e = AddEnemy(5, 190, 110);
        e->ScoreValue = 100;
        ASSERT_EQ(lock->TryLock(e->Serial), 0);
        tsprite* w = AddKind(k, e->Serial, 0);
        w->Velocity = {1.0f, -8.0f};
        // Seeding comes after all the setup, so the bomb's push takes the first two draws and the
        // same seed can replay them below.
        Seed(5);
        WeaponTests(*form, *w);
        EXPECT_EQ(e->HitPoints, 5);
        EXPECT_EQ(e->State, tsprite::Alive);
        EXPECT_EQ(form->Score, 0);
        EXPECT_EQ(form->Gauge, 0);
        EXPECT_EQ(form->Kills, 0);
        EXPECT_NE(w->State, tsprite::Alive);
        EXPECT_TRUE(MembersOf<tbladewave>(*Effects).empty());
        if (k == tkind::Spear) {
            // The spear passes on its whole velocity, not scaled to a fixed length as a killing
            // laser does.
            EXPECT_EQ(e->Impulse.X, 1.0f);
            EXPECT_EQ(e->Impulse.Y, -8.0f);
        }
        if (k == tkind::Bomb) {
            Seed(5);
            const float fx = static_cast<float>(RandomSingle() * 0.8L);
            const float fy = static_cast<float>(RandomSingle() * 0.8L);
            EXPECT_EQ(e->Impulse.X, fx); // the enemy lies right of and below the bomb
            EXPECT_EQ(e->Impulse.Y, fy);
        }
        // The laser alone gives up the slot. The other weapons were not fired from a lock and must
        // leave it in place.
        EXPECT_EQ(lock->Slots[0].Target, k == tkind::Laser ? -1 : e->Serial);
    }
}

TEST_F(WeaponTestsTest, SpreadBombPushSigns) {
    struct tcase {
        float x, y;
        float sx, sy;
    };
    // Equal coordinates push towards negative.
    for (const tcase& c : std::vector<tcase>{{190, 110, 1, 1}, {170, 90, -1, -1}, {180, 100, -1, -1}, {185, 95, 1, -1}}) {
        Reset();
        tenemy* e = AddEnemy(100, c.x, c.y);
        AddShip();
        tsprite* bomb = AddKind(tkind::Bomb, 0);
        Seed(9);
        WeaponTests(*form, *bomb);
        Seed(9);
        // The push is drawn separately for each axis, X first, and is below 0.8. The side the
        // enemy lies on then sets the sign, as sx and sy state.
        const float fx = static_cast<float>(RandomSingle() * 0.8L);
        const float fy = static_cast<float>(RandomSingle() * 0.8L);
        EXPECT_EQ(e->Impulse.X, c.sx * fx) << c.x;
        EXPECT_EQ(e->Impulse.Y, c.sy * fy) << c.y;
    }
}

// Bullet cancel: spread bombs delete at once and skip the next bullet; erasers and power-mode
// blades cancel every bullet they cover; beam boxes are passed over.
TEST_F(WeaponTestsTest, SpreadBombDeletesAdjacentBulletsInSuccessiveFrames) {
    AddShip();
    tsprite* b1 = AddBullet(Make<tsprite>(), 180, 100);
    tsprite* b2 = AddBullet(Make<tsprite>(), 182, 100);
    tsprite* far = AddBullet(Make<tsprite>(), 300, 300);
    tsprite* b3 = AddBullet(Make<tsprite>(), 178, 100);
    // The serials are copied before the call because the bomb deletes bullets outright. Reading
    // them through the pointers afterwards would touch freed memory.
    const std::int32_t s2 = b2->Serial, s3 = b3->Serial, sfar = far->Serial;
    static_cast<void>(b1);
    tsprite* bomb = AddKind(tkind::Bomb, 0);
    WeaponTests(*form, *bomb);
    // b1 deleted, b2 moved into its place and skipped, far tested, b3 deleted.
    ASSERT_EQ(EnemyBullets->Count(), 2);
    EXPECT_EQ(EnemyBullets->Items(0)->Serial, s2);
    EXPECT_EQ(EnemyBullets->Items(1)->Serial, sfar);
    static_cast<void>(s3);
    // The second pass starts with b2 at the head of the list, so it is now tested and deleted. A
    // bomb that covers no enemy is not used up and can serve again.
    WeaponTests(*form, *bomb);
    ASSERT_EQ(EnemyBullets->Count(), 1);
    EXPECT_EQ(EnemyBullets->Items(0)->Serial, sfar);
    EXPECT_TRUE(Effects->Count() == 0); // no particles
}

TEST_F(WeaponTestsTest, CancelTable) {
    struct tcase {
        tkind kind;
        std::int32_t powerTimer;
        bool ship;
        bool cancels;
    };
    // The eraser works without a ship, while a blade needs one, since the power timer belongs to
    // it. Any timer other than 0 lets a blade cancel, -1 included.
    const std::vector<tcase> cases = {
        {tkind::Eraser, 0, true, true}, {tkind::Eraser, 0, false, true}, {tkind::Blade, 10, true, true},
        {tkind::Blade, -1, true, true}, {tkind::Blade, 0, true, false},  {tkind::Blade, 10, false, false},
        {tkind::Shot, 0, true, false},  {tkind::Spear, 0, true, false},  {tkind::Sight, 0, true, false},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(std::string(Name(c.kind)) + " power " + std::to_string(c.powerTimer) + (c.ship ? "" : " no ship"));
        Reset();
        if (c.ship) AddShip()->PowerTimer = c.powerTimer;
        tsprite* a = AddBullet(Make<tsprite>(), 180, 100);
        // This box lies in the bullet list between a and b, fully covered. It must survive, and
        // the walk must go on past it to reach b.
        tsprite* beamBox = AddBullet(Make<tplayerinvisibleshot>(180, 100, 8, 8, 1, ZeroVector), 180, 100);
        tsprite* b = AddBullet(Make<tsprite>(), 183, 97);
        a->Velocity = b->Velocity = {0.0f, 3.0f};
        a->State = tsprite::Dead; // the state of a bullet is not looked at
        b->DieTime = 10;
        WeaponTests(*form, *AddKind(c.kind, 0));
        // Unlike with a spread bomb, cancelled bullets stay in the list and just change state,
        // which is why the pointers may still be read here.
        ASSERT_EQ(EnemyBullets->Count(), 3);
        EXPECT_EQ(a->State, tsprite::Dead);
        EXPECT_EQ(b->State, c.cancels ? tsprite::Dying : tsprite::Alive);
        EXPECT_EQ(beamBox->State, tsprite::Alive);
        // Eight particles per cancelled bullet. The 16 include eight for a, which shows that a
        // bullet already Dead is processed too.
        EXPECT_EQ(MembersOf<ttriangleparticle>(*Effects).size(), c.cancels ? 16u : 0u);
    }
}

TEST_F(WeaponTestsTest, CancelParticlesDrawTurnWidthHeight) {
    AddShip();
    tsprite* b = AddBullet(Make<tsprite>(), 181, 99);
    b->Velocity = {0.0f, 4.0f};
    tsprite* eraser = AddKind(tkind::Eraser, 0);
    eraser->X = 181.5f; // the particles sit at the eraser's rounded position
    enemykit::Stream stream(31, 64);
    WeaponTests(*form, *eraser);
    const auto parts = MembersOf<ttriangleparticle>(*Effects);
    ASSERT_EQ(parts.size(), 8u);
    for (auto* p : parts) {
        // Each particle draws turn, width and height in this order, and the turn is applied to the
        // bullet's own velocity, so the debris keeps roughly to its flight path.
        const std::int32_t turn = stream.Int(256) - 128;
        const std::int32_t w = stream.Int(8) + 8;
        const std::int32_t h = stream.Int(8) + 8;
        const TFloatPoint v = RotateVector1024(b->Velocity, static_cast<std::int16_t>(turn));
        EXPECT_EQ(p->Size.Width, w);
        EXPECT_EQ(p->Size.Height, h);
        EXPECT_EQ(p->Velocity.X, v.X);
        EXPECT_EQ(p->Velocity.Y, v.Y);
        // 181.5 rounds to 182, and half the width is added in whole numbers: a width of 11 puts
        // the particle at 182 + 5 = 187.
        EXPECT_EQ(p->X, static_cast<float>(182 + w / 2));
        EXPECT_EQ(p->Y, static_cast<float>(100 + h / 2));
        EXPECT_EQ(p->DieTime, 64);
    }
    EXPECT_TRUE(stream.InStep());
}

// These shots have hit points and take damage from a blade, where CancelTable has a blade with
// timer 0 leave plain bullets alone. Without a ship the blade does nothing to them and the single
// hit point stays.
TEST_F(WeaponTestsTest, BladeDestroysSpreadBombShotsItCovers) {
    for (bool ship : {true, false}) {
        Reset();
        if (ship) AddShip();
        auto* s = AddBullet(Make<tspreadbombshot>(180, 100, ZeroVector, TPoint{0, 0}, 0), 180, 100);
        WeaponTests(*form, *AddKind(tkind::Blade, 0));
        EXPECT_EQ(s->HitPoints, ship ? 0 : 1);
        EXPECT_EQ(s->State, ship ? tsprite::Dead : tsprite::Alive);
        // Destroyed, it becomes no blast of its own.
        EXPECT_TRUE(MembersOf<tspreadbomb>(*EnemyBullets).empty());
    }
}

} // namespace
