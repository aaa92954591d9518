/*
 * Runs the settings tool inside the test program, with typed input from a string and both outputs
 * captured. Each test gets a new temporary folder as the program folder, so it starts without a
 * settings file. Results are judged by the return code (0 done, 1 failed, 2 bad options), the
 * captured text and the file on disk.
 */
#include "tools/config.h"

#include "platform/win32/files.h"
#include "support/profiler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {
class ConfigTool : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/valmorine_config_XXXXXX";
        const char* dir = mkdtemp(tmpl);
        ASSERT_NE(dir, nullptr);
        // RunConfig appends the file name directly, so the slash is needed.
        folder_ = std::string(dir) + "/";
        platform::SetExeFolder(folder_);
    }
    // The folder setting is global and outlives the fixture, so it is reset for the tests that
    // follow.
    void TearDown() override { platform::SetExeFolder(""); }

    // Clears both outputs first, so the checks see the latest call alone. With nothing typed, the
    // first read meets the end of input.
    int Run(std::vector<std::string> args, const std::string& typed = "") {
        std::istringstream in(typed);
        out_.str("");
        err_.str("");
        return RunConfig(args, in, out_, err_);
    }
    std::string File() const {
        // Binary mode keeps the bytes as stored, so before and after can be compared exactly. A
        // missing file reads as an empty string.
        std::ifstream f(folder_ + "valmorine.ini", std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::string Read(const std::string& key) const {
        // Opens the file afresh, so the answer is what was saved. The fallback tells a missing key
        // from one stored empty.
        tprofiler p(folder_ + "valmorine.ini");
        return p.ReadString(key, "(none)");
    }

    std::string folder_;
    std::ostringstream out_, err_;
};
} // namespace

TEST_F(ConfigTool, EnsureNameAsksWhenNoneIsStored) {
    // The empty and the blank line are refused and asked again; the third is accepted without its
    // trailing blanks.
    EXPECT_EQ(Run({"--ensure-name"}, "\n   \nAce Pilot  \n"), 0) << err_.str();
    EXPECT_EQ(Read("scorename"), "Ace Pilot");
    EXPECT_NE(out_.str().find("Score name: "), std::string::npos);

    // A stored name: nothing asked, nothing written.
    const std::string before = File();
    EXPECT_EQ(Run({"--ensure-name"}, "ignored\n"), 0);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(File(), before);

    // --name replaces it.
    EXPECT_EQ(Run({"--ensure-name", "--name", "Bob"}), 0);
    EXPECT_EQ(Read("scorename"), "Bob");
}

TEST_F(ConfigTool, EnsureNameFailsWithoutAnAnswer) {
    EXPECT_EQ(Run({"--ensure-name"}, ""), 1);
    EXPECT_NE(err_.str().find("no score name"), std::string::npos);
    // No setting had changed, so the failed run must not create the file.
    EXPECT_FALSE(platform::FileExists(folder_ + "valmorine.ini"));
    std::ofstream(folder_ + "valmorine.ini") << "scorename,\r\n"; // an empty value counts as none
    EXPECT_EQ(Run({"--ensure-name"}, "Zed\n"), 0);
    EXPECT_EQ(Read("scorename"), "Zed");
}

TEST_F(ConfigTool, SetsTheOtherKeysAndKeepsTheRest) {
    std::ofstream(folder_ + "valmorine.ini") << "// mine\r\nscorename,Amy\r\nextra,1\r\n";
    // Covers both ways of giving a value, a negative number after a blank, and hexadecimal: $0F is
    // stored as 15.
    EXPECT_EQ(Run({"--windowmode", "0", "--bitdepth=32", "--seed", "-7", "--shot", "3", "--neutralcheck", "1",
                   "--bladeray", "$0F"}),
              0)
        << err_.str();
    // The fallbacks differ from the expected values, so a key that was not written fails the
    // check.
    tprofiler p(folder_ + "valmorine.ini");
    EXPECT_EQ(p.ReadInteger("windowmode", 1), 0);
    EXPECT_EQ(p.ReadInteger("bitdepth", 16), 32);
    EXPECT_EQ(p.ReadInteger("seed", 24), -7);
    EXPECT_EQ(p.ReadInteger("shot", 0), 3);
    EXPECT_EQ(p.ReadInteger("bladeray", 11), 15);
    EXPECT_TRUE(p.ReadBool("neutralcheck", false));
    EXPECT_EQ(p.ReadString("scorename", ""), "Amy");
    EXPECT_EQ(p.ReadString("extra", ""), "1");

    // Setting what is already stored rewrites nothing.
    const std::string before = File();
    EXPECT_EQ(Run({"--windowmode", "0"}), 0);
    EXPECT_EQ(File(), before);
}

TEST_F(ConfigTool, RefusesBadOptionsAndWritesNothing) {
    // 24 lies between 16 and 32 but is neither. The name with a line break would otherwise put a
    // second setting into the file. Help also returns 2, with its text on the error stream.
    const std::vector<std::vector<std::string>> cases = {
        {"--shot", "16"},  {"--shot", "-1"},   {"--bitdepth", "24"}, {"--windowmode", "2"},
        {"--seed", "x"},   {"--seed", "5 "},   {"--level", "2"},     {"--seed"},
        {"--name", ""},    {"--name", "a\nseed,0"}, {"--name", "tab\there"}, {"--bogus", "1"},
        {"--show=1"},      {"--help"},
    };
    for (const auto& args : cases) {
        EXPECT_EQ(Run(args), 2) << testing::PrintToString(args);
        EXPECT_FALSE(err_.str().empty());
    }
    EXPECT_FALSE(platform::FileExists(folder_ + "valmorine.ini"));

    // The usage names every option whole, its help after a space, however long the name.
    Run({"--help"});
    for (const char* line : {"  --snapshotcounter N number of the next snapshot file", "  --shot N        button"})
        EXPECT_NE(err_.str().find(line), std::string::npos) << line << "\n" << err_.str();
}

TEST_F(ConfigTool, ShowPrintsValuesAndDefaults) {
    // The level is not a number, so the listing must fall back to the default and say so.
    std::ofstream(folder_ + "valmorine.ini") << "scorename,Kay\r\nseed,99\r\nlevel,abc\r\n";
    EXPECT_EQ(Run({"--show"}), 0);
    const std::string text = out_.str();
    EXPECT_NE(text.find("scorename        Kay\n"), std::string::npos) << text;
    EXPECT_NE(text.find("seed             99\n"), std::string::npos) << text;
    EXPECT_NE(text.find("level            1 (default)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("windowmode       1 (default)\n"), std::string::npos) << text;
    EXPECT_NE(text.find(folder_ + "valmorine.ini"), std::string::npos);

    EXPECT_EQ(Run({}), 0) << "no options shows the settings";
    EXPECT_EQ(out_.str(), text);
}
