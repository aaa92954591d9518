// The boss: phases, captions, removals at a phase change, the death sequence, the attack step's
// spawns and draws, and its bits, ring and back light.
#include "enemies/beamgenerator.h"
#include "enemies/bit.h"
#include "enemies/bossbacklight.h"
#include "enemies/enemyshot.h"
#include "enemies/ring.h"
#include "enemies/spreadbombshot.h"
#include "enemies/sugarp.h"
#include "enemies/trapshot.h"
#include "enemies/zabcreater.h"
#include "enemykit.h"
#include "player/lockedmarker.h"
#include "player/lockonlaser.h"
#include "player/lockonsystem.h"
#include "sprites/bomb.h"
#include "sprites/circlelight.h"
#include "sprites/ff.h"
#include "sprites/flatlightparticle.h"
#include "sprites/fullscreenfilter.h"
#include "sprites/noise.h"
#include "sprites/particlecoreex2.h"
#include "sprites/shockwave2d.h"
#include "sprites/simplesprite.h"
#include "sprites/slowshockwave.h"
#include "sprites/triangleparticle3d.h"

#include <utility>
#include <vector>

namespace {

using namespace enemykit;

// A main form that records the scene set-up requests.
class RecordingForm : public Tmainformstate {
public:
    // The request is only noted down: Scene and Phase stay as the fixture set them, so a test can
    // step the boss on after a request and see whether a second one follows.
    void SetupScene(std::int32_t scene, std::int32_t phase) override { requests.emplace_back(scene, phase); }
    std::vector<std::pair<std::int32_t, std::int32_t>> requests;
};

// Gives each boss test a form in scene 8, phase 1, with a lock-on system behind it. The tests step
// the boss by hand, mostly one frame per call, so ages and timers in the expectations can be
// counted exactly.
class BossTest : public EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        form.Scene = 8;
        form.Phase = 1;
        form.LockOn = &lockOn;
        // The boss reaches the form through this global. It points at a member of the fixture, so
        // TearDown has to clear it before that member is destroyed.
        mainform = &form;
        // Each id is 4000 plus the number in the variable's name, so a 4253 in an expectation
        // points straight at Sprite253. Tests that need further sprites follow the same scheme and
        // put them back to -1 themselves.
        Sprite187 = 4187;
        Sprite253 = 4253;
        Sprite289 = 4289;
        Sprite288 = 4288;
    }
    void TearDown() override {
        mainform = nullptr;
        Sprite187 = Sprite253 = Sprite289 = Sprite288 = -1;
        EnemyFixture::TearDown();
    }
    // The position is cut to whole pixels before it reaches the constructor. The boss is handed
    // over to Enemies and the returned pointer is the list's, so after Enemies->FreeAll() a test
    // has to add a new boss and drop the old pointer.
    tsugarp* AddBoss(std::int32_t variant, std::int32_t hitPoints, float x = 180, float y = 120) {
        auto b = Make<tsugarp>(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), variant, hitPoints);
        return Enemies->Add(std::move(b));
    }
    // One boss frame outside any list walk.
    static void Step(tsugarp& b) { b.Move(); }

    RecordingForm form;
    tlockonsystem lockOn;
};

// ---- construction and push ----

TEST_F(BossTest, CreationFields) {
    tsugarp* b = AddBoss(3, 19200, 180, 120);
    EXPECT_EQ(b->X, 180.0f);
    EXPECT_EQ(b->Drag96, 1);
    EXPECT_EQ(b->Persistent, 1);
    // The quarter of pi is computed in long double and rounded once to single. The comparison is
    // exact, so an expectation computed in float throughout could miss by the last bit.
    EXPECT_EQ(b->Rotation3D.X, Single(3.14159265358979323846264338327950288L / 4));
    EXPECT_EQ(b->HitBox.Left, -24);
    EXPECT_EQ(b->HitBox.Bottom, 24);
    // 460 is the length of the death in frames; the death tests below count down from it.
    EXPECT_EQ(b->DieCount, 460);
    EXPECT_EQ(b->DieTime, 460);
    EXPECT_EQ(b->MaxHitPoints, 19200);
    EXPECT_EQ(b->ScoreValue, 0);
    // AttackState is the step of the attack cycle that the later tests follow: -1 draws a move and
    // goes to 0, 0 fires, -3 chooses between going back to -1 and the beam of -2, which itself
    // returns to -1. A new boss therefore begins with a move.
    EXPECT_EQ(b->AttackState, -1);
    EXPECT_EQ(b->MaxImpulse, 4.0f);
    EXPECT_EQ(b->Width, 0);
}

// An upward knock (negative Y) adds pi times the given factor to the tilt and a downward one
// subtracts it. The size of the knock goes into Impulse, not into the angle: -3 and 2 tip the
// model by the same amount.
TEST_F(BossTest, PushTipsTheModelByTheSenseOfTheKnock) {
    tsugarp* b = AddBoss(0, 9600);
    const float start = b->Rotation3D.X;
    const long double pi = 3.14159265358979323846264338327950288L;
    b->Push({0.0f, -3.0f}, 0.1f);
    EXPECT_EQ(b->Rotation3D.X, Single(start + pi * 0.1f));
    EXPECT_EQ(b->Impulse.Y, -3.0f);
    // The second expectation starts from the angle read back, already rounded to single. Working
    // from the first angle would leave out that rounding and could differ in the last bit.
    const float tipped = b->Rotation3D.X;
    b->Push({0.0f, 2.0f}, 0.1f);
    EXPECT_EQ(b->Rotation3D.X, Single(tipped - pi * 0.1f));
}

// ---- phases ----

TEST_F(BossTest, Variant3ThatLosesMostOfItsHitPointsStepsThroughEveryPhaseOneFrameAtATime) {
    tsugarp* b = AddBoss(3, 19200);
    // At 10 % the thresholds of all three phases are passed at once. The boss must still take them
    // one per step, since each change has its own removals, caption and bits.
    b->HitPoints = 1920; // 10 %
    struct Row {
        std::int32_t phase, captionStep, bits, flashes;
        std::int32_t caption;
    };
    // Phases 1 and 3 bring four bits and no flash; phase 2 brings a flash and no bits. That row
    // shows the removal most plainly: four bits left from phase 1 and the one added below make
    // five, and none remains.
    const Row rows[] = {{1, 1, 4, 0, 4253}, {2, 2, 0, 1, 4289}, {3, 3, 4, 0, 4288}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.phase);
        // Something to remove at each change: a bit, a marker, a laser, a lock, a bullet.
        Enemies->Add(Make<tbit>(10, 10, 0));
        Effects->Add(Make<tlockedmarker>(b->Serial));
        PlayerWeapons->Add(Make<tlockonlaser>(10, 10, 0.0f, b->Serial, 0, 0));
        lockOn.Slots[0].Target = b->Serial;
        tenemyshot* shot = EnemyBullets->Add(Make<tenemyshot>(50, 50, TFloatPoint{0.0f, 1.0f}, 0));
        // Both lists are emptied so that the wave, caption and flash counted below come from this
        // step alone. The marker goes with them, which is why another is added afterwards.
        Effects->FreeAll();
        Overlay->FreeAll();
        Effects->Add(Make<tlockedmarker>(b->Serial));
        // Cleared on each round, so that the 24 checked after the step was set by this phase
        // change and is not left from the one before.
        form.Freeze = 0;

        Step(*b);
        EXPECT_EQ(b->PhaseStep, r.phase);
        EXPECT_EQ(b->AnnouncedPhase, r.phase);
        EXPECT_EQ(b->CaptionStep, r.captionStep);
        // The bullet is marked Dead but can still be read through its pointer, whereas the
        // markers, lasers and bits checked next are gone from their lists at once.
        EXPECT_EQ(shot->State, tsprite::Dead);
        EXPECT_EQ(lockOn.Slots[0].Target, -1);
        EXPECT_TRUE(Members<tlockedmarker>(*Effects).empty());
        EXPECT_TRUE(Members<tlockonlaser>(*PlayerWeapons).empty());
        EXPECT_EQ(Members<tbit>(*Enemies).size(), static_cast<size_t>(r.bits));
        EXPECT_EQ(form.Freeze, 24);
        const auto waves = Members<tshockwave2d>(*Effects);
        ASSERT_EQ(waves.size(), 1u);
        EXPECT_EQ(waves[0]->Sprite, 4187);
        EXPECT_EQ(waves[0]->MaxSize, 1024);
        EXPECT_EQ(waves[0]->DieTime, 18);
        const auto captions = Members<tsimplesprite>(*Effects);
        ASSERT_EQ(captions.size(), 1u);
        EXPECT_EQ(captions[0]->Sprite, r.caption);
        EXPECT_EQ(captions[0]->LifeLimit, 240);
        EXPECT_EQ(captions[0]->Blink, 0);
        EXPECT_EQ(Members<tfullscreenfilter>(*Overlay).size(), static_cast<size_t>(r.flashes));
        EXPECT_EQ(b->AttackState, 0); // the new phase starts with a move
    }
}

// Variant 3 shows five panels below 87 % of its hit points and variant 0 three below 75 %: 7200 of
// 9600 shows nothing, 7199 does. Variant 1 shows none even at 100 of 9600.
TEST_F(BossTest, CaptionPanelsByVariantAndThreshold) {
    Sprite272 = 4272;
    Sprite276 = 4276;
    Sprite281 = 4281;
    Sprite284 = 4284;
    struct Row {
        std::int32_t variant, max, hp;
        std::vector<std::int32_t> sprites;
        std::int32_t captionStep;
    };
    // The boundaries are exact: 16704 is 87 % of 19200 and shows nothing yet.
    const Row rows[] = {
        {1, 9600, 100, {}, 0},
        {3, 19200, 16704, {}, 0},
        {3, 19200, 16703, {4272, 4273, 4274, 4275, 4276}, 1},
        {0, 9600, 7200, {}, 0},
        {0, 9600, 7199, {4281, 4282, 4283}, 1},
    };
    // The panels are expected in the order of their sprite numbers, so each one needs an id of its
    // own; with equal ids a swapped order would pass unseen.
    Sprite273 = 4273, Sprite274 = 4274, Sprite275 = 4275, Sprite282 = 4282, Sprite283 = 4283;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.hp);
        Overlay->FreeAll();
        Enemies->FreeAll();
        tsugarp* b = AddBoss(r.variant, r.max);
        b->HitPoints = r.hp;
        Step(*b);
        std::vector<std::int32_t> sprites;
        for (const tff* p : Members<tff>(*Overlay)) {
            sprites.push_back(p->Sprite);
            EXPECT_EQ(p->Style, 2);
            EXPECT_EQ(p->X, 180.0f);
        }
        EXPECT_EQ(sprites, r.sprites);
        EXPECT_EQ(b->CaptionStep, r.captionStep);
    }
    // Overlay is emptied at the start of each round, not at its end, so what is left here are the
    // three panels of the last row, variant 0 at 7199 hit points.
    const auto panels = Members<tff>(*Overlay);
    ASSERT_EQ(panels.size(), 3u);
    EXPECT_EQ(panels[1]->Y, 174.0f);
    EXPECT_EQ(panels[1]->StartDelay, 60);
    EXPECT_EQ(panels[2]->LifeLimit, 360);
    // The fixture's TearDown does not touch these ids. They are globals and would otherwise carry
    // over into the next test.
    Sprite272 = Sprite273 = Sprite274 = Sprite275 = Sprite276 = Sprite281 = Sprite282 = Sprite283 = Sprite284 = -1;
}

TEST_F(BossTest, Variant1ChangesPhaseAtHalfWithoutRemovingAnything) {
    for (const std::int32_t level : {0, 1}) {
        SCOPED_TRACE(level);
        Level = level;
        Enemies->FreeAll();
        EnemyBullets->FreeAll();
        Effects->FreeAll();
        tsugarp* b = AddBoss(1, 9600);
        // One point above half. Here the boundary itself counts: 4801 of 9600 stays in phase 0 and
        // 4800 changes, unlike the caption thresholds above, where the exact value still shows
        // nothing.
        b->HitPoints = 4801;
        Step(*b);
        EXPECT_EQ(b->PhaseStep, 0);
        Effects->Add(Make<tlockedmarker>(b->Serial));
        tenemyshot* shot = EnemyBullets->Add(Make<tenemyshot>(50, 50, TFloatPoint{0.0f, 1.0f}, 0));
        lockOn.Slots[0].Target = b->Serial;
        b->HitPoints = 4800;
        Step(*b);
        EXPECT_EQ(b->PhaseStep, 1);
        // This is the contrast to variant 3: the bullet, the lock and the marker all outlive the
        // change. What the change does bring is bits, four at Level 0 and two at Level 1.
        EXPECT_EQ(shot->State, tsprite::Alive);
        EXPECT_EQ(lockOn.Slots[0].Target, b->Serial);
        EXPECT_EQ(Members<tlockedmarker>(*Effects).size(), 1u);
        EXPECT_EQ(Members<tbit>(*Enemies).size(), level == 0 ? 4u : 2u);
    }
}

TEST_F(BossTest, KnockBackStopsTheClockTimersAndAttacks) {
    tsugarp* b = AddBoss(4, 38400);
    b->PhaseStep = 6;
    b->PhaseTimer = 900;
    Step(*b); // the announcement
    // Taken after the announcement frame, because that frame runs normally and moves the clock
    // itself. From here on any change would have to come from a knocked-back frame.
    const std::int32_t age = b->Age, timer = b->PhaseTimer, volley = b->Volley;
    b->Impulse = {0.0f, -3.0f};
    std::int32_t frames = 0;
    for (;;) {
        Step(*b);
        ++frames;
        // The exit comes before the comparisons because the frame that brings the impulse to zero
        // already counts again; checked in the other order, that last frame would fail.
        if (b->Impulse.Y == 0) break;
        EXPECT_EQ(b->Age, age);
        EXPECT_EQ(b->PhaseTimer, timer);
        EXPECT_EQ(b->Volley, volley);
    }
    // The frame in which the knock-back dies out runs normally.
    EXPECT_GT(frames, 10);
    EXPECT_EQ(b->Age, age + 1);
    EXPECT_EQ(b->PhaseTimer, timer - 1);
}

TEST_F(BossTest, PauseStopsNeitherThePhaseTimerNorTheMachineGun) {
    AddPlayer(180, 200); // 80 px below: in range
    tsugarp* b = AddBoss(4, 38400);
    b->PhaseStep = 6;
    // With AnnouncedPhase equal to PhaseStep the next frame is not a phase change, so no
    // announcement with its removals and spawns mixes with what is measured. Many tests below
    // prepare the boss in this way.
    b->AnnouncedPhase = 6;
    b->PhaseTimer = 100;
    b->Pause = 10;
    b->Age = 3; // the next frame has Age mod 4 = 0
    Step(*b);
    EXPECT_EQ(b->PhaseTimer, 99);
    EXPECT_EQ(b->Pause, 9.0f);
    const auto shots = Members<tenemyshot>(*EnemyBullets);
    ASSERT_EQ(shots.size(), 1u);
    // The ship stands straight below the boss, so the aimed shot has no sideways part and its
    // whole speed of 7.2 shows in Y.
    EXPECT_EQ(shots[0]->Velocity.X, 0.0f);
    EXPECT_EQ(shots[0]->Velocity.Y, 7.2f);
    EXPECT_EQ(b->Volley, 0); // no attack while paused
    Level = 1;
    // Four steps take Age from 4 to 8, past the next multiple of 4. A frame on which the gun could
    // fire is thus among them, and the count still stays at one.
    for (int i = 0; i < 4; ++i) Step(*b);
    EXPECT_EQ(Members<tenemyshot>(*EnemyBullets).size(), 1u); // Level 1 has no machine gun
}

TEST_F(BossTest, TimedPhasesRunOutIntoTheNextSceneAndStayFinished) {
    tsugarp* b = AddBoss(4, 38400);
    b->PhaseStep = 6;
    b->PhaseTimer = 900;
    // The order is 6, 7, 8 and then 5, not rising numbers; 5 is the last timed phase, and its end
    // asks for the next scene.
    const std::int32_t sequence[] = {7, 8, 5};
    std::int32_t frame = 0;
    for (const std::int32_t next : sequence) {
        while (b->PhaseStep != next) {
            Step(*b);
            ++frame;
            ASSERT_LT(frame, 6000);
        }
        EXPECT_EQ(b->PhaseTimer, 1499);
        EXPECT_TRUE(form.requests.empty());
    }
    // A timer of 900 reaches 0 after 900 steps, and the 901st changes the phase, sets 1500 and
    // already counts it down to 1499. The next two phases therefore take 1500 steps each from the
    // change: 1499 to reach 0 and one to move on.
    EXPECT_EQ(frame, 901 + 1500 + 1500);
    for (int i = 0; i < 1499; ++i) Step(*b);
    EXPECT_EQ(b->PhaseStep, 5);
    Step(*b);
    EXPECT_EQ(b->PhaseStep, -1);
    ASSERT_EQ(form.requests.size(), 1u);
    // Scene 8 is kept and the form's phase 1 becomes 2. One more step follows below to show that a
    // boss at PhaseStep -1 does not ask again.
    EXPECT_EQ(form.requests[0], std::make_pair(8, 2));
    const std::int32_t announced = b->AnnouncedPhase;
    Step(*b);
    EXPECT_EQ(b->AnnouncedPhase, -1);
    EXPECT_EQ(announced, -1);
    EXPECT_EQ(form.requests.size(), 1u);
}

TEST_F(BossTest, BitRefillEvery720FramesInScriptedPhases) {
    tsugarp* b = AddBoss(3, 19200);
    b->PhaseStep = 1;
    b->AnnouncedPhase = 1;
    // A long pause keeps the boss from attacking, so the bit count can change only through the
    // refill.
    b->Pause = 1000;
    Enemies->Add(Make<tbit>(10, 10, 0));
    // The step raises Age before the test for a multiple of 720: 719 becomes 720 and one bit joins
    // the one present. Later 1439 becomes 1440, but at Level 1 two bits are already enough.
    b->Age = 719;
    Step(*b);
    EXPECT_EQ(Members<tbit>(*Enemies).size(), 2u);
    Level = 1;
    b->Age = 1439;
    Step(*b);
    EXPECT_EQ(Members<tbit>(*Enemies).size(), 2u); // enough already
}

TEST_F(BossTest, VanishEnemyShotsVisitsOnlyThePresentMembers) {
    AddPlayer(180, 300);
    tsugarp* b = AddBoss(3, 19200);
    // A mine near the ship bursts into its fan; the fan's bullets are added during the pass and stay.
    ttrapshot* mine = EnemyBullets->Add(Make<ttrapshot>(180, 280, ZeroVector));
    tenemyshot* shot = EnemyBullets->Add(Make<tenemyshot>(50, 50, TFloatPoint{0.0f, 1.0f}, 0));
    tspreadbombshot* bombShot = EnemyBullets->Add(
        Make<tspreadbombshot>(100, 100, TFloatPoint{0.0f, 1.0f}, TPoint{100, 300}, 0));
    // New bullets go to the end of the list, so indices from this count on are the ones added
    // during the pass. The ASSERT_GT further down makes sure that there are some, as the loop
    // would otherwise check nothing.
    const std::int32_t before = EnemyBullets->Count();
    // About 73 % of 19200, enough for the first phase change, whose removal pass is the one under
    // test.
    b->HitPoints = 14000;
    Step(*b);
    EXPECT_EQ(b->PhaseStep, 1);
    EXPECT_EQ(mine->State, tsprite::Dead);
    EXPECT_EQ(shot->State, tsprite::Dead);
    EXPECT_EQ(bombShot->State, tsprite::Dead);
    ASSERT_GT(EnemyBullets->Count(), before);
    for (std::int32_t i = before; i < EnemyBullets->Count(); ++i)
        EXPECT_NE(EnemyBullets->Items(i)->State, tsprite::Dead) << i;
}

// ---- death ----

TEST_F(BossTest, DeathSequence) {
    tsugarp* b = AddBoss(3, 19200, 200, 100);
    b->AdvanceOnDeath = 1;
    Enemies->Add(Make<tbit>(10, 10, 0));
    Sprite115 = 4115, Sprite116 = 4116, Sprite111 = 4111, Sprite118 = 4118;
    // Kill does not remove the boss: it goes to Dying with 460 frames left, while its bits
    // disappear and a flash starts at once.
    b->Kill();
    EXPECT_EQ(b->State, tsprite::Dying);
    EXPECT_TRUE(Members<tbit>(*Enemies).empty());
    ASSERT_EQ(Members<tfullscreenfilter>(*Overlay).size(), 1u);
    EXPECT_EQ(Members<tfullscreenfilter>(*Overlay)[0]->DieTime, 8);

    // 99 frames take DieCount from 460 to 361, and nothing but the flash has happened yet. The
    // next frame, at 360, sets off the back light, the bomb and the particle core together.
    for (int i = 0; i < 99; ++i) Frame(*Enemies);
    EXPECT_EQ(b->DieCount, 361);
    EXPECT_TRUE(Members<tbossbacklight>(*Effects).empty());
    Frame(*Enemies);
    EXPECT_EQ(b->DieCount, 360);
    ASSERT_EQ(Members<tbossbacklight>(*Effects).size(), 1u);
    // The back light gets the same 360 frames that the wreck has left, so the two end together.
    EXPECT_EQ(Members<tbossbacklight>(*Effects)[0]->DieCount, 360);
    EXPECT_EQ(Members<tbossbacklight>(*Effects)[0]->BossSerial, b->Serial);
    const auto bombs = Members<tbomb>(*Effects);
    ASSERT_EQ(bombs.size(), 1u);
    EXPECT_EQ(bombs[0]->X, 184.0f);
    EXPECT_EQ(bombs[0]->Width, 256);
    ASSERT_EQ(Members<tparticlecoreex2>(*Effects).size(), 1u);
    // The expected spin is -0.05 slowed once by 0.96, with the rounding to single done only after
    // the product.
    EXPECT_EQ(b->Spin, Single(-0.05L * 0.96L));
    EXPECT_GT(b->Z, 0.0f);

    // The lists are cleared and two sprites of known kind are planted: a core tied to the boss by
    // its serial and a light particle. Both must be marked Dead when the boss bursts, which is
    // checked at the end.
    Effects->FreeAll();
    Effects->Add(Make<tparticlecoreex2>(0, 0, 140, b->Serial, 0));
    Effects->Add(Make<tflatlightparticle>(0, 0, ZeroVector, 10, 0));
    for (int i = 0; i < 359; ++i) Frame(*Enemies);
    EXPECT_EQ(b->DieCount, 1);
    EXPECT_TRUE(form.requests.empty());
    // The 128 triangles: three velocity draws, then three in the particle's constructor.
    const int seed = 77;
    // The burst takes 128 times 6, or 768, random numbers. The stream is read ahead in the same
    // order, and InStep then shows that the last frame drew neither more nor fewer, so the shock
    // waves, noises and caption must draw none.
    Stream words(seed, 800);
    std::vector<float> v;
    for (int i = 0; i < 128; ++i) {
        v.push_back(Single(0.1L * words.Single() - 0.05L));
        v.push_back(Single(0.1L * words.Single() - 0.05L));
        v.push_back(Single(0.1L * words.Single() - 0.05L));
        words.Skip(3);
    }
    // Read before the last Move, because the triangles are expected where the boss stood as that
    // frame began.
    const float x = b->X, y = b->Y;
    b->Move();
    EXPECT_EQ(b->State, tsprite::Dead);
    EXPECT_TRUE(words.InStep());
    const auto tris = Members<ttriangleparticle3d>(*Effects);
    ASSERT_EQ(tris.size(), 128u);
    // A step of 31 samples triangles 0, 31, 62, 93 and 124. Each has three entries in v, so
    // triangle 31 starts at v[93]; a single draw out of order would shift the later samples.
    for (int i = 0; i < 128; i += 31) {
        EXPECT_EQ(Bits(tris[i]->Velocity3D.X), Bits(v[3 * i]));
        EXPECT_EQ(Bits(tris[i]->Velocity3D.Z), Bits(v[3 * i + 2]));
        EXPECT_EQ(tris[i]->Position3D.X, ScreenToWorldXSquare(x));
        EXPECT_EQ(tris[i]->Position3D.Y, ScreenToWorldYSquare(y));
    }
    const auto noises = Members<tnoise>(*Effects);
    ASSERT_EQ(noises.size(), 2u);
    EXPECT_EQ(noises[0]->StartDelay, 180);
    EXPECT_EQ(noises[1]->StartDelay, 240);
    const auto captions = Members<tsimplesprite>(*Effects);
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0]->Sprite, 4118);
    EXPECT_EQ(captions[0]->Blink, 1);
    EXPECT_EQ(captions[0]->StartDelay, 180);
    EXPECT_EQ(captions[0]->LifeLimit, 420);
    EXPECT_EQ(captions[0]->X, 360.0f - 16);
    EXPECT_EQ(Members<tslowshockwave>(*Effects).size(), 3u);
    EXPECT_EQ(Members<tparticlecoreex2>(*Effects)[0]->State, tsprite::Dead);
    EXPECT_EQ(Members<tflatlightparticle>(*Effects)[0]->State, tsprite::Dead);
    ASSERT_EQ(form.requests.size(), 1u);
    EXPECT_EQ(form.requests[0], std::make_pair(8, 2));
    Sprite115 = Sprite116 = Sprite111 = Sprite118 = -1;
}

TEST_F(BossTest, TheWreckSlowsAlongItsOwnHeading) {
    tsugarp* b = AddBoss(3, 19200, 200, 100);
    b->Kill();
    b->Drag96 = 0; // only the wreck's own slowing
    // A speed far below where a set length would turn the vector: it keeps its direction.
    for (const TFloatPoint v : {TFloatPoint{2.5f, -1.25f}, TFloatPoint{0.0012f, -0.0009f}}) {
        b->Velocity = v;
        Step(*b);
        // Length and direction are handled apart: (0.0012, -0.0009) has length 0.0015 and must
        // come out at 0.00144 with its heading unchanged. The last check, Y below zero, catches a
        // vector that was turned to some default direction.
        const TFloatPoint want = ScaleToLength(v, Single(0.96L * VectorLength(v)));
        EXPECT_EQ(Bits(b->Velocity.X), Bits(want.X));
        EXPECT_EQ(Bits(b->Velocity.Y), Bits(want.Y));
        EXPECT_LT(b->Velocity.Y, 0.0f);
    }
}

TEST_F(BossTest, WithoutAdvanceOnDeathTheSceneStays) {
    tsugarp* b = AddBoss(0, 9600);
    b->Kill();
    // 460 steps are the whole of DieCount, so the boss really dies here. AdvanceOnDeath was left
    // unset, and without it the end of the death makes no request.
    for (int i = 0; i < 460; ++i) b->Move();
    EXPECT_EQ(b->State, tsprite::Dead);
    EXPECT_TRUE(form.requests.empty());
}

// ---- attack step ----

TEST_F(BossTest, MoveTableRowsAndDrawOrder) {
    struct Row {
        float x, y;
        int kind; // 0 horizontal return, 1 vertical return, 2 upper, 3 lower, 4 middle
        float sign;
    };
    // The rows sit on both sides of each bound: x 360 is still inside and 361 is not, y 175 is
    // upper and 176 middle, 240 is middle and 241 lower. The sign takes a boss at x 100 to the
    // right and one at 200 or 360 to the left.
    const Row rows[] = {{361, 100, 0, -1}, {360, 100, 2, -1}, {-1, 100, 0, 1},  {100, -1, 1, 1},
                        {100, 175, 2, 1},  {100, 176, 4, 1},  {200, 240, 4, -1}, {200, 241, 3, -1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.x * 1000 + r.y);
        Enemies->FreeAll();
        tsugarp* b = AddBoss(3, 19200);
        b->X = r.x;
        b->Y = r.y;
        b->PhaseStep = 1; // scripted: no pattern draw
        b->AnnouncedPhase = 1;
        b->Age = 100; // the next frame's Age mod 20 is not 0
        // Cleared so that the 1 expected after the step can only have been set by the move itself.
        b->Drag96 = 0;
        Stream s(1234, 10);
        TFloatPoint v{};
        if (r.kind <= 1) {
            // A boss outside the field comes back at a fixed 8 px a frame, with one random drift
            // between -1 and 1 on the other axis. Inside the field there are two whole-number
            // draws instead.
            const float d = Single(2 * static_cast<long double>(s.Single()) - 1);
            v = r.kind == 0 ? TFloatPoint{r.x > 360 ? -8.0f : 8.0f, d} : TFloatPoint{d, 8.0f};
        } else {
            // The sideways draw comes before the vertical one and this order must hold, or both
            // values change. Upper rows get 3 to 5 downward, lower rows 6 to 11 upward, middle
            // rows 0 to 5 upward.
            const float vx = r.sign * s.Int(8);
            float vy = 0;
            if (r.kind == 2) vy = static_cast<float>(3 + s.Int(3));
            if (r.kind == 3) vy = static_cast<float>(-6 - s.Int(6));
            if (r.kind == 4) vy = static_cast<float>(-s.Int(6));
            v = {vx, vy};
        }
        Step(*b);
        EXPECT_TRUE(s.InStep());
        // The move comes after the inherited move of this frame.
        EXPECT_EQ(Bits(b->Velocity.X), Bits(v.X));
        EXPECT_EQ(Bits(b->Velocity.Y), Bits(v.Y));
        EXPECT_EQ(b->Drag96, 1);
        // Only a return from outside the field sets the machine gun's timer to 120.
        EXPECT_EQ(b->MachineGunTimer, r.kind <= 1 ? 120 : 0);
        EXPECT_EQ(b->AttackState, 0);
    }
}

TEST_F(BossTest, ChoiceStepByVariantAndLevel) {
    AddPlayer(180, 400);
    struct Row {
        std::int32_t variant, level, phase, draw;
        std::int32_t state;
        bool zab;
    };
    // Draw 0 leads to the beam, the others shown to a move. The creator appears only for variant 3
    // in phase 2 at Level 0: the same phase at Level 1, or with variant 1, has none. A draw of -1
    // marks the variant that draws nothing.
    const Row rows[] = {
        {3, 0, 0, 0, -2, false}, {3, 0, 0, 1, -1, false}, {3, 0, 2, 1, -1, true},
        {3, 1, 2, 1, -1, false}, {1, 0, 2, -1, -1, false}, {0, 1, 0, 2, -1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.variant * 100 + r.level * 10 + r.phase);
        Level = r.level;
        Enemies->FreeAll();
        Effects->FreeAll();
        tsugarp* b = AddBoss(r.variant, 9600);
        b->PhaseStep = r.phase;
        b->AnnouncedPhase = r.phase;
        b->AttackState = -3;
        b->Age = 100;
        b->X = 20; // out of the machine gun's reach
        b->Y = 100;
        // The choice is drawn from two values at Level 0 and from three at Level 1, so the seed
        // has to be looked up for the right range.
        const std::int32_t n = r.level == 0 ? 2 : 3;
        // Variant 1 makes no draw here, so any seed will do for it; InStep then confirms that the
        // generator was left alone.
        const std::int32_t seed = r.draw < 0 ? 5 : SeedWhereFirst(n, r.draw);
        Stream s(seed, 4);
        if (r.variant != 1) s.Int(n);
        Step(*b);
        EXPECT_TRUE(s.InStep());
        EXPECT_EQ(b->AttackState, r.state);
        // The pause goes with the state: going back to a move waits 120 frames, while the beam
        // state follows with no pause.
        EXPECT_EQ(b->Pause, r.state == -1 ? 120.0f : 0.0f);
        const auto creaters = Members<tzabcreater>(*Effects);
        ASSERT_EQ(creaters.size(), r.zab ? 1u : 0u);
        if (r.zab) {
            EXPECT_EQ(creaters[0]->Mode, 1);
            EXPECT_EQ(creaters[0]->Limit, 4);
            EXPECT_EQ(creaters[0]->ShotKind, 1);
            EXPECT_EQ(creaters[0]->Score, 0);
        }
    }
}

TEST_F(BossTest, BeamStateFiresAChargeAtTheShipsLaterPosition) {
    AddPlayer(20, 400);
    tsugarp* b = AddBoss(3, 19200, 300, 100);
    b->AnnouncedPhase = 0;
    b->AttackState = -2;
    b->Velocity = {3.0f, 1.0f};
    Step(*b);
    const auto gens = Members<tbeamgenerator>(*EnemyBullets);
    ASSERT_EQ(gens.size(), 1u);
    EXPECT_EQ(gens[0]->ChargeTime, 30);
    // The ship is at x 20, so a target of 0 means that none has been set at this point; it is left
    // to the moment of firing. The boss itself is stopped for the charge.
    EXPECT_EQ(gens[0]->Target.X, 0.0f);
    EXPECT_EQ(gens[0]->GroupId, b->Serial);
    EXPECT_EQ(b->Velocity.X, 0.0f);
    EXPECT_EQ(b->AttackState, -1);
    EXPECT_EQ(b->Pause, 120.0f);
}

TEST_F(BossTest, Variant0NeverPicksPatterns127) {
    tsugarp* b = AddBoss(0, 9600);
    // 59 seeds, one choice for each, with the same boss put back before its move step every time.
    // Pause and Impulse have to be zero, since either would hold the attack step back and leave
    // the old Pattern standing.
    for (int seed = 1; seed < 60; ++seed) {
        Seed(seed);
        b->AttackState = -1;
        b->Pause = 0;
        b->Age = 100;
        b->X = 180;
        b->Y = 200;
        b->Impulse = {0, 0};
        Step(*b);
        EXPECT_NE(b->Pattern, 1);
        EXPECT_NE(b->Pattern, 2);
        EXPECT_NE(b->Pattern, 7);
    }
}

// Runs a pattern from its choice: the boss at (180, 100), the ship at (180, 400).
class PatternTest : public BossTest {
protected:
    // Enters the cycle at state 0 with the pattern given, skipping the move and its draws. The
    // ship is 300 px straight below the boss, hence the aim vector (0, 300) in the tests that
    // follow. Age, interval and count are left to those tests that depend on them.
    tsugarp* Start(std::int32_t pattern) {
        AddPlayer(180, 400);
        tsugarp* b = AddBoss(3, 19200, 180, 100);
        b->Pattern = pattern;
        b->AttackState = 0;
        b->Volley = 0;
        b->Drag96 = 0;
        return b;
    }
};

TEST_F(PatternTest, BombLineTargetsAndEnd) {
    tsugarp* b = Start(5);
    b->PatternInterval = 5;
    b->PatternCount = 6;
    b->BombTarget = {180, 400};
    b->BombSide = 0;
    b->Age = 4;
    Stream s(99, 20);
    std::vector<std::pair<std::int32_t, std::int32_t>> expected;
    // The targets cross the field from the left, 96 px apart (0, 96 up to 480), while Y is
    // scattered from 352 to 447 around the ship's 400 by one draw per bomb.
    for (int i = 0; i < 6; ++i) expected.emplace_back(96 * i, 400 - 48 + s.Int(96));
    int frames = 0;
    while (b->AttackState == 0 && frames < 100) {
        Step(*b);
        ++frames;
    }
    // Bombs fall when Age is a multiple of 5. Age starts at 4, so the first falls on step 1 and
    // the sixth on step 1 + 5 * 5 = 26, which also ends the pattern.
    EXPECT_EQ(frames, 26);
    EXPECT_TRUE(s.InStep());
    const auto shots = Members<tspreadbombshot>(*EnemyBullets);
    ASSERT_EQ(shots.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(shots[i]->Target.X, expected[i].first);
        EXPECT_EQ(shots[i]->Target.Y, expected[i].second);
        const TFloatPoint v = SetVectorLength(
            {static_cast<float>(expected[i].first - 180), static_cast<float>(expected[i].second - 100)}, 6.4f);
        EXPECT_EQ(Bits(shots[i]->Velocity.X), Bits(v.X));
    }
    EXPECT_EQ(b->AttackState, -3);
    EXPECT_EQ(b->Pause, 45.0f);
}

TEST_F(PatternTest, BeamPatternAimsTwiceThenLeavesTheTargetToTheFiring) {
    tsugarp* b = Start(8);
    // Age 30, 60 and 90 fall on steps 1, 31 and 61, so 61 steps hold exactly three beams. The
    // third has no target yet, and the pattern goes straight to state -1 without the choice step.
    b->Age = 29;
    for (int i = 0; i < 61; ++i) Step(*b);
    const auto gens = Members<tbeamgenerator>(*EnemyBullets);
    ASSERT_EQ(gens.size(), 3u);
    EXPECT_EQ(gens[0]->Target.Y, 400.0f);
    EXPECT_EQ(gens[1]->Target.Y, 400.0f);
    EXPECT_EQ(gens[2]->Target.Y, 0.0f);
    EXPECT_EQ(b->AttackState, -1);
    EXPECT_EQ(b->Pause, 120.0f);
}

TEST_F(PatternTest, BeamPatternCountsOnWithoutAShip) {
    tsugarp* b = Start(8);
    // Start has added a ship, which is taken away again. The beam pattern still counts its volleys
    // and ends, while the shot patterns in the next test stand still until a ship is there.
    PlayerList->FreeAll();
    b->Age = 29;
    for (int i = 0; i < 61; ++i) Step(*b);
    EXPECT_TRUE(Members<tbeamgenerator>(*EnemyBullets).empty());
    EXPECT_EQ(b->AttackState, -1);
}

TEST_F(PatternTest, ShotPatternsWaitForAShip) {
    for (const std::int32_t pattern : {0, 1, 2, 3, 4, 5, 6, 7}) {
        SCOPED_TRACE(pattern);
        EnemyBullets->FreeAll();
        Enemies->FreeAll();
        PlayerList->FreeAll();
        tsugarp* b = AddBoss(3, 19200);
        b->Pattern = pattern;
        b->AttackState = 0;
        b->PatternInterval = 2;
        b->PatternCount = 4;
        // Nothing is taken from this stream, so InStep means here that forty steps without a ship
        // drew no random number at all.
        Stream s(3, 4);
        for (int i = 0; i < 40; ++i) Step(*b);
        EXPECT_TRUE(s.InStep());
        EXPECT_EQ(b->Volley, 0);
        EXPECT_EQ(EnemyBullets->Count(), 0);
    }
}

TEST_F(PatternTest, MachineGunVolleysDrawsInOrder) {
    tsugarp* b = Start(0);
    b->Age = 1;
    Stream s(4242, 40);
    struct Shot {
        int x;
        TFloatPoint v;
    };
    std::vector<Shot> expected;
    for (int i = 0; i < 2; ++i) {
        // One shot in eight goes straight at the ship from x 180 with speed 4 to 8. The rest leave
        // from x 172 with speed 2 to 7 and a turn of -192 to 191, where 1024 is a full circle, so
        // up to 67.5 degrees either way. Speed is drawn before turn.
        if (s.Int(8) == 0) {
            const float speed = Single(4 + 4 * static_cast<long double>(s.Single()));
            expected.push_back({180, SetVectorLength({0.0f, 300.0f}, speed)});
        } else {
            const float speed = Single(2 + 5 * static_cast<long double>(s.Single()));
            const std::int32_t turn = s.Int(384) - 192;
            expected.push_back(
                {172, RotateVector1024(SetVectorLength({0.0f, 300.0f}, speed), static_cast<std::int16_t>(turn))});
        }
    }
    Step(*b); // Age 2
    EXPECT_TRUE(s.InStep());
    const auto shots = Members<tenemyshot>(*EnemyBullets);
    ASSERT_EQ(shots.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(shots[i]->X, static_cast<float>(expected[i].x));
        EXPECT_EQ(Bits(shots[i]->Velocity.X), Bits(expected[i].v.X));
        EXPECT_EQ(Bits(shots[i]->Velocity.Y), Bits(expected[i].v.Y));
    }
    EXPECT_EQ(b->Volley, 1);
    Step(*b); // odd Age: nothing
    EXPECT_EQ(b->Volley, 1);
}

TEST_F(PatternTest, WhipFansSweepWithFallingSpeedAndPauseAfterEach) {
    tsugarp* b = Start(2);
    Step(*b);
    const auto shots = Members<tenemyshot>(*EnemyBullets);
    ASSERT_EQ(shots.size(), 13u);
    // The speeds run 7, 6.16, 5.42 and so on. The rounding to single after each factor is part of
    // the result, so the expected value is carried along and not computed as a power.
    float speed = 7.0f;
    for (int i = 0; i < 13; ++i) {
        const TFloatPoint v =
            RotateVector1024(SetVectorLength({0.0f, 300.0f}, speed), static_cast<std::int16_t>(-192 + 32 * i));
        EXPECT_EQ(Bits(shots[i]->Velocity.X), Bits(v.X)) << i;
        EXPECT_EQ(shots[i]->Shape, 1);
        speed = Single(speed * 0.88L);
    }
    EXPECT_EQ(b->Pause, 15.0f);
    EXPECT_EQ(b->Volley, 1);
    // Each fan is followed by 15 paused frames and the next comes on the 16th, so 64 steps add
    // four fans to the first: 5 * 13 = 65 bullets.
    for (int i = 0; i < 16 * 4; ++i) Step(*b);
    EXPECT_EQ(b->Volley, 5);
    EXPECT_EQ(b->AttackState, -3);
    EXPECT_EQ(EnemyBullets->Count(), 65);
}

TEST_F(PatternTest, MinesTurnBySteps) {
    tsugarp* b = Start(7);
    b->PatternInterval = 2;
    b->PatternCount = 18;
    b->Age = 1;
    Stream s(8, 4);
    const float speed = Single(1 + 2 * static_cast<long double>(s.Single()));
    // Nine possible turns, from -128 to 128 in steps of 32, or up to 45 degrees to each side of
    // the ship. The speed, between 1 and 3, is drawn first.
    const std::int32_t turn = 32 * s.Int(9) - 128;
    Step(*b);
    EXPECT_TRUE(s.InStep());
    const auto mines = Members<ttrapshot>(*EnemyBullets);
    ASSERT_EQ(mines.size(), 1u);
    const TFloatPoint v = RotateVector1024(SetVectorLength({0.0f, 300.0f}, speed), static_cast<std::int16_t>(turn));
    EXPECT_EQ(Bits(mines[0]->Velocity.X), Bits(v.X));
    EXPECT_EQ(Bits(mines[0]->Velocity.Y), Bits(v.Y));
}

TEST_F(BossTest, Phase1FiresFiveVolleysThenPausesAndMoves) {
    AddPlayer(180, 400);
    for (const bool bits : {false, true}) {
        SCOPED_TRACE(bits);
        EnemyBullets->FreeAll();
        Enemies->FreeAll();
        tsugarp* b = AddBoss(3, 19200, 180, 100);
        b->PhaseStep = 1;
        b->AnnouncedPhase = 1;
        b->AttackState = 0;
        b->Drag96 = 0;
        // The closing beam depends on the bits: with one alive the volleys end without it, with
        // none left one beam is fired.
        if (bits) Enemies->Add(Make<tbit>(10, 10, 0))->Invulnerable = -1;
        b->Age = 19;
        std::vector<std::int32_t> frames;
        for (int f = 1; f <= 100; ++f) {
            const std::int32_t before = Members<tenemyshot>(*EnemyBullets).size();
            Step(*b);
            if (static_cast<std::int32_t>(Members<tenemyshot>(*EnemyBullets).size()) > before) frames.push_back(f);
            if (b->AttackState != 0) break;
        }
        // Age 19 becomes 20 in the first step, and a volley follows every 20 frames after that.
        EXPECT_EQ(frames, (std::vector<std::int32_t>{1, 21, 41, 61, 81}));
        EXPECT_EQ(b->Pause, 180.0f);
        EXPECT_EQ(b->AttackState, -1);
        EXPECT_EQ(Members<tbeamgenerator>(*EnemyBullets).size(), bits ? 0u : 1u);
        const auto shots = Members<tenemyshot>(*EnemyBullets);
        // Each volley has 26 bullets, so shots[1] is the second bullet of the first volley and
        // shots[27] the second of the next. They have the same speed of 5.44 and opposite turns of
        // 24.
        ASSERT_EQ(shots.size(), 5u * 26);
        // The first volley curls clockwise, the second the other way.
        const TFloatPoint first = RotateVector1024(SetVectorLength({0.0f, -1.0f}, Single(5.6f - 0.16L)), 24);
        EXPECT_EQ(Bits(shots[1]->BaseVelocity.X), Bits(first.X));
        // The bullet sets out at three times its base velocity, which is kept apart in
        // BaseVelocity while the burst is active.
        EXPECT_EQ(Bits(shots[1]->Velocity.X), Bits(Single(first.X * 3.0L)));
        EXPECT_EQ(shots[1]->BurstActive, 1);
        const TFloatPoint second = RotateVector1024(SetVectorLength({0.0f, -1.0f}, Single(5.6f - 0.16L)), -24);
        EXPECT_EQ(Bits(shots[27]->BaseVelocity.X), Bits(second.X));
    }
}

TEST_F(BossTest, Phase3RingsThenFlatSweeps) {
    AddPlayer(180, 400);
    tsugarp* b = AddBoss(3, 19200, 180, 100);
    b->PhaseStep = 3;
    b->AnnouncedPhase = 3;
    b->AttackState = 0;
    b->Age = 49;
    std::vector<std::int32_t> frames;
    for (int f = 1; f <= 400 && b->AttackState != -1; ++f) {
        const std::int32_t before = EnemyBullets->Count();
        Step(*b);
        if (EnemyBullets->Count() > before) frames.push_back(f);
    }
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[0], 1);
    EXPECT_EQ(frames[1], 51);
    EXPECT_EQ(frames[2], 101);
    // Three pairs of 32-bullet rings, then 64 sweep bullets.
    EXPECT_EQ(EnemyBullets->Count(), 3 * 64 + 64);
    EXPECT_EQ(b->Pause, 120.0f);
    const auto shots = Members<tenemyshot>(*EnemyBullets);
    // Index 0 opens the first ring, 32 the second ring of the same pair, and 192, after three
    // pairs of 64, the sweeps. Each group flies by a behaviour of its own.
    EXPECT_EQ(shots[0]->Behaviour, 1);
    EXPECT_EQ(shots[32]->Behaviour, 2);
    EXPECT_EQ(shots[192]->Behaviour, 3);
    const TFloatPoint sweep = RotateVector1024(SetVectorLength({0.0f, 1.0f}, 10.0f), -256);
    // The sweep begins a quarter turn (256 of 1024) from straight down. Its Y is cut to a quarter
    // after the turn, which is what flattens it.
    EXPECT_EQ(Bits(shots[192]->Velocity.Y), Bits(Single(sweep.Y * 0.25L)));
}

TEST_F(BossTest, Phase5FiresOnlyEveryEighthFrameAndDrifts) {
    AddPlayer(180, 400);
    tsugarp* b = AddBoss(4, 38400, 100, 100);
    b->PhaseStep = 5;
    b->AnnouncedPhase = 5;
    b->AttackState = 0;
    b->PhaseTimer = 1000;
    b->Age = 6;
    b->X = 100;
    Step(*b); // Age 7
    EXPECT_EQ(EnemyBullets->Count(), 0);
    Stream s(17, 40);
    std::vector<std::int32_t> turns;
    for (int i = 0; i < 32; ++i) turns.push_back(s.Int(1024));
    // Puts the generator back to the start of the same sequence, so that the step draws the very
    // turns read above.
    Seed(17);
    const float x = b->X, y = b->Y;
    Step(*b); // Age 8
    EXPECT_EQ(EnemyBullets->Count(), 32);
    const auto shots = Members<tenemyshot>(*EnemyBullets);
    const TFloatPoint t = SetVectorLength(RotateVector1024({0.0f, 1.0f}, static_cast<std::int16_t>(turns[5])), 2.0f);
    EXPECT_EQ(Bits(shots[5]->TurnVelocity.X), Bits(t.X));
    EXPECT_EQ(shots[5]->Behaviour, 4);
    EXPECT_EQ(shots[5]->Entering, 1);
    // The boss drifts toward (180, 200) at 0.2 px a frame, reckoned from the position it had
    // before the step.
    const TFloatPoint drift = SetVectorLength({Single(180.0L - x), Single(200.0L - y)}, 0.2f);
    EXPECT_EQ(Bits(b->Velocity.X), Bits(drift.X));
    EXPECT_EQ(b->Volley, 1);
}

TEST_F(BossTest, Phase7BitsAndDrawOrder) {
    tsugarp* b = AddBoss(4, 38400, 100, 100);
    b->PhaseStep = 7;
    b->AnnouncedPhase = 7;
    b->AttackState = 0;
    b->PhaseTimer = 1000;
    b->Age = 7;
    Stream s(31, 40);
    std::vector<std::pair<std::int32_t, TFloatPoint>> expected;
    for (int i = 0; i < 5; ++i) {
        // For each bit the order is its kind, the two rotation draws of the bit's constructor, and
        // then its direction. A draw added to that constructor would shift each of the later
        // values.
        const std::int32_t kind = s.Int(2);
        s.Skip(2); // the bit's own draws
        const std::int32_t turn = s.Int(1024);
        expected.emplace_back(kind == 0 ? 3 : 4,
                              SetVectorLength(RotateVector1024(UpVector, static_cast<std::int16_t>(turn)),
                                              i < 4 ? 1.6f : 0.4f));
    }
    Step(*b);
    EXPECT_TRUE(s.InStep());
    const auto bits = Members<tbit>(*Enemies);
    ASSERT_EQ(bits.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(bits[i]->Behaviour, expected[i].first);
        EXPECT_EQ(Bits(bits[i]->Velocity.X), Bits(expected[i].second.X));
        EXPECT_EQ(bits[i]->Scripted, 1);
        EXPECT_EQ(bits[i]->Invulnerable, -1);
    }
    // The first step was volley 0. These 152 steps bring volleys 1 to 19, which add no bit; the
    // eight after them reach volley 20, which does.
    for (int i = 0; i < 8 * 19; ++i) Step(*b);
    EXPECT_EQ(Members<tbit>(*Enemies).size(), 5u);
    for (int i = 0; i < 8; ++i) Step(*b);
    EXPECT_EQ(Members<tbit>(*Enemies).size(), 6u); // Volley 20
}

TEST_F(BossTest, Phase6And8PlaceScriptedBits) {
    tsugarp* b = AddBoss(4, 38400);
    b->PhaseStep = 8;
    b->AnnouncedPhase = 8;
    b->PhaseTimer = 1000;
    Step(*b);
    auto bits = Members<tbit>(*Enemies);
    ASSERT_EQ(bits.size(), 6u);
    // The first and fourth bit stand at 90 and 270, the same 90 px to either side of the middle at
    // 180.
    EXPECT_EQ(bits[0]->X, 90.0f);
    EXPECT_EQ(bits[3]->X, 270.0f);
    EXPECT_EQ(bits[4]->Y, 120.0f);
    EXPECT_EQ(bits[4]->SpinAngle, 640);
    EXPECT_EQ(bits[5]->SecondAngle, 384);
    EXPECT_EQ(bits[1]->Behaviour, 5);
    EXPECT_EQ(bits[2]->Drag96, 1);
    // 384 of 1024 is a turn of 135 degrees.
    const TFloatPoint v = RotateVector1024({0.0f, -1.6f}, 384);
    EXPECT_EQ(Bits(bits[1]->Velocity.X), Bits(v.X));

    // This frees the boss as well as the bits, so a new one is made before phase 6 is set up.
    Enemies->FreeAll();
    b = AddBoss(4, 38400);
    b->PhaseStep = 6;
    b->AnnouncedPhase = 6;
    b->PhaseTimer = 1000;
    Step(*b);
    bits = Members<tbit>(*Enemies);
    ASSERT_EQ(bits.size(), 2u);
    EXPECT_EQ(bits[0]->Behaviour, 1);
    EXPECT_EQ(bits[0]->Velocity.X, -8.0f);
    EXPECT_EQ(bits[1]->Behaviour, 2);
    EXPECT_EQ(bits[1]->X, 180.0f);
    EXPECT_EQ(bits[1]->Y, 240.0f);
}

// ---- bits ----

TEST_F(BossTest, BitCreationAndKillDraws) {
    // One stream runs through the whole life of the bit: two draws at creation, two in Kill, and
    // in Vanish one from four values, with one more when it comes out as 0. InStep at the end
    // covers all three calls.
    Stream s(5, 60);
    const float rx = s.Single(), ry = s.Single();
    auto bit = Make<tbit>(100, 200, 7);
    EXPECT_EQ(bit->Rotation3D.X, rx);
    EXPECT_EQ(bit->Rotation3D.Y, ry);
    EXPECT_EQ(bit->HitPoints, 160);
    EXPECT_EQ(bit->NoBodyContact, 1);
    EXPECT_EQ(bit->SmallFry, 1);
    EXPECT_EQ(bit->EnemyValue, 7);
    const float r = s.Single();
    const std::int32_t spin = s.Int(2);
    bit->Kill();
    EXPECT_EQ(bit->Velocity.Y, Single(1 + static_cast<long double>(r)));
    EXPECT_EQ(bit->DeathSpin, spin);
    const std::int32_t burst = s.Int(4);
    if (burst == 0) s.Skip(1);
    bit->Vanish();
    EXPECT_TRUE(s.InStep());
    EXPECT_EQ(Members<tbomb>(*Effects).size(), 1u);
}

TEST_F(BossTest, RoamingBitSettlesFiresOnceAndSetsOff) {
    AddPlayer(100, 400);
    tbit* bit = Enemies->Add(Make<tbit>(60, 50, 0));
    Stream c(11, 4);
    // The bit sets off with 0 to 7 px sideways and 2 to 4 px down, in that order of draws.
    const std::int32_t vx = c.Int(8);
    const std::int32_t vy = 2 + c.Int(3);
    bit->Move();
    EXPECT_EQ(bit->Velocity.X, static_cast<float>(vx));
    EXPECT_EQ(bit->Velocity.Y, static_cast<float>(vy));
    EXPECT_EQ(bit->Step, 1);
    int frames = 0;
    // The frame limit keeps a bit that does not settle from hanging the test; the assertion after
    // the loop then reports it.
    while (bit->Step != 2 && frames < 200) {
        bit->Move();
        ++frames;
    }
    ASSERT_EQ(bit->Step, 2);
    while (EnemyBullets->Count() == 0 && frames < 400) {
        bit->Move();
        ++frames;
    }
    ASSERT_EQ(EnemyBullets->Count(), 1);
    EXPECT_EQ(bit->Age % 5, 0);
    EXPECT_EQ(bit->Wait, 15);
    EXPECT_EQ(bit->Step, 0);
    const auto shot = Members<tenemyshot>(*EnemyBullets)[0];
    // The aim is taken from the bit's rounded position, not its exact one, so the expected vector
    // has to round as well.
    const TFloatPoint aim = SetVectorLength(
        {static_cast<float>(100 - bit->RoundX()), static_cast<float>(400 - bit->RoundY())}, 5.6f);
    EXPECT_EQ(Bits(shot->Velocity.X), Bits(aim.X));
    EXPECT_EQ(shot->Shape, 1);
    // Wait 15 holds the bit in step 0 for 15 moves, and the 16th starts the next flight.
    for (int i = 0; i < 15; ++i) bit->Move();
    EXPECT_EQ(bit->Step, 0);
    bit->Move();
    EXPECT_EQ(bit->Step, 1);
}

TEST_F(BossTest, BitWithoutAimShootsToTheRight) {
    tbit* bit = Enemies->Add(Make<tbit>(60, 300, 0));
    bit->Step = 2;
    bit->Age = 4;
    bit->Move(); // Age 5, no ship: counts without firing
    EXPECT_EQ(bit->ShotCount, 1);
    AddPlayer(100, 400);
    // The ship appears only after the first count has passed without it. The shot at Age 10 then
    // flies straight right at 5.6 and not toward the ship at (100, 400).
    for (int i = 0; i < 5; ++i) bit->Move();
    const auto shots = Members<tenemyshot>(*EnemyBullets);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->Velocity.X, 5.6f);
    EXPECT_EQ(shots[0]->Velocity.Y, 0.0f);
}

TEST_F(BossTest, SpinningBitsStepTheirAnglesByLevel) {
    struct Row {
        std::int32_t behaviour, level, step;
    };
    // The two behaviours spin in opposite directions, and Level 1 is faster by different amounts:
    // 20 becomes 40 one way, 20 becomes 30 the other.
    const Row rows[] = {{1, 0, 20}, {1, 1, 40}, {2, 0, -20}, {2, 1, -30}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.behaviour * 10 + r.level);
        Level = r.level;
        EnemyBullets->FreeAll();
        auto bit = Make<tbit>(100, 100, 0);
        bit->Behaviour = r.behaviour;
        bit->Scripted = 1;
        // The bit turns and fires on even ages: Age 2 does both, and at Age 3, after the second
        // Move, the angle is unchanged.
        bit->Age = 1;
        bit->Move();
        EXPECT_EQ(bit->SpinAngle, r.step);
        const auto shots = Members<tenemyshot>(*EnemyBullets);
        ASSERT_EQ(shots.size(), 2u);
        const TFloatPoint v = SetVectorLength(UpVector, 2.4f);
        // The second bullet leaves half a circle (512 of 1024) from the first, with the turn of
        // this frame already counted in.
        EXPECT_EQ(Bits(shots[1]->Velocity.X),
                  Bits(RotateVector1024(v, static_cast<std::int16_t>(r.step + 512)).X));
        bit->Move();
        EXPECT_EQ(bit->SpinAngle, r.step);
    }
}

TEST_F(BossTest, CirclingBitSpiralsOutBitForBit) {
    tbit* bit = Enemies->Add(Make<tbit>(180, 240, 0));
    bit->Behaviour = 3;
    bit->Scripted = 1;
    bit->Invulnerable = -1;
    bit->Velocity = {0.0f, -1.6f};
    TFloatPoint v = bit->Velocity;
    float x = bit->X, y = bit->Y;
    std::int32_t shots = 0;
    for (int f = 1; f <= 200; ++f) {
        // The position moves by the old velocity first; then the velocity turns by 4, and only
        // then does it grow on each fifth frame. Another order would give a different path from
        // the first frame on.
        x = Single(x + static_cast<long double>(v.X));
        y = Single(y + static_cast<long double>(v.Y));
        v = RotateVector1024(v, 4);
        if (f % 5 == 0) {
            shots += 2;
            // The factor is the single value 1.02f widened to long double. Written as 1.02L it
            // would be a slightly different number, and the bit patterns would part.
            v = {Single(v.X * static_cast<long double>(1.02f)), Single(v.Y * static_cast<long double>(1.02f))};
        }
        bit->Move();
        ASSERT_EQ(Bits(bit->Velocity.X), Bits(v.X)) << f;
        ASSERT_EQ(Bits(bit->Velocity.Y), Bits(v.Y)) << f;
        ASSERT_EQ(Bits(bit->X), Bits(x)) << f;
        ASSERT_EQ(Bits(bit->Y), Bits(y)) << f;
    }
    EXPECT_EQ(EnemyBullets->Count(), shots);
    const auto fired = Members<tenemyshot>(*EnemyBullets);
    EXPECT_EQ(fired[0]->Behaviour, 5);
    EXPECT_EQ(fired[0]->Speed, 2.4f);
    EXPECT_EQ(fired[0]->Shape, 2);
    // 200 frames hold 40 growths, and 1.02 to the 40th is about 2.2, so the speed ends near 3.5,
    // above the 3.2 asked for.
    EXPECT_GT(VectorLength(bit->Velocity), 1.6f * 2);
}

// ---- ring and back light ----

TEST_F(BossTest, RingFollowsItsBossAndShowsOnlyWhileTheBossIsActive) {
    tsugarp* b = AddBoss(1, 9600, 100, 50);
    // At Age 0 the boss is still within its start delay, so the ring is hidden, yet it already
    // follows the boss and turns. Age 5, past the delay, makes it visible.
    b->StartDelay = 3;
    tring* ring = Effects->Add(Make<tring>(b->Serial, 4185));
    const float y = ring->Rotation3D.Y;
    ring->Move();
    EXPECT_EQ(ring->Visible, 0);
    EXPECT_EQ(ring->Position3D.X, ScreenToWorldXSquare(100));
    EXPECT_EQ(ring->Rotation3D.Y, Single(y + 0.0125L));
    b->Age = 5;
    ring->Move();
    EXPECT_EQ(ring->Visible, 1);
    b->State = tsprite::Dying;
    ring->Move();
    EXPECT_EQ(ring->Visible, 0);
    // The ring knows its boss by serial; once the list holds no such boss, the ring ends itself on
    // its next move.
    Enemies->FreeAll();
    ring->Move();
    EXPECT_EQ(ring->State, tsprite::Dead);
}

TEST_F(BossTest, BackLightGlowsCircleLightsAtTheFrontAndFlash) {
    tsugarp* b = AddBoss(0, 9600, 150, 90);
    auto light = Make<tbossbacklight>(0, 0, 20, 1, 2, b->Serial);
    tbossbacklight* l = Effects->Add(std::move(light));
    // A bomb placed in the list beforehand shows where new lights are put: they must come in ahead
    // of it and of the back light.
    Effects->Add(Make<tbomb>(0, 0, 8, 8, ZeroVector, 0));
    l->Move(); // DieCount 19
    EXPECT_EQ(l->X, 150.0f);
    EXPECT_EQ(l->GlowAWidth, 2.5f);
    EXPECT_EQ(l->GlowBHeight, 1.8f);
    Stream s(21, 20);
    std::vector<std::int32_t> r;
    for (int i = 0; i < 5; ++i) {
        // Each light takes one draw for its scatter, and its creation takes one more.
        r.push_back(s.Int(64));
        s.Skip(1);
    }
    l->Move(); // DieCount 18
    EXPECT_TRUE(s.InStep());
    EXPECT_EQ(l->GlowAWidth, Single(2.5f * 0.95L));
    EXPECT_EQ(l->GlowBWidth, Single(1.8f + 1.8L));
    const auto lights = Members<tcirclelight>(*Effects);
    ASSERT_EQ(lights.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dynamic_cast<tcirclelight*>(Effects->Items(i)), lights[i]);
    // Each light is inserted at the front, so the list holds them in reverse: index 0 is the last
    // one made, with base angle 341 * 4. 341 is about a third of 1024, and the draw scatters each
    // angle by -32 to 31.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(lights[i]->Angle, 341 * (4 - i) - 32 + r[4 - i]) << i;
    // DieCount goes from 18 to 0 in these moves; the light dies with it and leaves one long flash
    // of 192 frames.
    for (int i = 0; i < 18; ++i) l->Move();
    EXPECT_EQ(l->State, tsprite::Dead);
    const auto flashes = Members<tfullscreenfilter>(*Effects);
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_EQ(flashes[0]->DieTime, 192);
}

} // namespace
