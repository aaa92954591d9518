// The real game, measured: the two demonstration replays and a fight with chapter 00's boss played
// back through the real main form on the offscreen display, frame after frame without the frame
// pacing. Each replay is played twice: once with a frame device and a display that draw nothing
// (the game's own work per frame), once through the real Direct3D stand-in (whole frames).
//   game_bench [course1 course2 bossfight]   replay files; by default the ones the build recorded
// Prints, for each replay after a line "run NAME" and for the worst of them after "run worst", one
// figure a line as "key value".
#include "display/lumex.h"
#include "display/lumexgensurface.h"
#include "platform/win32/files.h"
#include "platform/win32/forms.h"
#include "shell/framedevice.h"
#include "shell/keystroke.h"
#include "shell/lumexframedevice.h"
#include "shell/mainform.h"
#include "tools/headlessgame.h"
#include "shell/replay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Frames of a replay at most, past the end of its recorded game or not.
constexpr int kMaxFrames = 20000;

struct tfigures {
    double logicFramesPerS = 0, frameMedianMs = 0, frameP99Ms = 0, busiestFrameMs = 0, cpuMsPerFrame = 0,
           peakRssMb = 0;
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The peak resident size starts again from the present one.
void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

double PeakRssMb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

// Starts the replay as a dropped file does and runs the frames up to its first played one; false
// when it does not start.
bool StartReplay(Tmainform& form, const std::string& file) {
    if (!DropFiles(form, {file})) return false;
    for (int f = 0; f < 10 && form.HasResetStarter(); ++f) form.GameTick();
    return form.Replaying != 0;
}

bool ReplayRunning(const Tmainform& form, int frames) {
    return frames < kMaxFrames && form.Replaying && form.Recorder->Cursor < form.Recorder->Count();
}

// The frames of the replay with nothing drawn: the frame device draws nothing and the display
// has no device and no back buffer while they run.
double LogicFramesPerS(Tmainform& form, const std::string& file, int& frames) {
    frames = 0;
    if (!StartReplay(form, file)) return 0;
    form.SetFrameDevice(std::make_unique<tframedevice>());
    auto* device = form.lumex->Device;
    std::unique_ptr<TLumexGenSurface> back = std::move(form.lumex->BackBuffer);
    form.lumex->Device = nullptr;
    const auto start = std::chrono::steady_clock::now();
    for (; ReplayRunning(form, frames); ++frames) form.GameTick();
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    form.lumex->Device = device;
    form.lumex->BackBuffer = std::move(back);
    form.SetFrameDevice(std::make_unique<tlumexframedevice>(form.lumex));
    return seconds > 0 ? frames / seconds : 0;
}

// The whole frames of the replay through the real stand-in, the window's messages included.
void WholeFrames(Tmainform& form, const std::string& file, tfigures& out, int& frames) {
    frames = 0;
    if (!StartReplay(form, file)) return;
    platform::TApplication& app = platform::Application();
    std::vector<double> times;
    times.reserve(kMaxFrames);
    ResetPeakRss();
    const double cpuStart = ProcessCpuSeconds();
    for (; ReplayRunning(form, frames); ++frames) {
        const auto start = std::chrono::steady_clock::now();
        app.ProcessMessages();
        form.GameTick();
        times.push_back(Seconds(std::chrono::steady_clock::now() - start) * 1000.0);
    }
    const double cpu = ProcessCpuSeconds() - cpuStart;
    out.peakRssMb = PeakRssMb();
    if (times.empty()) return;
    out.cpuMsPerFrame = cpu * 1000.0 / static_cast<double>(times.size());
    std::sort(times.begin(), times.end());
    out.frameMedianMs = times[times.size() / 2];
    out.frameP99Ms = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    out.busiestFrameMs = times.back();
}

void Print(const char* name, const tfigures& f) {
    std::printf("run %s\n", name);
    std::printf("logic_frames_per_s %.0f\n", f.logicFramesPerS);
    std::printf("frame_median_ms %.3f\n", f.frameMedianMs);
    std::printf("frame_p99_ms %.3f\n", f.frameP99Ms);
    std::printf("busiest_frame_ms %.3f\n", f.busiestFrameMs);
    std::printf("cpu_ms_per_frame %.3f\n", f.cpuMsPerFrame);
    std::printf("peak_rss_mb %.1f\n", f.peakRssMb);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files = {VALMORINE_DEMO_FOLDER "/replay0-1.dat", VALMORINE_DEMO_FOLDER "/replay0-2.dat",
                                      VALMORINE_BENCH_REPLAYS "/bossfight.dat"};
    if (argc == 4) files = {argv[1], argv[2], argv[3]};
    else if (argc != 1) {
        std::fprintf(stderr, "usage: game_bench [course1 course2 bossfight]\n");
        return 2;
    }
    const char* names[] = {"course1", "course2", "bossfight"};
    namespace fs = std::filesystem;
    for (std::string& file : files) {
        std::error_code error;
        file = fs::absolute(file, error).string();
        if (!fs::exists(file)) {
            std::fprintf(stderr, "game_bench: no replay %s\n", file.c_str());
            return 1;
        }
    }

    return RunHeadlessGame("game_bench", [&](Tmainform& form) {
        int status = 0;
        // The start-up settles into the title first.
        for (int f = 0; f < 30; ++f) form.GameTick();
        tfigures worst;
        worst.logicFramesPerS = 1e300;
        for (std::size_t i = 0; i < files.size(); ++i) {
            tfigures f;
            int logicFrames = 0, frames = 0;
            f.logicFramesPerS = LogicFramesPerS(form, files[i], logicFrames);
            const std::int32_t logicScore = form.Score;
            WholeFrames(form, files[i], f, frames);
            std::fprintf(stderr, "%s: %d frames (%d without drawing), score %d (%d)\n", names[i], frames, logicFrames,
                         static_cast<int>(form.Score), static_cast<int>(logicScore));
            if (frames == 0) status = 1;
            Print(names[i], f);
            worst.logicFramesPerS = std::min(worst.logicFramesPerS, f.logicFramesPerS);
            worst.frameMedianMs = std::max(worst.frameMedianMs, f.frameMedianMs);
            worst.frameP99Ms = std::max(worst.frameP99Ms, f.frameP99Ms);
            worst.busiestFrameMs = std::max(worst.busiestFrameMs, f.busiestFrameMs);
            worst.cpuMsPerFrame = std::max(worst.cpuMsPerFrame, f.cpuMsPerFrame);
            worst.peakRssMb = std::max(worst.peakRssMb, f.peakRssMb);
        }
        Print("worst", worst);
        return status;
    });
}
