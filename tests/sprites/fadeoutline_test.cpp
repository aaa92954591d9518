// The warning line and the special attack's cut-in: growth, fade and the slide-in.
#include "sprites/cutin.h"
#include "sprites/fadeoutline.h"
#include "tests/sprites/effectdrawkit.h"

namespace {

using effectkit::Drawn;
using effectkit::Moves;
using Lines = effectkit::EffectsFixture;

// Steps two timed effects through their lives and checks both their fields and the primitives they
// draw. The warning line widens with each Move until it passes the field's width, and only then
// starts the countdown that fades and ends it. The cut-in counts down from its construction while
// its velocity carries it in from the left. Draw reads the state and counters that Move leaves
// behind, so the number of Moves before each check matters.
TEST_F(Lines, WarningLineGrowsPastTheFieldThenFades) {
    auto line = Make<tfadeoutline>(341);
    EXPECT_EQ(line->State, tsprite::Alive);
    EXPECT_EQ(line->DieCount, 240);
    EXPECT_EQ(line->DieTime, 240);
    EXPECT_EQ(line->Width, 0);
    EXPECT_EQ(line->X, 0.0f);
    EXPECT_EQ(line->Y, 341.0f);
    // Growth is 8 a Move, so 45 Moves give exactly 360, which does not yet count as past the
    // field.
    Moves(*line, 45);
    EXPECT_EQ(line->Width, 360);
    EXPECT_EQ(line->State, tsprite::Alive);
    EXPECT_EQ(line->LinePhase, tfadeoutline::Growing);
    line->Move(); // the first width beyond the field: 368
    EXPECT_EQ(line->Width, 368);
    EXPECT_EQ(line->State, tsprite::Dying);
    EXPECT_EQ(line->LinePhase, tfadeoutline::Fading);
    // The Move that switches to Dying leaves the countdown untouched, so the fade takes a full 240
    // further Moves: 239 leave DieCount at 1 and the next one ends the line.
    EXPECT_EQ(line->DieCount, 240);
    Moves(*line, 239);
    EXPECT_EQ(line->Width, 368);
    EXPECT_EQ(line->DieCount, 1);
    EXPECT_EQ(line->State, tsprite::Dying);
    line->Move();
    EXPECT_EQ(line->State, tsprite::Dead);
}

TEST_F(Lines, WarningLineColourFollowsItsState) {
    auto line = Make<tfadeoutline>(341);
    // A delay of 2 costs one idle Move: the first brings it to 1, the second to 0 and already
    // grows the line to 8.
    line->StartDelay = 2;
    line->Draw();
    line->Move();
    EXPECT_EQ(line->Width, 0) << "no growth while dormant";
    line->Draw();
    EXPECT_TRUE(Draws().empty());
    line->Move();
    EXPECT_EQ(line->Width, 8);
    struct Row {
        std::uint8_t state;
        std::int32_t dieCount;
        std::uint32_t colour;
    };
    // The fraction is stored as a single: 8/240 becomes 0.033333335, and 255 times it rounds to 9.
    const Row rows[] = {{tsprite::Alive, 240, 0xFFFF0000u},
                        {tsprite::Dying, 240, 0xFFFF0000u},
                        {tsprite::Dying, 120, 0x80FF0000u},
                        {tsprite::Dying, 8, 0x09FF0000u},
                        {tsprite::Dying, 0, 0x00FF0000u}};
    // State and DieCount are set by hand and Move is not called, so the width stays 8 and each row
    // draws from 140 to 148. The 8/240 row guards the single-precision step: an exact 8.5 would
    // round to the even 8, not 9. At DieCount 0 a line is still sent, with alpha 0, because the
    // state is still Dying.
    for (const Row& r : rows) {
        line->State = r.state;
        line->DieCount = r.dieCount;
        recorder->Clear();
        line->Draw();
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        const Drawn& d = draws[0];
        EXPECT_EQ(d.type, platform::D3DPT_LINELIST);
        ASSERT_EQ(d.tl.size(), 2u);
        EXPECT_EQ(d.tl[0].sx, 140.0f);
        EXPECT_EQ(d.tl[1].sx, 148.0f);
        EXPECT_EQ(d.tl[0].sy, 341.0f);
        EXPECT_EQ(d.tl[1].sy, 341.0f);
        EXPECT_EQ(d.Colour(), r.colour) << r.dieCount;
    }
}

TEST_F(Lines, CutInSlidesInAndStopsAtZero) {
    const std::int32_t picture = Picture(9301, 64, 64);
    auto cut = Make<tcutin>(200, 48, picture, 48);
    EXPECT_EQ(cut->X, -384.0f) << "the given x is not used";
    EXPECT_EQ(cut->Y, 48.0f);
    EXPECT_EQ(cut->Velocity.X, 32.0f);
    EXPECT_EQ(cut->State, tsprite::Dying);
    EXPECT_EQ(cut->Persistent, 1);
    EXPECT_EQ(cut->DieTime, 48);
    // From -384 at 32 a Move, X is -32 after 11 Moves and 0 after 12, where the velocity is
    // cleared. For the first ten the 64-pixel picture lies wholly left of the field, so Persistent
    // has to keep it from being removed.
    for (int age = 1; age <= 20; ++age) {
        cut->Move();
        EXPECT_EQ(cut->X, age < 12 ? -384.0f + 32 * age : 0.0f) << age;
    }
    EXPECT_EQ(cut->Velocity.X, 0.0f);
    EXPECT_EQ(cut->State, tsprite::Dying) << "not removed while outside the field";
    recorder->Clear();
    cut->Draw();
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].sprite, picture);
    EXPECT_EQ(draws[0].Left(), 140.0f);
    EXPECT_EQ(draws[0].Top(), 48.0f);
    EXPECT_EQ(draws[0].Right(), 204.0f);
    // 20 of its 48 Moves are used up, yet the alpha is full: unlike the warning line, the cut-in
    // does not fade while Dying.
    EXPECT_EQ(draws[0].Alpha(), 255u);
    // These 27 make 47 Moves in all; the 48th uses up DieTime.
    Moves(*cut, 27);
    EXPECT_EQ(cut->State, tsprite::Dying);
    cut->Move();
    EXPECT_EQ(cut->State, tsprite::Dead);
}

} // namespace
