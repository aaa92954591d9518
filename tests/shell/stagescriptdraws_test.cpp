// The timelines' draws from the game stream, in order: each spawned object is compared with the
// values taken from the same stream read independently, and no draw is left over.
#include "tests/shell/timelinekit.h"

#include <bit>
#include <string>
#include <vector>

namespace {

using enemykit::Stream;
using timelinekit::TimelineTest;

// Runs a timeline and keeps one line of text for each spawned object, holding the values that were
// drawn for it. Each test builds the same lines from a Stream with the same seed. A draw that is
// missing, added or out of order shifts what follows, so the lists part at that object, and InStep
// at the end catches draws left over after the last one.
class TimelineDraws : public TimelineTest {
protected:
    void SetUp() override {
        TimelineTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before going on.
        if (HasFatalFailure()) return;
        withDust = true;
        onStep = [this] {
            for (tsprite* s : spawned) actual.push_back(Values(*s));
        };
    }

    // What the stream decides about an object.
    static std::string Values(const tsprite& s) {
        const std::string at = " " + std::to_string(s.RoundX()) + "," + std::to_string(s.RoundY());
        // Floats are written as their bit patterns, so two values that print alike but differ in
        // the last bit still count as different.
        if (auto* p = dynamic_cast<const tpointparticle*>(&s))
            return "dust" + at + " vy=" + std::to_string(std::bit_cast<std::uint32_t>(p->Velocity.Y));
        if (auto* g = dynamic_cast<const tenemygenerator*>(&s))
            return "wave " + std::to_string(g->Pattern) + at + " member=" + std::to_string(g->MemberValue);
        if (auto* e = dynamic_cast<const tsugar*>(&s))
            return "sugar " + std::to_string(e->MoveType) + at + " anim=" + std::to_string(e->AnimInterval) +
                   " die=" + std::to_string(e->DieTime);
        if (auto* z = dynamic_cast<const tzab*>(&s))
            return "zab" + at + " rot=" + std::to_string(std::bit_cast<std::uint32_t>(z->Rotation3D.X)) + "," +
                   std::to_string(std::bit_cast<std::uint32_t>(z->Rotation3D.Y));
        if (auto* l = dynamic_cast<const tsugarl*>(&s))
            return "sugarl " + std::to_string(l->Direction) + at + " value=" + std::to_string(l->EnemyValue) +
                   " anim=" + std::to_string(l->AnimInterval) + " die=" + std::to_string(l->DieTime);
        return "other";
    }

    static std::string At(std::int32_t x, std::int32_t y) { return " " + std::to_string(x) + "," + std::to_string(y); }

    // The dust step: RandomInt(8); on 0 the speed, then x.
    static void Dust(Stream& st, std::vector<std::string>& out) {
        // A frame without dust still costs one draw; a frame with dust costs three.
        if (st.Int(8) != 0) return;
        const float speed = st.Single();
        // A speed of 0.5 gives 0.5 * 6 + 2 = 5. The sum is done in long double and rounded once,
        // since the bits are compared.
        const float vy = static_cast<float>(static_cast<long double>(speed) * 6 + 2);
        const std::int32_t x = st.Int(360);
        out.push_back("dust" + At(x, 0) + " vy=" + std::to_string(std::bit_cast<std::uint32_t>(vy)));
    }
    // A wave: y, x, then the generator's member value.
    static void Wave(Stream& st, std::int32_t pattern, std::vector<std::string>& out) {
        const std::int32_t y = st.Int(480);
        const std::int32_t x = st.Int(360);
        const std::int32_t member = st.Int(2);
        out.push_back("wave " + std::to_string(pattern) + At(x, y) + " member=" + std::to_string(member));
    }
    // The plate enemy's own draws: animation interval, then dying time.
    static std::string Sugar(Stream& st, std::int32_t type, const std::string& at) {
        // Each draw has its own statement because the operands of + have no fixed order of
        // evaluation. The ranges are 10 to 59 here and 16 to 31 for the dying time.
        const std::int32_t anim = 10 + st.Int(50);
        const std::int32_t die = 16 + st.Int(16);
        return "sugar " + std::to_string(type) + at + " anim=" + std::to_string(anim) + " die=" + std::to_string(die);
    }

    // The first difference, with its neighbours.
    static void ExpectSame(const std::vector<std::string>& expected, const std::vector<std::string>& got) {
        // Only the shared length is walked; a list that merely ends early is caught by the size
        // check at the end. Stopping at the first difference matters because one shifted draw
        // would spoil nearly every line after it.
        const std::size_t n = std::min(expected.size(), got.size());
        for (std::size_t i = 0; i < n; ++i)
            if (expected[i] != got[i]) {
                ADD_FAILURE() << "object " << i << ": expected " << expected[i] << ", got " << got[i]
                              << (i > 0 ? "; after " + expected[i - 1] : "");
                return;
            }
        EXPECT_EQ(expected.size(), got.size());
    }
    // The objects that take draws (the captions, panels, fades and creators do not).
    std::vector<std::string> Drawn() const {
        std::vector<std::string> out;
        for (const std::string& a : actual)
            if (a != "other") out.push_back(a);
        return out;
    }

    std::vector<std::string> actual;
};

TEST_F(TimelineDraws, ChapterTwoStage) {
    Seed(2024);
    Stream st(2024, 4000);
    Enter(2, 0);
    ASSERT_EQ(RunPhase(3000), 2280);
    std::vector<std::string> expected;
    for (int f = 1; f <= 2280; ++f) {
        // Camera and switch draw nothing; then the waves, the rows without draws, the dust.
        if (f <= 720 && f % 120 == 0) Wave(st, 6, expected);
        if (f <= 720 && f % 120 == 60) Wave(st, 7, expected);
        // Dust rolls on each of the 2280 frames, the one of the switch included.
        Dust(st, expected);
    }
    ExpectSame(expected, Drawn());
    EXPECT_TRUE(st.InStep());
}

TEST_F(TimelineDraws, ChapterEightStage) {
    std::vector<std::string> ring; // the places of the ring entries, which take no draws of their own
    for (int i = 0; i < 16; ++i) {
        auto s = tsugar::CreateRingEntry(10, 64 * i, 0);
        ring.push_back(At(s->RoundX(), s->RoundY()));
    }
    // Seeding comes after the ring references are made: each ring enemy draws an animation
    // interval and a dying time, and those must not move the stream under test.
    Seed(808);
    Stream st(808, 1000);
    Enter(8, 0);
    ASSERT_EQ(RunPhase(6000), 5280);
    std::vector<std::string> expected;
    for (int f = 1680; f <= 2760; f += 40) {
        const std::int32_t r = st.Int(2);
        // Type 8 enters at x 48 to 182, type 9 at 178 to 312. Both branches take exactly one draw,
        // so the stream stays aligned whichever side comes up.
        const std::int32_t x = r == 0 ? st.Int(135) + 48 : 360 - 48 - st.Int(135);
        expected.push_back(Sugar(st, r == 0 ? 8 : 9, At(x, 0)));
    }
    for (int f = 2880; f <= 3360; f += 180)
        for (int i = 0; i < 16; ++i) expected.push_back(Sugar(st, 10, ring[static_cast<std::size_t>(i)]));
    for (int f = 5040; f <= 5100; f += 8) {
        // Y is drawn before x, and the two rotations after both.
        const std::int32_t y = st.Int(460) + 20;
        const std::int32_t x = st.Int(340) + 20;
        const float rx = st.Single();
        const float ry = st.Single();
        expected.push_back("zab" + At(x, y) + " rot=" + std::to_string(std::bit_cast<std::uint32_t>(rx)) + "," +
                           std::to_string(std::bit_cast<std::uint32_t>(ry)));
    }
    ExpectSame(expected, Drawn());
    EXPECT_TRUE(st.InStep());
}

TEST_F(TimelineDraws, Courses) {
    Seed(31);
    Stream st(31, 20000);
    Enter(-2, 0);
    Steps(3000);
    std::vector<std::string> expected;
    for (int f = 1; f <= 3000; ++f) {
        // In the courses the dust rolls before the waves, the other way round from chapter 2.
        Dust(st, expected);
        if (f % 600 != 0) continue;
        if (f < 2400) {
            for (std::int32_t p : {5, 2, 3}) Wave(st, p, expected);
        } else {
            // The corner is also the direction: 0 enters at x -26, 1 at x 385, both at y -51.
            const std::int32_t corner = st.Int(2);
            const std::int32_t value = st.Int(2);
            const std::int32_t anim = 10 + st.Int(50);
            const std::int32_t die = 16 + st.Int(16);
            expected.push_back("sugarl " + std::to_string(corner) + (corner == 0 ? At(-26, -51) : At(385, -51)) +
                               " value=" + std::to_string(value) + " anim=" + std::to_string(anim) +
                               " die=" + std::to_string(die));
        }
    }
    // No new seed here: the second course goes on in the same stream, and its objects are added to
    // the same list.
    Enter(-1, 0);
    Steps(2880);
    for (int f = 1; f <= 2880; ++f) {
        Dust(st, expected);
        if (f < 2400 && f % 240 == 0) Wave(st, 5, expected);
        if (f >= 2400 && f % 360 == 0) {
            // Direction 3 draws only its dying time; value and animation interval are 0.
            const std::int32_t die = 16 + st.Int(16);
            expected.push_back("sugarl 3" + At(-70, -128) + " value=0 anim=0 die=" + std::to_string(die));
        }
    }
    ExpectSame(expected, Drawn());
    EXPECT_TRUE(st.InStep());
}

TEST_F(TimelineDraws, ChapterNineWavesTakeTheirPatternFromTheTable) {
    Stream table(9801, 200);
    // Places and member values come from the game stream, patterns only from the table, so one
    // wave reads both.
    Stream st(99, 1000);
    Enter(9, 0);
    ASSERT_EQ(RunPhase(5000), 4320);
    Steps(1200);
    std::vector<std::string> expected;
    // The frame runs on through the switch, like the game's counter. Frame 4320 is a multiple of
    // both 60 and 240, yet neither condition takes it, because the switch comes before the wave.
    // That leaves 66 waves in the stage and 5 after it, the last at 5520.
    for (int frame = 1; frame <= 4320 + 1200; ++frame) {
        const bool stage = frame < 4320;
        if ((stage && frame >= 360 && frame % 60 == 0) || (frame > 4320 && frame % 240 == 0))
            Wave(st, table.Int(8), expected);
    }
    ExpectSame(expected, Drawn());
    EXPECT_TRUE(st.InStep());
}

} // namespace
