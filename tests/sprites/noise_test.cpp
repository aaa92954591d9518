// The noise effect: the main form's flag from its start until its list frees it, the sound once,
// two overlapping effects, and a main form that is gone.
#include "sprites/noise.h"
#include "sprites/spritelist.h"
#include "tests/sprites/effectdrawkit.h"

namespace {

using effectkit::Moves;
using Noise = effectkit::EffectsFixture;

// One frame of a list: every member moved and drawn, the dead freed on the next visit.
void Frame(tspritelist& list) { list.Pass(true); }

TEST_F(Noise, FlagLastsFromTheStartToTheFrameThatFreesIt) {
    tspritelist list;
    tnoise* noise = list.Add(Make<tnoise>(3));
    EXPECT_EQ(noise->State, tsprite::Dying);
    EXPECT_EQ(noise->DieCount, 3);
    EXPECT_EQ(noise->DieTime, 3);
    noise->StartDelay = 2;
    std::string flags;
    std::vector<bool> sounds;
    for (int frame = 0; frame < 6; ++frame) {
        AdvanceSound();
        Frame(list);
        flags += static_cast<char>('0' + mainform->Noise);
        sounds.push_back(JustPlayed("whitenoise"));
    }
    // Dormant, started (count 2), count 1, count 0: dead (the flag stays), freed (cleared).
    EXPECT_EQ(flags, "011100");
    EXPECT_EQ(sounds, (std::vector<bool>{false, true, false, false, false, false}));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(ChannelsUsed(), 1);
}

TEST_F(Noise, OverlappingEffectsShareTheFlag) {
    struct Row {
        const char* name;
        bool survivorFirst;
        std::string flags;
    };
    // The short one (life 2) dies in frame 2 and is freed in frame 3; the long one keeps the flag
    // up, except after the frame in which it moved before the short one was freed.
    const Row rows[] = {{"survivor after the freed one", false, "11111"},
                        {"survivor before the freed one", true, "11011"}};
    for (const Row& r : rows) {
        tspritelist list;
        auto shortNoise = Make<tnoise>(2);
        auto longNoise = Make<tnoise>(10);
        if (r.survivorFirst) {
            list.Add(std::move(longNoise));
            list.Add(std::move(shortNoise));
        } else {
            list.Add(std::move(shortNoise));
            list.Add(std::move(longNoise));
        }
        std::string flags;
        for (int frame = 0; frame < 5; ++frame) {
            Frame(list);
            flags += static_cast<char>('0' + mainform->Noise);
        }
        EXPECT_EQ(flags, r.flags) << r.name;
        EXPECT_EQ(list.Count(), 1) << r.name;
    }
}

TEST_F(Noise, FrozenEffectKeepsTheFlagAndTheSoundWaits) {
    auto noise = Make<tnoise>(20);
    noise->StartDelay = 60;
    Moves(*noise, 59);
    EXPECT_EQ(mainform->Noise, 0);
    EXPECT_EQ(ChannelsUsed(), 0);
    noise->Move();
    EXPECT_EQ(mainform->Noise, 1);
    EXPECT_EQ(noise->SoundPlayed, 1);
    EXPECT_TRUE(JustPlayed("whitenoise"));
    AdvanceSound();
    noise->Move();
    EXPECT_FALSE(JustPlayed("whitenoise"));
    noise->Draw(); // draws nothing
    EXPECT_TRUE(Draws().empty());
    noise.reset();
    EXPECT_EQ(mainform->Noise, 0);
}

TEST_F(Noise, NoMainFormIsHarmless) {
    auto noise = Make<tnoise>(5);
    mainform = nullptr;
    Moves(*noise, 2);
    noise.reset();
    mainform = state.get();
    EXPECT_EQ(state->Noise, 0);
    state->Noise = 1;
    SoundDriver = nullptr;
    auto quiet = Make<tnoise>(5);
    quiet->Move();
    EXPECT_EQ(quiet->SoundPlayed, 1);
    quiet.reset();
    EXPECT_EQ(state->Noise, 0);
}

} // namespace
