/*
 * Checks tsprite by building sprites with Make, setting their fields directly, calling Move a
 * known number of times and comparing what changed. FieldSizes puts the global field sizes to
 * fixed values around each test, because the removal band, the clamping and the world coordinates
 * are expected for those sizes. Sprites that must outlast a test are placed well inside the field
 * or marked Persistent, so that leaving the field does not end them first. The motion tests run a
 * reference calculation beside the sprite and compare bits, which makes the order of the steps and
 * each rounding part of what is tested.
 */
#include "sprites/sprite.h"

#include "sheets/bitmapcontroler.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Run-time field sizes for the duration of a test.
class FieldSizes : public ::testing::Test {
protected:
    void SetUp() override {
        // TearDown reads these back by index, so both places must keep the same order.
        saved_ = {FieldWidth, FieldHeight, WorldMapWidth};
        FieldWidth = 360;
        FieldHeight = 480;
        WorldMapWidth = 480;
    }
    // Runs after a failed assertion in the test body too, so the changed globals do not reach
    // other tests.
    void TearDown() override {
        FieldWidth = saved_[0];
        FieldHeight = saved_[1];
        WorldMapWidth = saved_[2];
    }

private:
    std::vector<std::int32_t> saved_;
};

// Counts the virtual calls that Move makes and notes LeftScreen at each Vanish.
class trecorder : public tsprite {
public:
    int kills = 0, vanishes = 0, activates = 0;
    std::vector<int> leftScreenAtVanish;
    // The overrides count first and then call the base, so the sprite behaves as an ordinary one.
    void Kill() override {
        ++kills;
        tsprite::Kill();
    }
    void Vanish() override {
        ++vanishes;
        // Noted before the base call, so the value is the one Move had set by then.
        leftScreenAtVanish.push_back(LeftScreen);
        tsprite::Vanish();
    }
    void Activate() override {
        ++activates;
        tsprite::Activate();
    }
};

// Gives one digit for each Move: 0 alive, 1 dying, 2 dead, 3 appearing, 4 flying in. A state above
// 9 would not give a digit.
std::string States(tsprite& s, int moves) {
    std::string out;
    for (int i = 0; i < moves; ++i) {
        s.Move();
        out += static_cast<char>('0' + s.State);
    }
    return out;
}

using SpriteTest = FieldSizes;

TEST_F(SpriteTest, FreshSpriteHasTheDefaultsAndIncreasingSerials) {
    auto a = Make<tsprite>();
    auto b = Make<tsprite>();
    EXPECT_EQ(b->Serial, a->Serial + 1);
    // The counter holds the number that the next sprite will get, so no other sprite may be made
    // between these lines.
    EXPECT_EQ(SerialCounter, b->Serial + 1);
    const tsprite& s = *a;
    EXPECT_EQ(s.LifeLimit, -1);
    EXPECT_EQ(s.Scale, 1.0f);
    EXPECT_EQ(s.MaxImpulse, 6.0f);
    for (float f : {s.TargetSpeed.X, s.TargetSpeed.Y, s.Impulse.X, s.Impulse.Y, s.X, s.Y, s.Z, s.Velocity.X,
                    s.Velocity.Y, s.Velocity3D.X, s.Velocity3D.Y, s.Velocity3D.Z, s.Rotation3D.X, s.Rotation3D.Y,
                    s.Rotation3D.Z, s.Position3D.X, s.Position3D.Y, s.Position3D.Z})
        EXPECT_EQ(std::bit_cast<std::uint32_t>(f), 0u);
    for (int n : {s.GroupId, s.Invulnerable, s.StartDelay, s.ScoreValue, s.Damage, s.HitPoints, s.MaxHitPoints,
                  s.AppearCount, s.AppearTime, s.LifeCount, s.LifeTime, s.DieCount, s.DieTime, s.Age,
                  s.AnimInterval, s.AnimFrame, s.AnimFrameCount, s.Width, s.Height, s.ScreenBox.Left,
                  s.ScreenBox.Top, s.ScreenBox.Right, s.ScreenBox.Bottom, s.HitBox.Left, s.HitBox.Top,
                  s.HitBox.Right, s.HitBox.Bottom})
        EXPECT_EQ(n, 0);
    for (int n : {s.Is3D, s.LeftScreen, s.Drag98, s.Drag96, s.Boost104, s.Entering, s.Persistent, s.Frozen,
                  s.ClampToScreen, s.State})
        EXPECT_EQ(n, 0);
}

// A chain of two classes whose construction calls a virtual operation.
std::vector<std::string> constructionLog;

// Logs its construction and sets its velocity from Create, which lets the test see which override
// a virtual call reaches at that point.
class tbase : public tsprite {
public:
    explicit tbase(float speed) : speed_(speed) { constructionLog.push_back("tbase()"); }
    void SetVelocity(TFloatPoint v) override {
        constructionLog.push_back("tbase::SetVelocity");
        tsprite::SetVelocity(v);
    }

protected:
    void Create() override {
        tsprite::Create();
        constructionLog.push_back("tbase::Create");
        // By now the whole object is built, so the call reaches the override of the most derived
        // class. From the constructor of tbase it would stop at tbase.
        SetVelocity({speed_, 0.0f});
    }
    float speed_;
};

class tderived : public tbase {
public:
    tderived() : tbase(3.0f) { constructionLog.push_back("tderived()"); }
    void SetVelocity(TFloatPoint v) override {
        constructionLog.push_back("tderived::SetVelocity");
        // Calls tsprite directly and so skips tbase, which is why the log has no entry for
        // tbase::SetVelocity.
        tsprite::SetVelocity({v.X * 2, v.Y});
    }
};

TEST_F(SpriteTest, MakeRunsTheMostDerivedOverrideAfterEveryConstructor) {
    // The log lives outside the test and would keep the entries of a repeated run.
    constructionLog.clear();
    auto s = Make<tderived>();
    EXPECT_EQ(constructionLog,
              (std::vector<std::string>{"tbase()", "tderived()", "tbase::Create", "tderived::SetVelocity"}));
    // Create passes 3 and the derived override doubles it.
    EXPECT_EQ(s->Velocity.X, 6.0f);
}

// One sprite's course: setup runs before the first Move, and states holds one digit per Move, so
// its length must equal moves.
struct LifeCase {
    const char* name;
    std::function<void(tsprite&)> setup;
    int moves;
    const char* states; // State after each Move
};

TEST_F(SpriteTest, LifeCycle) {
    const LifeCase cases[] = {
        {"life limit -1 never kills", [](tsprite&) {}, 40, "0000000000000000000000000000000000000000"},
        {"life limit 0 never kills", [](tsprite& s) { s.LifeLimit = 0; }, 5, "00000"},
        {"life limit below start delay never kills",
         [](tsprite& s) {
             // The first full Move has Age 4, already beyond the limit. The limit acts only when
             // Age equals it, so it is missed for good.
             s.LifeLimit = 2;
             s.StartDelay = 4;
         },
         8, "00000000"},
        {"life limit kills at that age", [](tsprite& s) { s.LifeLimit = 3; }, 4, "0022"},
        {"life limit with a dying time starts dying",
         [](tsprite& s) {
             // The Move with Age 2 turns the sprite to dying but does not count down yet; the next
             // two take DieCount to 1 and 0.
             s.LifeLimit = 2;
             s.DieTime = s.DieCount = 2;
         },
         5, "01122"},
        {"dying time, dying count 0: one frame dying",
         [](tsprite& s) {
             // Kill does not refill DieCount from DieTime. The sprite is dying before the first
             // Move, and that Move already ends it.
             s.DieTime = 5;
             s.Kill();
         },
         2, "22"},
        {"life timer kills when it reaches 0",
         [](tsprite& s) {
             // LifeTime switches the timer on and LifeCount is what counts: 2, 1, then 0 on the
             // third Move.
             s.LifeTime = 3;
             s.LifeCount = 3;
         },
         4, "0022"},
        {"negative life count never kills",
         [](tsprite& s) {
             // A negative life count means no end, whereas a dying count of 0 ends at the next
             // Move.
             s.LifeTime = 3;
             s.LifeCount = -1;
         },
         6, "000000"},
        {"life timer off while its length is 0", [](tsprite& s) { s.LifeCount = 1; }, 3, "000"},
        {"appear timer activates",
         [](tsprite& s) {
             // The count reaches 0 on the second Move, which turns appearing into alive.
             s.State = 3;
             s.AppearTime = s.AppearCount = 2;
         },
         3, "300"},
        {"appear timer off while its length is 0",
         [](tsprite& s) {
             // With AppearTime 0 the count of 1 is ignored and the sprite stays in its state.
             s.State = 3;
             s.AppearCount = 1;
         },
         3, "333"},
        {"dying count-down vanishes at 0",
         [](tsprite& s) {
             // The count goes 2, 1, 0, so the third Move is the first to show dead.
             s.State = 1;
             s.DieTime = s.DieCount = 3;
         },
         4, "1122"},
        {"dying without a dying time never ends",
         [](tsprite& s) {
             // DieTime 0 switches the count-down off, so a sprite put into this state by hand
             // remains in it.
             s.State = 1;
             s.DieCount = 1;
         },
         3, "111"},
        {"flying in runs no timer",
         [](tsprite& s) {
             // Any of these timers would fire on the first Move if it ran in state 4.
             s.State = 4;
             s.LifeTime = s.LifeCount = s.DieTime = s.AppearTime = 1;
         },
         3, "444"},
        {"dormant sprite only ages",
         [](tsprite& s) {
             // The first two Moves only raise Age. The third is a full one and takes LifeCount
             // from 1 to 0.
             s.StartDelay = 3;
             s.LifeTime = s.LifeCount = 1;
         },
         3, "002"},
    };
    for (const LifeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Make<tsprite>();
        // Well inside the field, so that only the timers can change the state.
        s->X = 100;
        s->Y = 100;
        c.setup(*s);
        EXPECT_EQ(States(*s, c.moves), c.states);
    }
}

TEST_F(SpriteTest, KillKeepsADyingCountDownAndRevivesADeadSprite) {
    auto s = Make<trecorder>();
    s->DieTime = 10;
    s->DieCount = 0;
    s->Kill();
    EXPECT_EQ(s->State, 0 + tsprite::Dying);
    s->DieCount = 4;
    s->Kill(); // already dying: the count-down goes on
    EXPECT_EQ(s->DieCount, 4);
    EXPECT_EQ(s->vanishes, 0);

    auto zero = Make<trecorder>();
    // Without a dying time Kill goes straight to Vanish, and the sprite is dead at once.
    zero->Kill();
    EXPECT_EQ(zero->State, 0 + tsprite::Dead);
    EXPECT_EQ(zero->vanishes, 1);

    // Kill tests no state: a dead sprite with a dying time is dying again.
    auto dead = Make<trecorder>();
    dead->State = tsprite::Dead;
    dead->DieTime = 3;
    dead->Kill();
    EXPECT_EQ(dead->State, 0 + tsprite::Dying);
}

TEST_F(SpriteTest, VanishThenLifeLimitInTheSameMoveRevives) {
    // Leaves the field in the Move in which Age reaches LifeLimit: vanished, then killed again.
    auto s = Make<trecorder>();
    // The right limit is 408 for a field of 360, so this sprite is already out.
    s->X = 500;
    s->Y = 100;
    s->LifeLimit = 1;
    s->DieTime = s->DieCount = 2;
    s->Move();
    EXPECT_EQ(s->vanishes, 1);
    EXPECT_EQ(s->kills, 1);
    // The check for leaving the field comes before the life limit. Kill then finds a dying time
    // and puts the dead sprite back to dying; the opposite order would end with it dead.
    EXPECT_EQ(s->State, 0 + tsprite::Dying);
}

TEST_F(SpriteTest, StartDelayMakesTheDthMoveTheFirstFullOne) {
    auto s = Make<trecorder>();
    s->X = 100;
    s->Y = 100;
    // Every quantity set below would change in a full Move, so each one shows that the dormant
    // Moves touched only Age.
    s->StartDelay = 3;
    s->Invulnerable = 5;
    s->Velocity = {1.0f, 0.0f};
    s->Impulse = {2.0f, 0.0f};
    s->AnimInterval = 1;
    s->AnimFrameCount = 4;
    for (int i = 1; i <= 2; ++i) {
        s->Move();
        EXPECT_EQ(s->Age, i);
        EXPECT_FALSE(s->IsStarted());
        EXPECT_EQ(s->X, 100.0f);
        EXPECT_EQ(s->Invulnerable, 5);
        EXPECT_EQ(s->Impulse.X, 2.0f);
        EXPECT_EQ(s->AnimFrame, 0);
    }
    s->Move();
    EXPECT_TRUE(s->IsStarted());
    // The third Move counts as a full one in all respects: protection, animation and motion
    // advance together.
    EXPECT_EQ(s->Invulnerable, 4);
    EXPECT_EQ(s->AnimFrame, 1);
    EXPECT_GT(s->X, 100.0f);
}

TEST_F(SpriteTest, AnimationWrapsAfterTheLastCell) {
    auto s = Make<tsprite>();
    s->X = s->Y = 100;
    // The cell changes when Age is a multiple of 2: to 1 at Age 2, to 2 at Age 4 and back to 0 at
    // Age 6.
    s->AnimInterval = 2;
    s->AnimFrameCount = 3;
    std::string cells;
    for (int i = 0; i < 10; ++i) {
        s->Move();
        cells += static_cast<char>('0' + s->AnimFrame);
    }
    EXPECT_EQ(cells, "0112200112");
}

// One position with its flags and the expected result. The edge itself is neither outside nor
// inside: a normal sprite there stays, and an entering one keeps its flag.
struct BandCase {
    const char* name;
    float x, y, z;
    std::uint8_t state, entering, persistent, frozen;
    bool removed;
    bool enteringAfter;
};

TEST_F(SpriteTest, RemovalBand) {
    // The margin is 48 beyond the field, and left and top add the sprite's size: 360 + 48 = 408,
    // but -20 - 48 = -68.
    const float right = 408, bottom = 528, left = -68, top = -78; // Width 20, Height 30
    // Near 528 neighbouring singles lie about 0.00006 apart, so adding a thousandth really moves
    // the value past the edge.
    const float out = 1e-3f;
    const BandCase cases[] = {
        {"inside", 100, 100, 0, 0, 0, 0, 0, false, false},
        {"right edge exactly", right, 100, 0, 0, 0, 0, 0, false, false},
        {"past the right edge", right + out, 100, 0, 0, 0, 0, 0, true, false},
        {"bottom edge exactly", 100, bottom, 0, 0, 0, 0, 0, false, false},
        {"past the bottom edge", 100, bottom + out, 0, 0, 0, 0, 0, true, false},
        {"left edge exactly", left, 100, 0, 0, 0, 0, 0, false, false},
        {"past the left edge", left - out, 100, 0, 0, 0, 0, 0, true, false},
        {"top edge exactly", 100, top, 0, 0, 0, 0, 0, false, false},
        {"past the top edge", 100, top - out, 0, 0, 0, 0, 0, true, false},
        {"depth -5", 100, 100, -5, 0, 0, 0, 0, false, false},
        {"depth below -5", 100, 100, -5.001f, 0, 0, 0, 0, true, false},
        {"dying off the field", right + 100, 100, 0, 1, 0, 0, 0, false, false},
        {"appearing off the field", right + 100, 100, 0, 3, 0, 0, 0, true, false},
        {"persistent off the field", right + 100, 100, 0, 0, 0, 1, 0, false, false},
        {"frozen off the field", right + 100, 100, 0, 0, 0, 0, 1, true, false},
        {"entering off the field", right + 100, 100, 0, 0, 1, 0, 0, false, true},
        {"entering on the edge stays entering", right, 100, 0, 0, 1, 0, 0, false, true},
        {"entering inside is cleared", right - out, 100, 0, 0, 1, 0, 0, false, false},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Make<trecorder>();
        s->Width = 20;
        s->Height = 30;
        s->X = c.x;
        s->Y = c.y;
        s->Z = c.z;
        s->State = c.state;
        s->Entering = c.entering;
        s->Persistent = c.persistent;
        s->Frozen = c.frozen;
        // A long count keeps the dying timer from ending the sprite, so dead can only mean
        // removed.
        if (c.state == 1) s->DieTime = s->DieCount = 100;
        s->Move();
        EXPECT_EQ(s->State == tsprite::Dead, c.removed);
        EXPECT_EQ(s->LeftScreen == 1, c.removed);
        EXPECT_EQ(s->Entering == 1, c.enteringAfter);
        if (c.removed) {
            // Vanish must run exactly once before its first entry can be read.
            ASSERT_EQ(s->leftScreenAtVanish.size(), 1u);
            EXPECT_EQ(s->leftScreenAtVanish[0], 1); // set before Vanish runs
        }
    }
}

TEST_F(SpriteTest, EnteringSpriteIsRemovedTheFirstTimeItLeavesAgain) {
    auto s = Make<tsprite>();
    s->Width = s->Height = 16;
    s->X = 180;
    // Far above the top limit of -16 - 48 = -64, where a sprite without the Entering flag would be
    // removed.
    s->Y = -200;
    s->Entering = 1;
    s->Velocity = {0.0f, 20.0f};
    int moves = 0;
    while (s->Entering) {
        s->Move();
        ++moves;
        ASSERT_NE(s->State, tsprite::Dead);
    }
    // The flag falls only after the top limit is passed: seven steps of 20 lead from -200 to -60.
    EXPECT_GT(s->Y, -64.0f);
    // Turned back, the sprite has no Entering flag left to protect it and is removed beyond the
    // same limit.
    s->Velocity = {0.0f, -20.0f};
    while (s->State != tsprite::Dead) {
        s->Move();
        // Stops the loop if the sprite is never removed.
        ASSERT_LT(++moves, 100);
    }
    EXPECT_LT(s->Y, -64.0f);
}

// Reference model of one Move's motion, written out step by step on long doubles.
struct Motion {
    // Velocity, impulse, position and target speed, all kept as singles because the sprite rounds
    // to singles between steps.
    float vx, vy, ix, iy, x, y, tsx, tsy;
};

// Squares, sum and root stay in long double and are rounded once, at the end.
float Len(float x, float y) { return static_cast<float>(sqrtl(static_cast<long double>(x) * x + static_cast<long double>(y) * y)); }

// The order matters: easing towards the target speed, decay of the impulse, its cap, its cut-off,
// drag, and then the position. The drag therefore already acts on this frame's movement.
void ReferenceMove(Motion& m, float scale, float maxImpulse, int drag) {
    if (m.tsx != 0 || m.tsy != 0) {
        const float t = Len(m.tsx, m.tsy), v = Len(m.vx, m.vy);
        // Only the lengths are compared. A step changes the speed by 0.6 per cent and keeps the
        // direction of the velocity, whatever the direction of the target.
        long double f = t > v ? 1.006L : t < v ? 0.994L : 1.0L;
        if (f != 1.0L) {
            m.vx = static_cast<float>(m.vx * f);
            m.vy = static_cast<float>(m.vy * f);
        }
        const float n = Len(m.vx, m.vy);
        // The target is dropped once the speed reaches or passes it. A zero velocity stays zero
        // when multiplied, so its target is kept.
        if ((f > 1 && n >= t) || (f < 1 && n <= t) || f == 1) m.tsx = m.tsy = 0;
    }
    m.ix = static_cast<float>(m.ix * 0.96L);
    m.iy = static_cast<float>(m.iy * 0.96L);
    // The cap looks at the impulse after its decay: a length of 100 becomes 96 and is then cut to
    // the cap.
    if (Len(m.ix, m.iy) >= maxImpulse) {
        // Each square is rounded to a single before the sum, unlike in Len. Joining these steps
        // could change the last bit.
        const float q = static_cast<float>(static_cast<long double>(static_cast<float>(static_cast<long double>(m.ix) * m.ix)) +
                                           static_cast<float>(static_cast<long double>(m.iy) * m.iy));
        const float l2 = static_cast<float>(static_cast<long double>(maxImpulse) * maxImpulse);
        const float k = static_cast<float>(sqrtl(l2 / static_cast<long double>(q)));
        m.ix = static_cast<float>(static_cast<long double>(m.ix) * k);
        m.iy = static_cast<float>(static_cast<long double>(m.iy) * k);
    }
    // Without the cut-off the decay would leave ever smaller impulses; a length of exactly 0.5 is
    // cut as well.
    if (Len(m.ix, m.iy) <= 0.5L) m.ix = m.iy = 0;
    // Indexed by the drag code of MotionCase.
    const long double d[] = {1.0L, 0.98L, 0.96L, 1.04L};
    m.vx = static_cast<float>(m.vx * d[drag]);
    m.vy = static_cast<float>(m.vy * d[drag]);
    // Impulse and velocity are added in two steps with a rounding after each. Adding their sum at
    // once could give another last bit.
    m.x = static_cast<float>(m.x + static_cast<long double>(m.ix) * scale);
    m.y = static_cast<float>(m.y + static_cast<long double>(m.iy) * scale);
    m.x = static_cast<float>(m.x + static_cast<long double>(m.vx) * scale);
    m.y = static_cast<float>(m.y + static_cast<long double>(m.vy) * scale);
}

// The same on singles only: what a build without extended precision would compute.
void SingleMove(Motion& m, float scale, int drag) {
    // The factor is itself a single here, 0.96f in place of 0.96L, so already the product can
    // differ in its last bit.
    m.ix *= 0.96f;
    m.iy *= 0.96f;
    if (std::sqrt(m.ix * m.ix + m.iy * m.iy) <= 0.5f) m.ix = m.iy = 0;
    const float d[] = {1.0f, 0.98f, 0.96f, 1.04f};
    m.vx *= d[drag];
    m.vy *= d[drag];
    m.x = m.x + m.ix * scale;
    m.y = m.y + m.iy * scale;
    m.x = m.x + m.vx * scale;
    m.y = m.y + m.vy * scale;
}

// Compares bits, so zeros of different sign count as different.
bool Same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// A starting motion with its depth; z acts through the scale that SetZ derives from it.
struct MotionCase {
    const char* name;
    Motion start;
    float z;
    int drag; // 0 none, 1 Drag98, 2 Drag96, 3 Boost104
};

TEST_F(SpriteTest, KinematicsMatchAnExtendedPrecisionReferenceBitForBit) {
    const MotionCase cases[] = {
        {"impulse decay", {0.1f, 0.3f, 3.3f, -4.1f, 100.3f, 200.7f, 0, 0}, 0, 0},
        {"push beyond the cap", {0, 0, 31.7f, 40.3f, 120.1f, 80.9f, 0, 0}, 0, 0},
        {"scaled by depth", {1.37f, -2.11f, 2.9f, 1.3f, 10.1f, 300.3f, 0, 0}, 3.3f, 0},
        {"drag 0.98", {3.1f, 2.7f, 0, 0, 50.5f, 60.6f, 0, 0}, 0, 1},
        {"drag 0.96", {-3.1f, 2.7f, 1.1f, 0, 150.5f, 60.6f, 0, 0}, 1.7f, 2},
        {"boost 1.04", {0.31f, -0.27f, 0, 0, 150.5f, 260.6f, 0, 0}, 0, 3},
        {"speeding up", {0.3f, 0.7f, 0, 0, 180.1f, 10.3f, 0, 8.0f}, 0, 0},
        {"slowing down", {3.3f, -5.7f, 0, 0, 180.1f, 400.3f, 1.0f, 0}, 0.7f, 0},
        // Near the origin a single's unit is fine enough that every rounding shows.
        {"near the origin, scaled", {0.0013f, 0.0021f, 0.71f, 0.93f, 0.01f, 0.02f, 0, 0}, 3.3f, 0},
        {"near the origin, drag", {0.0113f, -0.0021f, -0.61f, 0.53f, 0.03f, 0.5f, 0, 0}, 1.3f, 1},
        {"near the origin, easing", {0.0003f, 0.0002f, 0, 0, 0.003f, 0.002f, 0.003f, 0.0f}, 2.1f, 0},
    };
    bool singlesDiffered = false;
    for (const MotionCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Make<tsprite>();
        // Needed for 400 frames: the boost alone multiplies the speed by several million and takes
        // the sprite far off the field.
        s->Persistent = 1;
        // SetZ and not a plain assignment to Z, because only SetZ renews Scale.
        s->SetZ(c.z);
        s->Velocity = {c.start.vx, c.start.vy};
        s->Impulse = {c.start.ix, c.start.iy};
        s->X = c.start.x;
        s->Y = c.start.y;
        s->TargetSpeed = {c.start.tsx, c.start.tsy};
        s->Drag98 = c.drag == 1;
        s->Drag96 = c.drag == 2;
        s->Boost104 = c.drag == 3;
        Motion ref = c.start, single = c.start;
        // A depth of 5 halves the movement: 1 / (5 / 5 + 1). A depth of 3.3 gives about 0.6.
        const float scale = static_cast<float>(1 / (static_cast<long double>(c.z) / 5 + 1));
        ASSERT_TRUE(Same(s->Scale, c.z == 0 ? 1.0f : scale));
        // Comparing after each frame finds the first wrong bit, before later frames build on it.
        for (int frame = 1; frame <= 400; ++frame) {
            s->Move();
            ReferenceMove(ref, s->Scale, 6.0f, c.drag);
            SingleMove(single, s->Scale, c.drag);
            ASSERT_TRUE(Same(s->X, ref.x) && Same(s->Y, ref.y)) << "frame " << frame;
            ASSERT_TRUE(Same(s->Velocity.X, ref.vx) && Same(s->Velocity.Y, ref.vy)) << "frame " << frame;
            ASSERT_TRUE(Same(s->Impulse.X, ref.ix) && Same(s->Impulse.Y, ref.iy)) << "frame " << frame;
            ASSERT_TRUE(Same(s->TargetSpeed.X, ref.tsx) && Same(s->TargetSpeed.Y, ref.tsy)) << "frame " << frame;
            if (!Same(single.x, ref.x) || !Same(single.y, ref.y)) singlesDiffered = true;
        }
    }
    // The cases tell extended from single arithmetic apart.
    EXPECT_TRUE(singlesDiffered);
}

TEST_F(SpriteTest, LongestImpulseAppliedIsMaxImpulse) {
    auto s = Make<tsprite>();
    s->X = s->Y = 100;
    // The push has length 100. It decays to 96 in the Move and is then cut to the default cap of
    // 6.
    s->Push({60.0f, 80.0f}, 0.5f);
    s->Move();
    EXPECT_NEAR(VectorLength(s->Impulse), 6.0f, 1e-6);
    // There is no velocity and the scale is 1, so the capped impulse is the whole movement.
    EXPECT_TRUE(Same(s->X, static_cast<float>(100 + static_cast<long double>(s->Impulse.X))));
}

TEST_F(SpriteTest, ImpulseThatDecaysToExactlyHalfBecomesZero) {
    // The largest single whose 0.96 decay falls below 0.5, and a small sideways part that
    // brings the decayed length to exactly 0.5 (and, larger, just above it).
    float x = 0.52f;
    while (static_cast<float>(x * 0.96L) < 0.5f) x = std::nextafter(x, 1.0f);
    // The loop stopped at the first value that decays to 0.5 or more; one step back is the last
    // that stays below.
    x = std::nextafter(x, 0.0f);
    // Rounds each decayed part to a single before taking the length, as Move does.
    const auto decayed = [](float a, float b) {
        return VectorLength({static_cast<float>(a * 0.96L), static_cast<float>(b * 0.96L)});
    };
    float y = 1e-4f;
    while (decayed(x, y) < 0.5f) y = std::nextafter(y, 1.0f);
    // Makes sure the search hit 0.5 exactly and did not jump over it; otherwise the edge would go
    // untested.
    ASSERT_EQ(decayed(x, y), 0.5f);
    float above = y;
    while (decayed(x, above) == 0.5f) above = std::nextafter(above, 1.0f);

    auto s = Make<tsprite>();
    s->X = s->Y = 100;
    s->Impulse = {x, y};
    s->Move();
    EXPECT_EQ(s->Impulse.X, 0.0f);
    EXPECT_EQ(s->Impulse.Y, 0.0f);
    // The impulse is cut before the position is advanced, so not even this frame moves.
    EXPECT_EQ(s->X, 100.0f);

    // The first Move left the sprite at rest at 100, so it can be used again for the value just
    // above the limit.
    s->Impulse = {x, above};
    s->Move();
    EXPECT_GT(VectorLength(s->Impulse), 0.5f);
    EXPECT_GT(s->X, 100.0f);
}

TEST_F(SpriteTest, SpeedEasing) {
    // A zero velocity stays at rest and keeps its target.
    auto rest = Make<tsprite>();
    rest->X = rest->Y = 100;
    rest->TargetSpeed = {0.0f, 4.0f};
    for (int i = 0; i < 10; ++i) rest->Move();
    EXPECT_EQ(rest->Velocity.X, 0.0f);
    EXPECT_EQ(rest->Velocity.Y, 0.0f);
    EXPECT_EQ(rest->TargetSpeed.Y, 4.0f);

    // Equal lengths clear the target at once.
    auto equal = Make<tsprite>();
    equal->X = equal->Y = 100;
    equal->Velocity = {3.0f, 4.0f};
    // The directions differ but both lengths are 5, and only the lengths count.
    equal->TargetSpeed = {5.0f, 0.0f};
    equal->Move();
    EXPECT_EQ(equal->TargetSpeed.X, 0.0f);
    EXPECT_EQ(equal->Velocity.X, 3.0f);

    // Speeding up keeps the direction and passes the target length by less than one step.
    auto up = Make<tsprite>();
    up->Persistent = 1;
    // The length is about 1.414 and needs close to 58 steps of 1.006 to reach 2.
    up->Velocity = {1.0f, 1.0f};
    up->TargetSpeed = {0.0f, 2.0f};
    int frames = 0;
    while (up->TargetSpeed.Y != 0) {
        up->Move();
        ASSERT_LT(++frames, 1000);
    }
    EXPECT_EQ(up->Velocity.X, up->Velocity.Y);
    EXPECT_GE(VectorLength(up->Velocity), 2.0f);
    // The length before the last step was below 2, so one factor of 1.006 bounds the overshoot.
    EXPECT_LT(VectorLength(up->Velocity), 2.0f * 1.006f);
    const TFloatPoint v = up->Velocity;
    up->Move();
    EXPECT_EQ(up->Velocity.X, v.X); // no easing once the target is cleared
}

TEST_F(SpriteTest, DragPrecedence) {
    struct Case {
        // The first flag set in the order Drag98, Drag96, Boost104 decides, and the factors are
        // not combined: all three together give 0.98.
        std::uint8_t d98, d96, b104;
        long double factor;
    } cases[] = {{1, 1, 1, 0.98L}, {0, 1, 1, 0.96L}, {0, 0, 1, 1.04L}, {1, 0, 1, 0.98L}, {0, 0, 0, 1.0L}};
    for (const Case& c : cases) {
        auto s = Make<tsprite>();
        s->X = s->Y = 100;
        s->Velocity = {1.3f, -0.7f};
        s->Drag98 = c.d98;
        s->Drag96 = c.d96;
        s->Boost104 = c.b104;
        s->Move();
        EXPECT_TRUE(Same(s->Velocity.X, static_cast<float>(1.3f * c.factor)));
        EXPECT_TRUE(Same(s->Velocity.Y, static_cast<float>(-0.7f * c.factor)));
    }
}

TEST_F(SpriteTest, FrozenAnd3DSpritesLeaveXYAlone) {
    auto frozen = Make<tsprite>();
    frozen->X = frozen->Y = 100;
    // Frozen stops the change of position only; the life timer, the animation and the decay of the
    // impulse go on.
    frozen->Frozen = 1;
    frozen->Velocity = {5.0f, 5.0f};
    frozen->Impulse = {3.0f, 0.0f};
    frozen->LifeTime = frozen->LifeCount = 2;
    frozen->AnimInterval = 1;
    frozen->AnimFrameCount = 2;
    frozen->Move();
    EXPECT_EQ(frozen->X, 100.0f);
    EXPECT_EQ(frozen->LifeCount, 1);
    EXPECT_EQ(frozen->AnimFrame, 1);
    EXPECT_TRUE(Same(frozen->Impulse.X, static_cast<float>(3.0f * 0.96L)));

    auto solid = Make<tsprite>();
    solid->X = solid->Y = 100;
    // A 3D sprite moves Position3D by Velocity3D and ignores Velocity for X and Y, but an impulse
    // still shifts X: 100 + 2 * 0.96.
    solid->Is3D = 1;
    solid->Velocity = {5.0f, 5.0f};
    solid->Impulse = {2.0f, 0.0f};
    solid->Velocity3D = {0.1f, 0.2f, -0.3f};
    solid->Position3D = {1.0f, 2.0f, 3.0f};
    solid->Move();
    EXPECT_TRUE(Same(solid->X, static_cast<float>(100 + static_cast<long double>(static_cast<float>(2.0f * 0.96L)))));
    EXPECT_EQ(solid->Y, 100.0f);
    EXPECT_TRUE(Same(solid->Position3D.X, static_cast<float>(1.0L + 0.1f)));
    EXPECT_TRUE(Same(solid->Position3D.Y, static_cast<float>(2.0L + 0.2f)));
    EXPECT_TRUE(Same(solid->Position3D.Z, static_cast<float>(3.0L - 0.3f)));
}

TEST_F(SpriteTest, ClampToScreenKeepsTheScreenBoxInsideTheField) {
    struct Case {
        float x, y, vx, vy, ex, ey;
    } cases[] = {
        {12, 100, -5, 0, 10, 100},  {350, 100, 5, 0, 350, 100}, {100, 12, 0, -5, 100, 15},
        {100, 470, 0, 5, 100, 475}, {5, 5, -5, -5, 10, 15},     {100, 100, 3, 3, 103, 103},
    };
    for (const Case& c : cases) {
        auto s = Make<tsprite>();
        s->ClampToScreen = 1;
        // This box keeps X within 10 to 350 and Y within 15 to 475. A sprite at x 12 with speed -5
        // would reach 7 and is set back to 10.
        s->ScreenBox = {-10, -15, 10, 5};
        s->X = c.x;
        s->Y = c.y;
        s->Velocity = {c.vx, c.vy};
        s->Move();
        EXPECT_EQ(s->X, c.ex);
        EXPECT_EQ(s->Y, c.ey);
    }
}

TEST_F(SpriteTest, InvulnerableCountsDownWhilePositive) {
    auto s = Make<tsprite>();
    s->X = s->Y = 100;
    s->Invulnerable = 2;
    s->Move();
    s->Move();
    // The third Move finds 0 and must not count below it.
    s->Move();
    EXPECT_EQ(s->Invulnerable, 0);
    // A negative value is left alone, so this protection does not run out.
    s->Invulnerable = -1; // the sight's
    s->Move();
    EXPECT_EQ(s->Invulnerable, -1);
}

TEST_F(SpriteTest, RoundingAndBoxes) {
    auto s = Make<tsprite>();
    const struct {
        float x;
        int rounded;
    } rounds[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-3.5f, -4}, {0.49999997f, 0}, {7.6f, 8}};
    for (const auto& r : rounds) {
        s->X = r.x;
        s->Y = r.x;
        EXPECT_EQ(s->RoundX(), r.rounded);
        EXPECT_EQ(s->RoundY(), r.rounded);
    }

    s->X = 10.5f; // rounds to 10
    s->Y = 20.5f; // rounds to 20
    // The offsets are added to the rounded position: 10 - 3 = 7 on the left and 20 + 6 = 26 at the
    // bottom.
    s->ScreenBox = {-3, -4, 5, 6};
    TRect box;
    s->GetScreenBox(box);
    EXPECT_EQ(box.Left, 7);
    EXPECT_EQ(box.Top, 16);
    EXPECT_EQ(box.Right, 15);
    EXPECT_EQ(box.Bottom, 26);

    s->HitBox = {-5, -3, 5, 7};
    // Each scaled offset is rounded by itself and then added to the rounded position, so the box
    // need not stay symmetrical.
    s->Scale = 0.5f; // -2.5, -1.5, 2.5, 3.5 to even
    s->GetHitBox(box);
    EXPECT_EQ(box.Left, 10 - 2);
    EXPECT_EQ(box.Top, 20 - 2);
    EXPECT_EQ(box.Right, 10 + 2);
    EXPECT_EQ(box.Bottom, 20 + 4);

    // A scale of 0 leaves the offsets at full size; multiplied by 0 they would shrink the box to a
    // point.
    s->Scale = 0.0f; // unscaled
    s->GetHitBox(box);
    EXPECT_EQ(box.Left, 5);
    EXPECT_EQ(box.Bottom, 27);
}

TEST_F(SpriteTest, SetZAndDirectDepth) {
    auto s = Make<tsprite>();
    s->SetZ(10);
    // The depth of 10 gives 1 / (10 / 5 + 1).
    EXPECT_TRUE(Same(s->Scale, static_cast<float>(1 / 3.0L)));
    // A value that no depth used here would give, so any renewal of Scale would show.
    s->Scale = 0.75f;
    s->SetZ(10); // the same depth leaves Scale alone
    EXPECT_EQ(s->Scale, 0.75f);
    s->Z = 5; // a direct assignment does not change Scale
    EXPECT_EQ(s->Scale, 0.75f);
    // Z was 5, so this is a real change of depth and Scale is worked out again.
    s->SetZ(0);
    EXPECT_EQ(s->Scale, 1.0f);
}

TEST_F(SpriteTest, VelocityHelpers) {
    auto s = Make<tsprite>();
    struct {
        float vx, vy;
        bool stopped;
    } stops[] = {{0.19f, -0.19f, true}, {0.2f, 0, false}, {0, -0.2f, false}, {0, 0, true}, {-0.1999f, 0.1f, true}};
    for (const auto& c : stops) {
        s->Velocity = {c.vx, c.vy};
        EXPECT_EQ(s->IsStopped(), c.stopped) << c.vx << ", " << c.vy;
    }
    s->SetVelocity({1.1f, -2.2f});
    s->ScaleVelocity(0.3f);
    EXPECT_TRUE(Same(s->Velocity.X, static_cast<float>(1.1f * static_cast<long double>(0.3f))));
    s->MultiplyVelocity(2.0f);
    s->ReverseVelocity();
    // The nested casts repeat the roundings of the two calls, one after the scaling by 0.3 and one
    // after the doubling.
    EXPECT_TRUE(Same(s->Velocity.Y, -static_cast<float>(static_cast<float>(-2.2f * static_cast<long double>(0.3f)) * 2.0L)));
    // Pushes add up, and their second argument has no effect on the sum: 9 and 0 leave the plain
    // total.
    s->Push({1.0f, 2.0f}, 9.0f);
    s->Push({0.5f, 0.25f}, 0.0f);
    EXPECT_EQ(s->Impulse.X, 1.5f);
    EXPECT_EQ(s->Impulse.Y, 2.25f);
}

TEST_F(SpriteTest, WorldPlacement) {
    auto s = Make<tsprite>();
    // The lower left corner of the field lies at -5, -5 in the world, and 48 pixels make one unit:
    // x 360 gives -5 + 7.5 = 2.5.
    s->X = 0;
    s->Y = 480;
    s->Width = 48;
    s->Height = 96;
    EXPECT_EQ(s->WorldX(), -5.0f);
    EXPECT_EQ(s->WorldY(), -5.0f);
    EXPECT_EQ(s->WorldWidth(), 1.0f);
    EXPECT_EQ(s->WorldHeight(), 2.0f);
    EXPECT_EQ(s->WorldWidthByHeight(), 1.0f);
    s->X = 360;
    EXPECT_EQ(s->WorldX(), 2.5f);
    s->Rotation3D = {0.1f, 0.2f, 0.3f};
    // Values unlike X and Y, to show that the pose takes its offset from Position3D.
    s->Position3D = {1.0f, 2.0f, 3.0f};
    D3DMATRIX m, e = EulerMatrix(0.1f, 0.2f, 0.3f, 1.0f, 2.0f, 3.0f);
    s->GetPoseMatrix(m);
    EXPECT_EQ(std::memcmp(&m, &e, sizeof m), 0);
}

TEST_F(SpriteTest, FadeFraction) {
    auto s = Make<tsprite>();
    s->State = tsprite::Dying;
    s->DieTime = s->DieCount = 4;
    s->X = s->Y = 100;
    // The first entry is taken before any Move, when 4 of 4 frames remain.
    std::vector<long double> f{s->FadeFraction()};
    for (int i = 0; i < 4; ++i) {
        s->Move();
        f.push_back(s->FadeFraction());
    }
    // Quarters are exact in binary, so equality is fair here; the last entry belongs to a sprite
    // that is already dead.
    EXPECT_EQ(f, (std::vector<long double>{1.0L, 0.75L, 0.5L, 0.25L, 0.0L}));
}

} // namespace
