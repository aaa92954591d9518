// The real main form, headless, under seeded random input: credits, start, the restart combination,
// the menu keys, every weapon key, Space and Enter, dropped replay files and idle stretches, frame
// by frame through GameTick. Checked all along:
//   - every live game that ends is saved, and its replay, played back through the same form after
//     the sequence, shows the live game frame by frame;
//   - from any frame outside a live chapter still in play, a credit and then start reach the menu
//     within 600 frames;
//   - the HUD blacks the play field for a start only while a starter is waiting, for at most two
//     frames in a row;
//   - the attract sequence never takes over while credits are in.
// The sequences of ./test run a fixed set of seeds; more run on demand, one seed per process, with
//   VALMORINE_FLOW_SEED=n [VALMORINE_FLOW_FRAMES=frames] end_to_end_tests --gtest_filter='GameFlowSeed.*'
// or, for a range of seeds in parallel, tests/end_to_end/gameflowseeds.sh.
#include "display/lumex.h"
#include "platform/input/dinput.h"
#include "platform/win32/forms.h"
#include "shell/keystroke.h"
#include "shell/replay.h"
#include "shell/resetstarter.h"
#include "tests/end_to_end/framehash.h"
#include "tests/shell/startupkit.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace startupkit;
namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kFrames = 1500;
#else
constexpr int kFrames = 6000;
#endif
constexpr int kEscapeFrames = 600;
constexpr int kLongestBlackout = 2;

using tbytes = std::vector<char>;

tbytes ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return tbytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// One live game as it was played: its frames' hashes from the first frame after its start, and,
// once it ended, the file saved at its end.
struct tlivegame {
    std::int32_t scene = 0;
    std::vector<std::uint64_t> hashes;
    bool ended = false;
    std::string savedName;
    tbytes saved;
    int startFrame = 0;
};

// The main form, noting the game starts and ends as the flow makes them.
class tflowform : public Tmainform {
public:
    void StartGame(bool playback, std::int32_t scene) override {
        Tmainform::StartGame(playback, scene);
        liveInPlay = !playback && scene != -5;
        if (scene == -5) return;
        started = true;
        startedPlayback = playback;
    }
    void EndGame() override {
        // Only the first end of a live chapter or course counts; the file is taken as it is then.
        const bool live = !Replaying && (Scene > 0 || Scene == -1 || Scene == -2);
        const std::int32_t scene = Scene;
        if (live) liveInPlay = false;
        Tmainform::EndGame();
        if (live && game && !game->ended && game->scene == scene) {
            game->ended = true;
            game->savedName = ReplayFileName(Level, scene);
            game->saved = ReadBytes(game->savedName);
        }
    }
    // What the HUD shows: a field blacked for a start, and whether a start waits then.
    void DrawHUD() override {
        hudDrawn = true;
        hudBlack = ResetPending != 0;
        hudStarterWaits = HasResetStarter();
        Tmainform::DrawHUD();
    }
    void NextDemo() override {
        if (Credits > 0) attractWithCredits = true;
        Tmainform::NextDemo();
    }
    bool started = false;
    bool startedPlayback = false;
    bool attractWithCredits = false;
    bool hudDrawn = false, hudBlack = false, hudStarterWaits = false;
    bool liveInPlay = false; // a live game runs and has not ended, compared or not
    tlivegame* game = nullptr;
};

// What the random player does next, for some frames.
enum class tact { Idle, Credit, Start, CreditThenStart, Restart, MenuKeys, Play, Space, Enter, Drop, Escape };

const char* Name(tact a) {
    switch (a) {
    case tact::Idle: return "idle";
    case tact::Credit: return "credit";
    case tact::Start: return "start";
    case tact::CreditThenStart: return "credit+start";
    case tact::Restart: return "restart";
    case tact::MenuKeys: return "menu keys";
    case tact::Play: return "play";
    case tact::Space: return "space";
    case tact::Enter: return "enter";
    case tact::Drop: return "drop";
    case tact::Escape: return "escape";
    }
    return "?";
}

class tsequence {
public:
    tsequence(tflowform& form, std::uint32_t seed, int frames, const std::string& folder)
        : form_(form), random_(seed), frames_(frames), folder_(folder) {}

    // Runs the sequence, then plays back every live game that ended; the first fault found, or "".
    std::string Run() {
        platform::SetKeyboardStateForTest(&keys_);
        for (frame_ = 0; frame_ < frames_ && fault_.empty(); ++frame_) {
            if (left_ <= 0) Choose();
            Act();
            Tick();
            --left_;
            ++actFrame_;
        }
        keys_ = {};
        // A game still in play is left for the playbacks.
        Abandon();
        for (std::size_t i = 0; i < games_.size() && fault_.empty(); ++i)
            if (games_[i].ended) PlayBack(games_[i]);
        platform::SetKeyboardStateForTest(nullptr);
        return fault_;
    }

    int GamesEnded() const {
        int n = 0;
        for (const tlivegame& g : games_) n += g.ended ? 1 : 0;
        return n;
    }
    int Escapes() const { return escapes_; }
    int GamesStarted() const { return static_cast<int>(games_.size()); }
    int FramesPlayedBack() const { return playedBack_; }

private:
    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool Chance(int percent) { return Uniform(0, 99) < percent; }

    bool InLiveChapterInPlay() const { return form_.liveInPlay && !form_.Replaying && form_.Scene > 0; }

    void Choose() {
        static constexpr struct {
            tact act;
            int weight;
        } kWeights[] = {{tact::Idle, 10},   {tact::Credit, 7},   {tact::Start, 6}, {tact::CreditThenStart, 8},
                        {tact::Restart, 6}, {tact::MenuKeys, 14}, {tact::Play, 30}, {tact::Space, 3},
                        {tact::Enter, 2},   {tact::Drop, 5},      {tact::Escape, 10}};
        int total = 0;
        for (const auto& w : kWeights) total += w.weight;
        int pick = Uniform(0, total - 1);
        act_ = tact::Idle;
        for (const auto& w : kWeights) {
            if (pick < w.weight) {
                act_ = w.act;
                break;
            }
            pick -= w.weight;
        }
        actFrame_ = 0;
        switch (act_) {
        case tact::Idle: left_ = Chance(20) ? Uniform(400, 1500) : Uniform(20, 300); break;
        case tact::Credit: left_ = Uniform(2, 6); break;
        case tact::Start: left_ = Uniform(1, 40); break;
        case tact::CreditThenStart: left_ = Uniform(10, 60); break;
        case tact::Restart: left_ = 12; break;
        case tact::MenuKeys: left_ = Uniform(40, 400); break;
        case tact::Play: left_ = Uniform(100, 1200); break;
        case tact::Space:
        case tact::Enter:
        case tact::Drop: left_ = 1; break;
        case tact::Escape:
            // A live chapter in play only counts the credit: the game goes on.
            escapeChecked_ = !InLiveChapterInPlay() && form_.Scene != -4;
            left_ = escapeChecked_ ? kEscapeFrames + 5 : 4;
            break;
        }
        std::ostringstream line;
        line << "frame " << frame_ << ": " << Name(act_) << " for " << left_ << " (scene " << form_.Scene
             << ", replaying " << int(form_.Replaying) << ", credits " << form_.Credits << ")";
        log_.push_back(line.str());
        if (log_.size() > 40) log_.pop_front();
    }

    void Hold(std::uint8_t key, bool down = true) { keys_[key] = down ? 0x80 : 0; }

    // The weapon keys and the stick of a stretch of play, changing every few frames.
    void PlayKeys() {
        if (actFrame_ % 12 != 0) return;
        keys_ = {};
        static constexpr std::uint8_t kWeaponKeys[] = {platform::DIK_Z, platform::DIK_X, platform::DIK_C,
                                                       platform::DIK_A, platform::DIK_S, platform::DIK_V,
                                                       platform::DIK_B};
        static constexpr int kHeld[] = {70, 30, 20, 8, 8, 8, 10};
        for (std::size_t i = 0; i < std::size(kWeaponKeys); ++i) Hold(kWeaponKeys[i], Chance(kHeld[i]));
        const int x = Uniform(-1, 1), y = Chance(50) ? 0 : Uniform(-1, 1);
        if (x < 0) Hold(platform::DIK_LEFT);
        if (x > 0) Hold(platform::DIK_RIGHT);
        if (y < 0) Hold(platform::DIK_UP);
        if (y > 0) Hold(platform::DIK_DOWN);
    }

    void MenuKeys() {
        keys_ = {};
        if (actFrame_ % 8 >= 3) return;
        switch (Uniform(0, 9)) {
        case 0: Hold(platform::DIK_UP); break;
        case 1: Hold(platform::DIK_DOWN); break;
        case 2: Hold(platform::DIK_LEFT); break;
        case 3: Hold(platform::DIK_RIGHT); break;
        case 4:
        case 5:
        case 6: Hold(platform::DIK_Z); break;
        case 7: Hold(platform::DIK_C); break;
        default: break;
        }
    }

    void Drop() {
        std::vector<std::string> files;
        for (const auto& e : fs::directory_iterator(folder_))
            if (e.path().extension() == ".dat") files.push_back(e.path().string());
        for (const auto& e : fs::directory_iterator(folder_ + "demomaster")) files.push_back(e.path().string());
        if (files.empty()) return;
        const std::string file = files[static_cast<std::size_t>(Uniform(0, static_cast<int>(files.size()) - 1))];
        log_.back() += " " + fs::path(file).filename().string();
        // The live game is left for the replay: a game it no longer is cannot be compared.
        if (DropFiles(form_, {file})) Abandon();
    }

    void Act() {
        switch (act_) {
        case tact::Idle: keys_ = {}; break;
        case tact::Credit: keys_ = {}; Hold(platform::DIK_3, actFrame_ < 2); break;
        case tact::Start: keys_ = {}; Hold(platform::DIK_1); break;
        case tact::CreditThenStart:
            keys_ = {};
            Hold(platform::DIK_3, actFrame_ < 2);
            Hold(platform::DIK_1, actFrame_ >= 5);
            break;
        case tact::Restart:
            keys_ = {};
            Hold(platform::DIK_V, actFrame_ < 10);
            Hold(platform::DIK_1, actFrame_ >= 4 && actFrame_ < 8);
            break;
        case tact::MenuKeys: MenuKeys(); break;
        case tact::Play: PlayKeys(); break;
        case tact::Space:
            StartupTest_Key(platform::VK_SPACE);
            break;
        case tact::Enter:
            StartupTest_Key(platform::VK_RETURN);
            break;
        case tact::Drop: Drop(); break;
        case tact::Escape:
            keys_ = {};
            Hold(platform::DIK_3, actFrame_ < 2);
            Hold(platform::DIK_1, actFrame_ >= 4);
            if (escapeChecked_ && form_.Scene == -4) {
                ++escapes_;
                escapeChecked_ = false;
                left_ = 1;
            }
            break;
        }
    }

    void StartupTest_Key(std::uint16_t key) {
        for (const std::uint32_t message : {platform::WM_KEYDOWN, platform::WM_KEYUP}) {
            platform::TMessage m;
            m.Msg = message;
            m.WParam = key;
            form_.Perform(m);
        }
    }

    void Abandon() { form_.game = nullptr; }

    void Tick() {
        platform::SetKeyboardStateForTest(&keys_);
        tlivegame* playing = form_.game && !form_.game->ended ? form_.game : nullptr;
        form_.started = false;
        form_.hudDrawn = false;
        form_.GameTick();
        if (form_.started) {
            // A new game: the one before it, if still in play, was left by a restart or a drop.
            Abandon();
            if (!form_.startedPlayback) {
                games_.emplace_back();
                games_.back().scene = form_.Scene;
                games_.back().startFrame = frame_;
                form_.game = &games_.back();
            }
        } else if (playing) {
            playing->hashes.push_back(framehash::FrameHash(form_));
        }
        if (form_.attractWithCredits) Fail("an attract step runs with credits in");
        // Frames that end early present nothing and leave the run as it is.
        if (form_.hudDrawn && form_.hudBlack) {
            if (!form_.hudStarterWaits) Fail("the field is black with no start waiting");
            if (++blackout_ > kLongestBlackout)
                Fail("the field stays black for " + std::to_string(blackout_) + " frames");
        } else if (form_.hudDrawn) {
            blackout_ = 0;
        }
        if (act_ == tact::Escape && escapeChecked_ && actFrame_ >= kEscapeFrames)
            Fail("a credit and start did not reach the menu within " + std::to_string(kEscapeFrames) +
                 " frames (scene " + std::to_string(form_.Scene) + ", replaying " +
                 std::to_string(form_.Replaying) + ", credits " + std::to_string(form_.Credits) + ")");
    }

    void PlayBack(const tlivegame& game) {
        const std::string where = "the live game of scene " + std::to_string(game.scene) + " started at frame " +
                                  std::to_string(game.startFrame);
        if (game.saved.size() < 183) return Fail(where + " ended without a saved replay " + game.savedName);
        const std::int32_t recorded = static_cast<std::int32_t>((game.saved.size() - 183) / 24);
        // The frame of the end is recorded when the game ended after the frame's input step.
        const auto played = static_cast<std::int32_t>(game.hashes.size());
        if (recorded != played && recorded != played - 1)
            return Fail(where + ": its replay holds " + std::to_string(recorded) + " frames, the game had " +
                        std::to_string(game.hashes.size()));
        const std::string file = folder_ + "playback/check.dat";
        fs::create_directories(folder_ + "playback");
        {
            std::ofstream f(file, std::ios::binary | std::ios::trunc);
            f.write(game.saved.data(), static_cast<std::streamsize>(game.saved.size()));
        }
        if (!DropFiles(form_, {file})) return Fail(where + ": its replay does not load");
        form_.started = false;
        for (int f = 0; f < 5 && !form_.started; ++f) form_.GameTick();
        if (!form_.started || !form_.Replaying || form_.Scene != game.scene)
            return Fail(where + ": its replay does not start");
        for (std::int32_t f = 0; f < recorded; ++f) {
            form_.GameTick();
            ++playedBack_;
            if (framehash::FrameHash(form_) != game.hashes[static_cast<std::size_t>(f)])
                return Fail(where + ": the playback leaves it at frame " + std::to_string(f) + " of " +
                            std::to_string(recorded));
        }
    }

    void Fail(const std::string& what) {
        if (!fault_.empty()) return;
        std::ostringstream text;
        text << "frame " << frame_ << ": " << what << "\nlast steps:\n";
        for (const std::string& line : log_) text << "  " << line << "\n";
        fault_ = text.str();
    }

    tflowform& form_;
    std::mt19937 random_;
    int frames_;
    std::string folder_;
    std::array<std::uint8_t, 256> keys_{};
    std::deque<tlivegame> games_; // stable addresses: the form points at the game in play
    std::deque<std::string> log_;
    std::string fault_;
    tact act_ = tact::Idle;
    int left_ = 0;
    int actFrame_ = 0;
    int frame_ = 0;
    int blackout_ = 0;
    bool escapeChecked_ = false;
    int escapes_ = 0;
    int playedBack_ = 0;
};

class GameFlowBase : public StartupTest {
protected:
    void TearDown() override {
        platform::SetKeyboardStateForTest(nullptr);
        StartupTest::TearDown();
    }
    // One sequence on a newly started form; the fault it found, or "".
    std::string RunSeed(std::uint32_t seed, int frames, std::string* summary = nullptr) {
        fs::copy(VALMORINE_DEMO_FOLDER, folder + "demomaster", fs::copy_options::recursive);
        Settings("scorename,TESTER\nwindowmode,0\n");
        auto* form = platform::Application().CreateForm<tflowform>();
        if (!form) return "the form did not start";
        tsequence sequence(*form, seed, frames, folder);
        std::string fault = sequence.Run();
        if (summary)
            *summary = std::to_string(sequence.GamesStarted()) + " live games, " +
                       std::to_string(sequence.GamesEnded()) + " ended and played back (" +
                       std::to_string(sequence.FramesPlayedBack()) + " frames), " +
                       std::to_string(sequence.Escapes()) + " escapes to the menu";
        Stop();
        return fault;
    }
};

class GameFlowRandom : public GameFlowBase, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(GameFlowRandom, EveryGameReplaysAndNoScreenTrapsThePlayer) {
    std::string summary;
    const std::string fault = RunSeed(GetParam(), kFrames, &summary);
    if (!fault.empty()) ADD_FAILURE() << "seed " << GetParam() << ", " << kFrames << " frames: " << fault;
    RecordProperty("summary", summary);
    std::printf("seed %u, %d frames: %s\n", GetParam(), kFrames, summary.c_str());
}

INSTANTIATE_TEST_SUITE_P(Seeds, GameFlowRandom, ::testing::Range(1u, 21u));

// One seed on demand, in a process of its own as the program has one form in its life:
// VALMORINE_FLOW_SEED=n, VALMORINE_FLOW_FRAMES (default as above).
class GameFlowSeed : public GameFlowBase {};

TEST_F(GameFlowSeed, FromTheEnvironment) {
    const char* seedText = std::getenv("VALMORINE_FLOW_SEED");
    if (!seedText) GTEST_SKIP() << "set VALMORINE_FLOW_SEED";
    const auto seed = static_cast<std::uint32_t>(std::strtoul(seedText, nullptr, 10));
    int frames = kFrames;
    if (const char* f = std::getenv("VALMORINE_FLOW_FRAMES")) frames = std::atoi(f);
    std::string summary;
    const std::string fault = RunSeed(seed, frames, &summary);
    std::printf("seed %u, %d frames: %s%s\n", seed, frames, fault.empty() ? "ok, " : "FAULT, ", summary.c_str());
    if (!fault.empty()) ADD_FAILURE() << "seed " << seed << ", " << frames << " frames: " << fault;
}

} // namespace
