// Digit displays: the score pop-up's layout and fade, the battle report's text with its per-cent
// sign and grade letters, and the report text's sound.
#include "sprites/analognumber.h"
#include "sprites/digitalnumber.h"
#include "sprites/spriteindices.h"
#include "tests/sprites/effectdrawkit.h"

namespace {

using effectkit::Drawn;
using effectkit::Moves;

class Numbers : public effectkit::EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so the failure has to
        // be checked here before the pictures are loaded.
        if (HasFatalFailure()) return;
        // The digits 0 to 9 and the per-cent sign on consecutive indices, as start-up loads them.
        // The digit 0 is narrower than the others, so the size used shows.
        digit0 = Picture(9500, 16, 32);
        // A digit's picture is found by adding the digit to the index of 0, so the indices must
        // run without a gap.
        for (int d = 1; d <= 9; ++d) ASSERT_EQ(Picture(9500 + d, 32, 16), digit0 + d);
        ASSERT_EQ(Picture(9510, 64, 64), digit0 + 10);
        // Five different sizes show that each letter is drawn at its own size, unlike the digits,
        // which all take the size of the digit 0.
        const int letterSizes[5][2] = {{16, 16}, {32, 32}, {64, 16}, {16, 64}, {128, 32}};
        for (int i = 0; i < 5; ++i) {
            letters[i] = Picture(9520 + i, letterSizes[i][0], letterSizes[i][1]);
            if (i > 0) {
                ASSERT_EQ(letters[i], letters[0] + i);
            }
        }
        // Both indices are globals that outlive the test, so their values are kept before the test
        // pictures replace them.
        saved = {Sprite171, Sprite267};
        Sprite171 = digit0;
        Sprite267 = letters[0];
        recorder->Clear();
    }
    void TearDown() override {
        Sprite171 = saved[0];
        Sprite267 = saved[1];
        EffectsFixture::TearDown();
    }
    struct Glyph {
        std::int32_t sprite, x, y, width, height;
        bool operator==(const Glyph&) const = default;
    };
    std::vector<Glyph> Glyphs() const {
        std::vector<Glyph> out;
        // Taking 140, the play field's left edge, off the screen x lets the tests list glyphs in
        // the same coordinates they pass to the drawing code.
        for (const Drawn& d : Draws())
            out.push_back({d.sprite, static_cast<std::int32_t>(d.Left()) - 140, static_cast<std::int32_t>(d.Top()),
                           static_cast<std::int32_t>(d.Right() - d.Left()),
                           static_cast<std::int32_t>(d.Bottom() - d.Top())});
        return out;
    }
    std::int32_t digit0 = -1;
    std::int32_t letters[5] = {-1, -1, -1, -1, -1};
    std::vector<std::int32_t> saved;
};

TEST_F(Numbers, ReportStringEndsAtItsPosition) {
    struct Row {
        const char* text;
        std::vector<Glyph> glyphs;
    };
    const std::int32_t d = digit0;
    const Row rows[] = {
        {"", {}},
        {"7", {{d + 7, 190, 100, 16, 32}}},
        {"90%", {{d + 9, 180, 100, 16, 32}, {d, 185, 100, 16, 32}, {d + 10, 190, 100, 64, 64}}},
        {"SABCD",
         {{letters[0], 170, 100, 16, 16},
          {letters[1], 175, 100, 32, 32},
          {letters[2], 180, 100, 64, 16},
          {letters[3], 185, 100, 16, 64},
          {letters[4], 190, 100, 128, 32}}},
        // Any other character is the digit 0: lower-case letters, signs, spaces.
        {"s-E 1", {{d, 170, 100, 16, 32}, {d, 175, 100, 16, 32}, {d, 180, 100, 16, 32}, {d, 185, 100, 16, 32},
                   {d + 1, 190, 100, 16, 32}}},
    };
    for (const Row& r : rows) {
        recorder->Clear();
        // The x given is the right end of the text. Each character advances 5 pixels whatever its
        // picture's width, so the first one stands at x minus 5 times the length: "90%" at 195
        // starts at 180, then come 185 and 190.
        DrawReportString(r.text, 195, 100);
        EXPECT_EQ(Glyphs(), r.glyphs) << r.text;
        for (const Drawn& g : Draws()) EXPECT_EQ(g.Alpha(), 255u) << r.text;
    }
}

TEST_F(Numbers, ScorePopUpSpacesItsDigitsAndFades) {
    // Unlike the report string, the pop-up starts at its x and runs to the right, 13 pixels a
    // digit: 50, 63, 76, 89.
    auto n = Make<tdigitalnumber>(50, 60, TFloatPoint{0.0f, -1.0f}, digit0, 4, 1203);
    EXPECT_EQ(n->Text, "1203");
    EXPECT_EQ(n->FirstDigit, digit0);
    EXPECT_EQ(n->State, tsprite::Dying);
    EXPECT_EQ(n->DieTime, 4);
    n->Draw();
    const std::vector<Glyph> expected = {
        {digit0 + 1, 50, 60, 16, 32}, {digit0 + 2, 63, 60, 16, 32}, {digit0, 76, 60, 16, 32}, {digit0 + 3, 89, 60, 16, 32}};
    EXPECT_EQ(Glyphs(), expected);
    const std::uint32_t alphas[] = {255, 191, 128, 64};
    // Alpha is 255 times the count left over the life of 4: 255, 191.25, 127.5 and 63.75 before
    // rounding. The first pass draws without a Move, and the velocity of -1 then lifts the digits
    // one pixel per Move.
    for (int k = 0; k < 4; ++k) {
        if (k) n->Move();
        recorder->Clear();
        n->Draw();
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), 4u);
        for (const Drawn& g : draws) EXPECT_EQ(g.Alpha(), alphas[k]) << k;
        EXPECT_EQ(draws[0].Top(), 60.0f - k);
    }
    n->Move();
    EXPECT_EQ(n->State, tsprite::Dead);

    // A score of zero must still give one digit, not an empty text.
    auto zero = Make<tdigitalnumber>(0, 0, TFloatPoint{0.0f, 0.0f}, digit0, 4, 0);
    EXPECT_EQ(zero->Text, "0");
}

TEST_F(Numbers, ReportTextWaitsForItsStartAndSoundsOnce) {
    auto t = Make<tanalognumber>(195, 200, TFloatPoint{0.0f, 0.0f}, "85%");
    EXPECT_EQ(t->State, tsprite::Alive);
    EXPECT_EQ(t->SoundPending, 1);
    EXPECT_EQ(t->Text, "85%");
    t->Sound = "battlereport";
    t->StartDelay = 3;
    // Two Moves leave one frame of the delay of 3, so neither glyphs nor sound may appear yet. The
    // third Move starts the text, which then has the same layout as DrawReportString at the same
    // x.
    Moves(*t, 2);
    t->Draw();
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(ChannelsUsed(), 0);
    t->Move();
    t->Draw();
    EXPECT_TRUE(JustPlayed("battlereport"));
    EXPECT_EQ(t->SoundPending, 0);
    const std::vector<Glyph> expected = {
        {digit0 + 8, 180, 200, 16, 32}, {digit0 + 5, 185, 200, 16, 32}, {digit0 + 10, 190, 200, 64, 64}};
    EXPECT_EQ(Glyphs(), expected);
    AdvanceSound();
    Moves(*t, 5000);
    t->Draw();
    EXPECT_FALSE(JustPlayed("battlereport"));
    EXPECT_EQ(t->State, tsprite::Alive) << "no timer of its own";
}

} // namespace
