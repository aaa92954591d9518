// The attract sequence of the real form, headless: the title, then the demonstration replays the
// build recorded beside the game, played back with no live input.
#include "display/lumex.h"
#include "platform/dinput.h"
#include "shell/keystroke.h"
#include "sprites/sprite.h"
#include "sprites/spritelist.h"
#include "tests/shell/startupkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>

namespace {

using namespace startupkit;

class Attract : public StartupTest {
protected:
    void TearDown() override {
        platform::SetKeyboardStateForTest(nullptr);
        StartupTest::TearDown();
    }
    // Runs frames until the form plays a replay of scene, at most limit frames; the frames run.
    int RunUntilReplayOf(Tmainform& form, std::int32_t scene, int limit) {
        int f = 0;
        for (; f < limit && !(form.Replaying && form.Scene == scene); ++f) form.GameTick();
        return f;
    }
};

TEST_F(Attract, TheTitleThenEachCourseReplayPlaysItsRecordedFlight) {
    namespace fs = std::filesystem;
    fs::copy(VALMORINE_DEMO_FOLDER, folder + "demomaster", fs::copy_options::recursive);
    Settings("scorename,TESTER\nwindowmode,0\n");
    Tmainform* form = Start();
    ASSERT_NE(form, nullptr);
    const std::array<std::uint8_t, 256> released{};
    platform::SetKeyboardStateForTest(&released);

    // The first frame's attract step shows the title; the title raises the flag again 2700 frames
    // later, and 480 frames after that the first course replay starts.
    form->GameTick();
    for (int f = 0; f < 5 && form->Scene != -5; ++f) form->GameTick();
    ASSERT_EQ(form->Scene, -5);
    const int frames = RunUntilReplayOf(*form, -1, 2700 + 480 + 10);
    EXPECT_GE(frames, 2700 + 480 - 5);
    ASSERT_EQ(form->Scene, -1);
    ASSERT_EQ(form->Replaying, 1);

    for (const std::int32_t scene : {-1, -2}) {
        SCOPED_TRACE(scene);
        if (scene == -2) {
            // A replay does not raise the attract flag itself.
            form->WaitForNextDemo = 1;
            form->AttractCounter = 479;
            ASSERT_LT(RunUntilReplayOf(*form, -2, 10), 10);
        }
        const std::int32_t recorded = form->Recorder->Count();
        EXPECT_GT(recorded, 300);
        // The ship flies the recorded sweeps across the field with no key held.
        float left = 1e9f, right = -1e9f;
        for (int f = 0; f < 300; ++f) {
            form->GameTick();
            ASSERT_EQ(form->Scene, scene);
            ASSERT_GT(PlayerList->Count(), 0) << "frame " << f;
            left = std::min(left, PlayerList->Items(0)->X);
            right = std::max(right, PlayerList->Items(0)->X);
        }
        EXPECT_GT(right - left, 100.0f);
        EXPECT_GT(PlayerWeapons->Count(), 0);
    }
}

} // namespace
