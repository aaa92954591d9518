// The real program in a child process: it refuses to start without a score name, and with one it
// runs headless until it is told to quit, then shuts down cleanly.
#include "tests/support/scratch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

extern char** environ;

namespace {

// A copy of the program in a fresh folder, since it keeps its settings beside itself.
std::string ProgramFolder() {
    const std::string folder = ScratchFolder();
    std::filesystem::copy_file(VALMORINE_EXE, folder + "valmorine");
    return folder;
}

// Starts the program in its folder with stderr going to a file there.
pid_t Spawn(const std::string& folder) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string errors = folder + "stderr.txt";
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const std::string program = folder + "valmorine";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status, or nothing when the program is still running after the time given.
std::optional<int> WaitFor(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (std::chrono::steady_clock::now() > end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST(Program, WithoutAScoreNameItShowsTheRefusalAndEndsBeforeCreatingAnything) {
    const std::string refusal = "config.exe を起動しスコアネームを設定して下さい。\n";
    for (const std::optional<std::string>& settings :
         {std::optional<std::string>{}, std::optional<std::string>{"windowmode,0\nseed,5\n"},
          std::optional<std::string>{"scorename,\nwindowmode,0\n"}}) {
        const std::string folder = ProgramFolder();
        if (settings) WriteFile(folder + "valmorine.ini", *settings);
        const pid_t pid = Spawn(folder);
        ASSERT_GT(pid, 0);
        const std::optional<int> status = WaitFor(pid, std::chrono::seconds(60));
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 1);
        EXPECT_EQ(ReadFile(folder + "stderr.txt"), refusal);
        // Nothing after the check ran: no demo folder, and the settings are as they were.
        EXPECT_FALSE(std::filesystem::exists(folder + "demo"));
        if (settings)
            EXPECT_EQ(ReadFile(folder + "valmorine.ini"), *settings);
        else
            EXPECT_FALSE(std::filesystem::exists(folder + "valmorine.ini"));
    }
}

TEST(Program, WithAScoreNameItRunsHeadlessUntilToldToQuitAndShutsDownCleanly) {
    const std::string folder = ProgramFolder();
    WriteFile(folder + "valmorine.ini", "scorename,HEADLESS\nwindowmode,0\nsnapshotcounter,4\n");
    const pid_t pid = Spawn(folder);
    ASSERT_GT(pid, 0);
    // Still running after a few seconds of frames.
    const std::optional<int> early = WaitFor(pid, std::chrono::seconds(3));
    if (early) FAIL() << "ended early with " << *early << ": " << ReadFile(folder + "stderr.txt");
    // The quit request reaches the form as a close of its window.
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const std::optional<int> status = WaitFor(pid, std::chrono::seconds(60));
    if (!status) kill(pid, SIGKILL);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0) << ReadFile(folder + "stderr.txt");
    EXPECT_TRUE(std::filesystem::is_directory(folder + "demo"));
    // The shut-down wrote the settings back.
    const std::string saved = ReadFile(folder + "valmorine.ini");
    EXPECT_NE(saved.find("snapshotcounter,4"), std::string::npos) << saved;
    EXPECT_NE(saved.find("scorename,HEADLESS"), std::string::npos) << saved;
}

} // namespace
