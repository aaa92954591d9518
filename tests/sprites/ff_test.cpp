// Framed panels: the alpha of every state, the four styles as drawn, the scrolling picture and
// the menu's removal by class.
#include "sprites/ff.h"
#include "sprites/simplesprite.h"
#include "sprites/spritelist.h"
#include "tests/sprites/effectdrawkit.h"

namespace {

using effectkit::Drawn;
using effectkit::Moves;

// Drives framed panels through appearing, living and dying, and compares what they draw with
// tables of primitives. Move runs the start delay, the fade counters, the life limit and the
// scroll; PanelAlpha turns state and counters into a strength, and Draw combines that with Style
// and the picture. The tests share one small picture made in SetUp, and several set State or
// counters directly to reach a case without the Moves before it. The last test removes panels from
// a sprite list by their class.
class Panels : public effectkit::EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the picture would be loaded on a display that was not set up.
        if (HasFatalFailure()) return;
        // Both sides are powers of two, so the picture becomes a texture; the assertion below
        // relies on it. Its 32 pixels also fix the sizes and texture coordinates expected in the
        // tests.
        picture = Picture(9201, 32, 32);
        ASSERT_NE(manager->TextureOf(picture), nullptr);
        recorder->Clear();
    }
    std::int32_t picture = -1;
};

// The single time argument, 60, fills both the appearing and the dying counters, so a panel fades
// out over as many Moves as it fades in.
TEST_F(Panels, ConstructorStartsAppearing) {
    auto p = Make<tff>(8, 200, 128, 256, TFloatPoint{0.5f, 0.0f}, 60, picture);
    EXPECT_EQ(p->X, 8.0f);
    EXPECT_EQ(p->Y, 200.0f);
    EXPECT_EQ(p->Width, 128);
    EXPECT_EQ(p->Height, 256);
    EXPECT_EQ(p->Velocity.X, 0.5f);
    EXPECT_EQ(p->Sprite, picture);
    EXPECT_EQ(p->Alpha, 255);
    EXPECT_EQ(p->AppearCount, 60);
    EXPECT_EQ(p->AppearTime, 60);
    EXPECT_EQ(p->DieCount, 60);
    EXPECT_EQ(p->DieTime, 60);
    EXPECT_EQ(p->State, tsprite::Appearing);
    EXPECT_EQ(p->Persistent, 1);
    EXPECT_EQ(p->Style, 0);
}

TEST_F(Panels, FadesInStaysAndFadesOut) {
    auto p = Make<tff>(0, 0, 10, 10, TFloatPoint{0.0f, 0.0f}, 4, picture);
    // The life limit counts the appearing Moves too. The tenth Move only switches to Dying with
    // DieCount still 4, so entry 10 is 255; the next gives 3/4 of 255, 191.25, stored as 191. A
    // dead panel reports -1, which tells it apart from an invisible one at 0.
    p->LifeLimit = 10;
    // After 0..14 Moves: appearing, alive until LifeLimit kills it, dying, dead.
    const std::vector<std::int32_t> expected = {0, 64, 128, 191, 255, 255, 255, 255, 255, 255, 255, 191, 128, 64, -1};
    std::vector<std::int32_t> seen;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        if (k) p->Move();
        seen.push_back(p->PanelAlpha());
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(p->State, tsprite::Dead);

    // Alpha is the ceiling of the fade: once fully appeared, the panel shows 200 instead of 255.
    auto dim = Make<tff>(0, 0, 10, 10, TFloatPoint{0.0f, 0.0f}, 2, picture);
    dim->Alpha = 200;
    Moves(*dim, 2);
    EXPECT_EQ(dim->PanelAlpha(), 200);
}

// A fade time of 0 must not be divided by: the panel shows at full strength while still Appearing.
// It stays in that state because no countdown ever reaches its end, yet its life is still counted,
// so the 50th Move kills it.
TEST_F(Panels, PanelWithoutFadeTimeShowsAtOnceAndNeverActivates) {
    auto p = Make<tff>(0, 0, 10, 10, TFloatPoint{0.0f, 0.0f}, 0, picture);
    EXPECT_EQ(p->PanelAlpha(), 255);
    p->LifeLimit = 50;
    Moves(*p, 49);
    EXPECT_EQ(p->State, tsprite::Appearing);
    p->Move(); // no dying time: killed at once
    EXPECT_EQ(p->State, tsprite::Dead);
}

TEST_F(Panels, StylesAsDrawn) {
    struct Row {
        const char* name;
        std::int32_t style;
        bool withPicture;
        std::uint8_t state;
        // per primitive: type, colour (0 for a textured draw), left, top, right, bottom
        std::vector<std::array<std::int64_t, 6>> draws;
    };
    // The field offset of 140 turns x 20 into 160. Outlines reach one pixel above the box, hence
    // top 29. The picture keeps its own size when framed, 168 + 32 = 200, but style 0 stretches
    // its quad over the whole box. Style 3 halves only the fill, 255 to 127 (0x7F), while a dying
    // panel at f = 0.5 rounds 127.5 up to 128 (0x80) for fill and outline alike.
    const std::int64_t strip = platform::D3DPT_TRIANGLESTRIP, line = platform::D3DPT_LINESTRIP;
    // The box is (160, 30)-(260, 80) on the screen; the picture goes 8 pixels in.
    const Row rows[] = {
        {"framed picture", 1, true, tsprite::Alive,
         {{strip, 0xFF007700, 160, 30, 260, 80}, {line, 0xFF00FF00, 160, 29, 260, 80}, {strip, 0, 168, 38, 200, 70}}},
        {"framed panel without picture", 1, false, tsprite::Alive,
         {{strip, 0xFF007700, 160, 30, 260, 80}, {line, 0xFF00FF00, 160, 29, 260, 80}}},
        {"half-filled frame", 3, true, tsprite::Alive,
         {{strip, 0x7F007700, 160, 30, 260, 80}, {line, 0xFF00FF00, 160, 29, 260, 80}, {strip, 0, 168, 38, 200, 70}}},
        {"picture alone", 2, true, tsprite::Alive, {{strip, 0, 168, 38, 200, 70}}},
        {"window onto the picture", 0, true, tsprite::Alive,
         {{strip, 0, 160, 30, 260, 80}, {line, 0xFF000000, 160, 29, 260, 80}}},
        {"window without picture is a green panel", 0, false, tsprite::Alive,
         {{strip, 0xFF007700, 160, 30, 260, 80}, {line, 0xFF00FF00, 160, 29, 260, 80},
          {line, 0xFF000000, 160, 29, 260, 80}}},
        {"unknown style", 4, true, tsprite::Alive, {}},
        {"dead panel", 1, true, tsprite::Dead, {}},
        {"dying panel at half strength", 1, true, tsprite::Dying,
         {{strip, 0x80007700, 160, 30, 260, 80}, {line, 0x8000FF00, 160, 29, 260, 80}, {strip, 0, 168, 38, 200, 70}}},
    };
    for (const Row& r : rows) {
        auto p = Make<tff>(20, 30, 100, 50, TFloatPoint{0.0f, 0.0f}, 4, r.withPicture ? picture : -1);
        p->Style = r.style;
        p->State = r.state;
        // Only the dying row is affected: 2 of the 4 fade steps remain. Alive rows stay at full
        // strength with the same count.
        p->DieCount = 2; // f = 0.5 when dying
        recorder->Clear();
        p->Draw();
        const auto draws = Draws();
        // This must be fatal, since the loop below and the draws[2] check index by the expected
        // count.
        ASSERT_EQ(draws.size(), r.draws.size()) << r.name;
        for (std::size_t i = 0; i < draws.size(); ++i) {
            const Drawn& d = draws[i];
            const auto& e = r.draws[i];
            EXPECT_EQ(d.type, e[0]) << r.name << " " << i;
            // A 0 in the table marks a textured primitive, which is identified by its selected
            // sprite instead of its colour.
            if (e[1]) {
                EXPECT_EQ(d.Colour(), e[1]) << r.name << " " << i;
            } else {
                EXPECT_EQ(d.sprite, picture) << r.name << " " << i;
            }
            EXPECT_EQ(d.Left(), e[2]) << r.name << " " << i;
            EXPECT_EQ(d.Top(), e[3]) << r.name << " " << i;
            EXPECT_EQ(d.Right(), e[4]) << r.name << " " << i;
            EXPECT_EQ(d.Bottom(), e[5]) << r.name << " " << i;
        }
        if (r.style == 0 && r.withPicture && !draws.empty()) {
            EXPECT_EQ(draws[0].Alpha(), 255u) << r.name;
        }
        if (r.style == 1 && r.state == tsprite::Dying) {
            EXPECT_EQ(draws[2].Alpha(), 128u) << "the picture fades with the frame";
        }
    }
}

// A delayed panel is frozen as a whole: no drawing, no scrolling and no fade-in. With StartDelay 3
// two Moves are idle, and the third ends the delay and already scrolls by one step.
TEST_F(Panels, DrawsNothingBeforeItStarts) {
    auto p = Make<tff>(20, 30, 100, 50, TFloatPoint{0.0f, 0.0f}, 4, picture);
    p->Style = 1;
    p->StartDelay = 3;
    p->ScrollVelocity = {1.0f, 1.0f};
    Moves(*p, 2);
    p->Draw();
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(p->ScrollOffset.X, 0.0f);
    EXPECT_EQ(p->AppearCount, 4);
    p->Move();
    p->Draw();
    EXPECT_EQ(Draws().size(), 3u);
    EXPECT_EQ(p->ScrollOffset.X, 1.0f);
}

TEST_F(Panels, ScrollEasesOutAndStopsBelowTheThreshold) {
    auto p = Make<tff>(160, 16, 360, 350, TFloatPoint{-0.2f, 0.0f}, 60, picture);
    p->ScrollVelocity = {0.0f, 2.6f};
    // Reference: offset plus velocity, then velocity times 0.98 in extended precision, each stored as
    // a single; zero once its length is below 0.12.
    float offset = 0, velocity = 2.6f;
    int frames = 0;
    // The offset takes the velocity before it is damped, so the first step is the full 2.6. Both
    // values are compared exactly on each frame, as a difference in rounding would carry into the
    // later ones.
    while (velocity != 0) {
        offset = static_cast<float>(static_cast<long double>(offset) + velocity);
        velocity = static_cast<float>(velocity * 0.98L);
        if (velocity < 0.12L) velocity = 0;
        ++frames;
        p->Move();
        ASSERT_EQ(p->ScrollOffset.Y, offset) << frames;
        ASSERT_EQ(p->ScrollVelocity.Y, velocity) << frames;
    }
    // 2.6 times 0.98 to the power n first drops below 0.12 at n = 153. The steps sum to about 130
    // * (1 - 0.0455), or 124.1, which the bounds below bracket.
    EXPECT_EQ(frames, 153);
    EXPECT_GT(offset, 124.0f);
    EXPECT_LT(offset, 124.2f);
    p->Move();
    EXPECT_EQ(p->ScrollOffset.Y, offset);
}

TEST_F(Panels, WindowRunsPastThePicture) {
    auto p = Make<tff>(20, 30, 100, 50, TFloatPoint{0.0f, 0.0f}, 4, picture);
    p->State = tsprite::Alive;
    p->ScrollOffset = {2.5f, 70.5f}; // rounded to 2 and 70 (ties to even)
    p->Draw();
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    ASSERT_EQ(draws[0].tl.size(), 4u);
    // Vertex 0 is the top left and vertex 3 the bottom right of the window. Its 100 by 50 pixels
    // are added to the rounded offset and divided by the picture's 32, giving 102/32 and 120/32;
    // coordinates beyond 1 are kept, not clamped to the picture's edge.
    EXPECT_EQ(draws[0].tl[0].tu, 2.0f / 32);
    EXPECT_EQ(draws[0].tl[0].tv, 70.0f / 32);
    EXPECT_EQ(draws[0].tl[3].tu, 102.0f / 32);
    EXPECT_EQ(draws[0].tl[3].tv, 120.0f / 32);
}

// The two panels side by side at the end matter: a removal loop that steps on after taking one out
// would skip the second. The simple sprite between the panels must survive, as the choice is by
// class.
TEST_F(Panels, MenuRemovalTakesEveryPanel) {
    tspritelist list;
    list.Add(Make<tff>(0, 0, 1, 1, TFloatPoint{0.0f, 0.0f}, 1, -1));
    list.Add(tsimplesprite::CreateSized(0, 0, 1, 1, TFloatPoint{0.0f, 0.0f}, -1));
    list.Add(Make<tff>(0, 0, 1, 1, TFloatPoint{0.0f, 0.0f}, 1, -1));
    list.Add(Make<tff>(0, 0, 1, 1, TFloatPoint{0.0f, 0.0f}, 1, -1));
    EXPECT_EQ(list.ExtractAll<tff>(), 3);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_NE(dynamic_cast<tsimplesprite*>(list[0]), nullptr);
}

} // namespace
