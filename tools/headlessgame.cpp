/*
 * Runs a callback on the main form in a temporary folder, and offers a key pattern that depends on
 * the frame number alone. The environment, the settings file and the program folder are set before
 * the form is created, and forms and folder are removed after the callback.
 */
#include "tools/headlessgame.h"

#include "platform/input/dinput.h"
#include "platform/win32/files.h"
#include "platform/win32/forms.h"
#include "shell/mainform.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

int RunHeadlessGame(const char* tool, const std::function<int(Tmainform&)>& play,
                    const std::function<void(const std::filesystem::path&)>& prepare) {
    namespace fs = std::filesystem;
    // The final 0 keeps a value that is already set, so the caller's environment can choose
    // another driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("VALMORINE_HEADLESS", "1", 0);
    const std::string name = tool;
    std::string pattern = "/tmp/" + name + "_XXXXXX";
    // mkdtemp writes the folder's name over the X's in pattern itself.
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "%s: no scratch folder\n", tool);
        return 1;
    }
    const fs::path scratch = pattern;
    std::ofstream(scratch / "valmorine.ini") << "scorename,VALMORINE\nwindowmode,0\n";
    // Runs after the settings are written, so it can replace them.
    if (prepare) prepare(scratch);

    int status = 0;
    platform::TApplication& app = platform::Application();
    try {
        platform::SetExeFolder(scratch.string() + "/");
        app.Initialize();
        status = play(*app.CreateForm<Tmainform>());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", tool, e.what());
        status = 1;
    }
    // The keyboard may point to an array of play's that no longer exists.
    platform::SetKeyboardStateForTest(nullptr);
    app.DestroyForms();
    std::error_code error;
    // With the error code a failed removal neither throws nor changes the status.
    fs::remove_all(scratch, error);
    return status;
}

std::array<std::uint8_t, 256> ScriptedPilotKeys(int frame) {
    std::array<std::uint8_t, 256> keys{};
    const auto hold = [&keys](std::uint8_t key) { keys[key] = 0x80; };
    if (frame % 240 < 200) hold(platform::DIK_Z);
    // Each step lasts 45 frames and the cycle 270; steps 2 and 5 leave the stick centred.
    switch (frame / 45 % 6) {
    case 0: hold(platform::DIK_LEFT); break;
    case 1: hold(platform::DIK_LEFT); hold(platform::DIK_UP); break;
    case 3: hold(platform::DIK_RIGHT); break;
    case 4: hold(platform::DIK_RIGHT); hold(platform::DIK_DOWN); break;
    default: break;
    }
    if (frame % 300 >= 100 && frame % 300 < 140) hold(platform::DIK_X);
    if (frame % 500 >= 250 && frame % 500 < 275) hold(platform::DIK_C);
    if (frame % 700 >= 600 && frame % 700 < 620) hold(platform::DIK_V);
    if (frame % 900 >= 450 && frame % 900 < 460) hold(platform::DIK_A);
    if (frame % 900 >= 800 && frame % 900 < 810) hold(platform::DIK_S);
    return keys;
}
