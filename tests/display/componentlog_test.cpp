/*
 * Runs the component log in a temporary folder made for each test and set as the executable's
 * folder, where the log's relative name lands. The tests set the log's switches, then compare the
 * whole file, the line counter and the returned or thrown result. Where a non-zero code is checked
 * in this process, Halt is off or Raise throws first, since halting would end the test program.
 */
#include "display/componentlog.h"

#include "platform/win32/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ComponentLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/componentlogXXXXXX";
        // mkdtemp replaces the X characters in place, so dir must be a writable array.
        ASSERT_NE(mkdtemp(dir), nullptr);
        folder = dir;
        platform::SetExeFolder(folder);
    }
    void TearDown() override {
        // The file goes first because rmdir removes only an empty folder.
        std::remove((folder + "/test.debug").c_str());
        rmdir(folder.c_str());
        platform::SetExeFolder("");
    }
    std::string folder;
};
} // namespace

TEST_F(ComponentLogTest, FirstLineOfARunTruncatesAndLinesAreNumbered) {
    {
        std::ofstream old(folder + "/test.debug");
        old << "an older run\n";
    }
    tcomponentlog log("test.debug");
    log.Halt = false;
    log.DebugLog("nothing while the log is off");
    EXPECT_EQ(log.Counter(), 0);
    // The older file survives construction and suppressed lines; the first line really written
    // replaces it.
    EXPECT_EQ(ReadAll(folder + "/test.debug"), "an older run\n");
    log.Log = true;
    log.DebugLog("一行目");
    log.DebugLog("second");
    EXPECT_EQ(ReadAll(folder + "/test.debug"), "debug#00001 ... 一行目\ndebug#00002 ... second\n");
    // Five digits are a minimum, so a longer number is not cut.
    EXPECT_EQ(tcomponentlog::FormatLine(123456, "x"), "debug#123456 ... x");
}

TEST_F(ComponentLogTest, CheckResultAppendsTheCodeInLowerCaseHex) {
    tcomponentlog log("test.debug");
    log.Halt = false;
    log.Log = true;
    EXPECT_EQ(log.CheckResult(0, "passes"), 0);
    EXPECT_EQ(log.Counter(), 0);
    // As an int32 this code is negative, yet it must print as eight hex digits without a sign.
    EXPECT_EQ(log.CheckResult(static_cast<std::int32_t>(0x8878000Au), "failed"), static_cast<std::int32_t>(0x8878000Au));
    // Positive codes count as failures too; only 0 passes without a line.
    EXPECT_EQ(log.CheckResult(1, "one"), 1);
    EXPECT_EQ(ReadAll(folder + "/test.debug"),
              "debug#00001 ... failed(Error Code(8878000a))\ndebug#00002 ... one(Error Code(1))\n");
}

TEST_F(ComponentLogTest, DetailedLinesNeedBothSwitches) {
    tcomponentlog log("test.debug");
    log.Log = true;
    log.DetailedLog("hidden");
    EXPECT_EQ(log.Counter(), 0);
    log.Detailed = true;
    log.DetailedLog("shown");
    EXPECT_EQ(log.Counter(), 1);
}

TEST_F(ComponentLogTest, ExceptSwitchRaisesAfterWritingAndBeforeHalting) {
    tcomponentlog log("test.debug");
    log.Log = true;
    log.Halt = true;
    log.Except = true;
    // Halt is on as well, so if halting came before this call the process would end and the catch
    // below would not be reached.
    log.Raise = [](const std::string& m) { throw std::runtime_error(m); };
    try {
        log.CheckResult(5, "raised");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "raised(Error Code(5))");
    }
    EXPECT_EQ(ReadAll(folder + "/test.debug"), "debug#00001 ... raised(Error Code(5))\n");
}

TEST_F(ComponentLogTest, HaltSwitchEndsTheProgramWithTheReasonOnStderr) {
    // The statement runs in a child process. Halt is not set here, so the test also relies on it
    // being on initially, and the code 0x10 must print as 10.
    EXPECT_EXIT(
        {
            tcomponentlog log("test.debug");
            log.CheckResult(0x10, "halted");
        },
        ::testing::ExitedWithCode(1), "test.debug: halted\\(Error Code\\(10\\)\\)");
}
