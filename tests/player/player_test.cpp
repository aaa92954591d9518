// The ship: construction, fly-in and appear phases, facing, dash, blade gauge, frames and the
// respawn delay.
#include "player/lockonsite.h"
#include "player/player.h"
#include "player/playergenerator.h"
#include "tests/player/playerkit.h"

#include <cmath>

namespace {

using playerkit::DrawFixture;
using playerkit::GameFixture;
using playerkit::MembersOf;
using playerkit::SoundFixture;

using ShipTest = GameFixture;

// Each pass first sets the form's counters to values both below and above the expected ones
// (ShotAmmo 3 against 512, Gauge 3000 against 1000), so a constructor that merely topped them up
// would fail. The writes reach form because the fixture points mainform at it.
TEST_F(ShipTest, ConstructionRestoresMagazinesAndGaugeEveryTime) {
    for (int n = 0; n < 2; ++n) { // the second ship stands for a respawn
        form.ShotAmmo = 3;
        form.RayAmmo = 0;
        form.LastSwordFrame = 77;
        form.Gauge = 3000;
        auto ship = Make<tplayer>(false, false, false);
        EXPECT_EQ(form.ShotAmmo, 512);
        EXPECT_EQ(form.RayAmmo, 64);
        EXPECT_EQ(form.LastSwordFrame, 0);
        EXPECT_EQ(form.Gauge, 1000);
        EXPECT_EQ(ship->Width, 128);
        EXPECT_EQ(ship->Height, 128);
        EXPECT_EQ(ship->SightDistance, 176);
        // The screen box reaches 16 to each tested side of the position, which is why the clamp in
        // the fly-in and dash tests stops the ship at X = 16.
        EXPECT_EQ(ship->ScreenBox.Left, -16);
        EXPECT_EQ(ship->ScreenBox.Bottom, 16);
        // The hit box is a single unit wide and high and starts 6 below the ship's position, far
        // smaller than the 128 by 128 picture.
        EXPECT_EQ(ship->HitBox.Left, 0);
        EXPECT_EQ(ship->HitBox.Top, 6);
        EXPECT_EQ(ship->HitBox.Right, 1);
        EXPECT_EQ(ship->HitBox.Bottom, 7);
        EXPECT_EQ(ship->State, 4);
        EXPECT_EQ(ship->AppearCount, 100);
        EXPECT_EQ(ship->AppearTime, 100);
        EXPECT_EQ(ship->ClampToScreen, 1);
        // The ship starts on the field's left edge, inside the clamp margin, so the first Move
        // always corrects X.
        EXPECT_EQ(ship->X, 0.0f);
        EXPECT_EQ(ship->Y, 400.0f);
        EXPECT_EQ(ship->Velocity.X, 13.0f);
        EXPECT_EQ(ship->Velocity.Y, -5.0f);
        EXPECT_EQ(ship->Bank, 20);
        EXPECT_EQ(ship->BladeGauge, 120);
        EXPECT_EQ(ship->BladeGaugeMax, 120.0f);
        EXPECT_EQ(ship->PowerTimer, 0);
        EXPECT_EQ(ship->Unarmed, 0);
    }
}

// Both ships exist at once and share PlayerWeapons, so a total still at one after the second
// construction means that ship added no sight of its own.
TEST_F(ShipTest, FlagsOfTheConstructor) {
    auto armed = Make<tplayer>(false, false, false);
    EXPECT_EQ(MembersOf<tlockonsite>(*PlayerWeapons).size(), 1u);
    auto bladeOnly = Make<tplayer>(true, true, true);
    EXPECT_EQ(MembersOf<tlockonsite>(*PlayerWeapons).size(), 1u); // no second sight
    // The second flag is what gives -1: the generator test below passes true, false, true and gets
    // a PowerTimer of 0.
    EXPECT_EQ(bladeOnly->PowerTimer, -1);
    EXPECT_EQ(bladeOnly->Unarmed, 1);
    EXPECT_TRUE(bladeOnly->CanSpendBladeGauge());
}

// The constructor writes magazines and gauge through mainform, so a null pointer must be tolerated
// while the ship still gets its starting state. Nothing is restored here because the next SetUp
// points mainform at a fresh form.
TEST_F(ShipTest, WithoutAMainFormNothingElseIsTouched) {
    mainform = nullptr;
    auto ship = Make<tplayer>(true, false, false);
    EXPECT_EQ(ship->State, 4);
    EXPECT_EQ(PlayerWeapons->Count(), 0);
}

// State after each Move from creation: fly-in, appear phase, alive.
TEST_F(ShipTest, FlyInThenAppearThenAlive) {
    // States are recorded after each Move, so entry n holds the result of Move n + 1. Position
    // steps by the old velocity before that velocity is damped: Y goes from 400 to 395 with the
    // full -5, and only then does the velocity become -4.65.
    auto ship = Make<tplayer>(true, false, false);
    std::vector<int> states;
    for (int n = 0; n < 160; ++n) {
        ship->Move();
        states.push_back(ship->State);
        if (n == 0) {
            EXPECT_EQ(ship->X, 16.0f); // clamped into the field
            EXPECT_EQ(ship->Y, 395.0f);
            // The product is formed in long double and narrowed once, since an exact comparison
            // would fail on a differently rounded float.
            EXPECT_EQ(ship->Velocity.X, static_cast<float>(13 * 0.93L));
            EXPECT_EQ(ship->Velocity.Y, static_cast<float>(-5 * 0.93L));
        }
        // After the clamp to 16, Moves 2 to 48 add 13 * 0.93 + 13 * 0.93^2 and so on, 47 terms
        // summing to about 167, hence 183. The tolerance absorbs the rounding of the repeated
        // float steps.
        if (n == 47) {
            EXPECT_NEAR(ship->X, 183.0f, 1.0f);
        }
    }
    // Move numbers count from 1 and both ends are inclusive. The middle phase covers Moves 48 to
    // 147, exactly the 100 frames that AppearCount starts with.
    const struct {
        int firstMove, lastMove, state;
    } phases[] = {{1, 47, 4}, {48, 147, 3}, {148, 160, 0}};
    for (const auto& p : phases)
        for (int m = p.firstMove; m <= p.lastMove; ++m) EXPECT_EQ(states[m - 1], p.state) << "Move " << m;
    // The fly-in's last velocity stays: the ship drifts on slowly.
    EXPECT_LT(ship->Velocity.X, 0.4f);
    // Forty-eight dampings leave 13 * 0.93^48, about 0.399. With 47 it would still be about 0.43,
    // so the upper bound also proves that the Move which ends the fly-in damps the velocity.
    EXPECT_GT(ship->Velocity.X, 0.0f);
}

// A pending impulse, here purely vertical, suspends the 0.93 damping: Velocity.X stays at 13 where
// a plain fly-in Move would leave 12.09.
TEST_F(ShipTest, AFlyInWaitsWhileADashImpulseRuns) {
    auto ship = Make<tplayer>(true, false, false);
    ship->X = 180;
    ship->Impulse = {0.0f, -4.0f};
    ship->Move();
    EXPECT_EQ(ship->Velocity.X, 13.0f);
    EXPECT_EQ(ship->State, 4);
}

// The gauge starts below its maximum of 120 so that the cap cannot hide a step. The ship is still
// flying in during these Moves, so refill and countdown do not wait for the alive state.
TEST_F(ShipTest, BladeGaugeRefillsEverySecondFrameAndPowerTimerCounts) {
    auto ship = Make<tplayer>(true, false, false);
    ship->BladeGauge = 100;
    ship->PowerTimer = 3;
    std::vector<int> gauge, timer;
    for (int n = 0; n < 6; ++n) {
        ship->Move();
        gauge.push_back(ship->BladeGauge);
        timer.push_back(ship->PowerTimer);
    }
    // The first Move adds nothing and Moves 2, 4 and 6 add one each. The timer counts down to 0
    // and stops there.
    EXPECT_EQ(gauge, (std::vector<int>{100, 101, 101, 102, 102, 103}));
    EXPECT_EQ(timer, (std::vector<int>{2, 1, 0, 0, 0, 0}));
    // A timer of -1 is not a running count: Move leaves it alone, so it neither expires nor drifts
    // further below zero.
    ship->PowerTimer = -1;
    ship->Move();
    EXPECT_EQ(ship->PowerTimer, -1);
}

// One row of the facing table: the two vectors given to the ship, its flags before the Move and
// the flags wanted after it. FacingX is 0 for rightward and 1 for leftward motion; FacingY is 0
// for upward and 1 otherwise.
struct FacingCase {
    TFloatPoint impulse, velocity;
    int facingX, facingY; // before
    int wantX, wantY;
};

TEST_F(ShipTest, FacingFlagsTable) {
    // Where a flag should change, its starting value is the opposite of the wanted one, so an
    // untouched flag shows up. In the row with impulse (-2, 2) FacingY starts at 0 and stays there
    // although both vectors point down, because an impulse blocks setting it.
    const FacingCase cases[] = {
        // No impulse: from the velocity alone.
        {{0, 0}, {3, 1}, 1, 0, 0, 1},
        {{0, 0}, {-3, -1}, 0, 1, 1, 0},
        {{0, 0}, {0, 0}, 1, 0, 1, 1},  // x = 0 keeps FacingX; y = 0 counts as not upward
        {{0, 0}, {0, -2}, 0, 1, 0, 0},
        // An impulse: FacingX from it, then from the velocity, which wins.
        {{2, 0}, {-1, 0.5f}, 0, 1, 1, 1},
        {{-2, 0}, {0, 0.5f}, 0, 1, 1, 1},
        {{2, 0}, {0, 0}, 1, 1, 0, 1},
        // With an impulse FacingY is only ever cleared.
        {{-2, 2}, {0, 1}, 0, 0, 1, 0},
        {{2, -2}, {0, 1}, 1, 1, 0, 0},
        {{0, 2}, {0, -1}, 0, 1, 0, 0},
        {{0, 2}, {0, 1}, 0, 1, 0, 1},
    };
    for (const FacingCase& c : cases) {
        auto ship = Make<tplayer>(true, false, false);
        // State 0 skips the fly-in and appear phases, and the mid-field position keeps the clamp
        // out of the result.
        ship->State = 0;
        ship->X = 180;
        ship->Y = 240;
        ship->Impulse = c.impulse;
        ship->Velocity = c.velocity;
        ship->FacingX = c.facingX;
        ship->FacingY = c.facingY;
        ship->Move();
        EXPECT_EQ(ship->FacingX, c.wantX) << c.impulse.X << "," << c.impulse.Y << " " << c.velocity.X << "," << c.velocity.Y;
        EXPECT_EQ(ship->FacingY, c.wantY) << c.impulse.X << "," << c.impulse.Y << " " << c.velocity.X << "," << c.velocity.Y;
    }
}

// Velocity is zero, so the impulse alone moves the ship, and X = 20 is close enough to the edge
// for the first of the two steps to hit the clamp.
TEST_F(ShipTest, DashImpulseMovesTheShipASecondTimeAfterTheClamp) {
    auto ship = Make<tplayer>(true, false, false);
    ship->State = 0;
    ship->Velocity = {0, 0};
    ship->X = 20;
    ship->Y = 240;
    ship->Impulse = {-5.0f, 0.0f};
    ship->Move();
    // The decayed impulse is narrowed to float first because it is stored in a float field before
    // its second use; keeping it in long double could change the last bit of the expected X.
    const float decayed = static_cast<float>(-5 * 0.96L); // the inherited knock-back decay
    // Inherited: 20 - 4.8 is clamped to 16; then the impulse once more, unclamped.
    EXPECT_EQ(ship->X, static_cast<float>(16 + static_cast<long double>(decayed)));
    // The second step takes X from 16 to about 11.2, so during a dash the ship may stand outside
    // the limit that ordinary movement keeps.
    EXPECT_LT(ship->X, 16.0f);
    // One Move decays the impulse twice: -5 * 0.96 = -4.8 for the steps, then -4.8 * 0.98 = -4.704
    // is kept for the next frame.
    EXPECT_EQ(ship->Impulse.X, static_cast<float>(decayed * 0.98L));
    EXPECT_EQ(ship->Impulse.Y, 0.0f);
}

TEST_F(ShipTest, BladeGaugeOperations) {
    auto ship = Make<tplayer>(true, false, false);
    // Subtracting more than the gauge holds stops at 0 and does not go negative.
    ship->AddBladeGauge(-500);
    EXPECT_EQ(ship->BladeGauge, 0);
    // With a fractional maximum the gauge is capped at a whole number: 118 + 5 = 123 becomes 119,
    // and one more point leaves it there.
    ship->BladeGaugeMax = 119.25f;
    ship->BladeGauge = 118;
    ship->AddBladeGauge(5);
    EXPECT_EQ(ship->BladeGauge, 119);
    ship->AddBladeGauge(1);
    EXPECT_EQ(ship->BladeGauge, 119);
    ship->AddBladeGauge(-19);
    EXPECT_EQ(ship->BladeGauge, 100);

    // Rounding of the ceiling is to even.
    const struct {
        // A refill can end slightly above the maximum itself, as 119.5 gives 120, while 118.5
        // gives 118.
        float max;
        int refilled;
    } refills[] = {{119.5f, 120}, {118.5f, 118}, {60.0f, 60}, {60.75f, 61}};
    for (const auto& r : refills) {
        ship->BladeGaugeMax = r.max;
        ship->RefillBladeGauge();
        EXPECT_EQ(ship->BladeGauge, r.refilled) << r.max;
    }

    // Spending needs a gauge of at least 60, or any nonzero PowerTimer, which permits it even with
    // an empty gauge.
    const struct {
        int gauge, powerTimer;
        bool canSpend;
    } spends[] = {{60, 0, true}, {59, 0, false}, {0, -1, true}, {0, 5, true}, {120, 0, true}};
    for (const auto& s : spends) {
        ship->BladeGauge = s.gauge;
        ship->PowerTimer = s.powerTimer;
        EXPECT_EQ(ship->CanSpendBladeGauge(), s.canSpend) << s.gauge << " " << s.powerTimer;
    }

    // A gauge at its maximum is not enough: 120 of 120 answers false. The true rows have a maximum
    // of at most 60 and a gauge that reaches it; 60.25 fails, so the maximum is not rounded to 60
    // before the test.
    const struct {
        float max;
        int gauge;
        bool full;
    } fulls[] = {{60.0f, 60, true}, {60.0f, 59, false}, {61.0f, 61, false}, {120.0f, 120, false},
                 {59.5f, 60, true}, {60.25f, 60, false}};
    for (const auto& f : fulls) {
        ship->BladeGaugeMax = f.max;
        ship->BladeGauge = f.gauge;
        EXPECT_EQ(ship->IsBladeGaugeFull(), f.full) << f.max << " " << f.gauge;
    }

    ship->PowerTimer = 40;
    // The last table row left the maximum at 60.25 and the gauge at 60, so the reset has to
    // restore all three fields.
    ship->ResetBladeGauge();
    EXPECT_EQ(ship->BladeGaugeMax, 120.0f);
    EXPECT_EQ(ship->BladeGauge, 120);
    EXPECT_EQ(ship->PowerTimer, 0);
}

TEST_F(ShipTest, GetPlayerIsTheFirstMemberOfPlayerList) {
    EXPECT_EQ(GetPlayer(), nullptr);
    tplayer* first = PlayerList->Add(Make<tplayer>(true, false, false));
    PlayerList->Add(Make<tplayer>(true, false, false));
    EXPECT_EQ(GetPlayer(), first);
    // Freeing the head moves the second ship up to index 0. The pointer first now dangles and may
    // only be compared, not dereferenced.
    PlayerList->FreeAndDelete(0);
    EXPECT_NE(GetPlayer(), first);
    PlayerList->FreeAll();
    EXPECT_EQ(GetPlayer(), nullptr);
    // GetPlayer must also cope with the list object itself being gone, not just empty.
    PlayerList.reset();
    EXPECT_EQ(GetPlayer(), nullptr);
}

using GeneratorTest = SoundFixture;

// The generator counts passes of its own list, Effects, and puts the ship into PlayerList. The
// sound fixture is needed because the arrival also plays a sound.
TEST_F(GeneratorTest, ANewShipArrivesThirtyFramesLaterWithTheFlags) {
    form.Gauge = 2500;
    Effects->Add(Make<tplayergenerator>(true, false, true));
    for (int frame = 1; frame <= 29; ++frame) {
        Effects->Pass(true);
        EXPECT_EQ(GetPlayer(), nullptr) << frame;
    }
    EXPECT_TRUE(Played().empty());
    Effects->Pass(true);
    tplayer* ship = GetPlayer();
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->Unarmed, 1);
    EXPECT_EQ(ship->PowerTimer, 0);
    EXPECT_EQ(ship->State, 4);
    // The drop from 2500 to 1000 comes from the ship's constructor, so the gauge is reset on
    // arrival and not when the generator is made.
    EXPECT_EQ(form.Gauge, 1000);
    EXPECT_EQ(PlayerWeapons->Count(), 0); // blade only: no sight
    EXPECT_EQ(Played(), std::vector<std::string>{"startup"});
    Effects->Pass(true); // the dead generator is freed by its list
    EXPECT_EQ(Effects->Count(), 0);
    EXPECT_EQ(PlayerList->Count(), 1);
}

// ---- drawing ----

using ShipDraw = DrawFixture;

// The rows sit on both sides of each threshold: 12 and up, 4 to 11, -3 to 3, -4 to -11, and -12
// and below. Draw also writes the bank back limited to 20 either way, so drawing changes the
// ship's state.
TEST_F(ShipDraw, BankSelectsTheFrameAndIsClampedWhenDrawn) {
    const struct {
        int bank;
        std::int32_t* frame;
        int stored;
    } cases[] = {{25, &Sprite168, 20},  {12, &Sprite168, 12},  {11, &Sprite167, 11},  {4, &Sprite167, 4},
                 {3, &Sprite157, 3},    {0, &Sprite157, 0},    {-3, &Sprite157, -3}, {-4, &Sprite165, -4},
                 {-11, &Sprite165, -11}, {-12, &Sprite166, -12}, {-25, &Sprite166, -20}};
    auto ship = Make<tplayer>(true, false, false);
    ship->X = 100.4f;
    ship->Y = 200.6f;
    for (const auto& c : cases) {
        // Clearing first makes the single expected primitive belong to this Draw alone.
        recorder->Clear();
        ship->Bank = c.bank;
        ship->Draw();
        EXPECT_EQ(ship->Bank, c.stored);
        ASSERT_EQ(recorder->primitives.size(), 1u) << c.bank;
        ASSERT_FALSE(recorder->textures.empty());
        EXPECT_EQ(recorder->textures.back(), SurfaceOfSprite(*c.frame)) << c.bank;
        // Top-left corner at the rounded position less half the size, plus the field offset.
        const auto& v = recorder->primitives[0].tl;
        EXPECT_EQ(v[0].sx, 140.0f + 100 - 64);
        EXPECT_EQ(v[0].sy, 201.0f - 64);
        EXPECT_EQ(v[3].sx, 140.0f + 100 + 64);
    }
}

TEST_F(ShipDraw, TranslucentWhileFlyingInAndAppearing) {
    auto ship = Make<tplayer>(true, false, false);
    const struct {
        std::uint8_t state;
        std::uint32_t alpha;
    } cases[] = {{4, 119}, {3, 119}, {0, 255}, {1, 255}};
    for (const auto& c : cases) {
        recorder->Clear();
        ship->State = c.state;
        // State is set by hand with no Move between, so the alpha depends on the state and not on
        // how far a phase has run.
        ship->Draw();
        ASSERT_EQ(recorder->primitives.size(), 1u);
        EXPECT_EQ(recorder->primitives[0].tl[0].color >> 24, c.alpha) << int(c.state);
    }
}

} // namespace
