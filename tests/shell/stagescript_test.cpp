// The stage timelines, course by course and chapter by chapter: what each step does at which frame
// (objects by list, class and values, captions, sounds, shell operations, phase changes), the clear
// sequences, and the frame counter's rules.
#include "tests/shell/timelinekit.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using timelinekit::ExpectJournal;
using timelinekit::TimelineTest;

// An expected journal line, so F(60, "x") gives "F60 x". The frame is the scene's own, which
// starts again at a phase switch, so the frames in one list can go down. An asterisk in an entry
// leaves that part open, as for random places.
std::string F(int frame, const std::string& entry) { return "F" + std::to_string(frame) + " " + entry; }

// k times pi, as a single.
float Pi(long double k) { return static_cast<float>(k * 3.14159265358979323846264338327950288L); }

// The tail shared by the stage panels. It starts with a space because it is joined straight to the
// panel number.
const std::string kPanel = " @8,160 400x400 v=0,0.2 fade=60 delay=8 life=240 style=2";
const std::string kLetterbox = "Overlay: letterbox side=2 t=154 hold=300";

// Phase 1 is reached through the switch at frame 2280, but phase 2 is entered by hand, since no
// boss dies in this test.
TEST_F(TimelineTest, ChapterTwoFromTheStageToTheBattleReport) {
    Enter(2, 0);
    EXPECT_EQ(RunPhase(3000), 2280);
    std::vector<std::string> expected;
    // Twelve waves: p=7 at 60, 180 and so on, p=6 at 120, 240 and so on up to 720.
    for (int f = 60; f <= 720; f += 60)
        expected.push_back(F(f, "Effects: wave p=" + std::string(f % 120 == 0 ? "6" : "7") + " score=100 @*"));
    expected.push_back(F(960, "Effects: caption #248 @244,452 life=960 delay=0 blink=0"));
    expected.push_back(F(960, kLetterbox));
    expected.push_back(F(1020, "Overlay: panel #162" + kPanel));
    expected.push_back(F(1380, "Effects: zabcreater mode=1 life=900"));
    expected.push_back(F(2280, "SetupScene 2,1"));
    // The boss phase: music and its caption, nothing ends it but the boss.
    Steps(3000);
    expected.push_back(F(480, "music bgma_intro then bgma"));
    expected.push_back(F(480, "Effects: caption #161 @224,452 life=960 delay=0 blink=0"));
    // The boss's death opens the clear.
    Enter(2, 2);
    Steps(1400);
    expected.push_back(F(1, "BattleReport 420"));
    // The bonus is 76800 for each spare life plus one more, so 230400 = 3 * 76800 means the game
    // here holds two spare lives.
    expected.push_back(F(1, "score +230400"));
    expected.push_back(F(1, "music fades after 420"));
    expected.push_back(F(1, "ambient fades"));
    expected.push_back(F(1, "Effects: fade in ff000000 len=420 delay=420 hold"));
    // The closing fade comes 600 frames after the report's length: 420 + 600 = 1020 here, 840 +
    // 600 = 1440 in chapter 8. EndGame follows 120 frames later in both.
    expected.push_back(F(1020, "Overlay: fade in ff000000 len=60 delay=0 hold"));
    expected.push_back(F(1140, "EndGame cleared=1 score=230400"));
    expected.push_back(F(1140, "cleared 1"));
    ExpectJournal(expected, journal);
}

TEST_F(TimelineTest, ChapterSixHasNoEnemiesAndEndsUncleared) {
    // Starting from 1 makes the reset visible as the "cleared 0" entry at frame 180.
    form->Cleared = 1; // what a previous game left
    Enter(6, 0);
    EXPECT_EQ(RunPhase(4000), 2880);
    EXPECT_EQ(form->Phase, 2) << "phase 1 is skipped";
    // There is no Enter in between, so frames 60 and 180 below are counted from the switch into
    // phase 2.
    Steps(400);
    ExpectJournal({F(2880, "SetupScene 6,2"), F(60, "Overlay: fade in ff000000 len=60 delay=0 hold"),
                   F(180, "EndGame cleared=0 score=0"), F(180, "cleared 0")},
                  journal);
    EXPECT_EQ(form->Score, 0) << "no lives bonus";
}

TEST_F(TimelineTest, ChapterEightFromTheStageToTheClearCaptions) {
    Enter(8, 0);
    EXPECT_EQ(RunPhase(6000), 5280);
    std::vector<std::string> expected{F(2, "Effects: zabcreater mode=1 life=1080"),
                                      F(1260, "Effects: caption #222 @254,452 life=960 delay=0 blink=0"),
                                      F(1260, kLetterbox),
                                      F(1320, "Overlay: panel #163" + kPanel)};
    // 28 single enemies, one every 40 frames. Their type and x are drawn, so both stay open here;
    // the draws themselves are compared in the draw tests.
    for (int f = 1680; f <= 2760; f += 40) expected.push_back(F(f, "Enemies: sugar type=* value=0 @*,0"));
    // The step does not hit the bound: rings come at 2880, 3060 and 3240, 16 objects each, 48 in
    // all.
    for (int f = 2880; f <= 3360; f += 180)
        for (int i = 0; i < 16; ++i) expected.push_back(F(f, "Enemies: sugar type=10 value=0 @*"));
    expected.push_back(F(3420, "Effects: zabcreater mode=0 life=660"));
    expected.push_back(F(4200, "Effects: sugarlcreater kind=1"));
    expected.push_back(F(4440, "Effects: sugarlcreater kind=0"));
    expected.push_back(F(4680, "Effects: sugarlcreater kind=1"));
    expected.push_back(F(4740, "Effects: sugarlcreater kind=0"));
    // Eight objects, the last at 5096, since 5104 would be past the bound.
    for (int f = 5040; f <= 5100; f += 8) expected.push_back(F(f, "Enemies: zab value=0 @*"));
    expected.push_back(F(5280, "SetupScene 8,1"));
    ExpectJournal(expected, journal);

    // The boss phase: the ambient loop stops when the boss music begins.
    journal.clear();
    // A loop has to be playing for its stop to be seen. Chapter 2's boss phase above starts
    // without one, and its list has no such entry.
    driver->PlayAmbient("anbient0");
    Steps(4000);
    ExpectJournal({F(480, "music bgma_intro then bgma"), F(480, "ambient stops"),
                   F(480, "Effects: caption #161 @224,452 life=960 delay=0 blink=0")},
                  journal);

    journal.clear();
    // With no spare lives the bonus is a single 76800.
    form->Lives = 0;
    Enter(8, 2);
    Steps(1700);
    // The four caption panels are all made on frame 1 and are staggered by their delays, 360 to
    // 540 in steps of 60.
    ExpectJournal({F(1, "BattleReport 840"), F(1, "score +76800"), F(1, "music fades after 840"),
                   F(1, "ambient fades"), F(1, "Effects: fade in ff000000 len=420 delay=840 hold"),
                   F(1, "Overlay: panel #277 @80,256 200x16 v=0,0 fade=64 delay=360 life=660 style=2"),
                   F(1, "Overlay: panel #278 @105,276 150x16 v=0,0 fade=64 delay=420 life=660 style=2"),
                   F(1, "Overlay: panel #279 @89,296 181x16 v=0,0 fade=64 delay=480 life=660 style=2"),
                   F(1, "Overlay: panel #280 @132,316 96x18 v=0,0 fade=64 delay=540 life=660 style=2"),
                   F(1440, "Overlay: fade in ff000000 len=60 delay=0 hold"), F(1560, "EndGame cleared=1 score=76800"),
                   F(1560, "cleared 1")},
                  journal);
}

TEST_F(TimelineTest, ChapterEightRingsComeFromSixteenAngles) {
    Enter(8, 0);
    // SceneFrame holds the last frame done, so 2879 makes the next Step run frame 2880, the first
    // ring. Other tests below jump ahead the same way.
    form->SceneFrame = 2879;
    std::vector<std::pair<float, float>> places;
    onStep = [&] {
        // The places are copied in spawn order, so that place i can be set against angle 64 * i
        // below.
        for (tsprite* s : spawned) places.emplace_back(s->X, s->Y);
    };
    Step();
    ASSERT_EQ(places.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        // The angles run 0, 64, 128 up to 960. The comparison is exact, so the script has to use
        // the same type, angle step and last argument as this call.
        auto reference = tsugar::CreateRingEntry(10, 64 * i, 0);
        EXPECT_EQ(places[static_cast<std::size_t>(i)].first, reference->X) << i;
        EXPECT_EQ(places[static_cast<std::size_t>(i)].second, reference->Y) << i;
    }
}

TEST_F(TimelineTest, ChapterNineWavesFollowTheTableAndTheFrameCounter) {
    form->FrameCount = 7; // the game's counter is not the scene's
    Enter(9, 0);
    EXPECT_EQ(RunPhase(5000), 4320);
    // An independent copy of the pattern sequence, one Int(8) for each wave. It is read on into
    // the boss phase below without starting again, so the patterns there must continue where the
    // stage stopped.
    enemykit::Stream table(9801, 8192);
    std::vector<std::string> expected{F(1, kLetterbox), F(61, "Overlay: panel #295" + kPanel),
                                      F(360, "music bgmb_intro then bgmb"),
                                      F(360, "Effects: caption #119 @280,452 life=960 delay=0 blink=0")};
    // FrameCount is F + 7; the waves run from F 360 to 4320, and at 4320 the switch comes first.
    for (int f = 360; f < 4320; ++f)
        if ((f + 7) % 60 == 0)
            expected.push_back(F(f, "Effects: wave p=" + std::to_string(table.Int(8)) + " score=100 @*"));
    expected.push_back(F(4320, "SetupScene 9,1"));
    ExpectJournal(expected, journal);
    const std::int32_t used = form->RandomHolder->Index;

    // The boss phase: cleared from its first frame, waves worth nothing every 240 game frames.
    journal.clear();
    Steps(1000);
    expected = {F(1, "cleared 1")};
    // The game's counter runs on through the switch, so it stands at 4320 + 7 = 4327 when the boss
    // phase begins. The waves fall on F 233, 473, 713 and 953; the first is where the sum reaches
    // 4560 = 19 * 240.
    for (int f = 1; f <= 1000; ++f)
        if ((4327 + f) % 240 == 0)
            expected.push_back(F(f, "Effects: wave p=" + std::to_string(table.Int(8)) + " score=0 @*"));
    ExpectJournal(expected, journal);
    EXPECT_GT(form->RandomHolder->Index, used);

    journal.clear();
    Enter(9, 2);
    Steps(300);
    ExpectJournal({F(240, "ClearAllSprites"), F(240, "EndGame cleared=1 score=230400"), F(240, "SetupScene 9,3"),
                   F(240, "score +230400"), F(240, "closing 240"), F(240, "se close")},
                  journal);
    journal.clear();
    Steps(1000);
    // The message is built only when the check fails, so front() is not called on an empty
    // journal.
    EXPECT_TRUE(journal.empty()) << journal.front();
}

TEST_F(TimelineTest, ChapterNineAtLevelOneHalvesTheWaves) {
    Level = 1;
    Enter(9, 0);
    // The first step then runs F 360, where waves begin, with FrameCount at 1. After 600 steps an
    // interval of 120 has given 600 / 120 = 5 waves; the interval of 60 in the test above would
    // give 10.
    form->SceneFrame = 359;
    form->FrameCount = 0;
    Steps(600);
    int waves = 0;
    for (const std::string& e : journal) waves += e.find("wave") != std::string::npos;
    EXPECT_EQ(waves, 5) << "FrameCount 120, 240, ..., 600";
    journal.clear();
    Enter(9, 1);
    form->FrameCount = 0;
    // In the boss phase the interval goes from 240 to 360 frames at this level: 720 / 360 = 2
    // waves, where 240 would give 3.
    Steps(720);
    waves = 0;
    for (const std::string& e : journal) waves += e.find("wave") != std::string::npos;
    EXPECT_EQ(waves, 2) << "FrameCount 360 and 720";
}

TEST_F(TimelineTest, ChapterZeroZeroClosesWithoutBonusOrClear) {
    Enter(10, 0);
    // Phase 0 makes no switch in 3000 frames, so phase 1 has to be entered by hand below.
    Steps(3000);
    ExpectJournal({F(1, "Effects: caption #119 @280,452 life=960 delay=0 blink=0")}, journal);
    journal.clear();
    Enter(10, 1);
    Steps(300);
    ExpectJournal({F(240, "ClearAllSprites"), F(240, "EndGame cleared=0 score=0"), F(240, "SetupScene 10,2"),
                   F(240, "closing 240"), F(240, "se close")},
                  journal);
    journal.clear();
    Steps(500);
    EXPECT_TRUE(journal.empty());
}

TEST_F(TimelineTest, TheClosingClearTakesEveryListButTheControlSprites) {
    Enter(10, 1);
    // The next step is frame 240, on which chapter 00 clears the lists and closes.
    form->SceneFrame = 239;
    Effects->Add(Make<tsprite>());
    Enemies->Add(Make<tsprite>());
    ControlSprites->Add(Make<tsprite>());
    Step(true);
    EXPECT_EQ(Effects->Count(), 0);
    EXPECT_EQ(Enemies->Count(), 0);
    EXPECT_EQ(ControlSprites->Count(), 1);
    // The clear has left this sprite in its list, so the test frees it itself.
    ControlSprites->FreeAll();
}

TEST_F(TimelineTest, CoursesRunTheirWavesInEveryPhase) {
    // A course does not depend on its phase: 0 and 3 have to give the same journal.
    for (std::int32_t phase : {0, 3}) {
        SCOPED_TRACE(phase);
        journal.clear();
        Enter(-2, phase);
        Steps(3600);
        std::vector<std::string> expected;
        // Three groups, at 600, 1200 and 1800, each with the patterns 5, 2 and 3 in that order.
        // From 2400 on, the same beat of 600 frames brings a sugarl instead.
        for (int f = 600; f < 2400; f += 600)
            for (const char* p : {"5", "2", "3"})
                expected.push_back(F(f, std::string("Effects: wave p=") + p + " score=0 @*"));
        for (int f = 2400; f <= 3600; f += 600) expected.push_back(F(f, "Enemies: sugarl dir=* hp=640 @*"));
        ExpectJournal(expected, journal);

        journal.clear();
        Enter(-1, phase);
        Steps(3600);
        expected.clear();
        for (int f = 240; f < 2400; f += 240) expected.push_back(F(f, "Effects: wave p=5 score=0 @*"));
        // 2520 = 7 * 360 is the first multiple of 360 after the waves end, as 2400 is not one. The
        // others are 2880, 3240 and 3600.
        for (int f = 2520; f <= 3600; f += 360) expected.push_back(F(f, "Enemies: sugarl dir=3 hp=320 @-70,-128"));
        ExpectJournal(expected, journal);
    }
}

TEST_F(TimelineTest, SceneOneHasOnlyDustAndOtherScenesNothing) {
    // Dust is left out of the journal unless this is set: chapter 2's list above shows none,
    // although its dust runs.
    withDust = true;
    Enter(1, 0);
    Steps(400);
    ASSERT_FALSE(journal.empty());
    for (const std::string& e : journal) EXPECT_TRUE(timelinekit::Matches("F* FarBackground: dust x=* vy=* life=-1", e)) << e;

    // Chapter 1 past its stage, chapter 4, the title, the menu and press start: no event, no draw.
    for (auto [scene, phase] : std::vector<std::pair<int, int>>{{1, 1}, {4, 0}, {4, 1}, {-5, 0}, {-4, 0}, {-3, 0}}) {
        journal.clear();
        // Seeding, drawing one word and seeding again tells what the first draw of this seed is.
        // If the steps took a draw, the word read after them would no longer be that first one.
        Seed(77);
        const std::uint32_t next = MTDrawWord();
        Seed(77);
        Enter(scene, phase);
        Steps(3000);
        EXPECT_TRUE(journal.empty()) << scene << "," << phase;
        EXPECT_EQ(MTDrawWord(), next) << scene << "," << phase;
    }
}

// ---- the frame counter ----

TEST_F(TimelineTest, SwitchInsideTheStepMakesLaterRowsSeeFrameZero) {
    // Chapter 2: the dust of the switch frame still runs (its draw is taken).
    Enter(2, 0);
    // The next step is frame 2280, on which chapter 2 switches to phase 1.
    form->SceneFrame = 2279;
    Seed(5);
    enemykit::Stream stream(5, 8);
    const std::int32_t chance = stream.Int(8);
    Step();
    EXPECT_EQ(form->SceneFrame, 0);
    EXPECT_EQ(form->Phase, 1);
    // A dust roll of 0 takes two more draws, the speed and the x, so the parallel stream has to
    // skip them before the two positions are compared.
    if (chance == 0) stream.Skip(2);
    EXPECT_TRUE(stream.InStep());

    // Chapter 9: no wave in the frame of the switch even when the game's counter is due.
    journal.clear();
    Enter(9, 0);
    form->SceneFrame = 4319;
    // The step raises this to 60, so a wave would be due on the very frame of the switch. Index
    // staying at 0 shows that no pattern was taken from the table either.
    form->FrameCount = 59;
    Step();
    ExpectJournal({F(4320, "SetupScene 9,1")}, journal);
    EXPECT_EQ(form->RandomHolder->Index, 0);
}

TEST_F(TimelineTest, ChapterTwoFiresTheCameraAndAWaveAtFrame240) {
    Enter(2, 0);
    // Frame 240 is due for a wave, as a multiple of 120 with p=6, and for a camera row. Both have
    // to run in the same step.
    form->SceneFrame = 239;
    form->CameraTarget.OffsetY = 7.0f;
    Step();
    ExpectJournal({F(240, "Effects: wave p=6 score=100 @*")}, journal);
    EXPECT_EQ(form->CameraTarget.AngleX, Pi(0.25L));
    EXPECT_EQ(form->CameraTarget.AngleY, Pi(0.05L));
    EXPECT_EQ(form->CameraTarget.AngleZ, Pi(-0.05L));
    EXPECT_EQ(form->CameraTarget.OffsetX, -5.0f);
    EXPECT_EQ(form->CameraTarget.OffsetY, 7.0f) << "the row leaves offset Y";
    EXPECT_EQ(form->CameraTarget.OffsetZ, 15.0f);
}

TEST_F(TimelineTest, LivesBonusCountsTheSpareLivesPlusOne) {
    struct tcase {
        std::int32_t scene, phase, frame, lives, bonus;
    };
    // The frame is the one on which each scene ends or pays: 1 in chapters 2 and 8, 240 in chapter
    // 9. Three spare lives give 76800 * (3 + 1) = 307200. Chapters 00 and 6 add nothing even with
    // four lives.
    for (const tcase& c : std::vector<tcase>{{2, 2, 1, 0, 76800},
                                              {2, 2, 1, 3, 307200},
                                              {8, 2, 1, 1, 153600},
                                              {9, 2, 240, 0, 76800},
                                              {10, 1, 240, 4, 0},
                                              {6, 2, 180, 4, 0}}) {
        SCOPED_TRACE(c.scene);
        Enter(c.scene, c.phase);
        form->SceneFrame = c.frame - 1;
        form->Lives = c.lives;
        // A start above zero shows that the bonus is added to the score and does not replace it.
        form->Score = 1000;
        Step();
        EXPECT_EQ(form->Score, 1000 + c.bonus);
    }
}

TEST_F(TimelineTest, RandomWavesRepeatInEveryGame) {
    // Other draws between the games change the places, not the patterns.
    auto patterns = [&](std::int32_t seed) {
        std::vector<std::int32_t> out;
        // Puts the table back to its first value. Without it the second run would read values 41
        // to 80, and the two lists would differ.
        form->RandomHolder->Reset(); // what every game start does
        Seed(seed);
        for (int i = 0; i < 40; ++i) {
            SpawnRandomWave(*form, 100);
            // The wave just made is the last effect in the list. For anything else the cast gives
            // null and the pattern is noted as -1, which Int(8) does not yield.
            auto* g = dynamic_cast<tenemygenerator*>(Effects->Items(Effects->Count() - 1));
            out.push_back(g ? g->Pattern : -1);
        }
        // Empties the list so that the next run starts clean and no wave outlives the lambda's use
        // of it.
        Effects->FreeAll();
        return out;
    };
    const auto first = patterns(1234);
    const auto second = patterns(99);
    EXPECT_EQ(first, second);
    enemykit::Stream table(9801, 40);
    for (std::int32_t p : first) EXPECT_EQ(p, table.Int(8));
}

TEST_F(TimelineTest, RandomWavePastTheTableMakesNothing) {
    // One value is left in the table, so the first call still makes a wave and the three calls
    // further down make none.
    form->RandomHolder->Index = trandomholder::kSize - 1;
    SpawnRandomWave(*form, 0);
    EXPECT_EQ(Effects->Count(), 1) << "the last value";
    Seed(3);
    const std::uint32_t next = MTDrawWord();
    Seed(3);
    for (int i = 0; i < 3; ++i) SpawnRandomWave(*form, 0);
    EXPECT_EQ(Effects->Count(), 1);
    EXPECT_EQ(MTDrawWord(), next) << "no draw for a wave that is not made";
    Effects->FreeAll();

    // A form without a table has to be accepted too, and the wave is left out.
    form->RandomHolder = nullptr;
    SpawnRandomWave(*form, 0);
    EXPECT_EQ(Effects->Count(), 0);
}

// ---- camera rows ----

TEST_F(TimelineTest, CameraRowsSetTheTargetOnly) {
    struct tcase {
        std::int32_t scene, phase, frame;
        TCameraTarget expected; // angles, then offsets
    };
    const float keep = 9.5f; // a component the row leaves alone
    const std::vector<tcase> cases{
        {2, 1, 1, {0.0f, 0.0f, Pi(-1.05L), 13.0f, 4.4f, 15.0f}},
        {6, 0, 720, {Pi(0.4L), 0.0f, 0.0f, 2.0f, 0.0f, 0.0f}},
        {6, 0, 1440, {Pi(0.15L), 0.0f, 0.0f, 2.0f, 0.0f, 8.0f}},
        {6, 0, 2160, {Pi(0.35L), 0.0f, 0.0f, 2.0f, 0.0f, 8.0f}},
        {8, 0, 720, {Pi(0.3L), 0.0f, Pi(0.05L), keep, keep, 0.0f}},
        {8, 0, 1440, {0.0f, 0.0f, Pi(-0.1L), keep, keep, 0.0f}},
        {8, 0, 2160, {Pi(0.35L), Pi(0.2L), Pi(0.1L), keep, keep, 0.0f}},
        {8, 0, 2880, {Pi(0.25L), 0.0f, Pi(-0.05L), keep, keep, 0.0f}},
        {8, 0, 3600, {Pi(0.05L), Pi(0.15L), Pi(-0.1L), keep, keep, 0.0f}},
        {8, 0, 4320, {Pi(0.05L), Pi(-0.35L), Pi(-0.3L), keep, keep, 0.0f}},
        {8, 1, 1920, {Pi(-0.15L), Pi(-0.7L), 0.0f, keep, keep, -5.0f}},
        {8, 1, 2880, {Pi(0.4L), Pi(-0.5L), Pi(-0.35L), keep, keep, -5.0f}},
        {9, 0, 480, {Pi(0.4L), Pi(-0.2L), 0.0f, 0.0f, 0.0f, 5.0f}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(std::to_string(c.scene) + "," + std::to_string(c.phase) + " F" + std::to_string(c.frame));
        Enter(c.scene, c.phase);
        form->SceneFrame = c.frame - 1;
        // With all six at 9.5, a component the row writes stands apart from one it leaves. They
        // are set again for each case, so nothing carries over from the row before.
        form->CameraTarget = {keep, keep, keep, keep, keep, keep};
        const TCamera camera = form->Camera;
        Step();
        EXPECT_EQ(form->CameraTarget.AngleX, c.expected.AngleX);
        EXPECT_EQ(form->CameraTarget.AngleY, c.expected.AngleY);
        EXPECT_EQ(form->CameraTarget.AngleZ, c.expected.AngleZ);
        EXPECT_EQ(form->CameraTarget.OffsetX, c.expected.OffsetX);
        EXPECT_EQ(form->CameraTarget.OffsetY, c.expected.OffsetY);
        EXPECT_EQ(form->CameraTarget.OffsetZ, c.expected.OffsetZ);
        EXPECT_EQ(std::memcmp(&camera, &form->Camera, sizeof camera), 0) << "the camera itself eases elsewhere";
        // The next frame fires nothing.
        form->CameraTarget = {keep, keep, keep, keep, keep, keep};
        // A row that held from its frame on, and not just at it, would overwrite the 9.5 here.
        Step();
        EXPECT_EQ(form->CameraTarget.AngleX, keep);
        EXPECT_EQ(form->CameraTarget.OffsetZ, keep);
    }
}

TEST_F(TimelineTest, ChapterNineStartsItsCameraFromTheCamera) {
    Enter(9, 0);
    // TCamera holds its offsets before its angles, the reverse of TCameraTarget, so 3.0 is the Z
    // offset and 0.1 is the X angle used below.
    form->Camera = {1.0f, 2.0f, 3.0f, 0.1f, 0.2f, 0.3f};
    form->CameraTarget = {9, 9, 9, 9, 9, 9};
    Step();
    const long double pi = 3.14159265358979323846264338327950288L;
    // (0.1 + 0.4 * pi) / 8 is about 0.17. The 0.4 pi, -0.2 pi and 5 are the values the row at
    // frame 480 sets in full. The sum is kept in long double and rounded once, because the
    // comparison is exact. The other three components become 0 whatever the camera holds.
    EXPECT_EQ(form->CameraTarget.AngleX, static_cast<float>((static_cast<long double>(0.1f) + 0.4L * pi) / 8));
    EXPECT_EQ(form->CameraTarget.AngleY, static_cast<float>((static_cast<long double>(0.2f) - 0.2L * pi) / 8));
    EXPECT_EQ(form->CameraTarget.AngleZ, 0.0f);
    EXPECT_EQ(form->CameraTarget.OffsetX, 0.0f);
    EXPECT_EQ(form->CameraTarget.OffsetY, 0.0f);
    EXPECT_EQ(form->CameraTarget.OffsetZ, 1.0f) << "(3 + 5) / 8";
}

TEST_F(TimelineTest, TurningRowsStartAtTheirFrame) {
    const long double pi = 3.14159265358979323846264338327950288L;
    // Rounds to float after every addition, as the stored angle does. Adding times * step in one
    // go could differ in the last bit and fail the exact comparison.
    auto turned = [](float from, long double step, int times) {
        for (int i = 0; i < times; ++i) from = static_cast<float>(static_cast<long double>(from) + step);
        return from;
    };
    struct tcase {
        std::int32_t scene, phase, first; // first frame that turns
        bool aroundX;
        long double step;
    };
    for (const tcase& c : std::vector<tcase>{{2, 1, 720, false, -pi / 1000},
                                              {2, 2, 1, false, -pi / 1000},
                                              {8, 1, 3841, true, pi / 500},
                                              {8, 2, 1, true, pi / 500},
                                              {9, 0, 960, true, pi / 500},
                                              {9, 1, 1, true, pi / 500},
                                              {9, 2, 1, true, pi / 500}}) {
        SCOPED_TRACE(std::to_string(c.scene) + "," + std::to_string(c.phase));
        Enter(c.scene, c.phase);
        form->CameraTarget.AngleX = 0.5f;
        form->CameraTarget.AngleY = 0.25f;
        // Where turning starts on frame 1 there is no earlier frame in the phase to check.
        if (c.first > 1) {
            // For a first frame of 960 this sets 958: Step runs 959, which must leave both angles,
            // and Steps(3) then turns on 960, 961 and 962.
            form->SceneFrame = c.first - 2;
            Step();
            EXPECT_EQ(form->CameraTarget.AngleX, 0.5f) << "the frame before";
            EXPECT_EQ(form->CameraTarget.AngleY, 0.25f) << "the frame before";
        }
        Steps(3);
        const float x = c.aroundX ? turned(0.5f, c.step, 3) : 0.5f;
        EXPECT_EQ(form->CameraTarget.AngleX, x);
        // Y is compared here only where it turns. Chapter 9 gives Y and Z fixed values while X
        // turns, checked below for its phases 0 and 1.
        if (!c.aroundX) {
            EXPECT_EQ(form->CameraTarget.AngleY, turned(0.25f, c.step, 3));
        }
        if (c.scene == 9 && c.phase == 0) {
            EXPECT_EQ(form->CameraTarget.AngleY, Pi(-0.5L));
            EXPECT_EQ(form->CameraTarget.AngleZ, Pi(-0.55L));
        }
        if (c.scene == 9 && c.phase == 1) {
            EXPECT_EQ(form->CameraTarget.AngleY, Pi(-0.38L));
            EXPECT_EQ(form->CameraTarget.AngleZ, Pi(-0.55L));
        }
    }
}

} // namespace
