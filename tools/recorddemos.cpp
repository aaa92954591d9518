// Records demonstration replays: each scene played live on the offscreen display by the pilot, then
// saved; the two courses in two processes at once. A death sends the game back to its start: the input before it is played again as it was,
// and the pilot plays on from a little earlier with another variation.
//   recorddemos <folder>
//       writes <folder>/replay0-1.dat and <folder>/replay0-2.dat, the two courses
//   recorddemos --scene N --out FILE [--frames N]
//       records scene N (a chapter or a course) until its game ends or N frames have run
#include "platform/input/dinput.h"
#include "platform/win32/files.h"
#include "platform/win32/forms.h"
#include "shell/keystroke.h"
#include "shell/mainform.h"
#include "shell/replay.h"
#include "sprites/spritelist.h"
#include "tools/demopilot.h"
#include "tools/headlessgame.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// What a course recording must hold: two minutes of play with its kills.
constexpr int kCourseFrames = 7200;
constexpr int kCourseMaxFrames = 9000;
constexpr int kWantedKills = 30;
constexpr int kWantedLaserKills = 5;
// Re-runs to get past deaths: in all, for one death, and how much further back each starts.
constexpr int kMaxRuns = 40;
constexpr int kTriesPerDeath = 8;
constexpr int kStepBack = 30;

struct tgoal {
    int MinFrames = 0;
    int MaxFrames = 0;
    int Kills = 0;
    int LaserKills = 0;
};

struct trun {
    int Death = -1;    // frame in which a ship was lost, -1 for none
    bool Ended = false; // the game ended by itself (a chapter cleared, or lost)
};

// Plays scene from its start: the first keep inputs as given, the rest by the pilot, until the goal
// is met, a ship is lost or the game ends. inputs ends holding every frame played.
// A ship lost before frame tolerate does not stop the run.
trun Run(Tmainform& form, std::int32_t scene, std::vector<tpilotinput>& inputs, std::size_t keep, int tolerate,
         tdemopilot& pilot, const tgoal& goal, tkilltally& tally) {
    inputs.resize(std::min(keep, inputs.size()));
    tally.Reset();
    form.StartGame(false, scene);
    trun run;
    for (int frame = 0; frame < goal.MaxFrames; ++frame) {
        tpilotinput input = pilot.Decide(form);
        if (static_cast<std::size_t>(frame) < inputs.size())
            input = inputs[static_cast<std::size_t>(frame)];
        else
            inputs.push_back(input);
        const std::array<std::uint8_t, 256> keys = PilotKeys(form, input);
        platform::SetKeyboardStateForTest(&keys);
        const std::int32_t lives = form.Lives;
        tally.Before();
        form.GameTick();
        tally.After();
        if (form.Lives < lives && frame >= tolerate) {
            run.Death = frame;
            inputs.resize(static_cast<std::size_t>(frame) + 1);
        }
        if (form.Lives < 0 || form.ReturnCountdown > 0 || form.ClosingCountdown > 0) {
            run.Ended = true;
            inputs.resize(static_cast<std::size_t>(frame) + 1);
            return run;
        }
        if (run.Death >= 0) return run;
        if (frame + 1 >= goal.MinFrames && tally.Kills >= goal.Kills && tally.LaserKills >= goal.LaserKills) break;
    }
    return run;
}

// Records scene with the pilot and saves its replay as target; false when it cannot be written.
bool RecordScene(Tmainform& form, std::int32_t scene, const tgoal& goal, const std::string& target) {
    std::vector<tpilotinput> inputs;
    tkilltally tally;
    tdemopilot pilot(0);
    trun run = Run(form, scene, inputs, 0, 0, pilot, goal, tally);
    // Each death is tried again from further back with another variation; once the re-runs for it
    // are used up the death stays and the game plays on from there.
    int runs = 1, furthest = -1, tries = 0, tolerate = 0;
    std::uint32_t variation = 0;
    while (run.Death >= 0) {
        if (run.Death > furthest) {
            furthest = run.Death;
            tries = 0;
        }
        std::size_t keep = inputs.size();
        if (runs >= kMaxRuns || tries >= kTriesPerDeath) {
            tolerate = run.Death + 1;
        } else {
            ++tries;
            keep = static_cast<std::size_t>(std::max(0, furthest - kStepBack * tries));
        }
        tdemopilot retry(++variation);
        run = Run(form, scene, inputs, keep, tolerate, retry, goal, tally);
        ++runs;
    }
    if (!run.Ended) form.EndGame();
    std::printf("scene %d: %d frames recorded in %d runs, lives left %d, phase %d; destroyed %d, by lock-on "
                "lasers %d; the game's kill count %d, laser kill count %d\n",
                static_cast<int>(scene), static_cast<int>(form.Recorder->Count()), runs, static_cast<int>(form.Lives),
                static_cast<int>(form.Phase), tally.Kills, tally.LaserKills, static_cast<int>(form.Kills),
                static_cast<int>(form.LaserKills));
    // Saved with the play time of its frames at the game's pace, not of the recording's run, so
    // that every recording of the same game gives the same file.
    const std::uint32_t elapsed = static_cast<std::uint32_t>(form.Recorder->Count()) * static_cast<std::uint32_t>(FrameInterval);
    const treplayheader header =
        CurrentReplayHeader(form, ExeDigest, static_cast<std::uint32_t>(form.GameStartTick) + elapsed);
    return form.Recorder->SaveToFile(target, header);
}

int Usage() {
    std::fprintf(stderr, "usage: recorddemos <folder>\n"
                         "       recorddemos --scene N --out FILE [--frames N]\n");
    return 2;
}

// Records one scene in this process: the game started in a scratch folder of its own, so that the
// recording uses the default settings, not the player's. 0 on success.
int RecordHere(std::int32_t scene, const std::filesystem::path& target, const tgoal& goal) {
    const int status = RunHeadlessGame("recorddemos", [&](Tmainform& form) {
        std::error_code error;
        if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
        if (RecordScene(form, scene, goal, target.string())) return 0;
        std::fprintf(stderr, "recorddemos: scene %d not saved to %s\n", static_cast<int>(scene), target.string().c_str());
        return 1;
    });
    std::fflush(stdout);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc == 2 && std::strncmp(argv[1], "--", 2) != 0) {
        // The two courses side by side, each in a process of its own.
        const tgoal goal{kCourseFrames, kCourseMaxFrames, kWantedKills, kWantedLaserKills};
        std::vector<pid_t> children;
        int status = 0;
        for (const std::int32_t scene : {-1, -2}) {
            const fs::path target = fs::path(argv[1]) / fs::path(ReplayFileName(0, scene)).filename();
            std::fflush(stdout);
            const pid_t child = fork();
            if (child == 0) _exit(RecordHere(scene, target, goal));
            if (child < 0) {
                if (RecordHere(scene, target, goal) != 0) status = 1;
            } else {
                children.push_back(child);
            }
        }
        for (const pid_t child : children) {
            int result = 0;
            if (waitpid(child, &result, 0) != child || !WIFEXITED(result) || WEXITSTATUS(result) != 0) status = 1;
        }
        return status;
    }

    std::int32_t scene = 0;
    bool haveScene = false;
    fs::path out;
    int frames = 20000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        char* end = nullptr;
        const long value = std::strtol(argv[i + 1], &end, 10);
        const bool number = end && *end == '\0' && value > -10 && value < 1000000;
        if (option == "--scene" && number) {
            scene = static_cast<std::int32_t>(value);
            haveScene = true;
        } else if (option == "--out") {
            out = argv[i + 1];
        } else if (option == "--frames" && number && value > 0) {
            frames = static_cast<int>(value);
        } else {
            return Usage();
        }
    }
    if (argc % 2 == 0 || !haveScene || out.empty()) return Usage();
    // A scene of its own runs until its game ends or for the frames asked for.
    return RecordHere(scene, out, tgoal{frames, frames, 0, 0});
}
