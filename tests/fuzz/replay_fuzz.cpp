// The replay reader: a file as a dropped or listed replay is read, its playback frame by frame,
// then the save of the played game and a reload that must give the same frames.
#include "shell/keystroke.h"
#include "shell/mainformstate.h"
#include "shell/replay.h"
#include "tests/fuzz/fuzzkit.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzkit::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzkit::Run([&] {
        const std::string file = fuzzkit::Scratch() + "in.dat";
        fuzzkit::WriteFile(file, {data, size});
        Tmainformstate form;
        tkeystrokes recorder;
        form.Recorder = &recorder;
        Level = 0;
        std::int32_t scene = 0;
        if (!LoadReplay(form, file, scene)) return;
        form.Scene = scene;
        form.Replaying = true;
        recorder.Rewind();
        for (std::int32_t i = 0; i < recorder.Count() + 2; ++i) (void)TakeFrameInput(form, 0, 0);

        const std::string saved = fuzzkit::Scratch() + "out.dat";
        const treplayheader header = CurrentReplayHeader(form, std::string(32, '0'), 0);
        if (!recorder.SaveToFile(saved, header)) std::abort();
        Tmainformstate again;
        tkeystrokes reloaded;
        again.Recorder = &reloaded;
        std::int32_t sceneAgain = 0;
        if (!LoadReplay(again, saved, sceneAgain) || sceneAgain != scene || again.GameSeed != form.GameSeed ||
            reloaded.Count() != recorder.Count())
            std::abort();
        for (std::int32_t i = 0; i < recorder.Count(); ++i) {
            const tkeystroke& a = recorder.Frames[std::size_t(i)];
            const tkeystroke& b = reloaded.Frames[std::size_t(i)];
            if (a.X != b.X || a.Y != b.Y || a.ButtonStates != b.ButtonStates) std::abort();
        }
    });
}
