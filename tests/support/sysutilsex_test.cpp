/*
 * Checks the folder, listing, shuffling and conversion helpers. The file tests build their trees
 * under a scratch folder whose name ends in a separator, so names are appended directly.
 * ShuffleList draws from the program-wide random stream, so its tests seed that stream and then
 * look at the next word to learn how many draws were taken.
 */
#include "support/sysutilsex.h"

#include "platform/win32/files.h"
#include "support/rand_mt.h"
#include "support/rand_mt_d5.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {
std::vector<std::string> Items(const tstringlistex& list) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
    return out;
}
} // namespace

TEST(SysUtils, ExeFolderEndsWithASlash) {
    const std::string folder = ExeFolder();
    ASSERT_FALSE(folder.empty());
    // Callers append a file name directly, as RunConfig does with valmorine.ini, so a missing
    // slash would join the folder and file names.
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(DirectoryExists(folder));
}

TEST(SysUtils, ForceDirectoriesMakesEveryMissingLevel) {
    const std::string root = ScratchFolder();
    // Either slash separates levels, and doubled or trailing separators add no level.
    struct Case { std::string given; std::string made; } cases[] = {
        {root + "a/b/c", root + "a/b/c"},
        {root + "d/e/", root + "d/e"},          // a trailing separator
        {root + "f\\g", root + "f/g"},          // a Windows-style path
        {root + "a/b", root + "a/b"},           // already there
        {root + "h//i//", root + "h/i"},
    };
    for (const Case& c : cases) {
        ForceDirectories(c.given);
        EXPECT_TRUE(DirectoryExists(c.made)) << c.given;
    }
    // Paths of one or two characters are folders like any other here (as "/a" would be).
    char cwd[4096];
    // The working directory belongs to the whole process. It is saved here and restored before the
    // results are checked, so that later tests don't run inside the scratch folder.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(root.c_str()), 0);
    ForceDirectories("j");
    ForceDirectories("kk");
    ForceDirectories("l/");
    // The root and the empty path have nothing to create; the calls must simply return.
    ForceDirectories("/");
    ForceDirectories("");
    ASSERT_EQ(chdir(cwd), 0);
    for (const char* name : {"j", "kk", "l"}) EXPECT_TRUE(DirectoryExists(root + name)) << name;
    WriteFile(root + "file", "x");
    // A regular file stands where a folder is needed. Nothing is raised, so a caller who needs the
    // folder has to check for it afterwards.
    ForceDirectories(root + "file/sub"); // fails silently
    EXPECT_FALSE(DirectoryExists(root + "file/sub"));
}

TEST(SysUtils, ListFilesGivesFullPathsOfRegularFilesOnly) {
    const std::string root = ScratchFolder();
    ForceDirectories(root + "demo/sub");
    WriteFile(root + "demo/b.dat", "b");
    WriteFile(root + "demo/a.dat", "a");
    WriteFile(root + "demo/sub/deep.dat", "x");
    // The pipe, the link to a folder and the subfolder with its file must all stay out of the
    // listing.
    ASSERT_EQ(mkfifo((root + "demo/pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink((root + "demo/sub").c_str(), (root + "demo/link").c_str()), 0);
    const std::vector<std::string> expected = {root + "demo/a.dat", root + "demo/b.dat"};
    // The three spellings must give the same paths, with exactly one slash before the file name.
    for (const std::string& folder : {root + "demo", root + "demo/", root + "demo\\"}) {
        tstringlistex list;
        list.Add("stale");
        ListFiles(folder, list);
        std::vector<std::string> got = Items(list);
        std::sort(got.begin(), got.end()); // the listing's order is the file system's
        EXPECT_EQ(got, expected) << folder;
    }
    // A folder that can't be listed still clears the list, so old entries can't pass for its
    // content.
    tstringlistex list;
    list.Add("stale");
    ListFiles(root + "missing", list);
    EXPECT_EQ(list.Count(), 0);
    ListFiles(root + "demo/sub/deep.dat", list);
    EXPECT_EQ(list.Count(), 0) << "a file is not a folder";
}

TEST(SysUtils, ShuffleListDrawsOncePerItem) {
    // Seed 9801: RandomInt(5), (4), (3), (2), (1) take b, d, c, a, e; the sixth word is 3a698147.
    tstringlistex list;
    for (const char* s : {"a", "b", "c", "d", "e"}) list.Add(s);
    // Each pick leaves the list and the rest keep their order. The first word gives 0.2285 * 4 =
    // 0.91, so index 1, b. The second gives 0.6685 * 3 = 2.006, so index 2 of a c e's list a c d
    // e, which is d.
    Seed(9801);
    ShuffleList(list);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"b", "d", "c", "a", "e"}));
    // The last item has no rival but still costs a draw, so five words are gone and the sixth
    // comes next.
    EXPECT_EQ(MTDrawWord(), 0x3a698147u);

    struct Case { int items; int draws; } cases[] = {{0, 0}, {1, 1}, {2, 2}, {40, 40}};
    for (const Case& c : cases) {
        tstringlistex l;
        for (int i = 0; i < c.items; ++i) l.Add(std::to_string(i));
        // Skips as many words as the shuffle should use and notes the next one. Seeding again with
        // the same value then lets the shuffle be measured against it.
        Seed(3);
        for (int i = 0; i < c.draws; ++i) MTDrawWord();
        const std::uint32_t expected = MTDrawWord();
        Seed(3);
        ShuffleList(l);
        EXPECT_EQ(MTDrawWord(), expected) << c.items << " items";
        std::vector<std::string> got = Items(l);
        std::sort(got.begin(), got.end());
        std::vector<std::string> all;
        for (int i = 0; i < c.items; ++i) all.push_back(std::to_string(i));
        // Both sides are sorted as text, so 10 comes before 2 in each and the comparison holds.
        std::sort(all.begin(), all.end());
        EXPECT_EQ(got, all) << "each item once";
    }
}

TEST(SysUtils, NumberAndStringHelpers) {
    // Zeros go in front of the whole text, sign included, so -5 at width 3 is 0-5. A number wider
    // than the width is not cut.
    struct Pad { std::int32_t value, width; const char* out; } pads[] = {
        {7, 3, "007"}, {1234, 3, "1234"}, {-5, 3, "0-5"}, {0, 0, "0"}, {0, 2, "00"}, {12, -1, "12"},
    };
    for (const Pad& p : pads) EXPECT_EQ(ZeroPad(p.value, p.width), p.out) << p.value << " " << p.width;

    // A count beyond the length gives the whole string, and zero or less gives an empty one.
    struct Cut { const char* s; std::int32_t n; const char* left; const char* right; } cuts[] = {
        {"abcdef", 2, "ab", "ef"}, {"abc", 5, "abc", "abc"}, {"abc", 0, "", ""}, {"abc", -1, "", ""}, {"", 3, "", ""},
    };
    for (const Cut& c : cuts) {
        EXPECT_EQ(LeftStr(c.s, c.n), c.left) << c.s << " " << c.n;
        EXPECT_EQ(RightStr(c.s, c.n), c.right) << c.s << " " << c.n;
    }

    // Only 1 counts as true, unlike the C rule, where 2 and -1 would too.
    struct Flag { std::int32_t n; bool b; } flags[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    for (const Flag& f : flags) EXPECT_EQ(IntToBool(f.n), f.b) << f.n;
    EXPECT_EQ(BoolToInt(true), 1);
    EXPECT_EQ(BoolToInt(false), 0);

    const std::int32_t s = CurrentSecond();
    EXPECT_GE(s, 0);
    EXPECT_LE(s, 59);
}

TEST(SysUtils, InfoBoxShowsTheMessage) {
    // Capturing has to start before the call. In this test run the message goes to stderr instead
    // of a window.
    testing::internal::CaptureStderr();
    InfoBox("config.exe を起動しスコアネームを設定して下さい。");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("スコアネーム"), std::string::npos);
}
