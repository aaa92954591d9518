// Particles and emitters without a display: construction, the game draws each one takes and in
// which order, the spin generator, motion and life.
#include "display/s_mathpack.h"
#include "sheets/bitmapcontroler.h"
#include "sprites/bomb.h"
#include "sprites/flare.h"
#include "sprites/flatlightparticle.h"
#include "sprites/lightparticle.h"
#include "sprites/particlecoreex.h"
#include "sprites/particlecoreex2.h"
#include "sprites/pointparticle.h"
#include "sprites/rectangleshadow.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "sprites/triangleparticle.h"
#include "sprites/triangleparticle3d.h"
#include "support/rand_mt.h"
#include "support/rand_mt_d5.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Kept in extended precision so that an expected angle is rounded to single once, at the very end.
// A float constant would add an earlier rounding and could change the last bit, which the Bits
// comparisons would report.
constexpr long double kPi = 3.14159265358979323846264338327950288L;


// Comparing bit patterns is stricter than comparing floats with ==: +0 and -0 count as different,
// and a result that is off by one unit in the last place fails instead of slipping under a
// tolerance.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// The words of the game stream from a seed, taken independently of the code under test; the
// stream is seeded again afterwards so that the code sees the same words.
class Stream {
public:
    // Count must be at least one more than the draws a test reads, because InStep looks at the
    // word after the last one read and at() throws when there is none. A test with 192 draws
    // therefore asks for 193 words.
    Stream(std::int32_t seed, int count) {
        Seed(seed);
        for (int i = 0; i < count; ++i) words_.push_back(MTDrawWord());
        Seed(seed);
    }
    // Each call uses up exactly one recorded word whatever n is, so the calls must be made in the
    // order in which the tested code draws.
    std::int32_t Int(std::int32_t n) { return RandomIntOfWord(words_.at(next_++), n); }
    float Single() { return RandomSingleOfWord(words_.at(next_++)); }
    int Taken() const { return next_; }
    // True when the code under test has taken exactly the words read so far.
    bool InStep() const { return MTDrawWord() == words_.at(next_); }

private:
    std::vector<std::uint32_t> words_;
    int next_ = 0;
};

// The tested code works on global state: the field size, the object lists and two sprite indices.
// The fixture sets these before each test and undoes them afterwards, so that tests can run in any
// order.
class Particles : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = {FieldWidth, FieldHeight, WorldMapWidth};
        FieldWidth = 360;
        FieldHeight = 480;
        WorldMapWidth = 480;
        CreateObjectLists();
        // Two distinct indices, so that an assertion on 4100 also shows which of the two globals
        // the code picked, as with the blobs of LightBurst.
        Sprite112 = 4100;
        Sprite239 = 4101;
    }
    void TearDown() override {
        FreeObjectLists();
        FieldWidth = saved_[0];
        FieldHeight = saved_[1];
        WorldMapWidth = saved_[2];
        Sprite112 = -1;
        Sprite239 = -1;
    }

    // Keeps the order of the list, on which the tests rely when they match the i-th particle with
    // the i-th group of draws. The pointers are borrowed from Effects and must not be used after
    // FreeAll or TearDown.
    template <class T>
    std::vector<T*> EffectsOf() const {
        std::vector<T*> out;
        for (std::int32_t i = 0; i < Effects->Count(); ++i)
            if (auto* p = dynamic_cast<T*>(Effects->Items(i))) out.push_back(p);
        return out;
    }

private:
    std::vector<std::int32_t> saved_;
};

// ---- construction ----

TEST_F(Particles, PointParticleStateFollowsTheSignOfItsLife) {
    // Zero is the boundary case: it lands on the Dying side together with the positive lives, and
    // only the negative life gives Alive.
    struct Case {
        std::int32_t life;
        std::uint8_t state;
    } cases[] = {{64, tsprite::Dying}, {0, tsprite::Dying}, {-1, tsprite::Alive}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.life);
        auto p = Make<tpointparticle>(10, 20, TFloatPoint{1.5f, -2.0f}, c.life);
        EXPECT_EQ(p->X, 10.0f);
        EXPECT_EQ(p->Y, 20.0f);
        EXPECT_EQ(p->Width, 1);
        EXPECT_EQ(p->Height, 1);
        EXPECT_EQ(p->Velocity.X, 1.5f);
        EXPECT_EQ(p->Velocity.Y, -2.0f);
        EXPECT_EQ(p->DieCount, c.life);
        EXPECT_EQ(p->DieTime, c.life);
        EXPECT_EQ(p->State, c.state);
        EXPECT_EQ(p->Colour, -1);
    }
}

// The arguments differ from one another, such as 256 by 128 or 32 by 16, so that a constructor
// that swaps two of them is caught.
TEST_F(Particles, ConstructorsOfTheFixedSizeEffects) {
    auto bomb = Make<tbomb>(30, 40, 256, 128, TFloatPoint{0.5f, 0.25f}, 4200);
    EXPECT_EQ(bomb->X, 30.0f);
    EXPECT_EQ(bomb->Y, 40.0f);
    EXPECT_EQ(bomb->Width, 256);
    EXPECT_EQ(bomb->Height, 128);
    EXPECT_EQ(bomb->Velocity.X, 0.5f);
    EXPECT_EQ(bomb->FirstSprite, 4200);
    EXPECT_EQ(bomb->AnimFrame, 0);
    EXPECT_EQ(bomb->AnimFrameCount, 15);
    EXPECT_EQ(bomb->AnimInterval, 2);
    EXPECT_EQ(bomb->State, tsprite::Alive);
    // A bomb has no life to count down. It ends through its animation, which
    // BombEndsItselfOnItsLastCell follows cell by cell.
    EXPECT_EQ(bomb->DieTime, 0);

    auto light = Make<tlightparticle>(5, 6, 32, 16, TFloatPoint{-1.0f, 2.0f}, 64, 4100);
    EXPECT_EQ(light->X, 5.0f);
    EXPECT_EQ(light->Y, 6.0f);
    EXPECT_EQ(light->Size.Width, 32);
    EXPECT_EQ(light->Size.Height, 16);
    EXPECT_EQ(light->Width, 32);
    EXPECT_EQ(light->Height, 16);
    EXPECT_EQ(light->Velocity.Y, 2.0f);
    EXPECT_EQ(light->DieCount, 64);
    EXPECT_EQ(light->DieTime, 64);
    EXPECT_EQ(light->Sprite, 4100);
    EXPECT_EQ(light->State, tsprite::Dying);

    // The flare takes a single size and uses it for both width and height.
    auto flare = Make<tflare>(7, 8, 128, 30);
    EXPECT_EQ(flare->Width, 128);
    EXPECT_EQ(flare->Height, 128);
    EXPECT_EQ(flare->DieCount, 30);
    EXPECT_EQ(flare->DieTime, 30);
    EXPECT_EQ(flare->State, tsprite::Dying);

    auto burst = Make<tparticlecoreex>(100, 200, 60, 4100);
    EXPECT_EQ(burst->X, 100.0f);
    EXPECT_EQ(burst->DieTime, 60);
    EXPECT_EQ(burst->Sprite, 4100);
    EXPECT_EQ(burst->State, tsprite::Dying);

    auto fountain = Make<tparticlecoreex2>(100, 200, 140, 77, 4100);
    EXPECT_EQ(fountain->Y, 200.0f);
    EXPECT_EQ(fountain->DieCount, 140);
    EXPECT_EQ(fountain->TargetSerial, 77);
    EXPECT_EQ(fountain->Sprite, 4100);
    EXPECT_EQ(fountain->State, tsprite::Dying);
}

// DieCount keeps the life as given while DieTime holds 1.5 times it, with halves going to the even
// neighbour: 3 gives 4.5 and so 4, 5 gives 7.5 and so 8, and -3 gives -4.5 and so -4. Rounding
// halves away from zero would fail on 3 and on -3.
TEST_F(Particles, ShadowDyingTimeIsOneAndAHalfLivesRoundedToEven) {
    struct Case {
        std::int32_t life, dieTime;
        std::uint8_t state;
    } cases[] = {{64, 96, tsprite::Dying}, {3, 4, tsprite::Dying},  {5, 8, tsprite::Dying},
                 {1, 2, tsprite::Dying},   {0, 0, tsprite::Dying},  {-1, -2, tsprite::Alive},
                 {-3, -4, tsprite::Alive}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.life);
        auto s = Make<trectangleshadow>(TPoint{1, 2}, TPoint{3, 4}, TPoint{5, 6}, TPoint{7, 8}, TFloatPoint{0, 0},
                                        c.life, 0x123456);
        EXPECT_EQ(s->DieCount, c.life);
        EXPECT_EQ(s->DieTime, c.dieTime);
        EXPECT_EQ(s->State, c.state);
        EXPECT_EQ(s->Colour, 0x123456);
        EXPECT_EQ(s->Corners[0].X, 1);
        EXPECT_EQ(s->Corners[1].Y, 4);
        EXPECT_EQ(s->Corners[2].X, 5);
        EXPECT_EQ(s->Corners[3].Y, 8);
    }
}

// The centre is left + width / 2 and top + height / 2 in integer division, which truncates toward
// zero. Width 7 gives 10 + 3 = 13. Width -5 gives 10 - 2 = 8, where rounding down would give 7.
// Position is the centre, but Width and Height keep the full size, negative values included.
TEST_F(Particles, TriangleParticleIsCentredInItsBoxWithIntegerHalves) {
    struct Case {
        std::int32_t left, top, width, height;
        float x, y;
    } cases[] = {{10, 20, 8, 8, 14, 24}, {10, 20, 7, 9, 13, 24}, {10, 20, -5, -3, 8, 19}, {0, 0, 1, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        auto t = Make<ttriangleparticle>(c.left, c.top, c.width, c.height, TFloatPoint{1, 0}, 64);
        EXPECT_EQ(t->X, c.x);
        EXPECT_EQ(t->Y, c.y);
        EXPECT_EQ(t->Size.Width, c.width);
        EXPECT_EQ(t->Size.Height, c.height);
        EXPECT_EQ(t->Width, c.width);
        EXPECT_EQ(t->Height, c.height);
        EXPECT_EQ(t->RingMode, 0);
    }
    EXPECT_EQ(Make<ttriangleparticle>(0, 0, 8, 8, TFloatPoint{0, 0}, 64)->State, tsprite::Dying);
    EXPECT_EQ(Make<ttriangleparticle>(0, 0, 8, 8, TFloatPoint{0, 0}, -1)->State, tsprite::Alive);
}

// ---- the spin generator ----

TEST_F(Particles, SpinGeneratorStartsFromZeroWhateverTheGameSeed) {
    // The generator steps its seed as seed * 134775813 + 1 modulo 2^32 and returns the new seed
    // divided by 2^32. From zero the seeds are 1 and then 134775814. Running this under two game
    // seeds shows that Seed does not reach it.
    for (std::int32_t seed : {1, 12345}) {
        Seed(seed);
        SpinSeed = 0; // as at program start
        EXPECT_EQ(SpinRandom(), 1.0L / 4294967296.0L);
        EXPECT_EQ(SpinRandom(), 134775814.0L / 4294967296.0L);
        // The third value wraps modulo 2^32.
        const std::uint32_t third = 134775814u * 134775813u + 1u;
        EXPECT_EQ(SpinRandom(), static_cast<long double>(third) / 4294967296.0L);
    }
    // The largest seed acts as -1 modulo 2^32, so the next one is 1 - 134775813, which wraps to
    // 4160191484. The unsigned arithmetic in the expectation wraps in the same way.
    SpinSeed = 0xFFFFFFFFu;
    EXPECT_EQ(SpinRandom(), static_cast<long double>(0xFFFFFFFFu * 134775813u + 1u) / 4294967296.0L);
}

// Each angle is pi times one spin value, taken for X, then Y, then Z. The game stream has to stay
// where it was, so that creating these triangles does not shift later game draws.
TEST_F(Particles, TriangleSpinComesFromTheSpinGeneratorNotTheGameStream) {
    Stream stream(99, 4);
    SpinSeed = 0;
    auto t = Make<ttriangleparticle>(0, 0, 8, 8, TFloatPoint{0, 0}, 64);
    EXPECT_TRUE(stream.InStep());
    std::uint32_t s = 0;
    float expected[3];
    for (float& e : expected) {
        s = s * 134775813u + 1u;
        e = Single(kPi * (static_cast<long double>(s) / 4294967296.0L));
    }
    EXPECT_EQ(Bits(t->Rotation3D.X), Bits(expected[0]));
    EXPECT_EQ(Bits(t->Rotation3D.Y), Bits(expected[1]));
    EXPECT_EQ(Bits(t->Rotation3D.Z), Bits(expected[2]));
    // Equality of the seeds shows that the constructor advanced the generator exactly three times,
    // which the three angles alone would not prove.
    EXPECT_EQ(SpinSeed, s);
}

// ---- game draws ----

TEST_F(Particles, TriangleParticle3DDrawsItsSpinXThenYThenZ) {
    // Three words for the spin and a fourth for InStep to look at.
    Stream stream(4242, 4);
    auto t = Make<ttriangleparticle3d>(TVec3{0.01f, -0.02f, 0.03f}, 180.0f, 120.0f, 0.5f, 0.05f, 240);
    // Initialisers within one declaration are evaluated from left to right, so the words go to X,
    // Y and Z in that order. As arguments of one call their order would not be fixed.
    const float rx = stream.Single(), ry = stream.Single(), rz = stream.Single();
    EXPECT_TRUE(stream.InStep());
    // Doubling a float of this size is exact, so the expected value can be compared bit for bit.
    EXPECT_EQ(Bits(t->Rotation3D.X), Bits(2 * rx));
    EXPECT_EQ(Bits(t->Rotation3D.Y), Bits(2 * ry));
    EXPECT_EQ(Bits(t->Rotation3D.Z), Bits(2 * rz));
    EXPECT_EQ(t->Position3D.X, 0.0f);   // the square field's centre
    EXPECT_EQ(t->Position3D.Y, 2.5f);   // 5 - 120 / 480 * 10
    EXPECT_EQ(t->Position3D.Z, 0.5f);
    EXPECT_EQ(t->Velocity3D.Z, 0.03f);
    EXPECT_EQ(t->InitialVelocity3D.Y, -0.02f);
    EXPECT_EQ(t->DieCount, 240);
    EXPECT_EQ(t->DieTime, 240);
    EXPECT_EQ(t->Is3D, 1);
    EXPECT_EQ(t->State, tsprite::Dying);
    // An equilateral triangle of the given radius, pointing down the y axis first.
    EXPECT_EQ(t->Vertices[0].X, 0.0f);
    EXPECT_EQ(t->Vertices[0].Y, -0.05f);
    for (const TVec3& v : t->Vertices) {
        EXPECT_NEAR(std::hypot(v.X, v.Y), 0.05, 1e-6);
        EXPECT_EQ(v.Z, 0.0f);
    }
    // A third of a 4096-step turn is 1365.33 steps, and the code turns by 1365. The other two
    // corners are therefore slightly off the exact triangle, which is why these checks use a
    // tolerance.
    EXPECT_NEAR(t->Vertices[1].X + t->Vertices[2].X, 0.0, 1e-4);
    EXPECT_NEAR(t->Vertices[1].Y, 0.025, 1e-4);
    EXPECT_NEAR(t->Vertices[2].Y, 0.025, 1e-4);
    // The corners are chained: the second is the first one turned, and the third is the second one
    // turned again. Turning the first corner by twice the angle could round differently.
    EXPECT_EQ(Bits(t->Vertices[1].X), Bits(RotateZ4096(t->Vertices[0], 1365).X));
    EXPECT_EQ(Bits(t->Vertices[2].Y), Bits(RotateZ4096(t->Vertices[1], 1365).Y));
}

// InStep compares the very first word of the stream here, so a single draw by one of these
// constructors makes the test fail. Code that creates such effects can count on leaving the game's
// random sequence untouched.
TEST_F(Particles, ConstructorsOtherThanTheTriangle3DTakeNoGameDraws) {
    Stream stream(7, 2);
    Make<tpointparticle>(0, 0, TFloatPoint{0, 0}, 10);
    Make<tbomb>(0, 0, 256, 256, TFloatPoint{0, 0}, 4200);
    Make<trectangleshadow>(TPoint{0, 0}, TPoint{1, 0}, TPoint{0, 1}, TPoint{1, 1}, TFloatPoint{0, 0}, 64, 0);
    Make<ttriangleparticle>(0, 0, 8, 8, TFloatPoint{0, 0}, 64);
    Make<tflatlightparticle>(0, 0, TFloatPoint{1, 0}, 10, 4100);
    Make<tparticlecoreex>(0, 0, 10, 4100);
    Make<tparticlecoreex2>(0, 0, 10, 1, 4100);
    Make<tlightparticle>(0, 0, 8, 8, TFloatPoint{0, 0}, 32, 4100);
    Make<tflare>(0, 0, 64, 30);
    EXPECT_TRUE(stream.InStep());
}

// 385 words cover 128 particles with three draws each, plus the one that InStep looks at.
TEST_F(Particles, TriangleRingTakesThreeDrawsPerParticleInOrder) {
    Stream stream(2024, 385);
    SpinSeed = 0;
    SpawnTriangleRing(180, 120, 360);
    ASSERT_EQ(Effects->Count(), 128);
    std::vector<ttriangleparticle*> ring = EffectsOf<ttriangleparticle>();
    ASSERT_EQ(ring.size(), 128u);
    for (int i = 0; i < 128; ++i) {
        SCOPED_TRACE(i);
        // The draws are, in order, the extra distance (0 to 63), the angle in 1024ths of a turn
        // and the extra size (0 to 15). They give a radius of 384 to 447 and a box side of 20 to
        // 35. Reordering them would change the whole ring for a given seed.
        const std::int32_t c = stream.Int(64);
        const std::int32_t a = stream.Int(1024);
        const std::int32_t s = stream.Int(16) + 20;
        const TFloatPoint p = RotateVector1024({0.0f, static_cast<float>(-384 - c)}, static_cast<std::int16_t>(a));
        // The corner of the box is rounded to whole pixels first, and the constructor then adds
        // half the size. Rounding the finished centre instead could give another pixel.
        const auto left = static_cast<std::int32_t>(std::nearbyintl(180 + static_cast<long double>(p.X)));
        const auto top = static_cast<std::int32_t>(std::nearbyintl(120 + static_cast<long double>(p.Y)));
        // The velocity points back to the ring's centre and is built from the unrounded offset, so
        // it does not depend on the pixel rounding of the position.
        const TFloatPoint v = SetVectorLength({-p.X, -p.Y}, 6.0f);
        const ttriangleparticle& t = *ring[static_cast<std::size_t>(i)];
        EXPECT_EQ(t.X, static_cast<float>(left + s / 2));
        EXPECT_EQ(t.Y, static_cast<float>(top + s / 2));
        EXPECT_EQ(t.Size.Width, s);
        EXPECT_EQ(t.Size.Height, s);
        EXPECT_EQ(Bits(t.Velocity.X), Bits(v.X));
        EXPECT_EQ(Bits(t.Velocity.Y), Bits(v.Y));
        EXPECT_NEAR(VectorLength(t.Velocity), 6.0f, 1e-5);
        EXPECT_EQ(t.DieCount, 90);
        EXPECT_EQ(t.DieTime, 90);
        EXPECT_EQ(t.StartDelay, 360);
        EXPECT_EQ(t.RingMode, 1);
        // Rounding moves the corner by at most half a pixel on each axis, about 0.71 in all, so
        // one pixel of slack on either side of 384 to 447 is enough.
        const float r = std::hypot(static_cast<float>(left - 180), static_cast<float>(top - 120));
        EXPECT_GE(r, 384 - 1);
        EXPECT_LE(r, 447 + 1);
    }
    EXPECT_EQ(stream.Taken(), 384);
    EXPECT_TRUE(stream.InStep());
    // The spin generator ran three times per particle beside the game stream.
    std::uint32_t spin = 0;
    // Three spin angles for each of 128 triangles make 384 steps, run on their own seed and so
    // independent of the 384 game draws.
    for (int i = 0; i < 384; ++i) spin = spin * 134775813u + 1u;
    EXPECT_EQ(SpinSeed, spin);
}

// One random direction is shared by all sixteen blobs, and blob i gets the speed 16 - i, from 16
// down to 1. From a common start they spread out along one line.
TEST_F(Particles, LightBurstTakesOneDrawForSixteenBlobsOnOneLine) {
    Stream stream(31337, 2);
    LightBurst(50, 60);
    const std::int32_t a = stream.Int(1024);
    EXPECT_TRUE(stream.InStep());
    const TFloatPoint d = RotateVector1024(UpVector, static_cast<std::int16_t>(a));
    std::vector<tlightparticle*> blobs = EffectsOf<tlightparticle>();
    // The first check counts the light particles and the second the whole list, so together they
    // rule out effects of another type.
    ASSERT_EQ(blobs.size(), 16u);
    ASSERT_EQ(Effects->Count(), 16);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const tlightparticle& b = *blobs[static_cast<std::size_t>(i)];
        const TFloatPoint v = SetVectorLength(d, static_cast<float>(16 - i));
        EXPECT_EQ(Bits(b.Velocity.X), Bits(v.X));
        EXPECT_EQ(Bits(b.Velocity.Y), Bits(v.Y));
        EXPECT_EQ(b.X, 50.0f);
        EXPECT_EQ(b.Y, 60.0f);
        EXPECT_EQ(b.Size.Width, 8);
        EXPECT_EQ(b.Size.Height, 8);
        EXPECT_EQ(b.DieTime, 32);
        EXPECT_EQ(b.Sprite, 4100);
    }
}

TEST_F(Particles, BurstTakesItsDrawsOnItsFirstMoveEvenWhileDormant) {
    for (std::int32_t delay : {0, 5}) {
        SCOPED_TRACE(delay);
        // Streaks from the previous pass would otherwise still be in the list and the count would
        // be 128 instead of 64.
        Effects->FreeAll();
        Stream stream(555, 193);
        auto burst = Make<tparticlecoreex>(100, 200, 50, 4100);
        burst->StartDelay = delay;
        EXPECT_TRUE(stream.InStep());
        // The InStep call above took a word from the game stream itself. Without seeding again,
        // Move would start one word late and no position would match.
        Seed(555);
        burst->Move();
        EXPECT_EQ(burst->State, tsprite::Dead);
        std::vector<tflatlightparticle*> streaks = EffectsOf<tflatlightparticle>();
        ASSERT_EQ(streaks.size(), 64u);
        for (int i = 0; i < 64; ++i) {
            SCOPED_TRACE(i);
            // Start points fill a square of 768 by 768 around the emitter: for x = 100 they run
            // from -284 to 483.
            const std::int32_t px = 100 - 384 + stream.Int(768);
            const std::int32_t py = 200 - 384 + stream.Int(768);
            // The third draw of each streak affects none of the values compared here, but its word
            // must be read to keep the following streaks in step.
            stream.Int(8);
            const tflatlightparticle& s = *streaks[static_cast<std::size_t>(i)];
            EXPECT_EQ(s.X, static_cast<float>(px));
            EXPECT_EQ(s.Y, static_cast<float>(py));
            // Distance divided by life is the speed that brings the streak to the emitter in
            // exactly its 50 moves: from 250 away it covers 5 per move.
            EXPECT_EQ(Bits(s.Velocity.X), Bits(Single(static_cast<long double>(100 - px) / 50)));
            EXPECT_EQ(Bits(s.Velocity.Y), Bits(Single(static_cast<long double>(200 - py) / 50)));
            EXPECT_EQ(s.DieCount, 50);
            EXPECT_EQ(s.DieTime, 50);
            EXPECT_EQ(s.Sprite, 4100);
            EXPECT_EQ(s.State, tsprite::Dying);
        }
        EXPECT_EQ(stream.Taken(), 192);
        EXPECT_TRUE(stream.InStep());
    }
}

// With a life of 37 most speeds are not exact in single precision, so 37 additions collect small
// errors. The arrival is therefore checked on the rounded position, and the streak must stay Dying
// until the last move.
TEST_F(Particles, BurstStreaksArriveOnTheEmitterWhenTheirLifeEnds) {
    auto burst = Make<tparticlecoreex>(123, 321, 37, 4100);
    Seed(8);
    burst->Move();
    std::vector<tflatlightparticle*> streaks = EffectsOf<tflatlightparticle>();
    ASSERT_EQ(streaks.size(), 64u);
    for (tflatlightparticle* s : streaks) {
        for (int frame = 1; frame < 37; ++frame) {
            s->Move();
            ASSERT_EQ(s->State, tsprite::Dying) << frame;
        }
        s->Move();
        EXPECT_EQ(s->State, tsprite::Dead);
        EXPECT_EQ(s->RoundX(), 123);
        EXPECT_EQ(s->RoundY(), 321);
    }
}

// With no life the speed would be a distance divided by zero, so no streak is sent. The 192 draws
// are taken all the same, which keeps the game stream independent of the life.
TEST_F(Particles, BurstWithoutLifeTakesItsDrawsButSendsNoStreaks) {
    Stream stream(9, 193);
    auto burst = Make<tparticlecoreex>(100, 100, 0, 4100);
    burst->Move();
    // The range passed here is irrelevant, since the values are thrown away and each call reads
    // one word.
    for (int i = 0; i < 192; ++i) stream.Int(768);
    EXPECT_TRUE(stream.InStep());
    EXPECT_EQ(Effects->Count(), 0);
    EXPECT_EQ(burst->State, tsprite::Dead);
}

// The fountain's draws for one emitting Move around (cx, cy): three streaks, each a rejection
// loop until the point lies 128 or more from the core.
struct Streak {
    std::int32_t px, py, life;
    TFloatPoint v;
};
// Moves the caller's stream forward by two words per attempt and adds the failed attempts to
// *rejected, so the number of words used varies from call to call.
std::vector<Streak> FountainStreaks(Stream& stream, std::int32_t cx, std::int32_t cy, int* rejected) {
    std::vector<Streak> out;
    for (int k = 0; k < 3; ++k) {
        for (;;) {
            const std::int32_t px = cx - 384 + stream.Int(768);
            const std::int32_t py = cy - 384 + stream.Int(768);
            const long double dx = cx - px, dy = cy - py;
            // The distance is rounded to single before it is compared. Near 128 this decides
            // between keeping and rejecting a point, and a different decision would shift all
            // later draws. Exactly 128 is kept.
            const float d = Single(std::sqrt(dx * dx + dy * dy));
            if (d < 128) {
                ++*rejected;
                continue;
            }
            const TFloatPoint v = SetVectorLength({static_cast<float>(dx), static_cast<float>(dy)}, 2.0f);
            // At speed 2 a streak would need d / 2 moves to reach the core, and it gets 95 % of
            // that. From 200 away it lives 95 moves, covers 190 and ends 10 short.
            out.push_back({px, py, static_cast<std::int32_t>(std::nearbyintl(static_cast<long double>(d) / 2 * 0.95L)), v});
            break;
        }
    }
    return out;
}

TEST_F(Particles, FountainEmitsThreeStreaksOnEvenAgesFromOutsideItsCore) {
    // No enemy is in the list, so the serial -999 matches nothing and the fountain stays at its
    // starting point.
    auto fountain = Make<tparticlecoreex2>(180, 240, 140, -999, 4100);
    // Twenty emitting moves need at least 120 words, and rejected points cost two more each. 2000
    // leaves ample room for them.
    Stream stream(1234, 2000);
    int rejected = 0;
    for (int age = 1; age <= 40; ++age) {
        SCOPED_TRACE(age);
        const std::int32_t before = Effects->Count();
        fountain->Move();
        if (age % 2 != 0) {
            EXPECT_EQ(Effects->Count(), before);
            continue;
        }
        const std::vector<Streak> expected = FountainStreaks(stream, 180, 240, &rejected);
        ASSERT_EQ(Effects->Count(), before + 3);
        for (int k = 0; k < 3; ++k) {
            const auto* s = dynamic_cast<tflatlightparticle*>(Effects->Items(before + k));
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->X, static_cast<float>(expected[k].px));
            EXPECT_EQ(s->Y, static_cast<float>(expected[k].py));
            EXPECT_GE(std::hypot(s->X - 180.0f, s->Y - 240.0f), 128.0f);
            EXPECT_EQ(Bits(s->Velocity.X), Bits(expected[k].v.X));
            EXPECT_EQ(Bits(s->Velocity.Y), Bits(expected[k].v.Y));
            EXPECT_EQ(s->DieTime, expected[k].life);
            EXPECT_EQ(s->Sprite, 4100);
        }
        EXPECT_TRUE(stream.InStep());
        // InStep has used up one word of the game stream. Seeding again and skipping the words
        // already read puts the stream back where the fountain expects it for its next emission.
        Seed(1234);
        for (int i = 0; i < stream.Taken(); ++i) MTDrawWord();
    }
    EXPECT_GT(rejected, 0); // the loop was exercised
}

TEST_F(Particles, FountainFollowsTheLastMatchingEnemyAndStaysWhenItIsGone) {
    tsprite* other = Enemies->Add(Make<tsprite>());
    tsprite* first = Enemies->Add(Make<tsprite>());
    tsprite* second = Enemies->Add(Make<tsprite>());
    first->X = 10.4f;
    first->Y = 20.0f;
    second->Serial = first->Serial; // two matches: the later one wins
    second->X = 50.25f;
    second->Y = 60.75f;
    second->State = tsprite::Dead; // any state
    other->X = 300.0f;
    auto fountain = Make<tparticlecoreex2>(0, 0, 140, first->Serial, 4100);
    Seed(3);
    // An odd age, so nothing is emitted, but the fountain already follows its target. It takes
    // over the exact position, fractions included, and rounding is applied only to the emission
    // centre.
    fountain->Move();
    EXPECT_EQ(fountain->X, 50.25f);
    EXPECT_EQ(fountain->Y, 60.75f);
    fountain->Move(); // emits around the rounded position it follows
    for (std::int32_t i = 0; i < Effects->Count(); ++i) {
        const tsprite* s = Effects->Items(i);
        EXPECT_GE(std::hypot(s->X - 50.0f, s->Y - 61.0f), 128.0f);
    }
    // The fountain finds its target by serial on each move, so freeing the enemies leaves it with
    // no match and it keeps the last position.
    Enemies->FreeAll();
    fountain->Move();
    EXPECT_EQ(fountain->X, 50.25f);
    EXPECT_EQ(fountain->Y, 60.75f);
    // It goes on emitting until its life ends, then vanishes.
    int moves = 3;
    // The limit of 1000 turns a fountain that does not end into a failed check instead of an
    // endless loop.
    while (fountain->State != tsprite::Dead && moves < 1000) {
        fountain->Move();
        ++moves;
    }
    EXPECT_EQ(moves, 140);
    // Even ages from 2 to 140 make 70 emissions of three streaks, so the final move emits too. The
    // streaks themselves are not moved here and all stay in the list.
    EXPECT_EQ(Effects->Count(), 3 * 70);
}

// ---- motion and life ----

TEST_F(Particles, PointParticleWithoutLifeNeverEnds) {
    auto p = Make<tpointparticle>(100, 100, TFloatPoint{50, 0}, 0);
    for (int i = 0; i < 20; ++i) p->Move();
    EXPECT_EQ(p->State, tsprite::Dying);
    EXPECT_GT(p->X, 360 + 48); // far outside the field and still kept
}

TEST_F(Particles, StarWithNegativeLifeLivesUntilItLeavesTheField) {
    // Y grows by 8 per move. After 66 moves it is 528, exactly the field height plus the margin of
    // 48, and the star is still kept. Only going beyond that limit ends it.
    auto p = Make<tpointparticle>(100, 0, TFloatPoint{0, 8}, -1);
    int moves = 0;
    while (p->State != tsprite::Dead && moves < 1000) {
        p->Move();
        ++moves;
    }
    EXPECT_EQ(moves, 67); // y 536 > 480 + 48
    EXPECT_EQ(p->LeftScreen, 1);
}

// The cell advances on even ages, so at age 28 the bomb reaches cell 14, the last of its 15, and
// dies in that same move. It has also moved 28 times by then, from x = 100 to 128.
TEST_F(Particles, BombEndsItselfOnItsLastCell) {
    auto bomb = Make<tbomb>(100, 100, 256, 256, TFloatPoint{1, 0}, 4200);
    std::vector<std::int32_t> frames;
    while (bomb->State == tsprite::Alive && frames.size() < 100) {
        bomb->Move();
        frames.push_back(bomb->AnimFrame);
    }
    ASSERT_EQ(frames.size(), 28u);
    EXPECT_EQ(frames.front(), 0);
    for (std::size_t age = 2; age <= 28; ++age) EXPECT_EQ(frames[age - 1], static_cast<std::int32_t>(age / 2));
    EXPECT_EQ(bomb->State, tsprite::Dead);
    EXPECT_EQ(bomb->X, 128.0f);
}

TEST_F(Particles, DormantBombDoesNotEndOnAnAnimationFrame) {
    auto bomb = Make<tbomb>(100, 100, 256, 256, TFloatPoint{0, 0}, 4200);
    bomb->StartDelay = 11;
    // Setting the last cell by hand fulfils the ending condition while the bomb is still waiting.
    // Ten moves must leave it alive, and the eleventh uses up the delay and lets the check take
    // effect.
    bomb->AnimFrame = 14;
    for (int i = 0; i < 10; ++i) bomb->Move();
    EXPECT_EQ(bomb->State, tsprite::Alive);
    EXPECT_EQ(bomb->AnimFrame, 14);
    bomb->Move(); // started, on an odd age: the cell stays
    EXPECT_EQ(bomb->State, tsprite::Dead);
}

TEST_F(Particles, Triangle3DTumblesAndSlowsAsItFades) {
    const TVec3 v0{0.0125f, -0.03f, 0.007f};
    // This constructor draws its starting rotation from the game stream, so a fixed seed makes the
    // run repeatable.
    Seed(1);
    auto t = Make<ttriangleparticle3d>(v0, 90.0f, 300.0f, 0.0f, 0.05f, 5);
    TVec3 pos = t->Position3D, vel = v0;
    float rx = t->Rotation3D.X;
    const float ry = t->Rotation3D.Y;
    for (int frame = 1; frame <= 5; ++frame) {
        SCOPED_TRACE(frame);
        t->Move();
        // The position moves by the velocity of the previous frame, before the slowing is applied.
        // With a life of 5 the factors are 1, 0.8, 0.6, 0.4 and 0.2, so the triangle travels about
        // three times its initial velocity.
        pos = {Single(static_cast<long double>(pos.X) + vel.X), Single(static_cast<long double>(pos.Y) + vel.Y),
               Single(static_cast<long double>(pos.Z) + vel.Z)};
        const float f = Single(static_cast<long double>(5 - frame) / 5);
        rx = Single(rx + 0.2L * f);
        // The velocity is scaled from the initial one each frame, not from the current one.
        // Multiplying the current one would compound the factors and slow the triangle much
        // faster.
        vel = {Single(v0.X * static_cast<long double>(f)), Single(v0.Y * static_cast<long double>(f)),
               Single(v0.Z * static_cast<long double>(f))};
        EXPECT_EQ(Bits(t->Position3D.X), Bits(pos.X));
        EXPECT_EQ(Bits(t->Position3D.Y), Bits(pos.Y));
        EXPECT_EQ(Bits(t->Position3D.Z), Bits(pos.Z));
        EXPECT_EQ(Bits(t->Rotation3D.X), Bits(rx));
        EXPECT_EQ(Bits(t->Rotation3D.Y), Bits(ry));
        EXPECT_EQ(Bits(t->Velocity3D.X), Bits(vel.X));
        EXPECT_EQ(Bits(t->Velocity3D.Y), Bits(vel.Y));
        EXPECT_EQ(Bits(t->Velocity3D.Z), Bits(vel.Z));
        EXPECT_EQ(t->X, 0.0f); // the 3D motion leaves the screen position alone
    }
    EXPECT_EQ(t->State, tsprite::Dead);
    EXPECT_EQ(t->Velocity3D.X, 0.0f);
}

TEST_F(Particles, TriangleSpinsEvenWhileDormant) {
    SpinSeed = 0;
    auto t = Make<ttriangleparticle>(100, 100, 8, 8, TFloatPoint{0.5f, -0.25f}, 64);
    t->StartDelay = 3;
    float rx = t->Rotation3D.X, ry = t->Rotation3D.Y;
    const float rz = t->Rotation3D.Z;
    for (int frame = 1; frame <= 4; ++frame) {
        t->Move();
        // The turn about X and Y is a fixed step per move, rounded to single each time. The
        // expectation repeats those roundings, because subtracting a multiple of the step at once
        // could differ in the last bit.
        rx = Single(rx - 0.1L);
        ry = Single(ry - 0.04L);
        EXPECT_EQ(Bits(t->Rotation3D.X), Bits(rx));
        EXPECT_EQ(Bits(t->Rotation3D.Y), Bits(ry));
        EXPECT_EQ(Bits(t->Rotation3D.Z), Bits(rz));
    }
    // Two moves after the delay.
    EXPECT_EQ(t->X, 105.0f);
    // The box of 8 by 8 at (100, 100) puts the centre at (104, 104). A delay of 3 runs out during
    // the third move, which already counts, so two of the four moves shift the position and reduce
    // the life.
    EXPECT_EQ(t->Y, 103.5f);
    EXPECT_EQ(t->DieCount, 62);
}

TEST_F(Particles, FlatLightWithoutAManagerHasNoPictureSize) {
    // The test depends on there being no bitmap manager. With one present the size could come from
    // a picture, and the -1 expected below would not apply.
    ASSERT_EQ(BitmapControler, nullptr);
    auto s = Make<tflatlightparticle>(3, 4, TFloatPoint{1, 1}, 20, 4100);
    EXPECT_EQ(s->Width, -1);
    EXPECT_EQ(s->Height, -1);
    EXPECT_EQ(s->DieCount, 20);
    EXPECT_EQ(s->Sprite, 4100);
    EXPECT_EQ(s->State, tsprite::Dying);
    s->Draw(); // nothing to draw with
}

} // namespace
