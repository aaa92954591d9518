// The plate enemy: construction and its draws, the death effects, the aimed shots, and its motion
// frame by frame against a reference written from the movement rules.
#include "enemies/enemyshot.h"
#include "enemies/sugar.h"
#include "sprites/bomb.h"
#include "sprites/lightparticle.h"
#include "tests/enemies/enemykit.h"

#include <cmath>

using namespace enemykit;

namespace {

class Sugar : public EnemyFixture {};

TEST_F(Sugar, ConstructionDrawsIntervalThenDieTime) {
    // The stream is made before the plate and read after it, so each read repeats a draw the
    // constructor has already taken. The reads must keep the constructor's order: interval first,
    // then die time. Swapped reads would give other values from the same seed.
    Stream s(11, 4);
    auto e = Make<tsugar>(100, 50, 7, 0);
    EXPECT_EQ(e->AnimInterval, 10 + s.Int(50));
    EXPECT_EQ(e->DieTime, 16 + s.Int(16));
    EXPECT_EQ(e->DieCount, e->DieTime);
    EXPECT_TRUE(s.InStep());
    EXPECT_EQ(e->SmallFry, 1);
    EXPECT_EQ(e->EnemyValue, 7);
    EXPECT_EQ(e->ShotSprite, Sprite106);
    EXPECT_EQ(e->AnimFrameCount, 2);
    EXPECT_EQ(e->HitBox.Left, -12);
    EXPECT_EQ(e->HitBox.Bottom, 12);
    EXPECT_EQ(e->Width, 24);
}

TEST_F(Sugar, StartOfEachType) {
    struct Case {
        std::int32_t type;
        TFloatPoint velocity;
        float z;
        std::uint8_t drag96;
        std::int32_t hp, score;
    };
    // From (40, 60) the way to the centre is (140, 180), about 228.04 long. Cut to length 13 it is
    // roughly (7.98, 10.26).
    const TFloatPoint toCentre = SetVectorLength({180.0f - 40.0f, 240.0f - 60.0f}, 13.0f);
    // Types 10 and 11 have no velocity, hit points or score after plain construction; the ring
    // entry tested below supplies them. Types 0 to 5 start at depth 10 with drag, types 6 to 9 at
    // depth 0 without it.
    const Case cases[] = {
        {0, {0, 25}, 10, 1, 5, 100},   {1, {0, 25}, 10, 1, 5, 100},     {2, {28, -8}, 10, 1, 5, 100},
        {3, {-28, -8}, 10, 1, 5, 100}, {4, toCentre, 10, 1, 5, 100},     {5, toCentre, 10, 1, 5, 100},
        {6, {3, 10}, 0, 0, 5, 100},    {7, {-3, 10}, 0, 0, 5, 100},      {8, {2, 10}, 0, 0, 20, 500},
        {9, {-2, 10}, 0, 0, 20, 500},  {10, {0, 0}, 0, 0, 0, 0},         {11, {0, 0}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto e = Make<tsugar>(40, 60, 0, c.type);
        EXPECT_EQ(Bits(e->Velocity.X), Bits(c.velocity.X));
        EXPECT_EQ(Bits(e->Velocity.Y), Bits(c.velocity.Y));
        EXPECT_EQ(e->Z, c.z);
        // At depth 10 the scale is 1 / (10 / 5 + 1), one third, worked out in long double and
        // rounded once to single. At depth 0 it is exactly 1.
        EXPECT_EQ(e->Scale, c.z == 10 ? Single(1 / (10 / 5.0L + 1)) : 1.0f);
        EXPECT_EQ(e->Drag96, c.drag96);
        EXPECT_EQ(e->HitPoints, c.hp);
        EXPECT_EQ(e->MaxHitPoints, c.hp);
        EXPECT_EQ(e->ScoreValue, c.score);
    }
}

TEST_F(Sugar, RingEntryStartsOnTheCircleAndHeadsForTheCentre) {
    for (std::int32_t angle : {0, 256, 300, 1000}) {
        SCOPED_TRACE(angle);
        auto e = tsugar::CreateRingEntry(10, angle, 3);
        // Angles count 1024 to the turn. Angle 0 leaves the offset at (0, -240), so the plate
        // starts at (180, 0) and its velocity is (0, 10). 300 is not a multiple of a quarter turn,
        // so both components come into play.
        const TFloatPoint off = RotateVector1024({0.0f, -240.0f}, static_cast<std::int16_t>(angle));
        EXPECT_EQ(e->X, Single(180.0L + off.X));
        EXPECT_EQ(e->Y, Single(240.0L + off.Y));
        EXPECT_NEAR(std::hypot(e->X - 180.0, e->Y - 240.0), 240.0, 1e-3);
        const TFloatPoint v = SetVectorLength({-off.X, -off.Y}, 10.0f);
        EXPECT_EQ(Bits(e->Velocity.X), Bits(v.X));
        EXPECT_EQ(Bits(e->Velocity.Y), Bits(v.Y));
        EXPECT_EQ(e->Entering, 1);
        EXPECT_EQ(e->HitPoints, 5);
        EXPECT_EQ(e->MaxHitPoints, 5); // a full bar on the first hit
        EXPECT_EQ(e->ScoreValue, 500);
        EXPECT_EQ(e->EnemyValue, 3);
    }
    // Another type is the plain construction at (0, 0).
    auto other = tsugar::CreateRingEntry(2, 100, 0);
    EXPECT_EQ(other->X, 0.0f);
    EXPECT_EQ(other->Entering, 0);
}

TEST_F(Sugar, KillDriftsDownAndPicksASpin) {
    auto e = Make<tsugar>(100, 100, 0, 8);
    e->Velocity = {1.5f, -2.0f};
    Stream s(21, 3);
    e->Kill();
    const float r = s.Single();
    EXPECT_EQ(e->State, tsprite::Dying);
    EXPECT_EQ(Bits(e->Velocity.X), Bits(1.5f));
    // Kill adds 1 + r to the downward speed. The sum 1 + r is rounded to single before it is added
    // to -2, and both roundings are needed for the bits to agree.
    EXPECT_EQ(Bits(e->Velocity.Y), Bits(Single(-2.0L + Single(1 + static_cast<long double>(r)))));
    // The spin is the second draw of Kill, after the drift. Reading the two in the other order
    // would put the stream out of step with the code.
    EXPECT_EQ(e->DeathSpin, s.Int(2));
    EXPECT_TRUE(s.InStep());
}

TEST_F(Sugar, VanishExplodesWithOrWithoutALightBurst) {
    for (std::int32_t first : {0, 1, 3}) {
        SCOPED_TRACE(first);
        // Fresh lists for each pass, so the counts below see the effects of this Vanish alone.
        FreeObjectLists();
        CreateObjectLists();
        // The seed is picked so that the first draw from four gives the wanted value. Only 0
        // brings the light burst.
        const std::int32_t seed = SeedWhereFirst(4, first);
        // Construction takes two draws of its own, so the plate has to exist before the stream is
        // seeded below. Otherwise it would use up the draw the seed was chosen for.
        auto e = Make<tsugar>(100, 200, 0, 8);
        e->Velocity = {1.0f, 2.0f};
        // The explosion moves with the plate's velocity plus this offset: 2 + -1 gives the
        // vertical speed of 1 checked below.
        ExplosionOffset = {0.0f, -1.0f};
        Stream s(seed, 4);
        e->Vanish();
        EXPECT_EQ(s.Int(4), first);
        if (first == 0) s.Int(1024); // the burst's direction
        s.Int(2);                     // the sound
        EXPECT_TRUE(s.InStep());
        auto bombs = Members<tbomb>(*Effects);
        ASSERT_EQ(bombs.size(), 1u);
        EXPECT_EQ(Effects->Items(0), bombs[0]); // the explosion comes first
        EXPECT_EQ(bombs[0]->Width, 256);
        EXPECT_EQ(bombs[0]->FirstSprite, Sprite141);
        EXPECT_EQ(bombs[0]->Velocity.Y, 1.0f);
        EXPECT_EQ(Members<tlightparticle>(*Effects).size(), first == 0 ? 16u : 0u);
        // The offset is shared state outside the fixture's objects, so it is put back to zero for
        // whatever runs next.
        ExplosionOffset = {0.0f, 0.0f};
    }
}

TEST_F(Sugar, VanishAfterLeavingTheFieldHasNoEffectAndNoDraw) {
    auto e = Make<tsugar>(100, 200, 0, 8);
    e->LeftScreen = 1;
    Stream s(5, 2);
    e->Vanish();
    EXPECT_TRUE(s.InStep());
    EXPECT_EQ(Effects->Count(), 0);
    EXPECT_EQ(e->State, tsprite::Dead);
}

TEST_F(Sugar, ShootAtPlayerDrawsItsSpeedOnlyAtDepthZero) {
    auto e = Make<tsugar>(100, 100, 0, 8);
    AddPlayer(100, 400);
    // Any depth other than 0 is enough to hold the plate's fire. Here the call must not even take
    // the speed draw, though a ship is there to aim at.
    e->SetZ(0.5f);
    {
        Stream s(3, 2);
        e->ShootAtPlayer();
        EXPECT_TRUE(s.InStep());
        EXPECT_EQ(EnemyBullets->Count(), 0);
    }
    e->SetZ(0.0f);
    for (std::int32_t level : {0, 1}) {
        SCOPED_TRACE(level);
        Level = level;
        Stream s(4, 2);
        e->ShootAtPlayer();
        const float r = s.Single();
        EXPECT_TRUE(s.InStep());
        auto shots = Members<tenemyshot>(*EnemyBullets);
        ASSERT_EQ(shots.size(), 1u);
        // The same draw r spans 3 to 6 at level 0 and 2 to 4 at level 1. The arithmetic is in long
        // double and rounded once, as the bit comparison below demands.
        const float speed = level == 0 ? Single(3 + 3.0L * r) : Single(2 + 2.0L * r);
        EXPECT_EQ(Bits(shots[0]->Velocity.X), Bits(0.0f));
        EXPECT_EQ(Bits(shots[0]->Velocity.Y), Bits(SetVectorLength({0.0f, 300.0f}, speed).Y));
        EXPECT_EQ(shots[0]->X, 100.0f);
        // Empties the list so that the next shot is again the single member the size check
        // expects.
        EnemyBullets->FreeAll();
    }
    Level = 1;
    {
        Stream s(6, 2);
        e->ShootAtPlayerSlow();
        const float r = s.Single();
        auto shots = Members<tenemyshot>(*EnemyBullets);
        ASSERT_EQ(shots.size(), 1u);
        // The slow variant uses 1.5 + 1.5r at level 1, from 1.5 to 3. The ship is straight below,
        // 300 pixels away, so the whole speed goes into Y.
        EXPECT_EQ(Bits(shots[0]->Velocity.Y), Bits(SetVectorLength({0.0f, 300.0f}, Single(1.5L + 1.5L * r)).Y));
    }
}

TEST_F(Sugar, ShootAtPlayerTakesItsDrawEvenWhenItFiresNothing) {
    auto e = Make<tsugar>(100, 100, 0, 8);
    // No ship.
    {
        Stream s(8, 2);
        // The speed is drawn before the code knows whether there is a target. Moving the draw
        // behind the ship or distance check would shift each later random number.
        e->ShootAtPlayer();
        s.Single();
        EXPECT_TRUE(s.InStep());
    }
    // A ship 127.5 pixels away on the rounded positions (100,100) to (100,227.6 -> 228) is 128 away:
    // fires. At 227.4 (227) it is 127: does not fire.
    tplayer* p = AddPlayer(100, 227.4f);
    {
        Stream s(9, 2);
        e->ShootAtPlayer();
        s.Single();
        EXPECT_TRUE(s.InStep());
        EXPECT_EQ(EnemyBullets->Count(), 0);
    }
    p->Y = 227.6f;
    e->ShootAtPlayer();
    EXPECT_EQ(EnemyBullets->Count(), 1);
}

// ---- motion against a reference ----

// The rules of the base motion and of movement types 0 and 4 for a plate alone in the field
// without a ship: the shot chance draws, the speed draw at depth 0, nothing is fired.
struct Reference {
    // State is held in single precision while the sums run in long double and are rounded once per
    // assignment. Extra or missing roundings would break the bit-for-bit comparison after a few
    // frames.
    float x, y, z, scale = 1.0f, vx, vy, rx = 0, ry = 0;
    int age = 0, step = 0, type;
    // Drag multiplies the velocity by 0.96 a frame, boost by 1.04. A persistent plate is not
    // removed when it crosses the outer bounds.
    bool drag96 = true, boost = false, persistent = false, dead = false;
    // Held by reference: the caller's stream advances with the draws predicted here, so the caller
    // can check at the end that plate and reference drew equally often.
    Stream& s;

    Reference(int t, float x0, float y0, float vx0, float vy0, Stream& stream)
        : x(x0), y(y0), z(10), vx(vx0), vy(vy0), type(t), s(stream) {
        // Set directly, because z already starts at 10 and SetZ returns early when the depth does
        // not change, which would leave the scale at 1.
        scale = Single(1 / (10 / 5.0L + 1));
    }
    static float Len(float a, float b) {
        return Single(std::sqrt(static_cast<long double>(a) * a + static_cast<long double>(b) * b));
    }
    void SetZ(float nz) {
        if (nz == z) return;
        z = nz;
        scale = Single(1 / (static_cast<long double>(nz) / 5 + 1));
    }
    // A plate at speed 16 or more takes no draw at all. Below that the draw from 14 is taken at
    // any depth, since it stands first in the condition; the speed draw follows only on a 0 at
    // depth 0.
    void ShotChance() {
        if (Len(vx, vy) >= 16) return;
        if (s.Int(14) == 0 && z == 0) s.Single();
    }
    void Frame() {
        // The order within a frame matters: drag or boost, then the move, the bounds, the
        // rotation, the depth and last the movement step. A velocity set by the step therefore
        // first moves the plate in the next frame.
        ++age;
        if (drag96) {
            vx = Single(vx * 0.96L);
            vy = Single(vy * 0.96L);
        } else if (boost) {
            vx = Single(vx * 1.04L);
            vy = Single(vy * 1.04L);
        }
        // The move uses the scale of the previous frame's depth. A type 0 plate with speed 25
        // slows to 24 in its first frame and, at scale one third, moves about 8 pixels.
        x = Single(x + static_cast<long double>(vx) * scale);
        y = Single(y + static_cast<long double>(vy) * scale);
        if ((x > 408 || y > 528 || x < -72 || y < -72) && !persistent) dead = true;
        if (!dead) {
            rx = Single(rx - 0.04L);
            ry = Single(ry - 0.02L);
        }
        // A plate that has just left still runs its movement step in that frame.
        if (z > 0) SetZ(z < 0.1L ? 0.0f : Single(z - 0.1L));
        // Both components must be below 0.2. From 25, the factor 0.96 gets there in frame 119, by
        // which time the plate has already reached depth 0.
        const bool stopped = std::fabs(vx) < 0.2L && std::fabs(vy) < 0.2L;
        if (type == 0) {
            if (step == 0 && stopped) {
                // Age restarts here, and the else below keeps the first shot chance for the next
                // frame. The step then lasts 30 frames, each with a chance, including the one that
                // ends it.
                age = 0;
                step = 1;
            } else if (step == 1) {
                ShotChance();
                if (age >= 30) {
                    vx = x <= 180 ? -0.2f : 0.2f;
                    vy = -0.1f;
                    drag96 = false;
                    boost = true;
                    step = 2;
                }
            }
        } else if (type == 4) {
            if (step == 0 && stopped) {
                // The direction is taken from the position rounded to whole pixels, as in the
                // aimed shots, not from the exact one.
                const long double dx = 180 - std::llrint(x), dy = 240 - std::llrint(y);
                const TFloatPoint v = SetVectorLength({Single(dx), Single(dy)}, 0.1f);
                // turned by half a turn
                vx = Single(static_cast<long double>(v.X) * CosTable1024[512] - static_cast<long double>(v.Y) * SinTable1024[512]);
                // Half a turn makes the plate head away from the centre. It goes through the table
                // entries instead of flipping the signs, so that small errors in the table show up
                // here as well.
                vy = Single(static_cast<long double>(v.X) * SinTable1024[512] + static_cast<long double>(v.Y) * CosTable1024[512]);
                drag96 = false;
                // From here on the plate may leave the field. While it was persistent, crossing
                // the bounds did not end it.
                persistent = false;
                step = 1;
            } else if (step == 1) {
                // The factor is the single-precision 1.02f widened to long double, not 1.02L. The
                // two differ in their low digits, which is enough to change the rounded result.
                vx = Single(vx * static_cast<long double>(1.02f));
                vy = Single(vy * static_cast<long double>(1.02f));
                ShotChance();
            }
        }
    }
};

void RunAgainstReference(tsugar* e, Reference& r, int maxFrames, int& zeroFrame, int& leaveFrame) {
    // Both stay -1 if the event does not come. A failed ASSERT below leaves only this helper, so
    // the caller's checks on these values also catch a run that was cut short.
    zeroFrame = leaveFrame = -1;
    for (int f = 1; f <= maxFrames; ++f) {
        Frame(*Enemies);
        r.Frame();
        SCOPED_TRACE(f);
        // The run ends with the frame in which the plate leaves, while it can still be read. A
        // dead plate does not stay in the list for good.
        if (r.dead) {
            EXPECT_EQ(e->State, tsprite::Dead);
            EXPECT_EQ(e->LeftScreen, 1);
            leaveFrame = f;
            return;
        }
        ASSERT_NE(e->State, tsprite::Dead);
        ASSERT_EQ(Bits(e->X), Bits(r.x));
        ASSERT_EQ(Bits(e->Y), Bits(r.y));
        ASSERT_EQ(Bits(e->Z), Bits(r.z));
        ASSERT_EQ(Bits(e->Velocity.X), Bits(r.vx));
        ASSERT_EQ(Bits(e->Velocity.Y), Bits(r.vy));
        ASSERT_EQ(Bits(e->Rotation3D.X), Bits(r.rx));
        ASSERT_EQ(e->Step, r.step);
        if (zeroFrame < 0 && e->Z == 0) zeroFrame = f;
    }
}

TEST_F(Sugar, TypeZeroMovesAsTheRulesSay) {
    Stream s(1234, 2000);
    auto* e = Enemies->Add(Make<tsugar>(137, 0, 0, 0));
    Reference r(0, 137, 0, 0, 25, s);
    // The constructor's interval and die time are not part of the reference, so their two draws
    // are passed over.
    s.Skip(2); // construction
    int zero, leave;
    RunAgainstReference(e, r, 1500, zero, leave);
    EXPECT_EQ(zero, 100); // 10 in steps of 0.1 in single precision
    EXPECT_GT(leave, 0);
    EXPECT_EQ(EnemyBullets->Count(), 0);
    EXPECT_TRUE(s.InStep());
}

TEST_F(Sugar, TypeFourMovesAsTheRulesSay) {
    for (int level1 = 0; level1 < 1; ++level1) {
        Stream s(77, 3000);
        auto* e = Enemies->Add(Make<tsugar>(105, 12, 0, 4));
        // Set on both sides after construction. The reference drops it when the plate stops, and
        // the run can end only if the plate does the same.
        e->Persistent = 1;
        Reference r(4, 105, 12, e->Velocity.X, e->Velocity.Y, s);
        r.persistent = true;
        s.Skip(2);
        int zero, leave;
        RunAgainstReference(e, r, 2500, zero, leave);
        EXPECT_EQ(zero, 100);
        EXPECT_GT(leave, 0);
        EXPECT_TRUE(s.InStep());
    }
}

TEST_F(Sugar, NeverFiresWhileBelowDepthZero) {
    AddPlayer(180, 100);
    Stream s(99, 200);
    auto* e = Enemies->Add(Make<tsugar>(0, 464, 0, 2));
    s.Skip(2);
    // It slows into its shooting step before it surfaces: one chance draw a frame, no speed draw.
    int shooting = 0;
    // Stops at frame 99, since the plate reaches depth 0 in frame 100 and could fire from then on.
    for (int f = 1; f < 100; ++f) {
        const bool inStep1 = e->Step == 1; // a step change takes effect from the next frame
        Frame(*Enemies);
        ASSERT_GT(e->Z, 0.0f);
        if (inStep1) ++shooting;
    }
    // Guards against a test that proves nothing: without frames in the shooting step, the missing
    // shots would mean little.
    EXPECT_GT(shooting, 5);
    s.Skip(shooting);
    EXPECT_TRUE(s.InStep());
    EXPECT_EQ(EnemyBullets->Count(), 0);
}

TEST_F(Sugar, TypesSixAndSevenLeaveTheirFirstStepOnlyWithDrag) {
    auto* plain = Enemies->Add(Make<tsugar>(100, 100, 0, 6));
    auto* dragged = Enemies->Add(Make<tsugar>(200, 100, 0, 7));
    // The only difference that matters between the two. The step waits for the plate to slow down,
    // and without drag its speed stays as it was.
    dragged->Drag96 = 1;
    // Enough frames for both outcomes: at 10 a frame the undragged plate passes the lower bound of
    // 528 in frame 43, at y = 530.
    for (int f = 0; f < 200; ++f) Frame(*Enemies);
    EXPECT_EQ(dragged->Step, 1);
    EXPECT_EQ(dragged->Drag96, 0);
    // The undragged one has long left the field at (3, 10) a frame.
    EXPECT_EQ(Enemies->IndexOf(plain), -1);
}

TEST_F(Sugar, DyingTumblesSinksAndStopsMoving) {
    auto* e = Enemies->Add(Make<tsugar>(100, 100, 0, 8));
    // A fixed seed makes the spin repeatable. The expectations below follow whichever spin came
    // out.
    Seed(2);
    e->Kill();
    const std::int32_t spin = e->DeathSpin;
    const float rx = e->Rotation3D.X, rz = e->Rotation3D.Z;
    Frame(*Enemies);
    EXPECT_EQ(e->Drag98, 1);
    // Spin 0 tumbles about X alone, by 0.2 a frame. The other spin turns X by 0.1 and Z by 0.03.
    EXPECT_EQ(e->Rotation3D.X, Single(rx - (spin == 0 ? 0.2L : 0.1L)));
    EXPECT_EQ(e->Rotation3D.Z, spin == 0 ? rz : Single(rz - 0.03L));
    EXPECT_EQ(e->Z, Single(0.05L));
}

} // namespace
