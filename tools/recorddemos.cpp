// Records the two demonstration replays: each course played live on the offscreen display with a
// scripted player until its ship is lost (or a time cap), then saved.
//   recorddemos <folder>   writes <folder>/replay0-1.dat and <folder>/replay0-2.dat
#include "platform/dinput.h"
#include "platform/files.h"
#include "platform/forms.h"
#include "shell/keystroke.h"
#include "shell/mainform.h"
#include "sprites/spritelist.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Most frames of a course: a ship the script keeps alive ends the recording here.
constexpr int kMaxFrames = 2700;

// Shot in long bursts, the stick swept across the field with a drop back down after each sweep,
// lasers, blade swings, rolls and reloads at their own periods. Never credit or start.
std::array<std::uint8_t, 256> ScriptedKeys(int frame) {
    std::array<std::uint8_t, 256> keys{};
    const auto hold = [&keys](std::uint8_t key) { keys[key] = 0x80; };
    if (frame % 240 < 200) hold(platform::DIK_Z);
    switch (frame / 45 % 6) {
    case 0: hold(platform::DIK_LEFT); break;
    case 1: hold(platform::DIK_DOWN); break;
    case 3: hold(platform::DIK_RIGHT); break;
    case 4: hold(platform::DIK_DOWN); break;
    default: break;
    }
    if (frame % 300 >= 100 && frame % 300 < 140) hold(platform::DIK_X);
    if (frame % 500 >= 250 && frame % 500 < 275) hold(platform::DIK_C);
    if (frame % 700 >= 600 && frame % 700 < 620) hold(platform::DIK_V);
    if (frame % 900 >= 450 && frame % 900 < 460) hold(platform::DIK_A);
    if (frame % 900 >= 800 && frame % 900 < 810) hold(platform::DIK_S);
    return keys;
}

// Plays the course live and saves it; the file name of the saved replay, empty on failure.
std::string RecordCourse(Tmainform& form, std::int32_t scene) {
    form.StartGame(false, scene);
    int frame = 0;
    for (; frame < kMaxFrames && form.Lives >= 0; ++frame) {
        const std::array<std::uint8_t, 256> keys = ScriptedKeys(frame);
        platform::SetKeyboardStateForTest(&keys);
        form.GameTick();
    }
    // The loss of the last ship ends the game and saves it; a ship still flying is ended here.
    if (form.Lives >= 0) form.EndGame();
    std::printf("course %d: %d frames, %d recorded\n", static_cast<int>(scene), frame,
                static_cast<int>(form.Recorder->Count()));
    const std::string file = ReplayFileName(Level, scene);
    return platform::FileExists(file) ? file : std::string();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: recorddemos <folder>\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("VALMORINE_HEADLESS", "1", 0);
    namespace fs = std::filesystem;
    const fs::path out = argv[1];

    // A folder of its own as the game's folder: the recording uses the default settings, not the
    // player's.
    char pattern[] = "/tmp/recorddemos_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        std::fprintf(stderr, "recorddemos: no scratch folder\n");
        return 1;
    }
    const fs::path scratch = made;
    std::ofstream(scratch / "valmorine.ini") << "scorename,VALMORINE\nwindowmode,0\n";

    int status = 0;
    try {
        platform::SetExeFolder(scratch.string() + "/");
        platform::TApplication& app = platform::Application();
        app.Initialize();
        Tmainform* form = app.CreateForm<Tmainform>();
        std::error_code error;
        fs::create_directories(out, error);
        for (const std::int32_t scene : {-1, -2}) {
            const std::string file = RecordCourse(*form, scene);
            const fs::path target = out / fs::path(file).filename();
            if (file.empty() || !fs::copy_file(file, target, fs::copy_options::overwrite_existing, error)) {
                std::fprintf(stderr, "recorddemos: course %d not saved to %s\n", static_cast<int>(scene),
                             target.string().c_str());
                status = 1;
            }
        }
        platform::SetKeyboardStateForTest(nullptr);
        app.DestroyForms();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "recorddemos: %s\n", e.what());
        status = 1;
    }
    std::error_code error;
    fs::remove_all(scratch, error);
    return status;
}
