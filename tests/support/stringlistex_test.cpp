/*
 * Fixes how the string list splits, joins, grows, fails and goes through files and streams. The
 * ways of loading don't share one rule: SetText ends a line at CR, LF or CRLF, while files end one
 * at LF or CRLF and keep a lone CR. Empty input differs as well, giving one empty item from
 * SetText but none from comma text, files or streams. Most tests load or edit a list and compare
 * its items as a vector.
 */
#include "support/stringlistex.h"

#include "platform/win32/exceptions.h"
#include "platform/win32/streams.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Get returns an empty string for a bad index instead of raising, so the loop must stop at Count
// by itself.
std::vector<std::string> Items(const tstringlistex& list) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
    return out;
}
using V = std::vector<std::string>;
} // namespace

TEST(StringList, SetTextSplitsLines) {
    // A line end closes an item and opens no new one at the end of the text, so "a\r\n" is one
    // item. LF followed by CR counts as two ends, which puts an empty item between a and b. A NUL
    // ends the text; those cases pass a length because a plain literal would be cut there.
    struct Case { std::string text; V items; } cases[] = {
        {"", {""}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\r\n", {"a"}},
        {"a\rb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {std::string("a\0b", 3), {"a"}},
        {std::string("\0", 1), {""}},
        {"\r\n", {""}},
        {"x\r\ny", {"x", "y"}},
    };
    for (const Case& c : cases) {
        tstringlistex list;
        list.SetText(c.text);
        EXPECT_EQ(Items(list), c.items) << testing::PrintToString(c.text);
        EXPECT_EQ(list.Capacity(), list.Count()) << "trimmed after the load";
    }
}

TEST(StringList, GetTextEndsEveryItemWithCrLf) {
    tstringlistex list;
    // An empty list gives empty text, which SetText would read back as one empty item, so that
    // round trip does not hold.
    EXPECT_EQ(list.GetText(), "");
    list.Add("a");
    list.Add("");
    list.Add("b");
    EXPECT_EQ(list.GetText(), "a\r\n\r\nb\r\n");
}

TEST(StringList, CommaText) {
    tstringlistex list;
    for (const char* s : {"x y", "z", ""}) list.Add(s);
    // The item with a blank is quoted. The last, empty item leaves just the closing comma, and
    // loading that same text below gives two items, not three.
    EXPECT_EQ(list.GetCommaText(), "\"x y\",z,");

    // A quote inside an unquoted item ends the item but opens no quoted one, so the comma after b
    // still splits in a"b,c.
    struct Case { std::string text; V items; } cases[] = {
        {"\"x y\",z,", {"x y", "z"}},
        {"a,,b", {"a", "", "b"}},
        {"a,b,", {"a", "b"}},
        {"\"a, b\",c", {"a, b", "c"}},
        {"\"a,b", {"a,b"}}, // an unclosed quote runs to the end
        {"a\"b,c", {"a", "b", "c"}},
        {"a\rb", {"a", "b"}},
        {"", {}},
    };
    // The list is reused, so SetCommaText must replace the old items, not add to them.
    for (const Case& c : cases) {
        list.SetCommaText(c.text);
        EXPECT_EQ(Items(list), c.items) << c.text;
    }
    tstringlistex empty;
    EXPECT_EQ(empty.GetCommaText(), "");
}

TEST(StringList, IndexErrorsRaiseAndLeaveTheListAlone) {
    tstringlistex list;
    list.Add("a");
    list.Add("b");
    EXPECT_EQ(list.Get(-1), "");
    EXPECT_EQ(list.Get(2), "");
    EXPECT_THROW(list.Delete(2), platform::Exception);
    EXPECT_THROW(list.Delete(-1), platform::Exception);
    EXPECT_THROW(list.Insert(3, "x"), platform::Exception);
    EXPECT_THROW(list.Insert(-1, "x"), platform::Exception);
    EXPECT_THROW(list.SetCapacity(1), platform::Exception);
    EXPECT_THROW(list.SetCapacity(tstringlistex::MaxCapacity + 1), platform::Exception);
    EXPECT_THROW(list.SetCount(-1), platform::Exception);
    EXPECT_EQ(Items(list), (V{"a", "b"}));
    // 32 is the first growth step; the refused calls changed neither the items nor the room for
    // them.
    EXPECT_EQ(list.Capacity(), 32);
    try {
        list.Delete(5);
    } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(), "") << "errors carry an empty message";
    }

    // Insert accepts 0 up to and including Count. The list goes a b c, then first a b c, and
    // Delete(1) removes a.
    list.Insert(2, "c"); // at Count: appends
    list.Insert(0, "first");
    list.Delete(1);
    EXPECT_EQ(Items(list), (V{"first", "b", "c"}));
}

TEST(StringList, CapacityGrowsInStepsOf32) {
    tstringlistex list;
    EXPECT_EQ(list.Capacity(), 0);
    list.Clear(); // nothing to free
    EXPECT_EQ(list.Capacity(), 0);
    for (int i = 0; i < 33; ++i) EXPECT_EQ(list.Add(std::to_string(i)), i);
    // The 33rd item needs a second step of 32.
    EXPECT_EQ(list.Capacity(), 64);
    list.SetCount(40);
    EXPECT_EQ(list.Count(), 40);
    EXPECT_EQ(list.Get(39), "");
    // A count beyond the capacity sets it to exactly 70, not to the next step of 96. Lowering the
    // count keeps the room; Clear gives it back.
    list.SetCount(70);
    EXPECT_EQ(list.Capacity(), 70);
    list.SetCount(2);
    EXPECT_EQ(Items(list), (V{"0", "1"}));
    EXPECT_EQ(list.Capacity(), 70);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
}

TEST(StringList, SearchAssignAndAddStrings) {
    tstringlistex a, b;
    a.Add("Seed");
    a.Add("seed");
    EXPECT_EQ(a.IndexOf("seed"), 1);
    EXPECT_EQ(a.IndexOf("SEED"), -1);
    b.Add("old");
    b.Assign(a);
    EXPECT_EQ(Items(b), (V{"Seed", "seed"}));
    b.AddStrings(a);
    EXPECT_EQ(b.Count(), 4);
    // The list is read while it grows, so just the two items present at the start may be copied.
    a.AddStrings(a);
    EXPECT_EQ(Items(a), (V{"Seed", "seed", "Seed", "seed"}));
    a.Assign(a);
    EXPECT_EQ(a.Count(), 4) << "assigning a list to itself keeps it";
}

TEST(StringList, FilesReadCrLfAndLfAndKeepALoneCr) {
    const std::string dir = ScratchFolder();
    struct Case { std::string bytes; V items; } cases[] = {
        {"a\r\nb\nc", {"a", "b", "c"}},
        {"a\rb\n", {"a\rb"}},
        {"a\n\n", {"a", ""}},
        {"", {}},
        {"one\r", {"one\r"}},
    };
    for (const Case& c : cases) {
        WriteFile(dir + "f.txt", c.bytes);
        tstringlistex list;
        // Shows that loading replaces what the list held, even when the file is empty.
        list.Add("stale");
        list.LoadFromFile(dir + "f.txt");
        EXPECT_EQ(Items(list), c.items) << testing::PrintToString(c.bytes);
        EXPECT_EQ(list.Capacity(), list.Count());
    }

    // Long files cross the read buffer.
    std::string big;
    for (int i = 0; i < 5000; ++i) big += "line " + std::to_string(i) + "\r\n";
    WriteFile(dir + "big.txt", big);
    tstringlistex list;
    list.LoadFromFile(dir + "big.txt");
    ASSERT_EQ(list.Count(), 5000);
    EXPECT_EQ(list.Get(4999), "line 4999");

    // The list still holds 5000 items here, so the missing file has to clear them.
    list.LoadFromFile(dir + "missing.txt");
    EXPECT_EQ(list.Count(), 0) << "a missing file gives an empty list, no error";

    tstringlistex out;
    out.Add("k,v");
    out.Add("");
    out.SaveToFile(dir + "out.txt");
    EXPECT_EQ(ReadFile(dir + "out.txt"), "k,v\r\n\r\n");
    // Saving raises an error where loading stays silent.
    EXPECT_THROW(out.SaveToFile(dir + "nofolder/out.txt"), platform::EInOutError);
}

TEST(StringList, Streams) {
    tstringlistex list;
    list.Add("a");
    list.Add("b");
    platform::TMemoryStream stream;
    stream.WriteBuffer("xy", 2);
    list.SaveToStream(stream);
    // Two bytes of "xy" and six of "a\r\nb\r\n": the text goes in at the current position, with no
    // length before it.
    EXPECT_EQ(stream.Size(), 8);

    tstringlistex back;
    // Loading reads from the position to the end, so the two leading bytes are skipped and a
    // second load finds nothing.
    stream.SetPosition(2);
    back.LoadFromStream(stream);
    EXPECT_EQ(Items(back), (V{"a", "b"}));

    back.LoadFromStream(stream); // nothing left
    EXPECT_EQ(back.Count(), 0);
}
