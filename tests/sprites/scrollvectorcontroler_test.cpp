#include "sprites/scrollvectorcontroler.h"

#include "display/s_mathpack.h"
#include "sheets/bitmapcontroler.h"
#include "support/numeric.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// The easing rules written out once more: every product and sum in extended precision, each
// stored value rounded to single.
struct Reference {
    float factor = 1.0f;
    float angles[3] = {0, 0, 0}, target[3] = {0, 0, 0}, mid[3] = {0, 0, 0}, step[3] = {0, 0, 0};
    int phase = -1;

    void SetTarget(const float t[3]) {
        float d[3];
        for (int k = 0; k < 3; ++k) {
            target[k] = t[k];
            mid[k] = static_cast<float>((static_cast<long double>(t[k]) + angles[k]) / 2);
            d[k] = static_cast<float>(static_cast<long double>(t[k]) - angles[k]);
        }
        const TVec3 s = SetVector3Length(TVec3{d[0], d[1], d[2]}, 0.005f);
        step[0] = s.X, step[1] = s.Y, step[2] = s.Z;
        phase = 0;
    }
    static bool Arrived(float s, float a, float g) { return s == 0 || (s < 0 && a <= g) || (s > 0 && a >= g); }
    void Move() {
        if (phase == -1) return;
        const long double stepFactor = phase == 0 ? 1.01L : 0.98L;
        for (float& s : step) s = static_cast<float>(s * stepFactor);
        if (phase == 1) {
            if (Vector3Length(TVec3{step[0], step[1], step[2]}) < 0.001L) {
                const TVec3 s = SetVector3Length(TVec3{step[0], step[1], step[2]}, 0.001f);
                step[0] = s.X, step[1] = s.Y, step[2] = s.Z;
            }
            factor = static_cast<float>(factor * 1.02L);
            if (factor >= 1.0f) factor = 1.0f;
        } else {
            factor = static_cast<float>(factor * 0.98L);
        }
        bool all = true;
        for (int k = 0; k < 3; ++k) {
            angles[k] = static_cast<float>(static_cast<long double>(angles[k]) + step[k]);
            all = all && Arrived(step[k], angles[k], phase == 0 ? mid[k] : target[k]);
        }
        if (all) phase = phase == 0 ? 1 : -1;
    }
};

void ExpectSame(const tscrollvectorcontroler& c, const Reference& r, int frame) {
    ASSERT_EQ(c.EasePhase, r.phase) << "frame " << frame;
    ASSERT_EQ(Bits(c.Factor), Bits(r.factor)) << "frame " << frame;
    const float got[3][3] = {{c.Angles.X, c.Angles.Y, c.Angles.Z}, {c.AngleStep.X, c.AngleStep.Y, c.AngleStep.Z},
                             {c.Midpoint.X, c.Midpoint.Y, c.Midpoint.Z}};
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(Bits(got[0][k]), Bits(r.angles[k])) << "angle " << k << " frame " << frame;
        ASSERT_EQ(Bits(got[1][k]), Bits(r.step[k])) << "step " << k << " frame " << frame;
        ASSERT_EQ(Bits(got[2][k]), Bits(r.mid[k])) << "midpoint " << k << " frame " << frame;
    }
}

class Controller : public ::testing::Test {
protected:
    void SetUp() override {
        savedWidth_ = FieldWidth;
        savedHeight_ = FieldHeight;
        FieldWidth = 360;
        FieldHeight = 480;
    }
    void TearDown() override {
        FieldWidth = savedWidth_;
        FieldHeight = savedHeight_;
    }

private:
    std::int32_t savedWidth_ = 0, savedHeight_ = 0;
};

TEST_F(Controller, StartsIdleAtFullSpeedAndStaysThere) {
    auto c = Make<tscrollvectorcontroler>();
    EXPECT_EQ(c->EasePhase, -1);
    EXPECT_EQ(c->Factor, 1.0f);
    for (int i = 0; i < 100; ++i) c->Move();
    EXPECT_EQ(c->EasePhase, -1);
    EXPECT_EQ(c->Factor, 1.0f);
    EXPECT_EQ(c->Angles.X, 0.0f);
    EXPECT_EQ(c->State, tsprite::Alive);
}

TEST_F(Controller, TargetAtTheCurrentAnglesEndsBelowFullSpeed) {
    auto c = Make<tscrollvectorcontroler>();
    c->SetTarget(0, 0, 0);
    EXPECT_EQ(c->EasePhase, 0);
    EXPECT_EQ(c->AngleStep.X, 0.0f);
    EXPECT_EQ(c->AngleStep.Y, 0.0f);
    EXPECT_EQ(c->AngleStep.Z, 0.0f);
    c->Move();
    EXPECT_EQ(c->EasePhase, 1);
    EXPECT_EQ(Bits(c->Factor), Bits(0.98f));
    c->Move();
    EXPECT_EQ(c->EasePhase, -1);
    const float expected = static_cast<float>(static_cast<long double>(0.98f) * 1.02L);
    EXPECT_EQ(Bits(c->Factor), Bits(expected));
    EXPECT_NEAR(c->Factor, 0.9996f, 1e-6f);
    for (int i = 0; i < 50; ++i) c->Move();
    EXPECT_EQ(Bits(c->Factor), Bits(expected)); // until the next target
    EXPECT_EQ(c->AngleStep.X, 0.0f);             // a zero step is never lengthened to 0.001
}

// Targets of the kind the Space key gives (x, y within 0.05 pi, z within pi), from rest and from
// the middle of an easing, followed to the end frame by frame.
TEST_F(Controller, EasingRepeatsBitForBit) {
    const float targets[][3] = {{0.1f, -0.15f, 2.9f}, {-0.02f, 0.157f, -3.1f}, {0.0f, 0.0f, 0.3f}, {0.05f, 0.05f, 0.05f}};
    auto c = Make<tscrollvectorcontroler>();
    Reference r;
    int frame = 0;
    for (const auto& t : targets) {
        c->SetTarget(t[0], t[1], t[2]);
        r.SetTarget(t);
        ExpectSame(*c, r, frame);
        // Run past the end, or cut the easing short for the first target to restart it mid-way.
        const int frames = &t == &targets[0] ? 150 : 3000;
        for (int i = 0; i < frames; ++i, ++frame) {
            c->Move();
            r.Move();
            ExpectSame(*c, r, frame);
        }
    }
    EXPECT_EQ(c->EasePhase, -1);
}

TEST_F(Controller, FactorFallsToTheMidpointThenClimbsBackAndAnglesStopOneStepPast) {
    auto c = Make<tscrollvectorcontroler>();
    const TVec3 start{0.02f, -0.01f, 0.5f};
    c->Angles = start;
    const TVec3 target{-0.1f, 0.12f, -2.0f};
    c->SetTarget(target.X, target.Y, target.Z);
    const TVec3 mid = c->Midpoint;
    std::vector<int> phases;
    std::vector<float> factors;
    std::vector<TVec3> angles;
    for (int i = 0; i < 5000 && c->EasePhase != -1; ++i) {
        c->Move();
        phases.push_back(c->EasePhase);
        factors.push_back(c->Factor);
        angles.push_back(c->Angles);
    }
    ASSERT_EQ(c->EasePhase, -1);
    // Phase 0, then phase 1, then idle, never back.
    std::size_t firstSlow = 0;
    while (phases[firstSlow] == 0) ++firstSlow;
    for (std::size_t i = firstSlow; i + 1 < phases.size(); ++i) EXPECT_EQ(phases[i], 1);
    // The slowing down starts in the first frame in which every axis has reached its midpoint.
    const auto passed = [](float a, float from, float goal) { return from < goal ? a >= goal : a <= goal; };
    const auto allPassed = [&](const TVec3& a, const TVec3& goal) {
        return passed(a.X, start.X, goal.X) && passed(a.Y, start.Y, goal.Y) && passed(a.Z, start.Z, goal.Z);
    };
    for (std::size_t i = 0; i < firstSlow; ++i) EXPECT_FALSE(allPassed(angles[i], mid)) << i;
    EXPECT_TRUE(allPassed(angles[firstSlow], mid));
    // Factor: 2 % less each frame up to the switch, then up again, never above 1.
    for (std::size_t i = 1; i <= firstSlow; ++i) EXPECT_LT(factors[i], factors[i - 1]);
    for (std::size_t i = firstSlow + 1; i < factors.size(); ++i) {
        EXPECT_LE(factors[i], 1.0f);
        EXPECT_GE(factors[i], factors[i - 1]);
    }
    EXPECT_EQ(factors.back(), 1.0f); // the slowing down outlasts the speeding up here
    // The angles end at or past the target, by less than the last step.
    const TVec3 end = c->Angles, step = c->AngleStep;
    EXPECT_TRUE(allPassed(end, target));
    EXPECT_LE(std::fabs(end.X - target.X), std::fabs(step.X));
    EXPECT_LE(std::fabs(end.Y - target.Y), std::fabs(step.Y));
    EXPECT_LE(std::fabs(end.Z - target.Z), std::fabs(step.Z));
}

} // namespace
