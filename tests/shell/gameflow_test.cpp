/*
 * Drives game start and end, the credit and press-start steps, the restart combination, the queued
 * starter sprite and the attract rotation against real sprite lists. The fixture builds fresh
 * lists and a form for a test, which then sets fields, held buttons, settings or replay files,
 * runs a step function and reads back the form, its call log, the lists and the scratch folder.
 * The lists, the random generator, mainform, Level and LastHitSerial are global, so a loop over
 * cases has to undo by hand what a former case could leave. A queued starter acts when
 * ControlSprites->Pass(true) runs, so tests that need the start itself pass the list as often as
 * its delay asks.
 */
#include "shell/gameflow.h"

#include "platform/win32/forms.h"
#include "player/lockonsystem.h"
#include "player/player.h"
#include "shell/randomholder.h"
#include "shell/replay.h"
#include "shell/resetstarter.h"
#include "shell/sceneincrementer.h"
#include "sound_input/kinvoex.h"
#include "sprites/fullscreenfilter.h"
#include "sprites/noise.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"
#include "support/stringlistex.h"
#include "tests/shell/replaykit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace replaykit;

namespace {

// A form whose scene set-up and key loads are noted; the game flow is the real one.
class tflowform : public Tmainformframe {
public:
    // Stores the scene, phase and a zero frame count and places no sprites, so whatever a test
    // finds in the lists or the camera afterwards comes from the game flow alone.
    void SetupScene(std::int32_t scene, std::int32_t phase) override {
        calls.push_back("SetupScene:" + std::to_string(scene) + "," + std::to_string(phase));
        Scene = scene;
        Phase = phase;
        SceneFrame = 0;
    }
    // Logs first and then really frees the lists, so a test can check both the order against
    // SetupScene and the emptied lists.
    void ClearAllSprites() override {
        calls.push_back("ClearAllSprites");
        Tmainformframe::ClearAllSprites();
    }
    void LoadKeyConfig() override {
        calls.push_back("LoadKeyConfig");
        // The same layout as the fixture sets, so credit stays on joystick button 8 and start on 9
        // whether or not a start loads the keys again.
        Buttons = {0, 1, 7, 8, 9, 4, 5, 6, 2, 11, 11, 11};
    }
    void LoadCreditKeys() override {
        calls.push_back("LoadCreditKeys");
        // Touches just these two assignments; the other buttons keep what was there before.
        Buttons.credit = 8;
        Buttons.start = 9;
    }
    // A starter reaches the game flow through this override, which is why "StartGame:1,8" shows up
    // in the log after a pass but not when a test calls the free function itself. The leading ::
    // is needed, as the plain name would find this member. The bool prints as 1 or 0.
    void StartGame(bool playback, std::int32_t scene) override {
        calls.push_back("StartGame:" + std::to_string(playback) + "," + std::to_string(scene));
        ::StartGame(*this, playback, scene);
    }
    // Leaves no log entry; an end is judged by the fields and the files it leaves.
    void EndGame() override { ::EndGame(*this); }
    // Hook calls in the order they came. Tests that loop over cases clear it first, since they
    // compare the whole vector.
    std::vector<std::string> calls;
};

// A sprite that notes its destruction.
class tmarker : public tsprite {
public:
    explicit tmarker(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    ~tmarker() override { log_.push_back("Free:" + name_); }

private:
    // A reference, so the vector must outlive each marker. A marker still in a list when the
    // vector goes would write into freed memory on its own destruction.
    std::vector<std::string>& log_;
    std::string name_;
};

// Owns the form and the parts it points to, and gives each test empty lists and an empty scratch
// folder, so that tests can run in any order.
class GameFlow : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Application().Initialize();
        // Settings, saved replays and the fixed demo replays are looked up below this folder, so
        // the tests can plant and find them in the scratch folder.
        platform::SetExeFolder(Scratch());
        CreateObjectLists();
        kinvo = std::make_unique<TKinvoEx>(nullptr);
        recorder = std::make_unique<tkeystrokes>();
        randomHolder = std::make_unique<trandomholder>(9801, 8);
        lockOn = std::make_unique<tlockonsystem>();
        demoFiles = std::make_unique<tstringlistex>();
        form = std::make_unique<tflowform>();
        // Calls that take no form, such as AddResetStarter, work through this global and must meet
        // the same form that the test inspects.
        mainform = form.get();
        // The form gets raw pointers; the fixture keeps the ownership and has to keep these
        // objects alive as long as the form.
        form->kinvo = kinvo.get();
        form->Recorder = recorder.get();
        form->RandomHolder = randomHolder.get();
        form->LockOn = lockOn.get();
        form->DemoFiles = demoFiles.get();
        form->Buttons = {0, 1, 7, 8, 9, 4, 5, 6, 2, 11, 11, 11};
        // Globals outlive a test. Level also goes into the replay file names, so the expected
        // "replay02.dat" depends on it being 0.
        Level = 0;
        LastHitSerial = 0;
    }
    void TearDown() override {
        // The lists go while mainform and the form are still there, so a sprite that reaches for
        // the form as it is freed finds a live object. The pointer is cleared before the form is
        // destroyed.
        FreeObjectLists();
        mainform = nullptr;
        form.reset();
        lockOn.reset();
        kinvo.reset();
        platform::SetExeFolder("");
        Level = 0;
        LastHitSerial = 0;
        // Empties the folder but keeps it. A replay or settings file left here would change the
        // seed or the file counts that the next test sees.
        for (const auto& e : std::filesystem::directory_iterator(Scratch())) std::filesystem::remove_all(e.path());
    }
    // The list is the complete set of held buttons: the others are released first, so Hold({})
    // lets go of everything. A pressed button has its high bit set, as in DirectInput.
    void Hold(std::initializer_list<int> buttons) {
        for (auto& b : kinvo->JoyState.rgbButtons) b = 0;
        for (int b : buttons) kinvo->JoyState.rgbButtons[b] = 0x80;
    }
    // Replaces the whole settings file with lines of the form name,value, for example "seed,77".
    void Settings(const std::string& text) {
        std::ofstream f(Scratch() + "valmorine.ini", std::ios::trunc);
        f << text;
    }
    // A replay file of scene with seed, at path.
    void WriteReplay(const std::string& path, std::int32_t scene, std::int32_t seed, int frames = 3) {
        // Starts from the sample header and changes just scene and seed. Giving each file its own
        // seed lets a test tell from GameSeed which file was loaded.
        treplayheader h = SampleHeader();
        h.Scene = scene;
        h.GameSeed = seed;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // A failed fatal check leaves this helper, not the calling test, which goes on and fails
        // later on the absent replay.
        ASSERT_TRUE(SampleFrames(frames).SaveToFile(path, h));
    }
    // Picks the starters out of the control list in list order, so back() is the last one added.
    // The pointers are borrowed and end with the next FreeAll.
    std::vector<tresetstarter*> Starters() const {
        std::vector<tresetstarter*> out;
        for (std::int32_t i = 0; i < ControlSprites->Count(); ++i)
            if (auto* s = dynamic_cast<tresetstarter*>(ControlSprites->Items(i))) out.push_back(s);
        return out;
    }
    int CountIn(const tspritelist& list, const auto& test) const {
        int n = 0;
        for (std::int32_t i = 0; i < list.Count(); ++i) n += test(list.Items(i)) ? 1 : 0;
        return n;
    }

    // The form is declared last, so even without TearDown it would be destroyed before the parts
    // it points to.
    std::unique_ptr<TKinvoEx> kinvo;
    std::unique_ptr<tkeystrokes> recorder;
    std::unique_ptr<trandomholder> randomHolder;
    std::unique_ptr<tlockonsystem> lockOn;
    std::unique_ptr<tstringlistex> demoFiles;
    std::unique_ptr<tflowform> form;
};

// ---- game start ----

TEST_F(GameFlow, StartGameResetsTheGameForEachKindOfScene) {
    struct tcase {
        std::int32_t scene, lives, gauge, freeGauge;
        bool unarmed;
    };
    // Scenes -2 and -1 start without spare lives and with a larger gauge, chapters with two lives
    // and 1000. Just -2 gets the free gauge, and just scene 10 starts with an unarmed ship.
    const tcase cases[] = {{-2, 0, 3000, 1, false}, {-1, 0, 2000, 0, false}, {2, 2, 1000, 0, false},
                           {8, 2, 1000, 0, false},  {10, 2, 1000, 0, true}};
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.scene);
        form->calls.clear();
        // Each value differs from the one expected after the start, so a field the start forgets
        // shows up. It is set again for each case, because the former case has reset it.
        form->Score = 5;
        form->Kills = 6;
        form->LaserKills = 7;
        form->SceneFrame = 99;
        form->FrameCount = 88;
        form->ShotAmmo = form->RayAmmo = 1;
        form->Purges = form->ShotReloads = form->RayReloads = 3;
        form->Cleared = form->BladeCharged = form->SwordBroken = 1;
        form->ShotCount = 4;
        form->WaitForNextDemo = 1;
        // Twelve different numbers, so that cleared angles can be told apart from offsets and
        // target values that must stay as they were.
        form->Camera = {1, 2, 3, 4, 5, 6};
        form->CameraTarget = {7, 8, 9, 10, 11, 12};
        form->BladeOnly = 1;
        LastHitSerial = 42;
        // One sprite in the list that must survive and one in a list that must be emptied.
        ControlSprites->Add(Make<tsprite>());
        Enemies->Add(Make<tsprite>());
        lockOn->Slots[3].Target = 17;

        ::StartGame(*form, false, c.scene);

        // Keys are loaded before the lists are cleared, and the scene is set up last. The free
        // function is called directly, so there is no StartGame entry.
        EXPECT_EQ(form->calls, (std::vector<std::string>{"LoadKeyConfig", "ClearAllSprites",
                                                         "SetupScene:" + std::to_string(c.scene) + ",0"}));
        EXPECT_EQ(form->Lives, c.lives);
        EXPECT_EQ(form->Gauge, c.gauge);
        EXPECT_EQ(form->FreeGauge, c.freeGauge);
        // The ship of the former case has to be freed before the new one is added; otherwise the
        // second case would count two.
        ASSERT_EQ(PlayerList->Count(), 1);
        tplayer* ship = GetPlayer();
        ASSERT_NE(ship, nullptr);
        EXPECT_EQ(ship->Unarmed != 0, c.unarmed);
        EXPECT_EQ(Enemies->Count(), 0);
        // The control list is not emptied between cases and grows by one each time, so a lower
        // bound is checked, not an exact count.
        EXPECT_GE(ControlSprites->Count(), 1); // the control list stays
        EXPECT_EQ(lockOn->Slots[3].Target, -1);
        EXPECT_EQ(form->Score, 0);
        EXPECT_EQ(form->Kills, 0);
        EXPECT_EQ(form->LaserKills, 0);
        EXPECT_EQ(form->SceneFrame, 0);
        EXPECT_EQ(form->FrameCount, 0);
        EXPECT_EQ(form->LastSwordFrame, 0);
        EXPECT_EQ(form->ShotAmmo, 512);
        EXPECT_EQ(form->RayAmmo, 64);
        // The four counters were set to 3, 3, 3 and 4, so one that was skipped would lift the sum
        // to at least 3.
        EXPECT_EQ(form->Purges + form->ShotReloads + form->RayReloads + form->ShotCount, 0);
        EXPECT_EQ(form->Cleared + form->BladeCharged + form->SwordBroken + form->WaitForNextDemo, 0);
        EXPECT_EQ(LastHitSerial, 0);
        // Angles only: the offsets and the target wait for the scene set-up.
        EXPECT_EQ(form->Camera.AngleX + form->Camera.AngleY + form->Camera.AngleZ, 0.0f);
        EXPECT_EQ(form->Camera.OffsetX, 1.0f);
        EXPECT_EQ(form->CameraTarget.AngleX, 7.0f);
    }
}

// Runs the same leftovers through both kinds of start, since they take different paths for keys,
// seed and recorder but must agree on these fields.
TEST_F(GameFlow, AGameStartsWithNothingCarriedOverFromTheGameBefore) {
    // What a restart in a special's hit-stop, right after a reload or with buttons held leaves
    // behind; a live start and a playback both begin from the start values.
    for (const bool playback : {false, true}) {
        SCOPED_TRACE(playback);
        form->Freeze = 40;
        form->Shake = 8;
        form->Noise = 1;
        form->ShotReloadCooldown = 59;
        form->RayReloadCooldown = 30;
        form->PurgeCooldown = 12;
        form->SpecialReady = 1;
        form->PowerBladeFactor = 0.5f;
        form->LastLockFrame = 700;
        form->LastShotFrame = 800;
        form->TargetHP = 5;
        form->TargetMaxHP = 9;
        form->ClosingCountdown = 100;
        // Marks every button as held in the former frame, so the loop below can tell which entries
        // the start clears and which it leaves.
        for (auto& b : form->PrevButtons) b = 1;
        form->PrevStickX = -1.0f;
        form->PrevStickY = 1.0f;
        form->Stick = {1, -1};

        ::StartGame(*form, playback, 2);

        EXPECT_EQ(form->Freeze, 0);
        EXPECT_FALSE(form->IsFrozen());
        EXPECT_EQ(form->Shake, 0);
        EXPECT_EQ(form->Noise, 0);
        EXPECT_EQ(form->ShotReloadCooldown + form->RayReloadCooldown + form->PurgeCooldown, 0);
        EXPECT_EQ(form->SpecialReady, 0);
        EXPECT_EQ(form->PowerBladeFactor, 0.0f);
        EXPECT_EQ(form->LastLockFrame + form->LastShotFrame, 0);
        EXPECT_EQ(form->TargetHP + form->TargetMaxHP, 0);
        EXPECT_EQ(form->ClosingCountdown, 0);
        // With credit on 8 and start on 9, those two entries stay 1 and the other eighteen become
        // 0.
        for (std::int32_t b = 0; b < 20; ++b) {
            // The live credit and start buttons keep theirs: a held credit must not count again.
            const bool live = b == form->Buttons.credit || b == form->Buttons.start;
            EXPECT_EQ(form->PrevButtons[b], live ? 1 : 0) << b;
        }
        EXPECT_EQ(form->PrevStickX, 0.0f);
        EXPECT_EQ(form->PrevStickY, 0.0f);
        EXPECT_EQ(form->Stick.X, 0);
        EXPECT_EQ(form->Stick.Y, 0);
    }
}

TEST_F(GameFlow, ALiveStartSeedsFromTheSettingsAndEmptiesTheRecorder) {
    Settings("seed,77\nneutralcheck,1\n");
    // Something to throw away: one recorded frame, a raised replay flag and a random holder that
    // has moved on must all be back at zero after a live start.
    recorder->AddFrame(1, 1, {});
    form->Replaying = 1;
    randomHolder->Index = 5;
    ::StartGame(*form, false, 2);
    EXPECT_EQ(form->GameSeed, 77);
    EXPECT_EQ(form->NeutralCheck, 1);
    EXPECT_EQ(form->Replaying, 0);
    EXPECT_EQ(recorder->Count(), 0);
    EXPECT_EQ(randomHolder->Index, 0);
    // The next draw is taken before Seed(77) puts the generator back. The two draws agree only if
    // the start seeded with 77 and nothing drew a number since. The wide range makes a chance
    // match very unlikely.
    const std::int32_t next = RandomInt(1 << 30);
    Seed(77);
    EXPECT_EQ(next, RandomInt(1 << 30));

    // Without a settings file the seed falls back to 24 and the neutral check to 0, and the values
    // of the former start must not linger.
    std::filesystem::remove(Scratch() + "valmorine.ini");
    ::StartGame(*form, false, 2);
    EXPECT_EQ(form->GameSeed, 24);
    EXPECT_EQ(form->NeutralCheck, 0);
}

TEST_F(GameFlow, APlaybackStartKeepsTheHeaderAndRewindsTheRecorder) {
    Settings("seed,77\n");
    for (int i = 0; i < 3; ++i) recorder->AddFrame(i, 0, {});
    // Moves the cursor off the first frame, so that the 0 expected below proves a rewind. The
    // three frames themselves must remain.
    recorder->Next();
    recorder->Next();
    // These stand for values read from a replay header. The settings file says 77 and the key
    // configuration would change the shot button, so reading either one during playback would
    // show.
    form->GameSeed = 555;
    form->NeutralCheck = 1;
    form->Buttons.shot = 3;
    ::StartGame(*form, true, 8);
    EXPECT_EQ(form->Replaying, 1);
    EXPECT_EQ(form->GameSeed, 555);
    EXPECT_EQ(form->NeutralCheck, 1);
    EXPECT_EQ(form->Buttons.shot, 3);
    EXPECT_EQ(recorder->Count(), 3);
    EXPECT_EQ(recorder->Cursor, 0);
    // No LoadKeyConfig here, unlike a live start: the playback needs the buttons it was recorded
    // with.
    EXPECT_EQ(form->calls, (std::vector<std::string>{"ClearAllSprites", "SetupScene:8,0"}));
    const std::int32_t next = RandomInt(1 << 30);
    Seed(555);
    EXPECT_EQ(next, RandomInt(1 << 30));
}

TEST_F(GameFlow, TheTitleStartNeitherSeedsNorTouchesTheGame) {
    form->Replaying = 1;
    form->Score = 1234;
    form->WaitForNextDemo = 1;
    // The generator is put in a known state, so the equal draws at the end show that the title
    // start neither seeds nor uses a random number.
    Seed(9);
    ::StartGame(*form, false, -5);
    EXPECT_EQ(form->calls, (std::vector<std::string>{"ClearAllSprites", "SetupScene:-5,0"}));
    EXPECT_EQ(form->Replaying, 1);
    EXPECT_EQ(form->Score, 1234);
    EXPECT_EQ(form->WaitForNextDemo, 1);
    EXPECT_EQ(PlayerList->Count(), 0);
    const std::int32_t next = RandomInt(1 << 30);
    Seed(9);
    EXPECT_EQ(next, RandomInt(1 << 30));
}

TEST_F(GameFlow, ClearAllSpritesFreesNineListsInOrderAndKeepsTheControlList) {
    std::vector<std::string> log;
    // Filled in the reverse of the expected freeing order, so the log reflects the order inside
    // ClearAllSprites and not the order in which the markers were added.
    const std::pair<tspritelist*, const char*> lists[] = {
        {EnemyBullets.get(), "EnemyBullets"}, {Enemies.get(), "Enemies"},       {Overlay.get(), "Overlay"},
        {NearBackground.get(), "Near"},       {FarBackground.get(), "Far"},     {LowEffects.get(), "Low"},
        {Effects.get(), "Effects"},           {PlayerWeapons.get(), "Weapons"}, {PlayerList.get(), "Player"},
        {ControlSprites.get(), "Control"}};
    for (const auto& [list, name] : lists) list->Add(Make<tmarker>(log, name));
    form->ClearAllSprites();
    EXPECT_EQ(log, (std::vector<std::string>{"Free:Player", "Free:Weapons", "Free:Effects", "Free:Low", "Free:Far",
                                             "Free:Near", "Free:Overlay", "Free:Enemies", "Free:EnemyBullets"}));
    EXPECT_EQ(ControlSprites->Count(), 1);
    ControlSprites->FreeAll(); // before the log goes
}

// ---- game end ----

TEST_F(GameFlow, EndGameCountsDownOnlyAfterLiveChaptersAndSavesLiveChaptersAndCourses) {
    struct tcase {
        std::uint8_t replaying;
        std::int32_t scene, countdown;
        const char* file;
    };
    // The name is "replay", then Level, then the scene: level 0 and scene 10 give "replay010.dat",
    // scene -1 gives "replay0-1.dat". Live chapters are saved and count down from 240, live
    // courses are saved without a count-down, and replays and the screens -3 to -5 do neither.
    const tcase cases[] = {{0, 2, 240, "replay02.dat"},  {0, 10, 240, "replay010.dat"}, {0, -1, 0, "replay0-1.dat"},
                           {0, -2, 0, "replay0-2.dat"},  {1, 8, 0, nullptr},            {1, -1, 0, nullptr},
                           {0, -5, 0, nullptr},          {0, -3, 0, nullptr},           {0, -4, 0, nullptr}};
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.scene);
        // Emptied for each case, so that a count of one means the file of this case.
        for (const auto& e : std::filesystem::directory_iterator(Scratch())) std::filesystem::remove_all(e.path());
        form->Replaying = c.replaying;
        form->Scene = c.scene;
        form->ReturnCountdown = 0;
        // Must fall to 0 in each case, also where nothing is saved and no count-down begins.
        form->AttractCounter = 300;
        ::EndGame(*form);
        EXPECT_EQ(form->ReturnCountdown, c.countdown);
        EXPECT_EQ(form->AttractCounter, 0);
        const auto files = std::distance(std::filesystem::directory_iterator(Scratch()), {});
        EXPECT_EQ(files, c.file ? 1 : 0);
        if (c.file) {
            EXPECT_TRUE(std::filesystem::exists(Scratch() + c.file));
        }
    }
}

// A replay dropped on the window right after a live chapter ended must not be cut off by that
// game's return count-down (which would raise the attract flag and later start the title).
TEST_F(GameFlow, AGameStartedDuringTheReturnCountdownStopsIt) {
    for (const bool playback : {true, false}) {
        SCOPED_TRACE(playback);
        // The first pass ends as a playback, which raises Replaying. Without this line the second
        // EndGame would see a replay and set no count-down.
        form->Replaying = 0;
        form->Scene = 2;
        ::EndGame(*form);
        ASSERT_EQ(form->ReturnCountdown, 240);
        ::StartGame(*form, playback, 2);
        EXPECT_EQ(form->ReturnCountdown, 0);
        // 300 timer steps are more than the 240 frames of the count-down, so one that was still
        // running would have ended and raised the flag by now.
        for (int f = 0; f < 300; ++f) form->UpdateTimers();
        EXPECT_EQ(form->WaitForNextDemo, 0);
        EXPECT_EQ(form->Scene, 2);
    }
}

TEST_F(GameFlow, TheSavedHeaderCarriesThePurgesOfTheGameFromItsStart) {
    // Set before the start and therefore reset by it. The 2 set afterwards belongs to the new game
    // and is the value the header must carry.
    form->Purges = 9;
    ::StartGame(*form, false, 2);
    form->Purges = 2;
    form->Score = 4321;
    ::EndGame(*form);
    const Bytes b = ReadFile(Scratch() + "replay02.dat");
    // A fatal check, so the reads at fixed header offsets below stay within the file.
    ASSERT_GE(b.size(), 183u);
    EXPECT_EQ(Int(b, 116), 2);
    EXPECT_EQ(Int(b, 92), 4321);
    // No settings file exists in this test, so the saved seed is the fallback of 24.
    EXPECT_EQ(Int(b, 84), 24);
}

// ---- credits, press start, restart ----

TEST_F(GameFlow, CreditTable) {
    // atChange is the remembered count that must match the credits whenever they change;
    // heldBefore decides whether button 8 counts as a new press; jumps says whether the step goes
    // to the press-start screen.
    struct tcase {
        std::uint8_t replaying;
        std::int32_t scene;
        std::uint8_t attractFlag;
        std::int32_t creditsBefore, atChange;
        bool heldBefore;
        std::int32_t creditsAfter;
        bool jumps;
    };
    const tcase cases[] = {
        {0, -5, 0, 0, 0, false, 1, true},   // title
        {0, 0, 0, 0, 0, false, 1, true},    // the first frames, before the title
        {1, 8, 0, 0, 0, false, 1, true},    // replay
        {0, 2, 1, 0, 0, false, 1, true},    // attract flag up
        {0, 2, 0, 0, 0, false, 1, false},   // live game
        {0, -3, 0, 1, 1, false, 2, false},  // a credit in already
        {1, 8, 0, 1, 1, false, 2, true},    // a replay dropped with credits in still leaves
        {1, 8, 0, 9, 9, false, 9, true},    // and with nine, the press is not counted
        {1, -3, 0, 1, 1, false, 2, false},  // the press-start screen after a replay only counts
        {0, -5, 0, 0, 0, true, 0, false},   // held: no second credit
        {0, 2, 0, 9, 9, false, 9, false},   // a tenth is refused
        {1, -4, 0, 0, 0, false, 1, false},  // the menu only counts
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(std::to_string(c.scene) + " replaying " + std::to_string(c.replaying));
        form->calls.clear();
        form->Replaying = c.replaying;
        form->Scene = c.scene;
        form->WaitForNextDemo = c.attractFlag;
        form->Credits = c.creditsBefore;
        form->CreditsAtChange = c.atChange;
        // The state of the former frame is written directly. A credit counts on the change from 0
        // to 1, so a held button inserts nothing.
        form->PrevButtons[8] = c.heldBefore ? 1 : 0;
        form->ReturnCountdown = 0;
        Effects->Add(Make<tsprite>());
        Hold({8});
        ::CreditStep(*form);
        EXPECT_EQ(form->Credits, c.creditsAfter);
        if (c.creditsAfter != c.creditsBefore) {
            EXPECT_EQ(form->CreditsAtChange, c.creditsAfter);
        }
        if (c.jumps) {
            // The scene is set up before the lists are cleared, the other way round from a game
            // start. Whatever the set-up put in the nine lists would not survive this jump.
            EXPECT_EQ(form->calls, (std::vector<std::string>{"SetupScene:-3,0", "ClearAllSprites"}));
            EXPECT_EQ(form->Scene, -3);
            EXPECT_EQ(Effects->Count(), 0);
            EXPECT_EQ(form->ReturnCountdown, 0);
            // Lowered, or the attract step would replace the press-start screen.
            EXPECT_EQ(form->WaitForNextDemo, 0);
        } else {
            EXPECT_TRUE(form->calls.empty());
            EXPECT_EQ(form->Scene, c.scene);
        }
        // Cases without a jump leave their sprite behind, so it is removed here before the next
        // case adds one.
        Effects->FreeAll();
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Scratch()), {}), 0); // nothing saved
}

TEST_F(GameFlow, ACreditLeavesALiveCourseAndOnlyOneStillInPlayIsSavedThen) {
    struct tcase {
        std::int32_t scene, lives;
        bool saved;
    };
    // In play the course ends and is saved; after the loss of its ship it was saved already.
    const tcase cases[] = {{-1, 0, true}, {-2, 0, true}, {-1, -1, false}, {-2, -1, false}};
    for (const tcase& c : cases) {
        SCOPED_TRACE(std::to_string(c.scene) + " lives " + std::to_string(c.lives));
        form->calls.clear();
        form->Replaying = 0;
        form->Scene = c.scene;
        form->Lives = c.lives;
        form->Credits = form->CreditsAtChange = 0;
        form->PrevButtons[8] = 0;
        // One frame per case gives the recorder something to save and keeps frames from piling up
        // over the cases.
        recorder->Clear();
        recorder->AddFrame(1, 0, {});
        Hold({8});
        ::CreditStep(*form);
        EXPECT_EQ(form->Scene, -3);
        EXPECT_EQ(form->Credits, 1);
        EXPECT_EQ(form->calls, (std::vector<std::string>{"SetupScene:-3,0", "ClearAllSprites"}));
        const std::string file = ReplayFileName(Level, c.scene);
        EXPECT_EQ(std::filesystem::exists(file), c.saved);
        // Two cases share each scene number. The file saved for scene -1 with 0 lives would
        // otherwise make the later case with -1 lives look saved.
        std::filesystem::remove(file);
    }
    // A live chapter in play only counts the credit.
    form->Scene = 2;
    // Button 8 is still down from the last case, so clearing its former state makes this a new
    // press, and the count goes from the 1 left by the loop to 2.
    form->Lives = 2;
    form->PrevButtons[8] = 0;
    ::CreditStep(*form);
    EXPECT_EQ(form->Scene, 2);
    EXPECT_EQ(form->Credits, 2);
}

TEST_F(GameFlow, AStarterTakenOutAfterBlackingTheFieldShowsItAgain) {
    // A replay starter blacks the field in the Move one frame before it starts; taken out before
    // that start, by a credit or by the next dropped file, it must not leave the field black.
    const std::function<void()> takeOut[] = {
        [&] {
            form->Scene = 8;
            form->Replaying = 1;
            form->Credits = form->CreditsAtChange = 0;
            form->PrevButtons[8] = 0;
            Hold({8});
            ::CreditStep(*form);
            EXPECT_EQ(form->Scene, -3);
        },
        [&] { AddResetStarter(2, -1, true); },
    };
    for (std::size_t i = 0; i < std::size(takeOut); ++i) {
        SCOPED_TRACE(i);
        ControlSprites->FreeAll();
        // With a delay of 2 the first pass blacks the field and the second would start the game,
        // so after one pass the starter is caught in between.
        AddResetStarter(2, 8, true);
        ControlSprites->Pass(true);
        ASSERT_EQ(form->ResetPending, 1);
        takeOut[i]();
        EXPECT_EQ(form->ResetPending, 0);
    }
    // The starter that replaced the taken one blacks the field for one frame of its own.
    ControlSprites->Pass(true);
    // The last way out queued a starter with a delay of 2. Its first pass raises the flag again
    // and its second starts the game and lowers it.
    EXPECT_EQ(form->ResetPending, 1);
    ControlSprites->Pass(true);
    EXPECT_EQ(form->ResetPending, 0);
}

TEST_F(GameFlow, AHeldCreditButtonInsertsOneCreditAndAReleaseArmsIt) {
    form->Scene = 2;
    // The press in the first frame gives one credit, the two held frames add nothing, the release
    // arms the button, and the press in the fifth frame gives the second. Scene 2 is a live
    // chapter, so no jump disturbs the count.
    const std::vector<std::vector<int>> frames = {{8}, {8}, {8}, {}, {8}, {}};
    const std::vector<std::int32_t> credits = {1, 1, 1, 1, 2, 2};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        kinvo->JoyState = {};
        for (int b : frames[i]) kinvo->JoyState.rgbButtons[b] = 0x80;
        ::CreditStep(*form);
        EXPECT_EQ(form->Credits, credits[i]) << i;
    }
}

TEST_F(GameFlow, ACreditJumpDropsAReplayStillWaitingButKeepsAGameStart) {
    form->Scene = -5;
    // Playback is false, which makes this a game start the player has asked for. The credit jump
    // must leave it in the list.
    AddResetStarter(90, 2, false);
    form->WaitForNextDemo = 1;
    ::CreditStep(*form); // no button: nothing
    EXPECT_EQ(form->Credits, 0);
    Hold({8});
    ::CreditStep(*form);
    ASSERT_EQ(Starters().size(), 1u);
    EXPECT_EQ(Starters()[0]->StartScene, 2);

    ControlSprites->FreeAll();
    form->Credits = form->CreditsAtChange = 0;
    // Button 8 is still held, so without this the second part would see no new press and the
    // replay would stay queued.
    form->PrevButtons[8] = 0;
    form->Scene = -5;
    AddResetStarter(2, 8, true);
    ::CreditStep(*form);
    EXPECT_TRUE(Starters().empty());
    EXPECT_EQ(form->Scene, -3);
}

TEST_F(GameFlow, ACreditOrAStartForTheMenuDropsAReplayOrTheTitleStillWaiting) {
    // A replay dropped (or queued by the attract step) a frame before, or the title the first
    // attract step queued, would cover the press-start screen or the menu the player paid for.
    struct tcase {
        // scene and credits describe the state before the steps, sceneAfter the scene after both
        // steps; dropped tells whether the replay and title starters must be gone.
        const char* what;
        std::int32_t scene, credits;
        int button;
        std::int32_t sceneAfter;
        bool dropped;
    };
    const tcase cases[] = {{"a credit on the press-start screen", -3, 1, 8, -3, true},
                           {"a credit before the title", 0, 0, 8, -3, true},
                           {"start for the menu", -3, 1, 9, -4, true},
                           // During a game the credit only counts; the dropped file has replaced
                           // the game's fields already and goes on to start.
                           {"a credit in a live chapter", 2, 0, 8, 2, false}};
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        ControlSprites->FreeAll();
        form->Scene = c.scene;
        form->Replaying = 0;
        form->WaitForNextDemo = 0;
        form->Credits = form->CreditsAtChange = c.credits;
        form->PrevButtons[8] = 0;
        // The order matters: queuing a replay takes pending starts out, so it has to come first
        // for all three starters to be waiting together.
        AddResetStarter(2, -1, true);
        AddResetStarter(1, -5, false, true);
        AddResetStarter(90, 2, false); // a game start stays
        Hold({c.button});
        ::CreditStep(*form);
        // Follows the credit step on the press-start screen, also when that step has just jumped
        // there. With button 9 held and one credit it goes on to the menu, scene -4; with button 8
        // it changes nothing.
        if (form->Scene == -3) ::PressStartStep(*form);
        EXPECT_EQ(form->Scene, c.sceneAfter);
        // Dropping removes the replay and the title and leaves the game start alone in the list.
        // It was added last, so back() finds it in both outcomes.
        ASSERT_EQ(Starters().size(), c.dropped ? 1u : 3u);
        EXPECT_EQ(Starters().back()->StartScene, 2);
    }
}

TEST_F(GameFlow, AGameThatEndsWhileADroppedReplayWaitsIsNotSavedInItsPlace) {
    form->Scene = 2;
    form->Replaying = 0;
    AddResetStarter(2, -1, true);
    ::EndGame(*form);
    EXPECT_FALSE(std::filesystem::exists(ReplayFileName(Level, 2)));
    // The same end of game with no replay waiting does save, which shows that the starter alone
    // held the first save back.
    ControlSprites->FreeAll();
    ::EndGame(*form);
    EXPECT_TRUE(std::filesystem::exists(ReplayFileName(Level, 2)));
}

TEST_F(GameFlow, PressStartTable) {
    struct tcase {
        bool start;
        std::int32_t credits;
        tpressstartresult result;
        std::int32_t creditsAfter;
    };
    // Start is looked at before the credits matter: without it the step just continues, with it
    // and no credit the screen stays, and with three credits one is taken and two remain.
    const tcase cases[] = {{false, 1, tpressstartresult::Continue, 1},
                           {false, 0, tpressstartresult::Continue, 0},
                           {true, 0, tpressstartresult::StartWithoutCredit, 0},
                           {true, 1, tpressstartresult::ToMenu, 0},
                           {true, 3, tpressstartresult::ToMenu, 2}};
    for (const tcase& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.credits));
        form->calls.clear();
        form->Scene = -3;
        form->Credits = form->CreditsAtChange = c.credits;
        // Set in each case so that the outcomes differ: the way to the menu lowers it, while the
        // other results must leave it up.
        form->MenuConfirm = 1;
        form->WaitForNextDemo = 1;
        // The noise added by a former move to the menu would spoil the exact count of one below.
        Effects->FreeAll();
        Overlay->Add(Make<tsprite>());
        if (c.start)
            Hold({9});
        else
            Hold({});
        EXPECT_EQ(::PressStartStep(*form), c.result);
        EXPECT_EQ(form->Credits, c.creditsAfter);
        if (c.result == tpressstartresult::ToMenu) {
            // Here the lists are cleared before the set-up, and the noise is added after the
            // clearing, or it would be freed with the rest.
            EXPECT_EQ(form->calls, (std::vector<std::string>{"ClearAllSprites", "SetupScene:-4,0"}));
            EXPECT_EQ(form->CreditsAtChange, c.creditsAfter);
            EXPECT_EQ(Overlay->Count(), 0);
            ASSERT_EQ(Effects->Count(), 1);
            auto* noise = dynamic_cast<tnoise*>(Effects->Items(0));
            ASSERT_NE(noise, nullptr);
            EXPECT_EQ(noise->DieTime, 20);
            EXPECT_EQ(form->MenuConfirm, 0);
            EXPECT_EQ(form->WaitForNextDemo, 0);
        } else {
            EXPECT_TRUE(form->calls.empty());
            EXPECT_EQ(form->Scene, -3);
            EXPECT_EQ(form->MenuConfirm, 1);
        }
        Overlay->FreeAll();
    }
}

TEST_F(GameFlow, TheRestartCombinationFiresOnAStartEdgeWithReloadAfterSixtyFrames) {
    struct tcase {
        std::int32_t sceneFrame;
        bool startBefore, start, reload, fires;
    };
    // The scene must be past frame 60, so 60 is refused and 61 fires. At frame 500 a start button
    // that was held before, a missing reload or a missing start each prevents it.
    const tcase cases[] = {{60, false, true, true, false}, {61, false, true, true, true},
                           {500, true, true, true, false}, {500, false, true, false, false},
                           {500, false, false, true, false}};
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.sceneFrame);
        ControlSprites->FreeAll();
        form->Scene = 8;
        form->SceneFrame = c.sceneFrame;
        form->ReturnCountdown = 100;
        form->PrevButtons[9] = c.startBefore ? 1 : 0;
        kinvo->JoyState = {};
        if (c.start) kinvo->JoyState.rgbButtons[9] = 0x80;
        if (c.reload) kinvo->JoyState.rgbButtons[6] = 0x80;
        EXPECT_EQ(::RestartCombination(*form), c.fires);
        // The step records the state of the start button itself, whether it fires or not. Without
        // that, a held start would look like a new press in the next frame.
        EXPECT_EQ(form->PrevButtons[9], c.start ? 1 : 0);
        EXPECT_EQ(form->Credits, 0);
        if (c.fires) {
            ASSERT_EQ(Starters().size(), 1u);
            // A delay of 1 starts the game on the next pass, with no frame in between for blacking
            // the field. The restart is a live game of the same scene and costs no credit.
            EXPECT_EQ(Starters()[0]->DieCount, 1);
            EXPECT_EQ(Starters()[0]->StartScene, 8);
            EXPECT_EQ(Starters()[0]->Playback, 0);
            EXPECT_EQ(form->ReturnCountdown, 0);
        } else {
            EXPECT_TRUE(Starters().empty());
            EXPECT_EQ(form->ReturnCountdown, 100);
        }
    }
}

TEST_F(GameFlow, ARestartDuringAReplayStartsALiveGameOfItsSceneWithTheSettingsSeed) {
    Settings("seed,31\n");
    for (int i = 0; i < 3; ++i) recorder->AddFrame(i, 0, {});
    form->Replaying = 1;
    form->GameSeed = 999;
    form->Scene = 9;
    form->SceneFrame = 200;
    // Start on 9 and reload on 6 together, with SceneFrame at 200, meet the conditions of the
    // combination.
    Hold({9, 6});
    ASSERT_TRUE(::RestartCombination(*form));
    // RestartCombination only queues the starter; this pass performs the start, and until then the
    // form would still hold the replay's values.
    ControlSprites->Pass(true);
    EXPECT_EQ(form->Replaying, 0);
    EXPECT_EQ(recorder->Count(), 0);
    EXPECT_EQ(form->GameSeed, 31);
    EXPECT_EQ(form->Scene, 9);
    EXPECT_EQ(form->calls.front(), "StartGame:0,9");
}

// ---- the restarter ----

TEST_F(GameFlow, TheRestarterBlacksOutOneFrameThenStartsAndFadesIn) {
    const tresetstarter* s = AddResetStarter(3, 8, true);
    // With a delay of 3, pass 1 does nothing, pass 2 raises ResetPending for one black frame, and
    // pass 3 starts the game and lowers it again.
    for (int frame = 1; frame <= 3; ++frame) {
        form->calls.clear();
        ControlSprites->Pass(true);
        SCOPED_TRACE(frame);
        EXPECT_EQ(form->ResetPending, frame == 2 ? 1 : 0);
        EXPECT_EQ(form->calls.empty(), frame < 3);
    }
    // Reading s here needs the control list to keep a sprite allocated through the pass in which
    // it dies. The start itself clears the other nine lists.
    EXPECT_EQ(s->State, tsprite::Dead);
    EXPECT_EQ(form->calls.front(), "StartGame:1,8");
    // The fade has to be added after the start, which clears Overlay; added earlier it would be
    // gone by now.
    ASSERT_EQ(Overlay->Count(), 1);
    auto* fade = dynamic_cast<tfullscreenfilter*>(Overlay->Items(0));
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->FadeDirection, tfullscreenfilter::FadeOut);
    EXPECT_EQ(fade->DieTime, 120);
    // The mask drops the top byte, so just the low 24 bits, the colour itself, have to be black.
    EXPECT_EQ(fade->Colour & 0xFFFFFF, 0);

    // A delay of 1 and the no-fade flag, as the attract step uses for the title. The fade of the
    // former start is still in Overlay, so a count of 0 also shows the clearing.
    AddResetStarter(1, -5, false, true);
    ControlSprites->Pass(true);
    EXPECT_EQ(Overlay->Count(), 0); // the title start cleared the lists and adds no fade
}

TEST_F(GameFlow, APendingRestarterSurvivesAJumpToThePressStartScreen) {
    // The credit jump removes waiting replays and titles, but this is neither: it will still start
    // chapter 2 from the press-start screen.
    AddResetStarter(90, 2, false);
    form->Scene = -5;
    Hold({8});
    ::CreditStep(*form);
    EXPECT_EQ(form->Scene, -3);
    EXPECT_EQ(Starters().size(), 1u);
    EXPECT_TRUE(HasResetStarter());
}

TEST_F(GameFlow, AQueuedReplayTakesThePendingStartsOut) {
    AddResetStarter(90, 2, false);
    // Queuing a playback replaces the waiting game start, so two starters cannot fire one after
    // the other and the later choice wins.
    AddResetStarter(2, 8, true);
    ASSERT_EQ(Starters().size(), 1u);
    EXPECT_EQ(Starters()[0]->Playback, 1);
}

TEST_F(GameFlow, TheSceneIncrementerHooksUseEffects) {
    EXPECT_FALSE(HasSceneIncrementer());
    // The incrementer sits in Effects, not in the control list, so ClearAllSprites frees it along
    // with the scene, whereas a starter survives.
    AddSceneIncrementer(90);
    ASSERT_TRUE(HasSceneIncrementer());
    EXPECT_EQ(Effects->Items(0)->StartDelay, 90);
    EXPECT_NE(dynamic_cast<tsceneincrementer*>(Effects->Items(0)), nullptr);
}

// ---- attract steps ----

TEST_F(GameFlow, WithoutDemoFilesTheTitleAndTheTwoFixedReplaysTakeTurns) {
    // Different seeds mark the two files, so GameSeed tells which one was read. DemoFiles stays
    // empty, which selects this rotation.
    WriteReplay(Scratch() + "demomaster/replay0-1.dat", -1, 101);
    WriteReplay(Scratch() + "demomaster/replay0-2.dat", -2, 202);
    form->WaitForNextDemo = 1;
    form->AttractCounter = 480;

    ::NextDemo(*form); // the title
    ASSERT_EQ(Starters().size(), 1u);
    EXPECT_EQ(Starters()[0]->StartScene, -5);
    EXPECT_EQ(Starters()[0]->DieCount, 1);
    EXPECT_EQ(Starters()[0]->NoFadeIn, 1);
    EXPECT_EQ(Starters()[0]->Playback, 0);
    // The title sets the counter back to 0, whereas the fixed replay further down leaves it at
    // 480.
    EXPECT_EQ(form->AttractCounter, 0);
    EXPECT_EQ(form->AttractStep, 1);
    EXPECT_EQ(form->WaitForNextDemo, 0);
    ControlSprites->FreeAll();

    form->AttractCounter = 480;
    // Neither the configured 8 nor a value to keep: the header brings its own buttons, and the
    // credit button must come from the configuration afterwards so that coins still count during a
    // demo.
    form->Buttons.credit = 3;
    ::NextDemo(*form); // the first fixed replay
    ASSERT_EQ(Starters().size(), 1u);
    EXPECT_EQ(Starters()[0]->StartScene, -1);
    EXPECT_EQ(Starters()[0]->DieCount, 2);
    EXPECT_EQ(Starters()[0]->Playback, 1);
    // The header is applied when the replay is queued, before any pass of the control list, so the
    // seed is already in place here.
    EXPECT_EQ(form->GameSeed, 101);
    EXPECT_EQ(form->Buttons.credit, 8); // read again after the header
    EXPECT_EQ(form->AttractStep, 2);
    EXPECT_EQ(form->AttractCounter, 480);
    // The index belongs to the DemoFiles list, and the fixed replays do not move it.
    EXPECT_EQ(form->NextDemoIndex, 0);
    ControlSprites->FreeAll();

    ::NextDemo(*form);
    ASSERT_EQ(Starters().size(), 1u);
    EXPECT_EQ(Starters()[0]->StartScene, -2);
    EXPECT_EQ(form->GameSeed, 202);
    EXPECT_EQ(form->AttractStep, 3);
    ControlSprites->FreeAll();

    ::NextDemo(*form);
    // Step 3 is the title again: the steps 0, 1, 2 give title, -1, -2, and then the cycle repeats.
    EXPECT_EQ(Starters()[0]->StartScene, -5);
}

TEST_F(GameFlow, AMissingFixedReplayStartsNothingAndAdvancesNothing) {
    // Step 1 asks for the first fixed replay, but the scratch folder is empty. Step, counter and
    // flag keep their values, so the same step stays due.
    form->AttractStep = 1;
    form->AttractCounter = 480;
    form->WaitForNextDemo = 1;
    ::NextDemo(*form);
    EXPECT_TRUE(Starters().empty());
    EXPECT_EQ(form->AttractStep, 1);
    EXPECT_EQ(form->AttractCounter, 480);
    EXPECT_EQ(form->WaitForNextDemo, 1);
    EXPECT_TRUE(form->calls.empty());
}

TEST_F(GameFlow, DemoFilesPlayInTurnAndTheIndexWraps) {
    WriteReplay(Scratch() + "demo/a.dat", 2, 11);
    WriteReplay(Scratch() + "demo/b.dat", 8, 22);
    // Added as b before a, so the expected order follows the list and not the file names.
    demoFiles->Add(Scratch() + "demo/b.dat");
    demoFiles->Add(Scratch() + "demo/a.dat");
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {{8, 22}, {2, 11}, {8, 22}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        ControlSprites->FreeAll();
        ::NextDemo(*form);
        ASSERT_EQ(Starters().size(), 1u);
        EXPECT_EQ(Starters()[0]->StartScene, expected[i].first);
        EXPECT_EQ(form->GameSeed, expected[i].second);
        // Two files make the index go 1, 0, 1 while AttractStep keeps climbing to 3. Even step 0
        // plays a file, so no title comes between them.
        EXPECT_EQ(form->NextDemoIndex, static_cast<std::int32_t>((i + 1) % 2));
        EXPECT_EQ(form->AttractStep, static_cast<std::int32_t>(i + 1));
    }
}

TEST_F(GameFlow, AnUnreadableDemoFileBlocksTheStepWithoutChangingAnything) {
    // Ten bytes are too few for a header, so loading has to fail.
    WriteFile(Scratch() + "bad.dat", Bytes(10, 0));
    demoFiles->Add(Scratch() + "bad.dat");
    // The 5 must survive: a failed load may not leave part of a header in the form, and the index
    // stays on the same file.
    form->GameSeed = 5;
    ::NextDemo(*form);
    EXPECT_TRUE(Starters().empty());
    EXPECT_EQ(form->NextDemoIndex, 0);
    EXPECT_EQ(form->AttractStep, 0);
    EXPECT_EQ(form->GameSeed, 5);
}

} // namespace
