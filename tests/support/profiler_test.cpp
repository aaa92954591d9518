/*
 * Tests a settings store that reads a text file of key,value lines, answers lookups with a
 * default, and writes changes back. Loading drops empty and comment lines, and the first line with
 * a matching key counts. A write marks the store as modified; Save, or the destructor at the
 * latest, then puts the new text in place through a temporary file and a rename. Most tests
 * therefore keep the store in an inner block and read the file only after it closes. The rest
 * cover the fallback file, failed saves, links and file modes.
 */
#include "support/profiler.h"

#include "platform/win32/exceptions.h"
#include "platform/win32/files.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

TEST(Settings, ReadsFirstMatchWholeValuesAndDefaults) {
    const std::string dir = ScratchFolder();
    // Line ends are mixed on purpose, CRLF and bare LF, and both must split lines.
    WriteFile(dir + "valmorine.ini",
              "// settings\r\nseed,24\r\n\r\nkey,a,b\r\nbare\r\nempty,\r\n  //indented,1\nseed,99\r\nCase,1\r\n");
    tprofiler p(dir + "valmorine.ini");
    struct Case { const char* key; const char* value; } cases[] = {
        {"seed", "24"},       // the first line wins
        {"key", "a,b"},       // the value keeps its commas
        {"see", "(none)"},    // a key matches only up to its comma
        {"bare", "bare"},     // a key alone on its line reads as the whole line
        {"empty", ""},
        {"  //indented", "1"},
        {"case", "(none)"},   // keys are case-sensitive
        {"//", "(none)"},     // comment lines are gone
    };
    for (const Case& c : cases) EXPECT_EQ(p.ReadString(c.key, "(none)"), c.value) << c.key;
    EXPECT_EQ(p.ReadInteger("seed", 7), 24);
    // The default stands in for a missing key, and equally for a value that is empty or not a
    // number.
    EXPECT_EQ(p.ReadInteger("missing", 7), 7);
    EXPECT_EQ(p.ReadInteger("empty", 7), 7);
    EXPECT_EQ(p.ReadInteger("key", 7), 7);
    EXPECT_EQ(p.ReadInteger("bare", 7), 7);
    // The second seed line is kept and counted, though lookups do not reach it.
    EXPECT_EQ(p.Lines().Count(), 7) << "empty and // lines dropped, the indented one kept";
}

TEST(Settings, IntegerAndFlagConversion) {
    const std::string dir = ScratchFolder();
    // ReadInteger is asked with default 5, so " 5" and "5x" both give 5; the flags tell them
    // apart. A converted value ignores the default (0 is false, anything else true), while an
    // unconverted one returns whichever default was passed. Hex may use all 32 bits, so $FFFFFFFF
    // wraps to -1, but decimal must fit the signed range.
    struct Case { const char* value; std::int32_t integer; bool flagDefaultFalse; bool flagDefaultTrue; } cases[] = {
        {"", 5, false, true},
        {"abc", 5, false, true},
        {"0", 0, false, false},
        {"1", 1, true, true},
        {"2", 2, true, true},
        {"-1", -1, true, true},
        {"+3", 3, true, true},
        {" 5", 5, true, true},      // blanks before the number are skipped
        {"\t-5", -5, true, true},
        {"5 ", 5, false, true},     // trailing text, blanks too, does not convert
        {"5x", 5, false, true},
        {"- 5", 5, false, true},
        {"$10", 16, true, true},    // hex prefixes
        {"0x1f", 31, true, true},
        {"-$10", -16, true, true},
        {"$FFFFFFFF", -1, true, true},
        {"$100000000", 5, false, true},
        {"$", 5, false, true},
        {"0x", 5, false, true},
        {"-", 5, false, true},
        {"2147483647", 2147483647, true, true},
        {"2147483648", 5, false, true}, // out of range
        {"-2147483648", INT32_MIN, true, true},
        {"-2147483649", 5, false, true},
        {"007", 7, true, true},
        {"1e3", 5, false, true},
        {"12,5", 5, false, true},
    };
    std::string text;
    int i = 0;
    // Each case gets its own key, k0, k1 and so on, so one file holds them all. The value "12,5"
    // stays whole because only the first comma separates.
    for (const Case& c : cases) text += "k" + std::to_string(i++) + "," + c.value + "\r\n";
    WriteFile(dir + "s.ini", text);
    tprofiler p(dir + "s.ini");
    // Restarts the numbering so that the same keys are built again in the same order.
    i = 0;
    for (const Case& c : cases) {
        const std::string key = "k" + std::to_string(i++);
        EXPECT_EQ(p.ReadInteger(key, 5), c.integer) << '"' << c.value << '"';
        EXPECT_EQ(p.ReadBool(key, false), c.flagDefaultFalse) << '"' << c.value << '"';
        EXPECT_EQ(p.ReadBool(key, true), c.flagDefaultTrue) << '"' << c.value << '"';
    }
    EXPECT_FALSE(p.ReadBool("missing", false));
    EXPECT_TRUE(p.ReadBool("missing", true));
}

TEST(Settings, WritesGoToLineZeroAndSaveOnDestruction) {
    const std::string dir = ScratchFolder();
    const std::string file = dir + "valmorine.ini";
    WriteFile(file, "// comment\r\nscorename,abc\r\n\r\nseed,24\r\nwindowmode,0\nseed,99\r\n");
    {
        tprofiler p(file);
        // The first seed line, 24, gives way to seed,5 at line zero; the later seed,99 is left as
        // it is. level is then put in front, which pushes seed to the second line.
        p.WriteString("seed", "5");
        p.WriteInteger("level", 0);
        EXPECT_TRUE(p.Modified());
        EXPECT_EQ(p.ReadInteger("seed", 0), 5);
    }
    // Saving writes the loaded lines only, so the comment and the empty line are gone and the bare
    // LF has become CRLF.
    EXPECT_EQ(ReadFile(file), "level,0\r\nseed,5\r\nscorename,abc\r\nwindowmode,0\r\nseed,99\r\n");
    EXPECT_FALSE(platform::FileExists(file + ".tmp"));

    {
        tprofiler p(file);
        p.WriteInteger("level", -3); // replaces the first line only
    }
    EXPECT_EQ(ReadFile(file), "level,-3\r\nseed,5\r\nscorename,abc\r\nwindowmode,0\r\nseed,99\r\n");
}

TEST(Settings, AStoreThatOnlyReadsLeavesTheFileAlone) {
    const std::string dir = ScratchFolder();
    const std::string file = dir + "valmorine.ini";
    // A comment, an empty line and LF ends: a needless save would change all three, so equal bytes
    // prove that none took place.
    const std::string bytes = "// keep me\n\nseed,24\n";
    WriteFile(file, bytes);
    {
        tprofiler p(file);
        EXPECT_EQ(p.ReadInteger("seed", 0), 24);
        EXPECT_FALSE(p.Modified());
    }
    EXPECT_EQ(ReadFile(file), bytes);
}

TEST(Settings, FallbackFileIsMovedIntoPlace) {
    const std::string dir = ScratchFolder();
    // Only the fallback exists, its extension ending in an underscore. Opening the store under the
    // normal name must rename it and read its contents.
    WriteFile(dir + "valmorine.in_", "seed,42\r\n");
    {
        tprofiler p(dir + "valmorine.ini");
        EXPECT_EQ(p.ReadInteger("seed", 0), 42);
    }
    EXPECT_FALSE(platform::FileExists(dir + "valmorine.in_"));
    EXPECT_EQ(ReadFile(dir + "valmorine.ini"), "seed,42\r\n");

    // With both missing the store is empty and reads give their defaults.
    tprofiler none(dir + "other.ini");
    EXPECT_EQ(none.ReadString("scorename", ""), "");
    EXPECT_EQ(none.ReadInteger("windowmode", 1), 1);

    // The last character of the extension becomes an underscore. A dot in a folder name does not
    // count, and without an extension character to replace the result is empty, meaning no
    // fallback.
    struct Case { const char* name; const char* fallback; } cases[] = {
        {"/a/valmorine.ini", "/a/valmorine.in_"},
        {"/a/x.i", "/a/x._"},
        {"/a.b/noext", ""},
        {"/a/dot.", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(tprofiler::FallbackName(c.name), c.fallback) << c.name;
}

TEST(Settings, CreatesTheFolderOfTheFile) {
    const std::string dir = ScratchFolder();
    {
        // Neither a nor a/b exists yet, so both levels have to be made.
        tprofiler p(dir + "a/b/s.ini");
        p.WriteInteger("x", 1);
    }
    EXPECT_TRUE(platform::DirectoryExists(dir + "a/b"));
    EXPECT_EQ(ReadFile(dir + "a/b/s.ini"), "x,1\r\n");
}

TEST(Settings, LineBreaksInAValueAreRefused) {
    const std::string dir = ScratchFolder();
    tprofiler p(dir + "s.ini");
    // Written as it stands, this value would add a line seed,0 to the file and so set another key.
    EXPECT_THROW(p.WriteString("scorename", "me\nseed,0"), platform::Exception);
    EXPECT_THROW(p.WriteString("scorename", "me\r"), platform::Exception);
    EXPECT_THROW(p.WriteString("k\n", "v"), platform::Exception);
    // The refusal must come before the store changes, otherwise the destructor would save a
    // half-made entry.
    EXPECT_FALSE(p.Modified());
    EXPECT_EQ(p.Lines().Count(), 0);
}

TEST(Settings, AFailedSaveIsReportedAndLeavesTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const std::string dir = ScratchFolder();
    const std::string file = dir + "ro/valmorine.ini";
    ASSERT_TRUE(platform::CreateDirectory(dir + "ro"));
    WriteFile(file, "seed,24\r\n");
    // The file goes in first, then the folder loses its write permission. The old file stays
    // readable, but no temporary file can be created beside it.
    ASSERT_EQ(chmod((dir + "ro").c_str(), 0555), 0);
    {
        tprofiler p(file);
        p.WriteInteger("seed", 1);
        EXPECT_THROW(p.Save(), platform::EInOutError);
        // Capture starts after the explicit Save has thrown, so the text caught comes from the
        // destructor alone.
        testing::internal::CaptureStderr();
    } // the destructor's second attempt fails too: reported on stderr, not thrown
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("settings not saved"), std::string::npos) << err;
    EXPECT_EQ(ReadFile(file), "seed,24\r\n");
    // Gives the write permission back, without which the folder's contents could not be deleted
    // afterwards.
    chmod((dir + "ro").c_str(), 0755);
}

TEST(Settings, AFailedRenameRemovesTheTemporaryFile) {
    const std::string dir = ScratchFolder();
    const std::string file = dir + "s.ini";
    {
        tprofiler p(file);
        // The store was opened while nothing had this name, so the obstacle appears only between
        // loading and saving.
        p.WriteInteger("x", 1);
        // A folder in the way of the settings file makes the rename fail.
        ASSERT_TRUE(platform::CreateDirectory(file));
        WriteFile(file + "/keep", "x");
        EXPECT_THROW(p.Save(), platform::EInOutError);
        EXPECT_FALSE(platform::FileExists(file + ".tmp"));
        // A failed save must leave the store marked as modified. That is why the destructor tries
        // once more and prints its message.
        EXPECT_TRUE(p.Modified());
        testing::internal::CaptureStderr();
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("settings not saved"), std::string::npos);
}

// A settings file that is a link stays a link: the save replaces the link's target (through a chain
// of links, relative or absolute) and keeps the target's mode; a new file gets the usual mode.
TEST(Settings, SavingThroughALinkReplacesItsTargetAndKeepsTheMode) {
    const std::string dir = ScratchFolder() + "linked/";
    ASSERT_TRUE(platform::CreateDirectory(dir));
    ASSERT_TRUE(platform::CreateDirectory(dir + "real"));
    const std::string target = dir + "real/settings.ini";
    WriteFile(target, "seed,24\r\n");
    // 0600 differs from what a new file gets under a common umask, so a replacement that lost the
    // old mode would be noticed.
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    // A relative target counts from the link's own folder, not from the working directory. The
    // second link is absolute and points at the first, so resolving has to take two steps.
    ASSERT_EQ(symlink("real/settings.ini", (dir + "middle.ini").c_str()), 0);
    ASSERT_EQ(symlink((dir + "middle.ini").c_str(), (dir + "valmorine.ini").c_str()), 0);
    {
        tprofiler p(dir + "valmorine.ini");
        EXPECT_EQ(p.ReadInteger("seed", 0), 24);
        p.WriteInteger("seed", 5);
    }
    struct stat st{};
    // lstat describes the link itself; stat would follow it and could not show whether the link
    // was replaced by a plain file.
    ASSERT_EQ(lstat((dir + "valmorine.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is kept";
    ASSERT_EQ(lstat((dir + "middle.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(lstat(target.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadFile(target), "seed,5\r\n");
    // No temporary file may remain, neither beside the real target nor beside the link.
    EXPECT_FALSE(platform::FileExists(target + ".tmp"));
    EXPECT_FALSE(platform::FileExists(dir + "valmorine.ini.tmp"));

    // A plain file keeps its mode too; a new one is made as any new file is.
    const std::string plain = dir + "plain.ini";
    WriteFile(plain, "a,1\r\n");
    ASSERT_EQ(chmod(plain.c_str(), 0640), 0);
    { tprofiler(plain).WriteInteger("a", 2); }
    ASSERT_EQ(stat(plain.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The mask can only be read by setting a new one, so it is set to 0 and put back at once,
    // before the new file is made.
    const mode_t mask = umask(0);
    umask(mask);
    { tprofiler(dir + "new.ini").WriteInteger("a", 3); }
    ASSERT_EQ(stat((dir + "new.ini").c_str(), &st), 0);
    // With a mask of 022, for example, the expected mode is 0644.
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}
