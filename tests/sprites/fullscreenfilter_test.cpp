// Play-field filters: construction, the colour of every frame of a fade, reversing and holding,
// the filter without a dying time, and the sound of the first started frame.
#include "sprites/fullscreenfilter.h"
#include "tests/sprites/effectdrawkit.h"

namespace {

using effectkit::Drawn;
using effectkit::Moves;
using Filters = effectkit::EffectsFixture;

// The colour of each frame: drawn first as made, then after each Move, while the filter lives.
std::vector<std::uint32_t> Colours(tfullscreenfilter& f, int frames) {
    std::vector<std::uint32_t> out;
    // The first colour is read before any Move, so it belongs to the filter as made. A Move that
    // kills the filter stores nothing and ends the loop, so the result can be shorter than the
    // number of frames asked for.
    for (int i = 0; i < frames && f.State != tsprite::Dead; ++i) {
        if (i) f.Move();
        if (f.State != tsprite::Dead) out.push_back(f.CurrentColour());
    }
    return out;
}

TEST_F(Filters, ConstructorsSplitTheColour) {
    // The top byte goes to Alpha and the low 24 bits to Colour: 0x77FF0000 gives 0x77 and
    // 0xFF0000. The life fills both DieCount and DieTime.
    auto in = tfullscreenfilter::CreateFadeIn(0x77FF0000u, 20);
    EXPECT_EQ(in->Colour, 0xFF0000);
    EXPECT_EQ(in->Alpha, 0x77);
    EXPECT_EQ(in->FadeDirection, tfullscreenfilter::FadeIn);
    EXPECT_EQ(in->DieCount, 20);
    EXPECT_EQ(in->DieTime, 20);
    EXPECT_EQ(in->State, tsprite::Dying);
    EXPECT_EQ(in->SoundPending, 1);
    EXPECT_EQ(in->Hold, 0);
    EXPECT_EQ(in->AutoReverse, 0);
    EXPECT_TRUE(in->Sound.empty());
    auto out = tfullscreenfilter::CreateFadeOut(0xFFFFFFFFu, 32);
    EXPECT_EQ(out->Colour, 0xFFFFFF);
    EXPECT_EQ(out->Alpha, 255);
    EXPECT_EQ(out->FadeDirection, tfullscreenfilter::FadeOut);
}

TEST_F(Filters, FadesFrameByFrame) {
    struct Row {
        const char* name;
        bool fadeIn;
        std::uint32_t argb;
        int life;
        std::uint8_t hold, reverse;
        std::vector<std::uint32_t> colours;
        bool ends = true; // dead right after the last colour
    };
    // 0.5 * 117 = 58.5 rounds to 58 (ties to even).
    const Row rows[] = {
        {"fade in", true, 0x75000000u, 2, 0, 0, {0x00000000u, 0x3A000000u}},
        {"fade out", false, 0x75000000u, 2, 0, 0, {0x75000000u, 0x3A000000u}},
        {"fade in of four", true, 0xFF102030u, 4, 0, 0, {0x00102030u, 0x40102030u, 0x80102030u, 0xBF102030u}},
        {"fade in turning into a fade out", true, 0x77FF0000u, 2, 0, 1,
         {0x00FF0000u, 0x3CFF0000u, 0x77FF0000u, 0x3CFF0000u}},
        {"held fade in stays opaque", true, 0xFF000000u, 2, 1, 0,
         {0x00000000u, 0x80000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u}, false},
        {"held fade in is opaque whatever its alpha", true, 0x77000000u, 2, 1, 0,
         {0x00000000u, 0x3C000000u, 0xFF000000u, 0xFF000000u}, false},
        {"fade in without a dying time is opaque at once", true, 0x77FF0000u, 0, 0, 0,
         {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u}, false},
        {"fade out without a dying time is invisible", false, 0xFFFFFFFFu, 0, 0, 0, {0x00FFFFFFu, 0x00FFFFFFu}, false},
    };
    // Alpha is the full alpha times the share of life gone (fade in) or left (fade out). With 0xFF
    // and life 4, a fade in gives 0, 63.75, 127.5 and 191.25, rounded to 0x00, 0x40, 0x80 and
    // 0xBF. The fourth Move ends it, so 0xFF itself is not shown.
    for (const Row& r : rows) {
        auto f = r.fadeIn ? tfullscreenfilter::CreateFadeIn(r.argb, r.life)
                          : tfullscreenfilter::CreateFadeOut(r.argb, r.life);
        f->Hold = r.hold;
        f->AutoReverse = r.reverse;
        // Where the filter should die, one extra frame is asked for: a filter that outlived its
        // last colour would add an entry and fail the comparison.
        EXPECT_EQ(Colours(*f, static_cast<int>(r.colours.size()) + (r.ends ? 1 : 0)), r.colours) << r.name;
    }
}

TEST_F(Filters, ReversedFadeInEndsAfterTwiceItsLength) {
    auto f = tfullscreenfilter::CreateFadeIn(0x77FF0000u, 20);
    f->AutoReverse = 1;
    // The 20th Move runs the count out, but AutoReverse refills it and turns the fade round
    // instead of killing the filter. That turn clears the flag, so the second run of 20 Moves ends
    // in death and not in another turn.
    Moves(*f, 20);
    EXPECT_EQ(f->State, tsprite::Dying);
    EXPECT_EQ(f->FadeDirection, tfullscreenfilter::FadeOut);
    EXPECT_EQ(f->DieCount, 20);
    EXPECT_EQ(f->AutoReverse, 0);
    EXPECT_EQ(f->CurrentColour(), 0x77FF0000u);
    Moves(*f, 19);
    EXPECT_EQ(f->State, tsprite::Dying);
    f->Move();
    EXPECT_EQ(f->State, tsprite::Dead);
}

TEST_F(Filters, HeldFilterStaysUntilRemoved) {
    auto f = tfullscreenfilter::CreateFadeIn(0xFF000000u, 3);
    f->Hold = 1;
    // Hold takes effect when the count runs out on the third Move: the filter turns Alive and both
    // counters go to zero, which leaves later Moves nothing to count.
    Moves(*f, 3);
    EXPECT_EQ(f->State, tsprite::Alive);
    EXPECT_EQ(f->DieCount, 0);
    EXPECT_EQ(f->DieTime, 0);
    Moves(*f, 1000);
    EXPECT_EQ(f->State, tsprite::Alive);
    EXPECT_EQ(f->CurrentColour(), 0xFF000000u);
    auto unheld = tfullscreenfilter::CreateFadeIn(0x77FF0000u, 0);
    Moves(*unheld, 1000); // no dying time: the count-down never ends
    EXPECT_EQ(unheld->State, tsprite::Dying);
}

TEST_F(Filters, DrawCoversThePlayFieldOnceStarted) {
    auto f = tfullscreenfilter::CreateFadeOut(0xFFFFFFFFu, 32);
    // With a delay of 2 the first Move leaves the filter dormant, and drawing it then must not use
    // up SoundPending. The second Move ends the delay and also takes the count from 32 to 31.
    f->StartDelay = 2;
    f->Sound = "flasheye";
    manager->SetZEnable(true);
    recorder->Clear();
    f->Draw();
    f->Move();
    f->Draw();
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(ChannelsUsed(), 0);
    EXPECT_EQ(f->SoundPending, 1);
    f->Move(); // started: the dying count-down begins with this Move
    f->Draw();
    EXPECT_TRUE(JustPlayed("flasheye"));
    EXPECT_EQ(f->SoundPending, 0);
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    const Drawn& d = draws[0];
    EXPECT_EQ(d.type, platform::D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(d.sprite, -1);
    EXPECT_EQ(d.Left(), 140.0f);
    EXPECT_EQ(d.Right(), 500.0f);
    EXPECT_EQ(d.Top(), 0.0f);
    EXPECT_EQ(d.Bottom(), 480.0f);
    EXPECT_EQ(d.Colour(), 0xF7FFFFFFu); // Round(31/32 * 255) = 247
    AdvanceSound();
    f->Move();
    f->Draw();
    EXPECT_FALSE(JustPlayed("flasheye")) << "the sound plays on the first started frame only";
    EXPECT_EQ(ChannelsUsed(), 1);
}

TEST_F(Filters, EmptySoundPlaysNothing) {
    auto f = tfullscreenfilter::CreateFadeIn(0x77FF0000u, 20);
    // No StartDelay is set, so this is already a started frame and only the empty name keeps it
    // silent.
    f->Draw();
    EXPECT_EQ(ChannelsUsed(), 0);
    for (int c = 0; c < 16; ++c) EXPECT_NE(sonvel->GetChannel(c)->GetStatus(), platform::DSBSTATUS_PLAYING);
}

} // namespace
