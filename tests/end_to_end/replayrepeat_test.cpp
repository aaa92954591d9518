// The real main form, headless: a live game driven by scripted keys, frame by frame, then its saved
// replay played back through the same form. Every frame of the playback must show the same state
// as the live frame it repeats.
#include "display/lumex.h"
#include "platform/input/dinput.h"
#include "shell/keystroke.h"
#include "sound_input/kinvoex.h"
#include "shell/replay.h"
#include "sprites/sprite.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"
#include "tests/end_to_end/framehash.h"
#include "tests/shell/startupkit.h"
#include "tools/headlessgame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

using namespace startupkit;
using framehash::FrameHash;

// Frames of the live game at most; a game that ends sooner is compared up to its end.
constexpr int kFrames = 1500;

class ReplayRepeats : public StartupTest, public ::testing::WithParamInterface<std::int32_t> {
protected:
    void TearDown() override {
        platform::SetKeyboardStateForTest(nullptr);
        StartupTest::TearDown();
    }
};

TEST_P(ReplayRepeats, PlaybackShowsTheLiveGameFrameByFrame) {
    const std::int32_t scene = GetParam();
    Settings("scorename,TESTER\nwindowmode,0\n");
    Tmainform* form = Start();
    ASSERT_NE(form, nullptr);

    std::array<std::uint8_t, 256> keys{};
    platform::SetKeyboardStateForTest(&keys);
    form->StartGame(false, scene);
    ASSERT_EQ(form->Scene, scene);
    ASSERT_EQ(form->Replaying, 0);

    std::vector<std::uint64_t> live;
    live.reserve(kFrames);
    std::int32_t topScore = 0, topKills = 0;
    // A chapter whose last ship is lost goes back to the title some frames later: the run stops there.
    for (int f = 0; f < kFrames && form->Scene == scene; ++f) {
        keys = ScriptedPilotKeys(f);
        platform::SetKeyboardStateForTest(&keys);
        form->GameTick();
        live.push_back(FrameHash(*form));
        topScore = std::max(topScore, form->Score);
        topKills = std::max(topKills, form->Kills);
    }
    // The script plays the game: in the chapter it shoots enemies down; the recorder took frames.
    if (scene > 0) {
        EXPECT_GT(topScore, 0);
        EXPECT_GT(topKills, 0);
    }
    EXPECT_GT(form->Recorder->Count(), 0);

    const std::string file = ReplayFileName(Level, scene);
    // The loss of the last ship has ended and saved the game already.
    if (form->Lives >= 0) form->EndGame();
    ASSERT_TRUE(std::filesystem::exists(file)) << file;

    // Live keys now differ from the recorded ones: the playback must not read them.
    keys = {};
    keys[platform::DIK_Z] = keys[platform::DIK_LEFT] = 0x80;
    platform::SetKeyboardStateForTest(&keys);
    // Started as a file dropped on the window is: loaded, then started two frames later.
    ASSERT_TRUE(DropFiles(*form, {file}));
    for (int f = 0; f < 5 && !form->Replaying; ++f) form->GameTick();
    ASSERT_EQ(form->Replaying, 1);
    ASSERT_EQ(form->Scene, scene);

    int firstDifference = -1;
    for (std::size_t f = 0; f < live.size() && firstDifference < 0; ++f) {
        form->GameTick();
        if (FrameHash(*form) != live[f]) firstDifference = static_cast<int>(f);
    }
    EXPECT_EQ(firstDifference, -1) << "the playback leaves the live game at frame " << firstDifference;
}

INSTANTIATE_TEST_SUITE_P(ChapterAndCourses, ReplayRepeats, ::testing::Values(2, -1, -2),
                         [](const auto& info) {
                             return info.param == 2 ? std::string("Chapter2")
                                                    : "Course" + std::to_string(-info.param);
                         });

} // namespace
