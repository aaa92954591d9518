/*
 * Checks how a menu selector moves its cursor over a list of items. Add appends items, and Next
 * and Prev go to the nearest enabled item in their direction, wrapping at both ends. The cursor
 * starts at -1, where CurrentValue reads 0. Several tests write Cursor directly, on a disabled
 * item or past the end, and then take a step.
 */
#include "shell/selector.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The chapter menu as the start-up fills it.
void FillChapters(tselector& s) {
    // Index and value part after the first item: Chapter 2 is index 1 with value 2, Chapter 00 is
    // index 6 with value 10. The enabled indexes are 1, 4, 5 and 6.
    s.Add("Operation VALMORINE", false, 0);
    s.Add("Chapter 2", true, 2);
    s.Add("Chapter 4", false, 4);
    s.Add("Chapter 6", false, 6);
    s.Add("Chapter 8", true, 8);
    s.Add("Chapter 9", true, 9);
    s.Add("Chapter 00", true, 10);
}

} // namespace

TEST(Selector, ItemsKeepTheirValuesInTheOrderAdded) {
    tselector s;
    EXPECT_EQ(s.Cursor, -1);
    EXPECT_EQ(s.CurrentValue(), 0);
    tselectorelement& e = s.Add("Chapter 9", true, 9);
    EXPECT_EQ(e.Caption, "Chapter 9");
    EXPECT_EQ(e.Enabled, 1);
    EXPECT_EQ(e.Value, 9);
    EXPECT_EQ(s.Add("Chapter 4", false, 4).Enabled, 0);
    ASSERT_EQ(s.Count(), 2);
    EXPECT_EQ(s.Items[1]->Value, 4);
}

TEST(Selector, NextAndPrevSkipDisabledItemsAndWrap) {
    struct Case {
        const char* what;
        int from;
        bool next;
        std::vector<int> cursors; // after each step
        std::vector<int> values;
    };
    const Case cases[] = {
        {"first Next after construction", -1, true, {1}, {2}},
        {"down through the chapters and round past item 0", 1, true, {4, 5, 6, 1, 4}, {8, 9, 10, 2, 8}},
        {"up from Chapter 2 wraps to Chapter 00", 1, false, {6, 5, 4, 1, 6}, {10, 9, 8, 2, 10}},
        {"Prev from construction", -1, false, {6}, {10}},
        {"from a disabled item", 2, true, {4}, {8}},
        {"Prev from a disabled item", 3, false, {1}, {2}},
    };
    for (const Case& c : cases) {
        tselector s;
        FillChapters(s);
        s.Cursor = c.from;
        for (std::size_t i = 0; i < c.cursors.size(); ++i) {
            c.next ? s.Next() : s.Prev();
            EXPECT_EQ(s.Cursor, c.cursors[i]) << c.what << " step " << i;
            EXPECT_EQ(s.CurrentValue(), c.values[i]) << c.what << " step " << i;
            EXPECT_TRUE(s.Items[static_cast<std::size_t>(s.Cursor)]->Enabled) << c.what;
        }
    }
}

TEST(Selector, OneEnabledItemHoldsTheCursorAndNoneLeavesItAlone) {
    tselector one;
    one.Add("a", false, 1);
    one.Add("b", true, 2);
    one.Add("c", false, 3);
    // Next from 1 has to pass 2 and 0 and come back to 1.
    for (int i = 0; i < 3; ++i) {
        one.Next();
        EXPECT_EQ(one.Cursor, 1);
        one.Prev();
        EXPECT_EQ(one.Cursor, 1);
    }

    tselector none;
    none.Next();
    EXPECT_EQ(none.Cursor, -1);
    none.Add("a", false, 1);
    none.Add("b", false, 2);
    none.Next();
    none.Prev();
    EXPECT_EQ(none.Cursor, -1);
    EXPECT_EQ(none.CurrentValue(), 0);
}

TEST(Selector, ACursorBeyondTheItemsComesBackInside) {
    tselector s;
    FillChapters(s);
    // The last index is 6, so from 40 Prev lands on the last enabled item and Next on the first,
    // which is 1 because item 0 is disabled.
    s.Cursor = 40;
    s.Prev();
    EXPECT_EQ(s.Cursor, 6);
    s.Cursor = 40;
    s.Next();
    EXPECT_EQ(s.Cursor, 1);
}
