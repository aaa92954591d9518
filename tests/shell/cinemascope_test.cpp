// The letterbox bar: its life cycle, the bar of each state and side, and one real draw.
#include "shell/cinemascope.h"
#include "tests/sprites/effectdrawkit.h"

#include <vector>

namespace {

TEST(Cinemascope, FadesInHoldsAndFadesOut) {
    auto bar = Make<tcinemascope>(154, 300, tcinemascope::Left);
    // Height is the bar's thickness. The 300 passed beside it is the hold time in moves, as the
    // state walk below shows.
    EXPECT_EQ(bar->Height, 154);
    // Pins Left to the number 2, which the table of the next test uses as a plain side number.
    EXPECT_EQ(bar->Side, 2);
    EXPECT_EQ(bar->State, tsprite::Appearing);
    std::vector<std::uint8_t> states;
    // 60 moves fading in, 300 holding and 60 fading out make 420, so the last recorded state is
    // the one in which the bar is gone.
    for (int i = 0; i < 420; ++i) {
        bar->Move();
        states.push_back(bar->State);
    }
    // A state changes on the move that completes its count: move 59 still reads Appearing, move 60
    // already reads Alive. The entry for a move sits at index move - 1.
    for (int move = 1; move <= 420; ++move) {
        const std::uint8_t expected = move < 60 ? tsprite::Appearing : move < 360 ? tsprite::Alive
                                                                   : move < 420   ? tsprite::Dying
                                                                                  : tsprite::Dead;
        ASSERT_EQ(states[static_cast<std::size_t>(move - 1)], expected) << "after move " << move;
    }
}

TEST(Cinemascope, BarOfEachStateAndSide) {
    struct tcase {
        std::uint8_t state;
        std::int32_t appear, die, side;
        TRect box;
        std::uint32_t alpha;
    };
    // Thickness and alpha scale together from 154 and 187. Appearing uses the part of 60 already
    // counted down: with 1 left, 154 * 59 / 60 = 151.4 gives 151 and 187 * 59 / 60 = 183.9 gives
    // 184. Dying uses the part still left. Sides 0 to 3 are top, bottom, left and right, so side 3
    // at half thickness starts at 360 - 77 = 283.
    const std::vector<tcase> cases{
        {tsprite::Appearing, 60, 60, 2, {0, 0, 0, 480}, 0},
        {tsprite::Appearing, 30, 60, 2, {0, 0, 77, 480}, 94}, // 93.5 and 77.0: ties go to even
        {tsprite::Appearing, 1, 60, 2, {0, 0, 151, 480}, 184},
        {tsprite::Alive, 0, 60, 0, {0, 0, 360, 154}, 187},
        {tsprite::Alive, 0, 60, 1, {0, 326, 360, 480}, 187},
        {tsprite::Alive, 0, 60, 2, {0, 0, 154, 480}, 187},
        {tsprite::Alive, 0, 60, 3, {206, 0, 360, 480}, 187},
        {tsprite::Dying, 0, 30, 3, {283, 0, 360, 480}, 94},
        {tsprite::Dying, 0, 59, 1, {0, 329, 360, 480}, 184},
        {tsprite::Dying, 0, 0, 0, {0, 0, 360, 0}, 0},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " side " + std::to_string(c.side) + " " + std::to_string(c.appear) +
                     "/" + std::to_string(c.die));
        auto bar = Make<tcinemascope>(154, 300, c.side);
        bar->State = c.state;
        bar->AppearCount = c.appear;
        bar->DieCount = c.die;
        // No row expects -1 or a colour of 1, so a value that Bar fails to write shows up as a
        // mismatch.
        TRect box{-1, -1, -1, -1};
        std::uint32_t colour = 1;
        ASSERT_TRUE(bar->Bar(box, colour));
        EXPECT_EQ(box.Left, c.box.Left);
        EXPECT_EQ(box.Top, c.box.Top);
        EXPECT_EQ(box.Right, c.box.Right);
        EXPECT_EQ(box.Bottom, c.box.Bottom);
        EXPECT_EQ(colour, c.alpha << 24) << "black";
    }
    // In the frame it vanishes there is nothing to draw.
    auto bar = Make<tcinemascope>(154, 300, 2);
    bar->State = tsprite::Dead;
    TRect box;
    std::uint32_t colour;
    EXPECT_FALSE(bar->Bar(box, colour));
}

class CinemascopeDraw : public effectkit::EffectsFixture {};

TEST_F(CinemascopeDraw, HoldingBarCoversTheLeftOfTheField) {
    auto bar = Make<tcinemascope>(154, 300, tcinemascope::Left);
    bar->State = tsprite::Alive;
    recorder->Clear();
    bar->Draw();
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    // The field begins 140 pixels into the screen, so a bar from 0 to 154 in field terms is drawn
    // from 140 to 294.
    EXPECT_EQ(draws[0].Left(), 140.0f);
    EXPECT_EQ(draws[0].Right(), 294.0f);
    EXPECT_EQ(draws[0].Top(), 0.0f);
    EXPECT_EQ(draws[0].Bottom(), 480.0f);
    EXPECT_EQ(draws[0].Colour(), 0xBB000000u);
    EXPECT_EQ(draws[0].sprite, -1);

    recorder->Clear();
    bar->State = tsprite::Dead;
    bar->Draw();
    EXPECT_TRUE(Draws().empty());
}

} // namespace
