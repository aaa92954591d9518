// The self-extending chains of the near background, followed through real passes of NearBackground.
#include "sprites/vscrollbackgroundflatboard.h"
#include "sprites/vscrollbackgroundslot.h"
#include "sprites/vscrollbackgroundtube.h"

#include "support/rand_mt_d5.h"
#include "tests/sprites/backgroundkit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Picks the sprites of one type that are not dead, lowest Y first, so front() is the bottom of a
// chain and back() its top. The list keeps ownership of the sprites, so callers fetch the pointers
// anew after a pass. T needs a Position3D even when sorted is false, since the comparison is
// compiled either way.
template <class T>
std::vector<T*> Live(bool sorted = true) {
    std::vector<T*> out;
    for (std::int32_t i = 0; i < NearBackground->Count(); ++i) {
        auto* s = dynamic_cast<T*>(NearBackground->Items(i));
        if (s && s->State != tsprite::Dead) out.push_back(s);
    }
    if (sorted) std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->Position3D.Y < b->Position3D.Y; });
    return out;
}

class Chains : public backgroundkit::BackgroundFixture {};

// ---- tunnel ----

TEST_F(Chains, TunnelStartedAtZeroGrowsAtOnceToAboveFortyEight) {
    auto first = Make<tvscrollbackgroundtube>(TVec3{0.0f, -0.6f, 0.0f}, 0.0f, 0.0f);
    // Shape and textures get recognisable values so that the checks below can tell whether each
    // successor copied them.
    first->SegmentShape = 1;
    first->FaceTextures = {11, 12, 13, 14};
    EXPECT_EQ(first->Is3D, 1);
    EXPECT_EQ(first->Persistent, 1);
    NearBackground->Add(std::move(first));
    // Sprites appended during a pass are still visited in it, so the whole chain grows here. After
    // their moves the segments stand at -0.6, 15.4, 31.4, 47.4 and 63.4; the one at 47.4 is below
    // 48 and makes the fifth, which makes none.
    NearBackground->Pass(true);
    const auto segments = Live<tvscrollbackgroundtube>();
    ASSERT_EQ(segments.size(), 5u);
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const tvscrollbackgroundtube& s = *segments[k];
        EXPECT_NEAR(s.Position3D.Y, -0.6f + 16.0f * static_cast<float>(k), 1e-4f) << k;
        EXPECT_EQ(s.Position3D.X, 0.0f);
        EXPECT_EQ(s.Age, 1) << k; // each was moved in the pass that made it
        EXPECT_EQ(s.SegmentShape, 1);
        EXPECT_EQ(s.FaceTextures, (std::array<std::int32_t, 4>{11, 12, 13, 14}));
        EXPECT_EQ(s.HasSuccessor, k + 1 < segments.size() ? 1 : 0) << k;
    }
    EXPECT_LT(segments[3]->Position3D.Y, 48.0f);
    EXPECT_GE(segments[4]->Position3D.Y, 48.0f);
}

TEST_F(Chains, TunnelKeepsGrowingAtTheTopAndEndsAtTheBottom) {
    NearBackground->Add(Make<tvscrollbackgroundtube>(TVec3{0.0f, -0.6f, 0.0f}, 0.0f, 0.0f));
    // 1000 frames at 0.6 cover 600 units, more than 37 segment lengths of 16, so many segments are
    // made and ended on the way.
    for (int frame = 1; frame <= 1000; ++frame) {
        NearBackground->Pass(true);
        const auto segments = Live<tvscrollbackgroundtube>();
        // The top segment lies from 48 to just under 64 and the bottom one at -32 or above. Five
        // segments span 64 and six span 80, while seven would need 96, more than there is room
        // for.
        ASSERT_GE(segments.size(), 5u);
        ASSERT_LE(segments.size(), 6u);
        ASSERT_GE(segments.back()->Position3D.Y, 48.0f) << frame;
        ASSERT_GE(segments.front()->Position3D.Y, -32.0f) << frame;
        // Each segment adds its own speed every frame and rounds apart from its neighbours, so the
        // tolerance is wider than after a single pass.
        for (std::size_t k = 1; k < segments.size(); ++k)
            ASSERT_NEAR(segments[k]->Position3D.Y - segments[k - 1]->Position3D.Y, 16.0f, 1e-3f) << frame;
    }
}

TEST_F(Chains, TunnelSegmentEdges) {
    struct Case {
        float y;
        bool successor, vanished;
    };
    // After one move of -0.6: 48.0 is not below 48; -32.0 is not below -32.
    const Case cases[] = {{48.6f, false, false}, {48.5f, true, false}, {-31.4f, true, false}, {-31.5f, true, true}};
    for (const Case& c : cases) {
        // Each case starts from an empty list, so the count below is the segment itself plus its
        // successor, if any.
        NearBackground->FreeAll();
        tvscrollbackgroundtube* s =
            NearBackground->Add(Make<tvscrollbackgroundtube>(TVec3{0.0f, -0.6f, 0.0f}, 0.0f, c.y));
        // Move is called directly and not through Pass, so the successor is added but not moved,
        // and one edge is tested at a time.
        s->Move();
        // The segment is new and has no successor yet, so the two low cases make one as well. At
        // -31.5 it does so and dies in the same move, and the dead segment still counts in the
        // list.
        EXPECT_EQ(NearBackground->Count(), c.successor ? 2 : 1) << c.y;
        EXPECT_EQ(s->State, c.vanished ? tsprite::Dead : tsprite::Alive) << c.y;
    }
}

// ---- model column ----

TEST_F(Chains, SlotAppendsItsSuccessorWithTheSpeedUpAndItsModel) {
    auto first = Make<tvscrollbackgroundslot>(TFloatPoint{0.0f, 20.0f}, 180.0f, 240.0f);
    EXPECT_EQ(first->Width, 1324);
    EXPECT_EQ(first->Height, 1324);
    EXPECT_EQ(first->Margin, 1024);
    first->ModelSlot = 7;
    NearBackground->Add(std::move(first));
    NearBackground->Pass(true);
    ASSERT_EQ(NearBackground->Count(), 2);
    // New sprites go to the end of the list, so index 0 is the maker and index 1 its successor.
    auto* maker = dynamic_cast<tvscrollbackgroundslot*>(NearBackground->Items(0));
    auto* next = dynamic_cast<tvscrollbackgroundslot*>(NearBackground->Items(1));
    ASSERT_TRUE(maker && next);
    // 240 + 20: the maker moved by its starting speed, with no speed-up applied beforehand.
    EXPECT_EQ(maker->Y, 260.0f);
    EXPECT_EQ(next->ModelSlot, 7);
    EXPECT_EQ(next->X, 180.0f);
    // Made at -1324 + 260 - 20 = -1084 and moved in the same pass, already speeding up.
    const float v = static_cast<float>(20.0f * 1.006L);
    EXPECT_EQ(next->Velocity.Y, v);
    // The speed is 20 x 1.006 = 20.12, which puts the successor near -1063.88. The sum is formed
    // in long double and rounded to float once, or the exact comparison could miss by the last
    // bit.
    EXPECT_EQ(next->Y, static_cast<float>(-1084.0L + v));
    EXPECT_EQ(next->TargetSpeed.Y, 32.0f);
    EXPECT_EQ(next->HasSuccessor, 0); // rounds to -1064, above -1024
}

TEST_F(Chains, SlotEdges) {
    struct Case {
        float y;
        // Set to 1 in the two lower cases, which are far past the line where a successor is due.
        // That keeps the count at one and leaves the vanishing edge to be tested alone.
        std::uint8_t hasSuccessor;
        bool successor, vanished;
    };
    // After one move of 1: rounded -1024 makes a successor, -1025 not; 1504 (480 + 1024) vanishes.
    const Case cases[] = {{-1025.4f, 0, true, false},
                          {-1025.6f, 0, false, false},
                          {1502.4f, 1, false, false},
                          {1502.6f, 1, false, true}};
    for (const Case& c : cases) {
        NearBackground->FreeAll();
        tvscrollbackgroundslot* s =
            NearBackground->Add(Make<tvscrollbackgroundslot>(TFloatPoint{0.0f, 1.0f}, 180.0f, c.y));
        s->HasSuccessor = c.hasSuccessor;
        // The edges work on the rounded position: -1024.4 becomes -1024 and -1024.6 becomes -1025,
        // while 1503.4 becomes 1503 and 1503.6 becomes 1504.
        s->Move();
        EXPECT_EQ(NearBackground->Count(), c.successor ? 2 : 1) << c.y;
        // A sprite that vanishes is just marked dead by Move and stays in the list, so its state
        // can still be read here.
        EXPECT_EQ(s->State, c.vanished ? tsprite::Dead : tsprite::Alive) << c.y;
    }
}

// ---- stream of boards ----

struct Draws {
    std::int32_t offset;
    float depth, turn;
};

// The three draws of each of n boards, taken straight from the generator after seeding it.
std::vector<Draws> TakeDraws(std::int32_t seed, std::size_t n) {
    // This restarts the shared generator, so a number wanted from the running stream has to be
    // taken before the call.
    Seed(seed);
    std::vector<Draws> out;
    for (std::size_t i = 0; i < n; ++i) {
        Draws d;
        // Offset, depth, turn: the order in which a board draws them. Swapping two lines would
        // pair the values wrongly from the first board on.
        d.offset = RandomInt(512);
        d.depth = RandomSingle();
        d.turn = RandomSingle();
        out.push_back(d);
    }
    return out;
}

// Turns raw draws into board values: an offset of 300 becomes 44, a depth of 0.25 becomes -2.5 and
// a turn of 0.5 becomes pi. The arithmetic runs in long double with one rounding at the end, so
// exact equality can be asked for.
void ExpectDrawnFrom(const tvscrollbackgroundflatboard& b, const Draws& d, std::size_t k) {
    EXPECT_EQ(b.OffsetX, static_cast<float>(d.offset - 256)) << k;
    EXPECT_EQ(b.Depth, static_cast<float>(static_cast<long double>(d.depth) * 10 - 5)) << k;
    EXPECT_EQ(b.Rotation3D.Z,
              static_cast<float>(static_cast<long double>(d.turn) * 2 * 3.14159265358979323846264338327950288L))
        << k;
}

// Chapters 4, 8 and 9 start a stream at (180, 240), 16 high, at (0, 8): in its first frame it
// fills up to -1024 with 81 boards, each drawn once, each with its three draws in creation order.
TEST_F(Chains, BoardStreamFillsTheFieldInItsFirstFrame) {
    // Seeded before the first board is made, because that board already takes its draws when it is
    // created.
    Seed(4242);
    // The fields run alpha, red, green, blue, so the last zero is the missing blue.
    const TFloatColor yellow{1, 1, 1, 0};
    NearBackground->Add(
        Make<tvscrollbackgroundflatboard>(TFloatPoint{0.0f, 8.0f}, 180.0f, 240.0f, yellow, 16));
    recorder->Clear();
    NearBackground->Pass(true);
    // From 248 upwards in steps of 16: board 79 stands at -1016 and still makes a successor, board
    // 80 stands at -1032, beyond -1024, and ends the chain.
    ASSERT_EQ(NearBackground->Count(), 81);
    std::int32_t strips = 0;
    for (const sheetkit::Primitive& p : recorder->primitives) strips += p.v.size() == 4 ? 1 : 0;
    EXPECT_EQ(strips, 81);
    const std::int32_t liveNext = RandomInt(512); // nothing else drew from the stream
    // One set more than there are boards: draws[81] is what the generator yields after all 81 have
    // drawn, so one extra or missing draw would show.
    const std::vector<Draws> draws = TakeDraws(4242, 82);
    EXPECT_EQ(liveNext, draws[81].offset);
    for (std::int32_t k = 0; k < 81; ++k) {
        const auto& b = *dynamic_cast<tvscrollbackgroundflatboard*>(NearBackground->Items(k));
        EXPECT_EQ(b.Y, 248.0f - 16.0f * static_cast<float>(k)) << k;
        EXPECT_EQ(b.X, 180.0f);
        EXPECT_EQ(b.Height, 16);
        EXPECT_EQ(b.Width, 32);
        EXPECT_EQ(b.Colour.B, 0.0f);
        EXPECT_EQ(b.Rotation3D.X, static_cast<float>(-0.08L)) << k;
        EXPECT_EQ(b.Rotation3D.Y, static_cast<float>(-0.04L)) << k;
        EXPECT_EQ(b.HasSuccessor, k < 80 ? 1 : 0) << k;
        ExpectDrawnFrom(b, draws[static_cast<std::size_t>(k)], static_cast<std::size_t>(k));
    }
}

// Then one board every second frame at the top, and the bottom ones end 1024 below the field.
TEST_F(Chains, BoardStreamGrowsEveryOtherFrameAndEndsBelowTheField) {
    Seed(99);
    NearBackground->Add(
        Make<tvscrollbackgroundflatboard>(TFloatPoint{0.0f, 8.0f}, 180.0f, 240.0f, TFloatColor{1, 1, 1, 1}, 16));
    NearBackground->Pass(true);
    std::vector<tvscrollbackgroundflatboard*> made;
    for (std::int32_t i = 0; i < NearBackground->Count(); ++i)
        made.push_back(dynamic_cast<tvscrollbackgroundflatboard*>(NearBackground->Items(i)));
    tvscrollbackgroundflatboard* firstBoard = made.front();
    // Starts with the boards of the first frame and then adds the births of each later pass, since
    // Count also falls when dead boards leave.
    std::int32_t created = NearBackground->Count();
    for (int frame = 2; frame <= 300; ++frame) {
        const std::int32_t serialBefore = SerialCounter;
        const bool firstAlive = frame <= 158;
        NearBackground->Pass(true);
        created += SerialCounter - serialBefore;
        // A board 16 high moving 8 a frame clears its place in two frames. The top one stands at
        // -1032 after odd frames, too high to extend, and reaches -1024 in the even ones.
        EXPECT_EQ(SerialCounter - serialBefore, frame % 2 == 0 ? 1 : 0) << frame;
        if (frame == 158) {
            // 248 + 8 x 157 = 1504 = FieldHeight + Margin
            EXPECT_EQ(firstBoard->Y, 1504.0f);
            EXPECT_EQ(firstBoard->State, tsprite::Dead);
        } else if (firstAlive) {
            // After frame 158 the pointer is not read any more, since a later pass may remove the
            // dead board.
            EXPECT_EQ(firstBoard->State, tsprite::Alive) << frame;
        }
        std::int32_t live = 0;
        for (std::int32_t i = 0; i < NearBackground->Count(); ++i) live += NearBackground->Items(i)->State != tsprite::Dead;
        // Boards 16 apart from -1040 up to but not including 1504 number 159, so the limit leaves
        // room for one more.
        EXPECT_LE(live, 160) << frame;
    }
    // Every board drew its three values from the stream and nothing else did.
    const std::int32_t liveNext = RandomInt(512);
    const std::vector<Draws> draws = TakeDraws(99, static_cast<std::size_t>(created) + 1);
    EXPECT_EQ(liveNext, draws.back().offset);
    const auto* newest = dynamic_cast<tvscrollbackgroundflatboard*>(NearBackground->Items(NearBackground->Count() - 1));
    ASSERT_NE(newest, nullptr);
    // draws.back() belongs to the number taken after the run, so the newest board matches the set
    // before it.
    ExpectDrawnFrom(*newest, draws[draws.size() - 2], draws.size() - 2);
}

// A board without height would refill its own place for ever in one pass; it makes no successor.
TEST_F(Chains, BoardWithoutHeightMakesNoSuccessor) {
    NearBackground->Add(
        Make<tvscrollbackgroundflatboard>(TFloatPoint{0.0f, 8.0f}, 180.0f, 240.0f, TFloatColor{1, 1, 1, 1}, 0));
    NearBackground->Pass(true);
    // At 248 the board is well past the line where others extend, so the missing height alone
    // holds it back.
    EXPECT_EQ(NearBackground->Count(), 1);
}

} // namespace
