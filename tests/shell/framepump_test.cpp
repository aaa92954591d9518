/*
 * Checks when AppIdle runs a frame and what it leaves in LastFrameTime. Most tests set the form's
 * clock by hand and tell a frame by the journal entry of a sprite named counter; the last one uses
 * the platform's clock. A frame is due once the unsigned difference between clock and
 * LastFrameTime reaches 16, and the time stored is a fresh reading, not the old value plus 16, so
 * lost time is never made up.
 */
#include "framekit.h"

#include "platform/win32/clock.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using namespace framekit;

namespace {

class FramePump : public FrameTest {
protected:
    // One idle call at the given clock; true when a frame ran.
    bool IdleAt(std::uint32_t clock) {
        form->clock = clock;
        // The journal keeps growing over a test, so a frame shows as a rise in the count and not
        // as a count of one.
        const int before = Count("M:counter");
        bool done = true;
        form->AppIdle(nullptr, done);
        EXPECT_FALSE(done) << "the idle event is asked to fire again at once";
        return Count("M:counter") > before;
    }
    void SetUp() override {
        FrameTest::SetUp();
        Add(*ControlSprites, "counter");
    }
};

struct tpacestep {
    std::uint32_t clock;
    bool frame;
    std::uint32_t lastFrameTime;
};

TEST_F(FramePump, PacesAtSixteenMillisecondsWithoutCatchUp) {
    constexpr std::uint32_t wrap = std::numeric_limits<std::uint32_t>::max();
    const struct {
        const char* name;
        std::uint32_t start;
        std::vector<tpacestep> steps;
    } cases[] = {
        {"regular",
         0,
         {{0, false, 0}, {15, false, 0}, {16, true, 16}, {31, false, 16}, {32, true, 32}, {48, true, 48}}},
        {"a late frame does not shorten the next interval",
         0,
         {{16, true, 16}, {56, true, 56}, {60, false, 56}, {71, false, 56}, {72, true, 72}}},
        {"one frame per idle call however late",
         0,
         {{1000, true, 1000}, {1000, false, 1000}, {1015, false, 1000}, {1016, true, 1016}}},
        {"the clock wraps",
         wrap - 4,
         {{wrap, false, wrap - 4}, {5, false, wrap - 4}, {10, false, wrap - 4}, {11, true, 11}, {26, false, 11},
          {27, true, 27}}},
        {"wrap in the middle of an interval",
         wrap - 20,
         {{wrap - 4, true, wrap - 4}, {10, false, wrap - 4}, {11, true, 11}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form->LastFrameTime = c.start;
        for (const auto& s : c.steps) {
            SCOPED_TRACE(s.clock);
            EXPECT_EQ(IdleAt(s.clock), s.frame);
            EXPECT_EQ(form->LastFrameTime, s.lastFrameTime);
        }
    }
}

TEST_F(FramePump, StoresTheClockReadAgainAndWaitsOnlyWhenNoFrameIsDue) {
    form->LastFrameTime = 0;
    form->clockReads = 0;
    EXPECT_FALSE(IdleAt(3));
    // An idle call without a frame reads the clock once and waits once. The call at 20 reads it
    // twice, to decide and to store, which makes 3 in all.
    EXPECT_EQ(form->clockReads, 1);
    EXPECT_EQ(form->waits, 1);
    EXPECT_TRUE(IdleAt(20));
    EXPECT_EQ(form->clockReads, 3) << "the clock is read again for LastFrameTime";
    EXPECT_EQ(form->waits, 1);
}

TEST_F(FramePump, AnExceptionEndsItsFrameAndTheNextIdleCallGoesOn) {
    auto* bomb = Add(*Effects, "bomb");
    bomb->OnMove = [](tjournalsprite&) { throw std::runtime_error("frame"); };
    form->LastFrameTime = 0;
    form->clock = 16;
    bool done = true;
    EXPECT_THROW(form->AppIdle(nullptr, done), std::runtime_error);
    EXPECT_EQ(Find("Present"), -1);
    // The time is stored although the frame threw. The next frame is therefore due at 32, and a
    // sprite that keeps throwing cannot make the pump retry without a pause.
    EXPECT_EQ(form->LastFrameTime, 16u);
    bomb->OnMove = nullptr;
    EXPECT_TRUE(IdleAt(32));
    EXPECT_GE(Find("Present"), 0);
}

// The pump on the platform's own millisecond clock, put just before its wrap.
TEST(FramePumpClock, RunsAcrossTheWrapOfTheRealClock) {
    CreateObjectLists();
    int frames = 0;
    class tcounter : public tsprite {
    public:
        explicit tcounter(int& n) : n_(n) {}
        void Move() override { ++n_; }

    private:
        int& n_;
    };
    ControlSprites->Add(Make<tcounter>(frames));
    {
        Tmainformframe form;
        platform::SetClockOffset(0);
        const std::uint32_t base = platform::timeGetTime();
        // The offset is chosen so that the clock now reads two milliseconds before its maximum.
        // LastFrameTime is put 20 behind it, which makes the first frame due at once.
        platform::SetClockOffset(std::numeric_limits<std::uint32_t>::max() - 2 - base);
        form.LastFrameTime = platform::timeGetTime() - 20u;
        bool done = true;
        form.AppIdle(nullptr, done);
        EXPECT_FALSE(done);
        EXPECT_EQ(frames, 1);
        EXPECT_GE(form.LastFrameTime, std::numeric_limits<std::uint32_t>::max() - 2);
        platform::Sleep(40); // the clock wraps meanwhile
        form.AppIdle(nullptr, done);
        // About 40 milliseconds have passed, more than two intervals, yet one idle call still runs
        // one frame.
        EXPECT_EQ(frames, 2);
        EXPECT_LT(form.LastFrameTime, 1000u);
        // The offset outlives the form, so it is put back for the tests that follow.
        platform::SetClockOffset(0);
    }
    FreeObjectLists();
}

} // namespace
