// Player control: the input source, the restart combination, sight, dash and the special attacks.
#include "shell/playercontrol.h"

#include "player/lockonsite.h"
#include "player/playershot.h"
#include "player/speargenerator.h"
#include "player/speciallockonlasergenerator.h"
#include "shell/weaponcontrols.h"
#include "sprites/cutin.h"
#include "sprites/flare.h"
#include "sprites/pointparticle.h"
#include "sprites/shockwave.h"
#include "sprites/shockwave2dex.h"
#include "sprites/simplesprite.h"
#include "tests/shell/controlkit.h"

namespace {

using namespace controlkit;
using PlayerControlTest = ControlFixture;

// Each call takes the next recorded frame and fills the stick before the freeze is looked at, so a
// Frozen result still moves the cursor. A playback that skipped frozen frames would drift from the
// game it was recorded from.
TEST_F(PlayerControlTest, PlaybackTakesOneRecordedFramePerFrameFrozenFramesIncluded) {
    form.Replaying = 1;
    recorder.Add(Frame(1, -1, {}));
    recorder.Add(Frame(-1, 1, {}));
    recorder.Add(Frame(0, 1, {kShot}));
    form.Freeze = 3;
    tstickpair stick;
    EXPECT_EQ(RunPlayerControl(form, stick), tplayercontrolresult::Frozen);
    EXPECT_EQ(stick.X, 1);
    EXPECT_EQ(stick.Y, -1);
    form.Freeze = 2;
    EXPECT_EQ(RunPlayerControl(form, stick), tplayercontrolresult::Frozen);
    EXPECT_EQ(stick.X, -1);
    // Both frozen calls used up a frame, which leaves the one with the shot button for the first
    // unfrozen call.
    EXPECT_EQ(recorder.Cursor, 2);
    form.Freeze = 0;
    EXPECT_EQ(RunPlayerControl(form, stick), tplayercontrolresult::Done);
    EXPECT_EQ(stick.Y, 1);
    EXPECT_EQ(CountOf<tplayershot>(*PlayerWeapons), 1) << "the recorded shot button";
    // Past the end: a blank frame.
    EXPECT_EQ(RunPlayerControl(form, stick), tplayercontrolresult::Done);
    // The frame before left Y at 1, so the zero shows that the stick is overwritten past the end
    // and not left as it was.
    EXPECT_EQ(stick.X, 0);
    EXPECT_EQ(stick.Y, 0);
    EXPECT_EQ(recorder.Count(), 3) << "a playback records nothing";
}

TEST_F(PlayerControlTest, LivePlayRecordsOneFramePerFrame) {
    form.Freeze = 5;
    // The stick starts off centre, so the 0 read at the end must have been written by the calls.
    tstickpair stick{1, 1};
    EXPECT_EQ(RunPlayerControl(form, stick), tplayercontrolresult::Frozen);
    EXPECT_EQ(RunPlayerControl(form, stick), tplayercontrolresult::Frozen);
    EXPECT_EQ(recorder.Count(), 2);
    EXPECT_EQ(stick.X, 0); // no input component: a centred stick
}

// The order of the steps is pinned here: restart test, then input, then the search for a ship. A
// restart leaves the recording untouched, while a call that finds no ship has already taken its
// frame.
TEST_F(PlayerControlTest, TheRestartCombinationIsTestedBeforeTheInputSource) {
    form.Replaying = 1;
    recorder.Add(Frame(1, 0, {}));
    form.RestartFires = true;
    tstickpair stick;
    EXPECT_EQ(RunPlayerControl(form, stick), tplayercontrolresult::Restart);
    EXPECT_EQ(form.RestartTests, 1);
    EXPECT_EQ(recorder.Cursor, 0) << "no recorded frame taken";
    // Also without a ship.
    PlayerList->FreeAll();
    EXPECT_EQ(RunPlayerControl(form, stick), tplayercontrolresult::Restart);
    form.RestartFires = false;
    EXPECT_EQ(RunPlayerControl(form, stick), tplayercontrolresult::NoPlayer);
    // The two restart calls took nothing, so this first frame went to the call that returned
    // NoPlayer.
    EXPECT_EQ(recorder.Cursor, 1);
}

// The particles share the seeded game generator with everything else that draws from it. One draw
// more, one less or two swapped would change every later random value and with it the course of a
// playback, so the test repeats the sequence by hand and compares.
TEST_F(PlayerControlTest, TheTrailDrawsInFrozenFramesInItsOrder) {
    form.Replaying = 1;
    form.Freeze = 10;
    for (int i = 0; i < 40; ++i) recorder.Add(Frame(1, 0, {}));
    Seed(11);
    tstickpair stick;
    for (int i = 0; i < 40; ++i) RunPlayerControl(form, stick);
    // The same draws taken independently.
    Seed(11);
    int particles = 0;
    std::int32_t lastX = 0, lastY = 0, lastLife = 0;
    for (int i = 0; i < 40; ++i) {
        // Each frame costs one draw even when no particle follows, and only a 0 goes on to the
        // other five.
        if (RandomInt(2) != 0) continue;
        lastY = 400 - 16 + RandomInt(32);
        // The results of these two draws are not compared, but they must be taken here, or the
        // life and X below would come from the wrong places in the sequence.
        RandomSingle();
        RandomInt(1024);
        // RandomInt(64) gives 0 to 63, so a life lies within 64..127. X is drawn last, after the
        // life, although Y came first.
        lastLife = RandomInt(64) + 64;
        lastX = 180 - 16 + RandomInt(32);
        ++particles;
    }
    const auto trail = MembersOf<tpointparticle>(*Effects);
    ASSERT_EQ(static_cast<int>(trail.size()), particles);
    // Guards the calls of back() below, which need a trail that is not empty.
    ASSERT_GT(particles, 0);
    // Checking the last particle is enough to cover the order, since its values depend on the
    // number of draws made before it.
    EXPECT_EQ(trail.back()->RoundX(), lastX);
    EXPECT_EQ(trail.back()->RoundY(), lastY);
    EXPECT_EQ(trail.back()->DieTime, lastLife);
}

// The angle runs from 0 to 1024 and a wrap lands exactly on the opposite end: rolling left from 8
// gives 1024, rolling right from 1016 gives 0.
TEST_F(PlayerControlTest, SightAngleWrapsAtBothEnds) {
    form.Replaying = 1;
    auto sights = MembersOf<tlockonsite>(*PlayerWeapons);
    ASSERT_EQ(sights.size(), 1u);
    tlockonsite& sight = *sights[0];
    tstickpair stick;
    sight.SightAngle = 8;
    recorder.Add(Frame(0, 0, {kLeft}));
    RunPlayerControl(form, stick);
    EXPECT_EQ(sight.SightAngle, 1024);
    recorder.Add(Frame(0, 0, {})); // release
    RunPlayerControl(form, stick);
    sight.SightAngle = 1016;
    recorder.Add(Frame(0, 0, {kRight}));
    RunPlayerControl(form, stick);
    EXPECT_EQ(sight.SightAngle, 0);
    // Both rolls: straight ahead. Reload + roll: the distance, within 48..224.
    recorder.Add(Frame(0, 0, {kLeft, kRight}));
    // 300 is far from both ends, so the 0 expected below cannot come from a wrap.
    sight.SightAngle = 300;
    RunPlayerControl(form, stick);
    EXPECT_EQ(sight.SightAngle, 0);
    // With reload held, a roll button no longer turns the sight but lets the stick change its
    // distance. Up lengthens it, from 220 to the limit of 224, and down shortens it, from 50 to
    // the limit of 48.
    ship->SightDistance = 220;
    recorder.Add(Frame(0, -1, {kLeft, kReload}));
    RunPlayerControl(form, stick);
    EXPECT_EQ(ship->SightDistance, 224);
    ship->SightDistance = 50;
    recorder.Add(Frame(0, 1, {kLeft, kReload}));
    RunPlayerControl(form, stick);
    EXPECT_EQ(ship->SightDistance, 48);
}

TEST_F(PlayerControlTest, DashOnANeutralStickAfterAPushedOne) {
    form.Replaying = 1;
    // Stands for a stick pushed in the frame before. The burst still comes when the stick is
    // centred in the frame of the press, and the earlier push gives the ship no impulse.
    form.PrevStickX = 1.0f;
    recorder.Add(Frame(0, 0, {kDash}));
    recorder.Add(Frame(1, 0, {kDash}));
    tstickpair stick;
    RunPlayerControl(form, stick);
    EXPECT_EQ(ship->Impulse.X, 0.0f);
    EXPECT_EQ(ship->Impulse.Y, 0.0f);
    EXPECT_EQ(ship->Velocity.X, 0.0f);
    EXPECT_EQ(CountOf<tpointparticle>(*Effects), 64);
    EXPECT_EQ(CountOf<tshockwave>(*Effects), 1);
    EXPECT_EQ(CountOf<tflare>(*Effects), 1);
    EXPECT_TRUE(HasPlayed("dash"));
    // Held: no second burst, the ship flies at 1.6.
    Effects->FreeAll();
    // The dash button is down in both recorded frames, so this call sees it held and not newly
    // pressed. The effects were cleared first, so the counts below belong to this call alone.
    RunPlayerControl(form, stick);
    EXPECT_FLOAT_EQ(ship->Velocity.X, 1.6f);
    EXPECT_EQ(CountOf<tshockwave>(*Effects), 0);
    EXPECT_EQ(CountOf<tflare>(*Effects), 0);
}

TEST_F(PlayerControlTest, AssistancePressesReloadAndShotOnAnEmptyMagazine) {
    form.Replaying = 1;
    form.AssistMode = 1;
    form.ShotAmmo = 0;
    // No button is recorded, so the refill from 0 to 512 can only come from the assistance.
    recorder.Add(Frame(0, 0, {}));
    tstickpair stick;
    RunPlayerControl(form, stick);
    EXPECT_EQ(form.ShotAmmo, 512);
    EXPECT_EQ(form.ShotReloads, 1);
    EXPECT_TRUE(HasPlayed("reload"));
}

TEST_F(PlayerControlTest, FlyingInAndUnarmedShipsStopEarly) {
    form.Replaying = 1;
    tstickpair stick;
    ship->State = 4;
    recorder.Add(Frame(1, 0, {kShot}));
    // In state 4 the call ends before the weapons, so the recorded shot button fires nothing.
    EXPECT_EQ(RunPlayerControl(form, stick), tplayercontrolresult::Untouchable);
    EXPECT_EQ(CountOf<tplayershot>(*PlayerWeapons), 0);
    ship->State = 0;
    ship->Unarmed = 1;
    form.SpecialReady = 0;
    recorder.Add(Frame(0, 0, {kShot}));
    // An unarmed ship gets the same result as a full pass, so only the missing shot tells the two
    // apart.
    EXPECT_EQ(RunPlayerControl(form, stick), tplayercontrolresult::Done);
    EXPECT_EQ(CountOf<tplayershot>(*PlayerWeapons), 0);
    EXPECT_EQ(form.SpecialReady, 0) << "kept";
}

// Specials are tried in the order spears, power, lasers, and one that is refused passes the frame
// on to the next whose buttons are down. The stick picks level and price: down is level 1 for
// 1000, centred is level 2 for 2000, up is level 3 for 3000. A level 2 special thus takes a gauge
// of 3000 to 1000.
TEST_F(PlayerControlTest, SpecialAttacks) {
    struct Case {
        const char* name;
        std::int32_t x, y;
        std::initializer_list<std::int32_t> buttons;
        // With neutral set, ready decides whether a special may start at all. The flag locked puts
        // a target into a lock slot, which the spears need.
        bool neutral, ready, locked;
        std::int32_t gauge;
        tplayercontrolresult result;
        std::int32_t gaugeAfter;
        // A nullptr means that no special starts, and in those rows the gauge must come out as it
        // went in.
        const char* kind; // "spear", "power", "laser" or nullptr
        // Any value but 0 refuses a second power special, including -1 for the endless mode. It
        // does not refuse lasers in the same frame.
        std::int32_t powerTimer = 0; // a power mode already running
        bool bladeOnly = false;
        // Lasers start only in the frame in which shot goes down, so a 1 here refuses them even
        // with a full gauge.
        std::uint8_t prevShot = 0; // shot held in the frame before
    };
    // A pair can be pressed as two buttons or as its combined button, and the rows use both. The
    // price may empty the gauge exactly, as 1000 does for level 1, while 999 or 2999 is one short
    // and nothing is taken.
    const Case cases[] = {
        {"spears, level 2", 0, 0, {kBlade, kRay}, false, true, true, 3000, tplayercontrolresult::SpecialStarted, 1000, "spear"},
        {"spears, level 3", 0, -1, {kBladeRay}, false, true, true, 3000, tplayercontrolresult::SpecialStarted, 0, "spear"},
        {"spears without a living lock", 0, 0, {kBlade, kRay}, false, true, false, 3000, tplayercontrolresult::Done, 3000, nullptr},
        {"spears without a lock try power next", 0, 0, {kBlade, kRay, kShot}, false, true, false, 3000, tplayercontrolresult::SpecialStarted, 1000, "power"},
        {"power, level 1", 0, 1, {kBladeShot}, false, true, false, 1000, tplayercontrolresult::SpecialStarted, 0, "power"},
        {"power without gauge", 0, 1, {kBladeShot}, false, true, false, 999, tplayercontrolresult::Done, 999, nullptr},
        {"lasers", 0, 0, {kShotRay}, false, true, false, 2000, tplayercontrolresult::SpecialStarted, 0, "laser"},
        {"stick sideways", 1, 0, {kShotRay}, false, true, false, 3000, tplayercontrolresult::Done, 3000, nullptr},
        {"neutral check, ready", 0, 0, {kShotRay}, true, true, false, 3000, tplayercontrolresult::SpecialStarted, 1000, "laser"},
        {"neutral check, not ready", 0, 0, {kShotRay}, true, false, false, 3000, tplayercontrolresult::Done, 3000, nullptr},
        {"power, level 3", 0, -1, {kBladeShot}, false, true, false, 3000, tplayercontrolresult::SpecialStarted, 0, "power"},
        {"power while a power mode runs", 0, 0, {kBladeShot}, false, true, false, 3000, tplayercontrolresult::Done, 3000, nullptr, 100},
        {"power while endless power runs", 0, 0, {kBladeShot}, false, true, false, 3000, tplayercontrolresult::Done, 3000, nullptr, -1},
        {"power refused, lasers next", 0, 0, {kBlade, kShot, kRay}, false, true, false, 3000, tplayercontrolresult::SpecialStarted, 1000, "laser", 100},
        {"lasers need a fresh shot", 0, 0, {kShotRay}, false, true, false, 3000, tplayercontrolresult::Done, 3000, nullptr, 0, false, 1},
        {"blade only: no lasers", 0, 0, {kShotRay}, false, true, false, 3000, tplayercontrolresult::Done, 3000, nullptr, 0, true},
        {"blade only: no spears", 0, 0, {kBladeRay}, false, true, true, 3000, tplayercontrolresult::Done, 3000, nullptr, 0, true},
        {"blade only: power", 0, 0, {kBladeShot}, false, true, false, 3000, tplayercontrolresult::SpecialStarted, 1000, "power", 0, true},
        {"lasers, level 3, exactly paid", 0, -1, {kShotRay}, false, true, false, 3000, tplayercontrolresult::SpecialStarted, 0, "laser"},
        {"lasers, level 1, exactly paid", 0, 1, {kShotRay}, false, true, false, 1000, tplayercontrolresult::SpecialStarted, 0, "laser"},
        {"lasers, level 3, one short", 0, -1, {kShotRay}, false, true, false, 2999, tplayercontrolresult::Done, 2999, nullptr},
    };
    // All rows share one form, ship and set of lists, so whatever a row can leave behind is reset
    // first. A started special leaves Freeze at 42, for instance, and without the reset the next
    // row would only return Frozen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSounds();
        Effects->FreeAll();
        Overlay->FreeAll();
        Enemies->FreeAll();
        // The enemies have just been freed, so a slot filled by an earlier row must not keep its
        // target.
        for (auto& slot : lockOn.Slots) slot = LockSlot{};
        lockOn.Previous.fill(0);
        if (c.locked) lockOn.Slots[2].Target = AddTarget();
        // Makes the clearing of shock waves visible: a started special removes this one, a refused
        // one leaves it.
        Effects->Add(Make<tshockwave>(0, 0, TFloatPoint{0.0f, 0.0f}, 16, 1024, TFloatPoint{1.0f, 0.0f}, Sprite187));
        ship->PowerTimer = c.powerTimer;
        ship->State = 0;
        ship->AppearCount = 7;
        form.Freeze = 0;
        form.Gauge = c.gauge;
        form.NeutralCheck = c.neutral;
        form.SpecialReady = c.ready;
        form.BladeOnly = c.bladeOnly;
        // An earlier row may have ended with shot down, which would make the press in this row
        // look held.
        form.PrevButtons[kShot] = c.prevShot;
        form.Replaying = 1;
        recorder.Clear();
        recorder.Rewind();
        recorder.Add(Frame(c.x, c.y, c.buttons));
        tstickpair stick;
        EXPECT_EQ(RunPlayerControl(form, stick), c.result);
        EXPECT_EQ(form.Gauge, c.gaugeAfter);
        const std::string kind = c.kind ? c.kind : "";
        EXPECT_EQ(CountOf<tspeargenerator>(*Effects), kind == "spear" ? 1 : 0);
        EXPECT_EQ(CountOf<tspeciallockonlasergenerator>(*Effects), kind == "laser" ? 1 : 0);
        // Spears, lasers and refusals leave a running power mode alone. The row with a timer of
        // 100 that ends in lasers must still show 100.
        if (kind != "power") {
            EXPECT_EQ(ship->PowerTimer, c.powerTimer);
        }
        if (c.kind) {
            EXPECT_EQ(form.Freeze, 42);
            EXPECT_EQ(CountOf<tcutin>(*Overlay), 1);
            EXPECT_EQ(CountOf<tshockwave2dex>(*Effects), 1);
            EXPECT_EQ(CountOf<tshockwave>(*Effects), 0) << "shock waves removed";
            EXPECT_TRUE(HasPlayed(c.y < 0 ? "level3es" : "es"));
            EXPECT_EQ(CountOf<tsimplesprite>(*Effects), kind == "spear" ? 1 : 0);
        } else {
            EXPECT_EQ(form.Freeze, 0);
            EXPECT_EQ(CountOf<tshockwave>(*Effects), 1);
        }
        // The level sets both length and blade factor: 240 and 0.3 for level 1, 300 and 0.4 for
        // level 2, 360 and 0.5 for level 3. AppearCount was preset to 7, so any other value was
        // written by the special.
        if (kind == "power") {
            EXPECT_EQ(ship->State, 3);
            EXPECT_EQ(ship->PowerTime, ship->PowerTimer);
            EXPECT_EQ(ship->PowerTimer, c.y > 0 ? 240 : c.y == 0 ? 300 : 360);
            EXPECT_FLOAT_EQ(form.PowerBladeFactor, c.y > 0 ? 0.3f : c.y == 0 ? 0.4f : 0.5f);
            EXPECT_EQ(ship->AppearCount, c.y < 0 ? 360 : 7) << "only level 3 makes the ship untouchable";
        }
    }
}

// With the check on, a button held alone clears SpecialReady, and adding the second button later
// does not bring it back. Both buttons therefore have to go down from a neutral state.
TEST_F(PlayerControlTest, WithTheNeutralCheckOneButtonHeldThenTheOtherStartsNothing) {
    form.Replaying = 1;
    form.NeutralCheck = 1;
    form.SpecialReady = 1;
    form.Gauge = 3000;
    recorder.Add(Frame(0, 0, {kRay}));
    recorder.Add(Frame(0, 0, {kRay, kShot}));
    tstickpair stick;
    EXPECT_EQ(RunPlayerControl(form, stick), tplayercontrolresult::Done);
    EXPECT_EQ(form.SpecialReady, 0);
    EXPECT_EQ(RunPlayerControl(form, stick), tplayercontrolresult::Done);
    EXPECT_EQ(form.Gauge, 3000);
    // Without the check the same sequence starts the lasers.
    form.NeutralCheck = 0;
    form.SpecialReady = 1;
    // Shot was down in the last frame. Without this line it would count as held and the lasers
    // would be refused for that reason.
    form.PrevButtons[kShot] = 0;
    recorder.Add(Frame(0, 0, {kRay, kShot}));
    EXPECT_EQ(RunPlayerControl(form, stick), tplayercontrolresult::SpecialStarted);
}

TEST_F(PlayerControlTest, ALevelThreeSpearSpecialVanishesEveryEnemyBullet) {
    // Its Vanish appends a bullet, as a mine's fan does; the appended one is not visited.
    class tbullet : public tsprite {
    public:
        explicit tbullet(bool bursts) : Bursts(bursts) {}
        // Adds to the list while the special is walking it. The new bullet does not burst, so the
        // list grows by one at most even if the walk did reach it.
        void Vanish() override {
            ++Vanished;
            if (Bursts) EnemyBullets->Add(Make<tbullet>(false));
        }
        bool Bursts;
        int Vanished = 0;
    };
    auto* b = EnemyBullets->Add(Make<tbullet>(true));
    // Spears need a locked target. Together with the full gauge and the stick held up this gives
    // level 3.
    lockOn.Slots[0].Target = AddTarget();
    form.Replaying = 1;
    form.SpecialReady = 1;
    form.Gauge = 3000;
    recorder.Add(Frame(0, -1, {kBladeRay}));
    tstickpair stick;
    EXPECT_EQ(RunPlayerControl(form, stick), tplayercontrolresult::SpecialStarted);
    EXPECT_EQ(b->Vanished, 1);
    ASSERT_EQ(EnemyBullets->Count(), 2);
    // The appended bullet sits at index 1, and its count of 0 shows that the walk stopped at the
    // number of bullets present when it began.
    EXPECT_EQ(static_cast<tbullet*>(EnemyBullets->Items(1))->Vanished, 0);
}

} // namespace
