/*
 * Checks how the input of a frame is taken, recorded, saved and fed back. TakeFrameInput reads the
 * live buttons and adds them to the recorder, or, while Replaying is set, returns the next
 * recorded frame instead. SaveReplay writes form values and frames to a file, LoadReplay puts them
 * back, and DropFiles loads a dropped file and then asks the form for a restart as a playback.
 * Level is a global that travels with the file, so the fixture zeroes it around each test.
 * Recorder and input component belong to the fixture, and the form only points to them.
 */
#include "shell/replay.h"

#include "platform/win32/forms.h"
#include "sound_input/kinvoex.h"
#include "tests/shell/replaykit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

using namespace replaykit;

namespace {

// A form state whose shell operations are noted.
class treplayform : public Tmainformstate {
public:
    // Sets fixed numbers and counts the call, so a test can see that credit and start were loaded
    // again after a replay replaced the buttons.
    void LoadCreditKeys() override {
        ++creditKeyLoads;
        Buttons.credit = 8;
        Buttons.start = 9;
    }
    // Restarts nothing and only keeps the arguments, so a test can check the request itself.
    void AddResetStarter(std::int32_t delay, std::int32_t scene, bool playback) override {
        starters.push_back({delay, scene, playback ? 1 : 0});
    }
    struct tstarter {
        std::int32_t delay, scene, playback;
        bool operator==(const tstarter&) const = default;
    };
    int creditKeyLoads = 0;
    std::vector<tstarter> starters;
};

class ReplayOps : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Application().Initialize();
        // Replays are saved to the program's folder, so it is pointed at the scratch folder before
        // any test saves one.
        platform::SetExeFolder(Scratch());
        kinvo = std::make_unique<TKinvoEx>(nullptr);
        NewForm();
        Level = 0;
    }
    void TearDown() override {
        // The form holds plain pointers to the recorder and the input component, so it goes first.
        form.reset();
        kinvo.reset();
        platform::SetExeFolder("");
        Level = 0;
        // Tests count the files in this folder, so none may be left for the next one.
        for (const auto& e : std::filesystem::directory_iterator(Scratch())) std::filesystem::remove_all(e.path());
    }
    // Replaces form and recorder together, so the new form starts with an empty recording. The
    // input component is kept, and with it the buttons held last.
    void NewForm() {
        form = std::make_unique<treplayform>();
        recorder = std::make_unique<tkeystrokes>();
        form->Recorder = recorder.get();
        form->kinvo = kinvo.get();
        // Among these, shot is 0, blade 1, ray 2, reload 5, shotray 10 and bladeray 12, the
        // numbers the tests below hold and record.
        form->Buttons = {0, 1, 2, 8, 9, 3, 4, 5, 6, 10, 11, 12};
    }
    // The live buttons of the next frame.
    void Hold(std::initializer_list<int> buttons) {
        // Each call replaces the held set instead of adding to it. A pressed button has the high
        // bit of its byte set, as in DirectInput.
        for (auto& b : kinvo->JoyState.rgbButtons) b = 0;
        for (int b : buttons) kinvo->JoyState.rgbButtons[b] = 0x80;
    }
    std::unique_ptr<TKinvoEx> kinvo;
    std::unique_ptr<treplayform> form;
    std::unique_ptr<tkeystrokes> recorder;
};

// An action added to the game must be added here too, or a playback that loses it would still
// compare as equal.
bool Same(const tactionstates& a, const tactionstates& b) {
    return a.shot == b.shot && a.ray == b.ray && a.blade == b.blade && a.leftroll == b.leftroll &&
           a.rightroll == b.rightroll && a.reload == b.reload && a.dash == b.dash && a.shotray == b.shotray &&
           a.bladeshot == b.bladeshot && a.bladeray == b.bladeray;
}

} // namespace

TEST_F(ReplayOps, LivePlayRecordsTheRawButtonsAndReadsEachActionByItsNumber) {
    form->Scene = 2;
    // 0 and 5 belong to actions, 15 to none, and 16 and 20 lie beyond the 16 states that a
    // recorded frame holds.
    Hold({0, 5, 15, 16, 20});
    const tframeinput in = TakeFrameInput(*form, 1, -1);
    EXPECT_EQ(in.X, 1);
    EXPECT_EQ(in.Y, -1);
    EXPECT_TRUE(in.Actions.shot);    // 0
    EXPECT_TRUE(in.Actions.reload);  // 5
    EXPECT_FALSE(in.Actions.blade);  // 1
    EXPECT_FALSE(in.Actions.ray);    // 2
    ASSERT_EQ(recorder->Count(), 1);
    const tkeystroke& f = recorder->Frames[0];
    EXPECT_EQ(f.X, 1);
    EXPECT_EQ(f.Y, -1);
    // The raw states are kept, not the actions: 15 is recorded although no action uses it, while
    // 16 and 20 are dropped.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(f.ButtonStates[static_cast<std::size_t>(i)], i == 0 || i == 5 || i == 15) << i;
}

// Scenes -5 and -3 still receive their input, but only the scenes of the second loop add it to the
// recording, one frame each.
TEST_F(ReplayOps, FramesOutsideCoursesAndChaptersAreNotKept) {
    for (std::int32_t scene : {-5, -3}) {
        form->Scene = scene;
        Hold({0});
        EXPECT_TRUE(TakeFrameInput(*form, 0, 1).Actions.shot) << scene;
    }
    EXPECT_EQ(recorder->Count(), 0);
    for (std::int32_t scene : {-2, -1, 1, 10}) {
        form->Scene = scene;
        TakeFrameInput(*form, 0, 0);
    }
    EXPECT_EQ(recorder->Count(), 4);
}

TEST_F(ReplayOps, PlaybackReadsTheRecordedFramesThenBlankInputWhileLiveButtonsAreIgnored) {
    tkeystroke f;
    f.X = -1;
    f.Y = 1;
    f.ButtonStates[1] = 1;  // blade
    f.ButtonStates[10] = 1; // shotray
    recorder->Add(f);
    form->Replaying = 1;
    form->Scene = 8;
    // The held buttons and the stick passed in all differ from the recorded frame, so any live
    // input that leaked through would show.
    Hold({0, 2, 5});
    tframeinput in = TakeFrameInput(*form, 1, 1);
    EXPECT_EQ(in.X, -1);
    EXPECT_EQ(in.Y, 1);
    tactionstates want;
    want.blade = true;
    want.shotray = true;
    EXPECT_TRUE(Same(in.Actions, want));
    // Reading past the end stays blank however often it is repeated.
    for (int i = 0; i < 3; ++i) {
        in = TakeFrameInput(*form, 1, 1);
        EXPECT_EQ(in.X, 0);
        EXPECT_EQ(in.Y, 0);
        EXPECT_TRUE(Same(in.Actions, tactionstates{}));
    }
    EXPECT_EQ(recorder->Count(), 1) << "nothing is recorded during a playback";
}

// Recorded states exist for 0 to 15 only. Numbers on both sides of that range, 16 and -1, must
// read as released and not reach outside the array, while blade shows that the frame itself was
// read.
TEST_F(ReplayOps, AButtonNumberBeyondTheRecordedOnesPlaysBackReleased) {
    tkeystroke f;
    f.ButtonStates.fill(1);
    recorder->Add(f);
    form->Replaying = 1;
    form->Buttons.shot = 16;
    form->Buttons.dash = -1;
    const tframeinput in = TakeFrameInput(*form, 0, 0);
    EXPECT_FALSE(in.Actions.shot);
    EXPECT_FALSE(in.Actions.dash);
    EXPECT_TRUE(in.Actions.blade);
}

// The result is the milliseconds times 59 / 1000, with a half going to the even neighbour. That is
// why 29.5 goes up to 30 but 88.5 goes down to 88, where ordinary rounding would give 89.
TEST(ReplayPlayTime, MillisecondsBecomeFiftyNinthsRoundedToEven) {
    EXPECT_EQ(ReplayPlayTime(0), 0);
    EXPECT_EQ(ReplayPlayTime(500), 30);   // 29.5
    EXPECT_EQ(ReplayPlayTime(1500), 88);  // 88.5
    EXPECT_EQ(ReplayPlayTime(1000), 59);
    EXPECT_EQ(ReplayPlayTime(60000), 3540);
    EXPECT_EQ(ReplayPlayTime(8), 0);      // 0.472
    EXPECT_EQ(ReplayPlayTime(9), 1);      // 0.531
}

TEST_F(ReplayOps, TheHeaderTakesTheFormsValuesAtTheGamesEnd) {
    form->ScoreName = "ACE";
    form->GameSeed = 99;
    form->Scene = 9;
    form->Score = 5000;
    Level = 1;
    form->Kills = 12;
    form->LaserKills = 4;
    form->ShotReloads = 2;
    form->RayReloads = 3;
    form->Purges = 1;
    // The play time comes from the difference of the ticks: 500 - (-1000) = 1500 ms, which is 88.5
    // and rounds to 88.
    form->GameStartTick = -1000; // the 32-bit tick wraps
    form->BladeOnly = 1;
    form->Cleared = 1;
    form->NeutralCheck = 1;
    form->AssistMode = 0;
    const treplayheader h = CurrentReplayHeader(*form, "d41d8cd98f00b204e9800998ecf8427e", 500);
    EXPECT_EQ(h.Version, 200);
    EXPECT_EQ(h.ExeDigest, "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(h.ScoreName, "ACE");
    EXPECT_EQ(h.GameSeed, 99);
    EXPECT_EQ(h.Scene, 9);
    EXPECT_EQ(h.Score, 5000);
    EXPECT_EQ(h.Level, 1);
    EXPECT_EQ(h.Kills, 12);
    EXPECT_EQ(h.LaserKills, 4);
    EXPECT_EQ(h.ShotReloads, 2);
    EXPECT_EQ(h.RayReloads, 3);
    EXPECT_EQ(h.Purges, 1);
    EXPECT_EQ(h.PlayTime, 88); // 1500 ms
    EXPECT_EQ(h.BladeOnly, 1);
    EXPECT_EQ(h.Cleared, 1);
    EXPECT_EQ(h.Buttons.bladeray, 12);
    EXPECT_EQ(h.NeutralCheck, 1);
    EXPECT_EQ(h.AssistMode, 0);
}

// The name is built from level and scene, so level 1 with scene 10 gives replay110.dat and level 0
// with scene -1 gives replay0-1.dat. A playback is not saved again. No frame is recorded here, so
// an empty recording counts as a game to save.
TEST_F(ReplayOps, OnlyALiveCourseOrChapterGameIsSaved) {
    struct Case {
        std::int32_t scene, level;
        std::uint8_t replaying;
        const char* file; // nullptr: nothing saved
    };
    const Case cases[] = {
        {2, 1, 0, "replay12.dat"},   {-1, 0, 0, "replay0-1.dat"}, {10, 1, 0, "replay110.dat"},
        {-2, 0, 0, "replay0-2.dat"}, {2, 0, 1, nullptr},          {-5, 0, 0, nullptr},
        {-3, 0, 0, nullptr},         {-4, 0, 0, nullptr},         {0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        form->Scene = c.scene;
        form->Replaying = c.replaying;
        Level = c.level;
        EXPECT_EQ(SaveReplay(*form, "0123456789abcdef0123456789abcdef"), c.file != nullptr) << c.scene;
        int files = 0;
        for (const auto& e : std::filesystem::directory_iterator(Scratch())) {
            ++files;
            if (c.file) {
                EXPECT_EQ(e.path().filename().string(), c.file);
            }
            // Each case must find the folder empty, or the count of files would include those of
            // earlier cases.
            std::filesystem::remove(e.path());
        }
        EXPECT_EQ(files, c.file ? 1 : 0) << c.scene;
    }
}

// A live game is recorded, saved at its end, loaded and played back: the player control of the
// playback receives what the live game received, frame by frame.
TEST_F(ReplayOps, ARecordedGamePlaysBackFrameForFrame) {
    form->Scene = 8;
    form->GameSeed = 1234;
    form->ScoreName = "REPLAYER";
    form->AssistMode = 1;
    form->BladeOnly = 0;
    form->NeutralCheck = 1;
    Level = 1;
    std::vector<tframeinput> live;
    for (int i = 0; i < 400; ++i) {
        std::initializer_list<int> sets[] = {{}, {0}, {0, 1}, {2, 5}, {3, 4, 6}, {10, 11, 12}, {15}};
        // The index moves on after one or two frames, so buttons are both held and changed. Frame
        // 2 gives 14 / 13 = 1 and holds {0}, with X at 1 and Y at -1. X changes on each frame and
        // Y on every fifth.
        Hold(sets[static_cast<std::size_t>(i * 7 / 13 % 7)]);
        live.push_back(TakeFrameInput(*form, i % 3 - 1, i / 5 % 3 - 1));
    }
    ASSERT_TRUE(SaveReplay(*form, "0123456789abcdef0123456789abcdef"));
    const std::string file = ReplayFileName(1, 8);

    // Copied now, because NewForm destroys the form that holds them.
    const ButtonConfig buttons = form->Buttons;
    NewForm();
    // If the file did not bring its own button numbers, every action would follow button 15 and
    // the playback would differ from the live game.
    form->Buttons = {15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15};
    Level = 0;
    std::int32_t scene = 0;
    ASSERT_TRUE(LoadReplay(*form, file, scene));
    EXPECT_EQ(scene, 8);
    EXPECT_EQ(form->Scene, 0) << "only the scene set-up changes the scene";
    EXPECT_EQ(form->GameSeed, 1234);
    EXPECT_EQ(form->ScoreName, "REPLAYER");
    EXPECT_EQ(form->AssistMode, 1);
    EXPECT_EQ(form->NeutralCheck, 1);
    EXPECT_EQ(Level, 1);
    EXPECT_EQ(std::memcmp(&form->Buttons, &buttons, sizeof buttons), 0);

    form->Replaying = 1;
    form->Scene = 8;
    // Playback has to start at the first frame, so the cursor goes back before any input is taken.
    recorder->Rewind();
    Hold({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}); // live buttons do not reach the ship
    for (std::size_t i = 0; i < live.size(); ++i) {
        const tframeinput in = TakeFrameInput(*form, 0, 0);
        ASSERT_EQ(in.X, live[i].X) << i;
        ASSERT_EQ(in.Y, live[i].Y) << i;
        ASSERT_TRUE(Same(in.Actions, live[i].Actions)) << i;
    }
    // One read beyond the last frame gives blank actions, although all 16 live buttons are down.
    EXPECT_TRUE(Same(TakeFrameInput(*form, 0, 0).Actions, tactionstates{}));
}

TEST_F(ReplayOps, OnlyTheFirstDroppedFileCountsAndItMustEndInDat) {
    Bytes valid = SampleFrames(3).Serialize(SampleHeader()); // scene 8, level 1
    for (const char* name : {"Run.DAT", "run.dat", "x.Dat", "run.txt", "run.dat.txt", "dat"})
        WriteFile(Scratch() + name, valid);
    struct Case {
        std::vector<std::string> files;
        bool played;
    };
    // The first path alone decides. A valid second file does not help after a wrong ending or a
    // missing file. Case does not matter in the ending, but the dot does, so a file named just
    // "dat" is refused.
    const Case cases[] = {
        {{"Run.DAT"}, true},
        {{"x.Dat", "run.txt"}, true},
        {{"run.txt"}, false},
        {{"run.txt", "run.dat"}, false},
        {{"run.dat.txt"}, false},
        {{"dat"}, false},
        {{"missing.dat", "run.dat"}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        NewForm();
        // Scene, seed and Level are set to values other than those in the file, so each check
        // below can tell loaded from kept.
        form->Scene = 2; // a live game runs
        form->GameSeed = 5;
        Level = 0;
        std::vector<std::string> paths;
        for (const std::string& f : c.files) paths.push_back(Scratch() + f);
        const std::string what = c.files.empty() ? "none" : c.files.front();
        EXPECT_EQ(DropFiles(*form, paths), c.played) << what;
        if (c.played) {
            EXPECT_EQ(form->creditKeyLoads, 1) << what;
            ASSERT_EQ(form->starters.size(), 1u) << what;
            // The request is for a delay of 2 and scene 8, the scene of the file, flagged as a
            // playback.
            EXPECT_EQ(form->starters[0], (treplayform::tstarter{2, 8, 1})) << what;
            EXPECT_EQ(form->GameSeed, 24) << "the header replaces the fields at once";
            EXPECT_EQ(Level, 1);
            EXPECT_EQ(form->Buttons.credit, 8) << "credit and start come from the settings again";
            EXPECT_EQ(form->Buttons.start, 9);
            // Dash still comes from the file, since only credit and start are loaded again.
            EXPECT_EQ(form->Buttons.dash, 6);
            EXPECT_EQ(form->Scene, 2) << "the game start sets the scene";
            EXPECT_EQ(recorder->Count(), 3);
        } else {
            EXPECT_EQ(form->creditKeyLoads, 0) << what;
            EXPECT_TRUE(form->starters.empty()) << what;
            EXPECT_EQ(form->GameSeed, 5) << what;
            EXPECT_EQ(Level, 0) << what;
            EXPECT_EQ(recorder->Count(), 0) << what;
        }
    }
}

TEST_F(ReplayOps, ADroppedFileThatIsRefusedLeavesTheGameAsItWas) {
    Bytes bad = SampleFrames(3).Serialize(SampleHeader());
    // This one changed number is enough for the otherwise valid file to be refused.
    SetInt(bad, 88, -4);
    WriteFile(Scratch() + "bad.dat", bad);
    form->Scene = 2;
    form->GameSeed = 5;
    form->ScoreName = "ME";
    // Puts one live frame into the recorder, so the count of 1 at the end shows that the refusal
    // did not clear the running recording.
    TakeFrameInput(*form, 1, 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(DropFiles(*form, {Scratch() + "bad.dat"}));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(form->GameSeed, 5);
    EXPECT_EQ(form->ScoreName, "ME");
    EXPECT_EQ(recorder->Count(), 1);
    EXPECT_TRUE(form->starters.empty());
}

// A dropped name is a name of the system: a '\' in it is part of the name. The file that is checked
// is the file that is read, whatever else lies where '\' read as a folder separator would point.
TEST_F(ReplayOps, ADroppedNameIsCheckedAndReadUnderTheSameName) {
    // The two files differ in seed and in length, 31 with 3 frames against 77 with 2, so the
    // result tells which one was read. A seed of 5 means that neither was.
    treplayheader raw = SampleHeader();
    raw.GameSeed = 31;
    treplayheader mapped = SampleHeader();
    mapped.GameSeed = 77;
    const std::string name = Scratch() + "in\\run.dat";
    const std::string other = Scratch() + "in/run.dat";
    struct Case {
        const char* what;
        bool rawThere, mappedThere;
        bool played;
        std::int32_t seed;
    };
    for (const Case& c : {Case{"only the name as given", true, false, true, 31},
                          Case{"both", true, true, true, 31},
                          Case{"only the name with '\\' as a folder", false, true, false, 5}}) {
        SCOPED_TRACE(c.what);
        // Both places are emptied for each case, since a file left from the case before would
        // change the outcome.
        std::filesystem::remove_all(Scratch() + "in");
        std::filesystem::remove(name);
        if (c.rawThere) WriteFile(name, SampleFrames(3).Serialize(raw));
        if (c.mappedThere) {
            std::filesystem::create_directories(Scratch() + "in");
            WriteFile(other, SampleFrames(2).Serialize(mapped));
        }
        NewForm();
        form->Scene = 2;
        form->GameSeed = 5;
        testing::internal::CaptureStderr();
        EXPECT_EQ(DropFiles(*form, {name}), c.played);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a missing file is no refused file";
        EXPECT_EQ(form->GameSeed, c.seed);
        EXPECT_EQ(recorder->Count(), c.played ? 3 : 0);
    }
}
