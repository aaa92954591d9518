/*
 * Checks path mapping, the program's folder and the basic file operations against the real file
 * system of a Linux machine. The expected values come from system calls and standard streams where
 * possible, so the functions are not just tested against each other.
 */
#include "platform/win32/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {
// mkdtemp writes the unique name into the array, so it cannot be a string literal. The result ends
// in a slash, ready for appending names.
std::string ScratchFolder() {
    char tmpl[] = "/tmp/valmorine_files_XXXXXX";
    const char* dir = mkdtemp(tmpl);
    return dir ? std::string(dir) + "/" : std::string("/tmp/");
}
} // namespace

TEST(Files, MapPathTurnsBackslashesIntoSlashesAndKeepsCase) {
    struct Case { const char* in; const char* out; } cases[] = {
        {"demomaster\\replay0-1.dat", "demomaster/replay0-1.dat"},
        {"snapshot\\12.bmp", "snapshot/12.bmp"},
        {"SE\\101.ogg", "SE/101.ogg"},
        {"already/unix", "already/unix"},
        {"a\\\\b\\", "a//b/"},
        {"", ""},
    };
    // Separators are replaced one for one, so a double backslash becomes a double slash and is not
    // merged.
    for (const Case& c : cases) EXPECT_EQ(MapPath(c.in), c.out) << c.in;
}

TEST(Files, ExeFolderIsTheFolderOfTheRunningProgram) {
    const std::string folder = ExeFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // readlink adds no terminator; the zeroed buffer and the byte held back supply it.
    char buf[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", buf, sizeof buf - 1), 0);
    EXPECT_EQ(std::string(buf).rfind(folder, 0), 0u);
    // The override gets a trailing slash if it lacks one. It is undone below so that later tests
    // see the real folder again.
    SetExeFolder("/tmp/elsewhere");
    EXPECT_EQ(ExeFolder(), "/tmp/elsewhere/");
    SetExeFolder("");
    EXPECT_EQ(ExeFolder(), folder);
}

TEST(Files, FoldersAndListingOfRegularFiles) {
    const std::string root = ScratchFolder();
    ASSERT_TRUE(CreateDirectory(root + "demo"));
    EXPECT_TRUE(CreateDirectory(root + "demo")) << "an existing folder counts as made";
    EXPECT_TRUE(DirectoryExists(root + "demo"));
    EXPECT_FALSE(FileExists(root + "demo"));
    std::ofstream(root + "demo/b.dat") << "b";
    std::ofstream(root + "demo/a.dat") << "a";
    ASSERT_TRUE(CreateDirectory(root + "demo\\sub")); // backslash path
    // A subfolder and a link to a folder must both stay out of the listing.
    ASSERT_EQ(symlink((root + "demo/sub").c_str(), (root + "demo/link").c_str()), 0);
    std::vector<std::string> names = ListRegularFiles(root + "demo");
    // Sorted because the test does not rely on a listing order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.dat", "b.dat"}));
    EXPECT_TRUE(ListRegularFiles(root + "missing").empty());
    // The target exists already, so this also shows that renaming replaces it.
    EXPECT_TRUE(RenameFile(root + "demo/a.dat", root + "demo/b.dat"));
    EXPECT_FALSE(FileExists(root + "demo/a.dat"));
    EXPECT_TRUE(DeleteFile(root + "demo/b.dat"));
    EXPECT_FALSE(CreateDirectory(root + "no/such/parent"));
}
