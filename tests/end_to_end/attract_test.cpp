// The attract sequence of the real form, headless: the title, then the demonstration replays the
// build recorded beside the game, each played back whole with no live input.
#include "display/lumex.h"
#include "platform/input/dinput.h"
#include "player/player.h"
#include "player/sword.h"
#include "shell/keystroke.h"
#include "sprites/sprite.h"
#include "sprites/spritelist.h"
#include "tests/shell/startupkit.h"
#include "tools/demopilot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace startupkit;

// What each demonstration must show: two minutes of play and its kills.
constexpr std::int32_t kMinFrames = 7200;
constexpr std::int32_t kMinKills = 30;
constexpr std::int32_t kMinLaserKills = 5;

// The figures of a replay file's header.
struct tsaved {
    std::int32_t Scene = 0, Score = 0, Kills = 0, LaserKills = 0, ShotReloads = 0, RayReloads = 0, Frames = 0;
};

std::int32_t IntAt(const std::vector<char>& bytes, std::size_t offset) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[offset + i])) << (8 * i);
    return static_cast<std::int32_t>(v);
}

tsaved ReadSaved(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    tsaved s;
    if (bytes.size() < static_cast<std::size_t>(tkeystrokes::HeaderSize)) return s;
    s.Scene = IntAt(bytes, 88);
    s.Score = IntAt(bytes, 92);
    s.Kills = IntAt(bytes, 100);
    s.LaserKills = IntAt(bytes, 104);
    s.ShotReloads = IntAt(bytes, 108);
    s.RayReloads = IntAt(bytes, 112);
    s.Frames = IntAt(bytes, 179);
    return s;
}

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

TEST_F(Attract, TheTitleThenEachCourseReplayPlaysTwoMinutesOfFighting) {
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
        const tsaved saved = ReadSaved(std::string(VALMORINE_DEMO_FOLDER) + "replay0" + std::to_string(scene) + ".dat");
        ASSERT_EQ(saved.Scene, scene);
        if (scene == -2) {
            // A replay does not raise the attract flag itself.
            form->WaitForNextDemo = 1;
            form->AttractCounter = 479;
            ASSERT_LT(RunUntilReplayOf(*form, -2, 10), 10);
        }
        const std::int32_t recorded = form->Recorder->Count();
        EXPECT_EQ(recorded, saved.Frames);
        EXPECT_GE(recorded, kMinFrames);

        // The whole recording, with no key held: the ship lives through it, sweeps the field,
        // swings its blade and starts special attacks, and its weapons destroy the enemies.
        tkilltally tally;
        float left = 1e9f, right = -1e9f;
        int specials = 0, swingFrames = 0, powerSwingFrames = 0;
        for (std::int32_t f = 0; f < recorded; ++f) {
            tally.Before();
            form->GameTick();
            tally.After();
            ASSERT_EQ(form->Scene, scene) << "frame " << f;
            ASSERT_GT(PlayerList->Count(), 0) << "frame " << f;
            left = std::min(left, PlayerList->Items(0)->X);
            right = std::max(right, PlayerList->Items(0)->X);
            if (form->Freeze == 42) ++specials;
            for (std::int32_t i = 0; i < PlayerWeapons->Count(); ++i)
                if (dynamic_cast<const tsword*>(PlayerWeapons->Items(i))) {
                    ++swingFrames;
                    if (GetPlayer() && GetPlayer()->PowerTimer > 0) ++powerSwingFrames;
                    break;
                }
        }
        EXPECT_GT(right - left, 150.0f);
        EXPECT_GE(tally.Kills, kMinKills);
        EXPECT_GE(tally.LaserKills, kMinLaserKills);
        EXPECT_GE(specials, 1);
        EXPECT_GT(swingFrames, 0);
        // In a power mode the blade cuts bullets.
        EXPECT_GT(powerSwingFrames, 0);
        EXPECT_GE(form->ShotReloads, 1);
        EXPECT_GE(form->RayReloads, 1);
        // The playback repeats the recorded game: its counters end where the recording's did.
        EXPECT_EQ(form->Score, saved.Score);
        EXPECT_EQ(form->Kills, saved.Kills);
        EXPECT_EQ(form->LaserKills, saved.LaserKills);
        EXPECT_EQ(form->ShotReloads, saved.ShotReloads);
        EXPECT_EQ(form->RayReloads, saved.RayReloads);
        EXPECT_EQ(form->Kills, tally.ScoredKills);
        std::printf("course %d: %d frames, %d destroyed, %d by lock-on lasers, %d specials, %d frames of blade "
                    "(%d in a power mode), kill count %d\n",
                    static_cast<int>(scene), static_cast<int>(recorded), tally.Kills, tally.LaserKills, specials,
                    swingFrames, powerSwingFrames, static_cast<int>(form->Kills));
    }
}

} // namespace
