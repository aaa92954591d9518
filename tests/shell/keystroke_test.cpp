/*
 * Checks that recorded input frames play back in order, that they pass through a replay file
 * unchanged, and that a refused file changes nothing. The file tests build a sample recording,
 * turn it into bytes with Serialize or SaveToFile, often patch a field at a fixed offset, and load
 * the result through Loaded::From. The offsets rest on one layout: a 183-byte header whose last
 * four bytes are the frame count, then 24 bytes a frame. The files live in a scratch folder that
 * the fixture empties after each test.
 */
#include "shell/keystroke.h"

#include "tests/shell/replaykit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <climits>
#include <cstring>
#include <functional>

using namespace replaykit;

namespace {

// The out values of a load, with the values they hold before it.
struct Loaded {
    // The name, seed and scene differ from the PILOT, 24 and 8 of the sample header, and no two
    // buttons are alike, so a load that writes them before it refuses the file shows up in the
    // comparison.
    std::string scoreName = "before";
    std::int32_t gameSeed = -7, scene = -3, level = 1;
    ButtonConfig buttons{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4};
    std::uint8_t assist = 0, neutral = 1, bladeOnly = 0;

    // The default 200 is the version the sample files carry at offset 0. The mismatch test patches
    // the file to 199 instead of passing another number here.
    bool From(tkeystrokes& r, const std::string& file, std::int32_t version = 200) {
        return r.LoadFromFile(version, file, scoreName, gameSeed, scene, level, buttons, assist, neutral, bladeOnly);
    }
    // The buttons are compared as raw bytes, so a field added to ButtonConfig is covered without a
    // change here, but one that brings padding could make equal values differ.
    bool operator==(const Loaded& o) const {
        return scoreName == o.scoreName && gameSeed == o.gameSeed && scene == o.scene && level == o.level &&
               std::memcmp(&buttons, &o.buttons, sizeof buttons) == 0 && assist == o.assist &&
               neutral == o.neutral && bladeOnly == o.bladeOnly;
    }
};

class ReplayFile : public ::testing::Test {
protected:
    // The emptied folder matters to the test that counts the files after two saves. remove_all
    // takes directories too, and one test makes one.
    void TearDown() override {
        for (const auto& e : std::filesystem::directory_iterator(Scratch())) std::filesystem::remove_all(e.path());
    }
    // Plain joining, so Scratch() has to end in a separator; otherwise the files would land beside
    // the folder that TearDown clears.
    std::string Path(const std::string& name) { return Scratch() + name; }
    // A valid file of n frames.
    Bytes Valid(int n, const treplayheader& h = SampleHeader()) { return SampleFrames(n).Serialize(h); }
};

} // namespace

TEST(Recorder, NextGivesTheFramesInOrderThenTheBlankFrameWithoutMovingTheCursor) {
    tkeystrokes r;
    std::array<bool, 16> b{};
    // Both ends of the button array are set, so a shifted or reversed copy in AddFrame fails at
    // index 0, 1 or 15.
    b[0] = b[15] = true;
    r.AddFrame(-1, 1, b);
    tkeystroke second;
    second.X = 1;
    second.ButtonStates[7] = 1;
    r.Add(second);
    ASSERT_EQ(r.Count(), 2);

    const tkeystroke& f0 = r.Next();
    EXPECT_EQ(f0.X, -1);
    EXPECT_EQ(f0.Y, 1);
    EXPECT_EQ(f0.ButtonStates[0], 1);
    EXPECT_EQ(f0.ButtonStates[1], 0);
    EXPECT_EQ(f0.ButtonStates[15], 1);
    EXPECT_EQ(r.Next().ButtonStates[7], 1);
    // Past the end, Next hands out the BlankFrame member itself, hence the comparison of
    // addresses. The cursor has to stay at 2, the frame count, however often it is called.
    for (int i = 0; i < 3; ++i) {
        const tkeystroke& blank = r.Next();
        EXPECT_EQ(&blank, &r.BlankFrame);
        EXPECT_EQ(blank.X, 0);
        EXPECT_EQ(blank.Y, 0);
        for (std::uint8_t s : blank.ButtonStates) EXPECT_EQ(s, 0);
        EXPECT_EQ(r.Cursor, 2);
    }
    r.Rewind();
    EXPECT_EQ(r.Next().X, -1);
    // The cursor stands at 1 here, behind the first frame, so Next after Clear must cope with a
    // cursor that has no frame to point at.
    r.Clear();
    EXPECT_EQ(r.Count(), 0);
    EXPECT_EQ(&r.Next(), &r.BlankFrame);
}

TEST_F(ReplayFile, HeaderFieldsSitAtTheirOffsets) {
    tkeystrokes r = SampleFrames(5);
    ASSERT_TRUE(r.SaveToFile(Path("replay18.dat"), SampleHeader()));
    const Bytes b = ReadFile(Path("replay18.dat"));
    // 183 + 5 * 24 = 303 bytes. An exact size also shows that nothing is padded between the header
    // and the frames or after them.
    ASSERT_EQ(b.size(), 183u + 5u * 24u);
    EXPECT_EQ(Int(b, 0), 200);
    EXPECT_EQ(Text(b, 4, 32), "0123456789abcdef0123456789abcdef");
    // MD5 of "1234567" "321" "PILOT" "45" "35400" "1" "0" "1".
    EXPECT_EQ(Text(b, 36, 32), "9b51fd1461cf9ee2e101c69301270e14");
    EXPECT_EQ(Text(b, 68, 16), "PILOT           ");
    EXPECT_EQ(Int(b, 84), 24);
    EXPECT_EQ(Int(b, 88), 8);
    EXPECT_EQ(Int(b, 92), 1234567);
    EXPECT_EQ(Int(b, 96), 1);
    EXPECT_EQ(Int(b, 100), 321);
    EXPECT_EQ(Int(b, 104), 45);
    EXPECT_EQ(Int(b, 108), 6);
    EXPECT_EQ(Int(b, 112), 7);
    EXPECT_EQ(Int(b, 116), 3);
    EXPECT_EQ(Int(b, 120), 35400);
    EXPECT_EQ(b[124], 1);
    EXPECT_EQ(b[125], 0);
    // The buttons in file order, four bytes each from 126 to 173. Entry 7, for example, sits at
    // 126 + 28 = 154 and holds 5.
    const std::int32_t buttons[12] = {0, 1, 2, 8, 9, 3, 4, 5, 6, 10, 11, 12};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Int(b, 126 + 4 * static_cast<std::size_t>(i)), buttons[i]) << i;
    EXPECT_EQ(Int(b, 174), 1);
    EXPECT_EQ(b[178], 1);
    // The count follows a single byte, so it starts at the odd offset 179 and ends right before
    // the first frame at 183. The fields are packed, and a struct written with its natural
    // alignment would not match.
    EXPECT_EQ(Int(b, 179), 5);
    for (int i = 0; i < 5; ++i) {
        // A frame is X, Y and sixteen button bytes: 4 + 4 + 16 = 24. Frame 3 starts at 183 + 72 =
        // 255 with X = 3 % 3 - 1 = -1 and Y = 1 % 3 - 1 = 0, and its buttons 0, 3, 6, 9, 12 and 15
        // are down.
        const std::size_t at = 183 + 24 * static_cast<std::size_t>(i);
        EXPECT_EQ(Int(b, at), i % 3 - 1);
        EXPECT_EQ(Int(b, at + 4), (i / 3) % 3 - 1);
        for (int k = 0; k < 16; ++k) EXPECT_EQ(b[at + 8 + static_cast<std::size_t>(k)], (i + k) % 3 == 0 ? 1 : 0);
    }
}

TEST_F(ReplayFile, ALoadedFileIsWrittenBackByteForByte) {
    const treplayheader h = SampleHeader();
    ASSERT_TRUE(SampleFrames(300).SaveToFile(Path("a.dat"), h));
    tkeystrokes r;
    // A cursor in the middle shows that loading and saving take the frames from the first one,
    // wherever playback stood.
    r.Cursor = 17;
    Loaded out;
    ASSERT_TRUE(out.From(r, Path("a.dat")));
    EXPECT_EQ(out.scoreName, "PILOT");
    EXPECT_EQ(out.gameSeed, 24);
    EXPECT_EQ(out.scene, 8);
    EXPECT_EQ(out.level, 1);
    EXPECT_EQ(std::memcmp(&out.buttons, &h.Buttons, sizeof h.Buttons), 0);
    EXPECT_EQ(out.assist, 1);
    EXPECT_EQ(out.neutral, 1);
    EXPECT_EQ(out.bladeOnly, 1);
    EXPECT_EQ(r.Count(), 300);

    // A load gives back only eight header values. The score and the other result fields are taken
    // from h, since without them the second file could not equal the first.
    treplayheader back = h;
    back.ScoreName = out.scoreName;
    back.GameSeed = out.gameSeed;
    back.Scene = out.scene;
    back.Level = out.level;
    back.Buttons = out.buttons;
    back.AssistMode = out.assist;
    back.NeutralCheck = out.neutral;
    back.BladeOnly = out.bladeOnly;
    ASSERT_TRUE(r.SaveToFile(Path("b.dat"), back));
    EXPECT_EQ(ReadFile(Path("a.dat")), ReadFile(Path("b.dat")));
}

TEST_F(ReplayFile, ScoreNamesAreCutToSixteenBytesPaddedAndTrimmedOnLoad) {
    struct Case {
        std::string name;   // as the game holds it (UTF-8)
        std::string field;  // the 16 header bytes
        std::string loaded; // the name a load gives
    };
    // The cut counts Shift-JIS bytes, not characters or UTF-8 bytes. Fifteen letters and one
    // double-byte character make 17 bytes, so that character is dropped whole and a blank fills
    // byte 16. Blanks at either end are lost on load while inner ones stay, so "  A B " comes back
    // as "A B".
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {"ABC", "ABC             ", "ABC"},
        {"", std::string(16, ' '), ""},
        {"  A B ", "  A B           ", "A B"},
        // Shift-JIS on file: three double-byte characters.
        {"テスト", "\x83\x65\x83\x58\x83\x67" + std::string(10, ' '), "テスト"},
        // Never half a character: the 16th byte would be a lead byte.
        {"ABCDEFGHIJKLMNOテ", "ABCDEFGHIJKLMNO ", "ABCDEFGHIJKLMNO"},
    };
    for (const Case& c : cases) {
        treplayheader h = SampleHeader();
        h.ScoreName = c.name;
        ASSERT_TRUE(SampleFrames(1).SaveToFile(Path("n.dat"), h));
        const Bytes b = ReadFile(Path("n.dat"));
        EXPECT_EQ(Text(b, 68, 16), c.field) << c.name;
        tkeystrokes r;
        Loaded out;
        ASSERT_TRUE(out.From(r, Path("n.dat")));
        EXPECT_EQ(out.scoreName, c.loaded) << c.name;
    }
}

TEST_F(ReplayFile, TheResultDigestTakesTheWholeName) {
    treplayheader h = SampleHeader();
    h.ScoreName = "ABCDEFGHIJKLMNOPQRST";
    h.Cleared = 1;
    h.BladeOnly = 0;
    // Read in pieces: 1234567, 321, the uncut 20-letter name, 45, 35400, then 0 for BladeOnly, 1
    // for Cleared and a last 1. The digest input is therefore not limited to the 16 bytes of the
    // name field.
    EXPECT_EQ(ReplayResultText(h), "1234567321ABCDEFGHIJKLMNOPQRST4535400011");
    h.Cleared = 0;
    h.BladeOnly = 1;
    EXPECT_EQ(Text(SampleFrames(0).Serialize(h), 36, 32), "da591568ce0e620a8b22582c1400a418");
}

TEST_F(ReplayFile, HeaderValuesThatTheReaderNormalises) {
    struct Case {
        // The offset to patch. With wide set, the value goes in as a 32-bit integer, otherwise as
        // one byte; a wide write to 124 or 178 would spill into the neighbouring fields.
        std::size_t at;
        bool wide;
        std::int32_t value;
        std::function<void(const Loaded&)> check;
    };
    // The flags are not normalised alike: level 5 and neutral 2 become 0, while the blade-only
    // byte 7 becomes 1. The last two rows show scenes at the edge of the accepted values passing
    // through as they are.
    const Case cases[] = {
        {96, true, 5, [](const Loaded& o) { EXPECT_EQ(o.level, 0); }},
        {96, true, -1, [](const Loaded& o) { EXPECT_EQ(o.level, 0); }},
        {96, true, 0, [](const Loaded& o) { EXPECT_EQ(o.level, 0); }},
        {174, true, 2, [](const Loaded& o) { EXPECT_EQ(o.neutral, 0); }},
        {174, true, 0, [](const Loaded& o) { EXPECT_EQ(o.neutral, 0); }},
        {124, false, 7, [](const Loaded& o) { EXPECT_EQ(o.bladeOnly, 1); }},
        {178, false, 0, [](const Loaded& o) { EXPECT_EQ(o.assist, 0); }},
        {88, true, -1, [](const Loaded& o) { EXPECT_EQ(o.scene, -1); }},
        {88, true, 10, [](const Loaded& o) { EXPECT_EQ(o.scene, 10); }},
    };
    for (const Case& c : cases) {
        Bytes b = Valid(2);
        if (c.wide)
            SetInt(b, c.at, c.value);
        else
            b[c.at] = static_cast<std::uint8_t>(c.value);
        WriteFile(Path("v.dat"), b);
        tkeystrokes r;
        Loaded out;
        ASSERT_TRUE(out.From(r, Path("v.dat"))) << c.at << "=" << c.value;
        c.check(out);
    }
}

TEST_F(ReplayFile, AFileWithoutFramesLoadsAndPlaysBlank) {
    WriteFile(Path("z.dat"), Valid(0));
    // Four frames are present before the load, so a count of 0 afterwards shows that loading
    // replaces the recording instead of adding to it.
    tkeystrokes r = SampleFrames(4);
    Loaded out;
    ASSERT_TRUE(out.From(r, Path("z.dat")));
    EXPECT_EQ(r.Count(), 0);
    r.Rewind();
    EXPECT_EQ(&r.Next(), &r.BlankFrame);
}

TEST_F(ReplayFile, BytesAfterTheCountedFramesAreLeftUnread) {
    Bytes b = Valid(3);
    // The file holds three frames but counts two. The count decides, and the 24 bytes left over
    // are no reason to refuse; a count above the frames present is.
    SetInt(b, 179, 2);
    WriteFile(Path("t.dat"), b);
    tkeystrokes r;
    Loaded out;
    ASSERT_TRUE(out.From(r, Path("t.dat")));
    EXPECT_EQ(r.Count(), 2);
}

// Every refused file leaves the out values and the recorded frames as they were.
TEST_F(ReplayFile, MalformedFilesAreRefusedWithoutAnyChange) {
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
    };
    // The unspoiled file has 183 + 4 * 24 = 279 bytes. A count of 5 needs 303, and INT32_MAX * 24
    // does not fit in 32 bits, so the size check must not be done in that width. The stick rows
    // spoil frames 1 and 3, behind good ones, so the loader may not touch the recording until
    // every frame has been checked.
    const Case cases[] = {
        {"empty file", [](Bytes& b) { b.clear(); }},
        {"three bytes", [](Bytes& b) { b.resize(3); }},
        {"truncated header", [](Bytes& b) { b.resize(182); }},
        {"header cut inside the count", [](Bytes& b) { b.resize(181); }},
        {"negative count", [](Bytes& b) { SetInt(b, 179, -1); }},
        {"most negative count", [](Bytes& b) { SetInt(b, 179, INT32_MIN); }},
        {"huge count", [](Bytes& b) { SetInt(b, 179, INT32_MAX); }},
        {"one frame more than present", [](Bytes& b) { SetInt(b, 179, 5); }},
        {"last frame short", [](Bytes& b) { b.resize(b.size() - 1); }},
        {"scene 0", [](Bytes& b) { SetInt(b, 88, 0); }},
        {"scene of the menu", [](Bytes& b) { SetInt(b, 88, -4); }},
        {"scene of the title", [](Bytes& b) { SetInt(b, 88, -5); }},
        {"scene 3", [](Bytes& b) { SetInt(b, 88, 3); }},
        {"scene 11", [](Bytes& b) { SetInt(b, 88, 11); }},
        {"shot button 16", [](Bytes& b) { SetInt(b, 126, 16); }},
        {"bladeray button -1", [](Bytes& b) { SetInt(b, 126 + 44, -1); }},
        {"reload button 31", [](Bytes& b) { SetInt(b, 126 + 28, 31); }},
        {"stick x 2", [](Bytes& b) { SetInt(b, 183 + 24, 2); }},
        {"stick y -5", [](Bytes& b) { SetInt(b, 183 + 3 * 24 + 4, -5); }},
    };
    for (const Case& c : cases) {
        Bytes b = Valid(4);
        c.spoil(b);
        WriteFile(Path("bad.dat"), b);
        // Seven frames and cursor 3 cannot be mistaken for the four frames of the file or for a
        // cleared recorder.
        tkeystrokes r = SampleFrames(7);
        r.Cursor = 3;
        Loaded out;
        const Loaded before = out;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(out.From(r, Path("bad.dat"))) << c.what;
        // Google Test allows one stderr capture at a time, so the captured text is fetched before
        // the next round starts another.
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("replay file refused"), std::string::npos) << c.what;
        EXPECT_TRUE(out == before) << c.what;
        ASSERT_EQ(r.Count(), 7) << c.what;
        EXPECT_EQ(r.Cursor, 3) << c.what;
        EXPECT_EQ(r.Frames[6].X, SampleFrames(7).Frames[6].X) << c.what;
    }
}

TEST_F(ReplayFile, AMissingFileFailsSilently) {
    tkeystrokes r = SampleFrames(2);
    Loaded out;
    const Loaded before = out;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(out.From(r, Path("none.dat")));
    // A file that is not there is an ordinary case, unlike a malformed one: the result is false,
    // but no message is written.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(out == before);
    EXPECT_EQ(r.Count(), 2);
}

TEST_F(ReplayFile, AnotherVersionShowsTheMessageAndChangesNothing) {
    Bytes b = Valid(2);
    SetInt(b, 0, 199);
    WriteFile(Path("old.dat"), b);
    tkeystrokes r = SampleFrames(3);
    Loaded out;
    const Loaded before = out;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(out.From(r, Path("old.dat")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("リプレイデータ バージョン不一致"), std::string::npos);
    EXPECT_TRUE(out == before);
    EXPECT_EQ(r.Count(), 3);
}

TEST_F(ReplayFile, AFileAboveTheSizeCapIsRefusedUnread) {
    Bytes b = Valid(1);
    WriteFile(Path("big.dat"), b);
    // Widened before the multiplication, so that the cap is not computed in int, where a large
    // frame limit could overflow.
    const auto cap = static_cast<std::uintmax_t>(tkeystrokes::HeaderSize) +
                     static_cast<std::uintmax_t>(tkeystrokes::MaxFrames()) * tkeystrokes::FrameSize;
    // The count in the header still says 1, and bytes after the counted frames are normally
    // ignored, so only the size check can refuse this file.
    std::filesystem::resize_file(Path("big.dat"), cap + tkeystrokes::FrameSize); // sparse
    tkeystrokes r;
    Loaded out;
    const Loaded before = out;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(out.From(r, Path("big.dat")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("too large"), std::string::npos);
    EXPECT_TRUE(out == before);
}

TEST_F(ReplayFile, SavingReplacesTheFileAndLeavesNoTemporary) {
    ASSERT_TRUE(SampleFrames(9).SaveToFile(Path("r.dat"), SampleHeader()));
    // The second recording is shorter on purpose: nine frames take 399 bytes, two take 231, so
    // leftovers of the first save would show in the size.
    ASSERT_TRUE(SampleFrames(2).SaveToFile(Path("r.dat"), SampleHeader()));
    EXPECT_EQ(ReadFile(Path("r.dat")).size(), 183u + 48u);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(Scratch())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(ReplayFile, AFailedSaveReportsFalseAndKeepsTheOldFile) {
    ASSERT_TRUE(SampleFrames(3).SaveToFile(Path("keep.dat"), SampleHeader()));
    const Bytes old = ReadFile(Path("keep.dat"));
    // A directory under the temporary's name makes opening it for writing fail. As the save writes
    // there first, the old file has not been touched when it gives up.
    std::filesystem::create_directory(Path("keep.dat.tmp")); // the temporary cannot be made
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SampleFrames(8).SaveToFile(Path("keep.dat"), SampleHeader()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not written"), std::string::npos);
    EXPECT_EQ(ReadFile(Path("keep.dat")), old);
    // Captured only to keep the message out of the test output; the text is not checked for this
    // second failure, a missing folder.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SampleFrames(8).SaveToFile(Path("nofolder/x.dat"), SampleHeader()));
    testing::internal::GetCapturedStderr();
}

TEST(ReplayFileName, LevelThenSceneInTheExecutablesFolder) {
    platform::SetExeFolder("/games/v/");
    EXPECT_EQ(ReplayFileName(1, 2), "/games/v/replay12.dat");
    EXPECT_EQ(ReplayFileName(0, -1), "/games/v/replay0-1.dat");
    // Level and scene are joined without a separator, so level 1 with scene 10 gives 110, and a
    // negative scene keeps its sign.
    EXPECT_EQ(ReplayFileName(1, 10), "/games/v/replay110.dat");
    // The folder set above outlives the test, so it is taken back for those that follow.
    platform::SetExeFolder("");
}
