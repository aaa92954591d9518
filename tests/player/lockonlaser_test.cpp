/*
 * Tests three kinds of lock-on laser by replaying the shared random stream. A test seeds it, takes
 * the expected draws itself, seeds it again and lets the laser take them, so the number and order
 * of draws count as much as the values. The flight is checked against RefLaser, a second
 * implementation stepped beside the real one and compared bit for bit. Other tests look at single
 * rules: braking, loss of the target, the trail, and the effects and sound of a kill.
 */
#include "player/lockonlaser.h"
#include "player/lockonlaser8lock.h"
#include "player/lockonlaserex.h"

#include "display/s_mathpack.h"
#include "sprites/flare.h"
#include "sprites/lightparticle.h"
#include "sprites/pointparticle.h"
#include "sprites/triangleparticle3d.h"
#include "support/numeric.h"
#include "support/rand_mt_d5.h"
#include "tests/player/lockonkit.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using LockOnLaser = lockonkit::ListsFixture;

constexpr std::int32_t kSeed = 4242;

// Position of the stream after n draws from kSeed.
void SeedAndSkip(int n) {
    Seed(kSeed);
    for (int i = 0; i < n; ++i) Random();
}

// Draws the lasers take from kSeed before the next draw equals `next`; -1 when none within 400.
int DrawsTaken(double next) {
    // Restarts the stream and so loses its current position; a caller that goes on drawing must
    // seed again. The comparison is exact, because the same seed repeats the same values.
    Seed(kSeed);
    for (int n = 0; n < 400; ++n)
        if (Random() == next) return n;
    return -1;
}

// The stream's next value, leaving the stream one draw further on.
double PeekAfterConstruction() { return Random(); }

// ---- an independent model of the flight, written from the rules ----

struct Vec {
    float X, Y;
};

// Works in ext and rounds to float once, at the end. The places where the model rounds decide the
// last bits, so these helpers must not be simplified.
float RefLength(Vec v) { return static_cast<float>(std::sqrt(static_cast<ext>(v.X) * v.X + static_cast<ext>(v.Y) * v.Y)); }

// A zero vector stays zero, which is why a laser without a starting speed remains where it is.
Vec RefScaleTo(Vec v, float length) {
    const float l = RefLength(v);
    if (l == 0) return {0, 0};
    return {static_cast<float>(v.X * static_cast<ext>(length) / l), static_cast<float>(v.Y * static_cast<ext>(length) / l)};
}

// Not interchangeable with RefScaleTo: this one rounds the squares and the factor to float on the
// way, and turns a vector that is almost zero into (length, 0), pointing right.
Vec RefSetLength(Vec v, float length) {
    const float xx = static_cast<float>(static_cast<ext>(v.X) * v.X);
    const float yy = static_cast<float>(static_cast<ext>(v.Y) * v.Y);
    const float q = static_cast<float>(static_cast<ext>(xx) + yy);
    if (q < 1e-5L) return {length, 0};
    const float l2 = static_cast<float>(static_cast<ext>(length) * length);
    const float f = static_cast<float>(std::sqrt(static_cast<ext>(l2) / q));
    return {static_cast<float>(static_cast<ext>(v.X) * f), static_cast<float>(static_cast<ext>(v.Y) * f)};
}

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
std::int32_t RefRound(float x) { return static_cast<std::int32_t>(std::nearbyint(static_cast<ext>(x))); }

// How often each way of the flight was taken, over every flight of a test.
struct Branches {
    // One counter for each way through RefLaser::Step while the laser is alive. The step that
    // starts the fade and those after it are not counted.
    int brake = 0, lost = 0, straight = 0, near = 0, damped = 0, capped = 0, free = 0;
};

// Phase 0 is braking and 1 is homing. State is compared directly with the laser's State, so 0 and
// 1 have to match the sprite's numbers for alive and dying.
struct RefLaser {
    Branches* seen = nullptr;
    float x = 0, y = 0, scale = 1, z = 0;
    Vec v{0, 0};
    int age = 0, phase = 0, state = 0;
    bool damped = false;

    // One Move with the target's rounded position and depth, or none.
    void Step(bool targetAlive, std::int32_t tx, std::int32_t ty, float tz) {
        ++age;
        // The position moves with the velocity of the step before. A new velocity or scale shows
        // in the position one step later.
        x = static_cast<float>(x + static_cast<ext>(v.X) * scale);
        y = static_cast<float>(y + static_cast<ext>(v.Y) * scale);
        if (state == 1) return; // the fade's count-down is not modelled here
        // The first age that passes is 121. Velocity is cleared after the move, so the laser still
        // travels in this step.
        if (age > 120) {
            state = 1;
            v = {0, 0};
            return;
        }
        // Stands before the look at the target: a fast laser of age 60 or more no longer steers,
        // even if its target is alive. A slower one goes on homing until it reaches 24.
        if (age >= 60 && RefLength(v) >= 24) {
            ++seen->straight;
            return;
        }
        if (!targetAlive) {
            ++seen->lost;
            // Without a target the laser gains a tenth of its speed per step and keeps its
            // direction.
            v = RefScaleTo(v, static_cast<float>(1.1L * RefLength(v)));
            return;
        }
        // A target at depth 2.5 gives 1 / (0.5 + 1), about 0.67, and one at -1.25 gives about
        // 1.33. A lost target leaves the last scale in place, because that case has returned
        // already.
        if (tz != z) {
            z = tz;
            scale = static_cast<float>(1 / (static_cast<ext>(tz) / 5 + 1));
        }
        if (phase == 0) {
            ++seen->brake;
            v = RefScaleTo(v, static_cast<float>(0.7L * RefLength(v)));
            // Launched with (32, 32), the speed falls from 45.3 to 31.7, 22.2, 15.5, 10.9, 7.6 and
            // 5.3, so the phase changes in the sixth step. The pull towards the target begins in
            // the step after that.
            if (RefLength(v) < 7) phase = 1;
            return;
        }
        // A pull of fixed length 7 towards the target is added to the velocity, so the laser
        // curves instead of turning at once.
        const Vec p = RefSetLength({static_cast<float>(tx - static_cast<ext>(x)), static_cast<float>(ty - static_cast<ext>(y))}, 7);
        const Vec w{static_cast<float>(static_cast<ext>(v.X) + p.X), static_cast<float>(static_cast<ext>(v.Y) + p.Y)};
        // The distance uses rounded positions on both sides, while the pull above starts from the
        // exact position. Within 64 the sum is taken as it is, without damping or limit.
        const ext dx = static_cast<ext>(RefRound(x)) - tx, dy = static_cast<ext>(RefRound(y)) - ty;
        if (static_cast<float>(std::sqrt(dx * dx + dy * dy)) < 64) {
            ++seen->near;
            v = w;
        } else if (age < (damped ? 30 : 5)) {
            ++seen->damped;
            // A young laser keeps nine tenths of its speed up to age 29 if damped, or half of it
            // up to age 4 if plain.
            v = RefSetLength(w, static_cast<float>((damped ? 0.9L : 0.5L) * RefLength(w)));
        } else if (RefLength(w) > 28) {
            ++seen->capped;
            // Limits the speed to 28 and keeps the direction.
            v = RefSetLength(w, 28);
        } else {
            ++seen->free;
            v = w;
        }
    }
};

// Compares bits and not values, so 0 and -0 count as different.
bool Same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// A target path: drifts right and down, and is alive until `diesAt` (0: never).
struct Path {
    // dx and dy are added per frame and may be negative. z is the depth the target keeps for the
    // whole flight.
    float x0, y0, dx, dy, z;
    int diesAt;
};

void PlaceTarget(tsprite& target, const Path& path, int frame) {
    // Computed from the frame number and not added up, so rounding errors do not grow along the
    // path.
    target.X = static_cast<float>(path.x0 + static_cast<ext>(path.dx) * frame);
    target.Y = static_cast<float>(path.y0 + static_cast<ext>(path.dy) * frame);
    if (path.diesAt && frame >= path.diesAt) target.State = tsprite::Dying;
}

} // namespace

TEST_F(LockOnLaser, ConstructionDrawsInOrderByClassAndTarget) {
    tenemy* below = AddEnemy(100, 200.0f, 300.0f); // below the launch point: the laser goes up
    tenemy* above = AddEnemy(100, 200.0f, 100.0f);
    const std::int32_t x = 180, y = 200;
    for (const bool present : {true, false})
        for (const int kind : {0, 1, 2}) {
            for (const tenemy* target : {below, above}) {
                // No sprite has the serial 999999, so the laser finds no target. The enemy still
                // takes part in the loop, but has no influence then.
                const std::int32_t serial = present ? target->Serial : 999999;
                // Expected draws, taken independently.
                Seed(kSeed);
                // The order is side, extra X speed, extra Y speed. These draws are made only when
                // the target is found.
                std::vector<std::int32_t> launch;
                if (present) {
                    launch.push_back(RandomInt(2));
                    launch.push_back(RandomInt(32));
                    launch.push_back(RandomInt(32));
                }
                // Two draws that every kind makes. Their values play no part in this test, but
                // leaving them out would shift all later ones.
                RandomInt(128);
                RandomInt(2);
                std::vector<std::int32_t> again;
                if (kind == 1 && present) {
                    again.push_back(RandomInt(2));
                    again.push_back(RandomInt(32));
                    again.push_back(RandomInt(32));
                }
                // This kind draws a launch of its own with or without a target, from a range twice
                // as wide.
                if (kind == 2) {
                    again.push_back(RandomInt(2));
                    again.push_back(RandomInt(64));
                    again.push_back(RandomInt(64));
                }
                const double next = Random();
                // With a target this gives 5, 8 and 8 draws for kinds 0, 1 and 2, and without one
                // 2, 2 and 5.
                const int expectedDraws = static_cast<int>(launch.size() + 2 + again.size());

                Seed(kSeed);
                std::unique_ptr<tlockonlaser> laser;
                if (kind == 0) laser = Make<tlockonlaser>(x, y, 0.0f, serial, 3, 0);
                if (kind == 1) laser = Make<tlockonlaserex>(x, y, 0.0f, serial, -1);
                if (kind == 2) laser = Make<tlockonlaser8lock>(x, y, 0.0f, serial, 7);
                SCOPED_TRACE(testing::Message() << "kind " << kind << " present " << present << " below "
                                                << (target == below));
                // Equal next values show that the constructor left the stream where the expected
                // draws did.
                EXPECT_EQ(PeekAfterConstruction(), next);
                EXPECT_EQ(DrawsTaken(next), expectedDraws);

                // Y grows downwards, so a target with a greater Y lies below, and the laser first
                // flies up and away from it.
                const bool up = target->RoundY() > y;
                // A second set of draws replaces the launch made from the first.
                const std::vector<std::int32_t>& rule = again.empty() ? launch : again;
                if (kind == 2) {
                    EXPECT_EQ(laser->Velocity.X, rule[0] == 0 ? -64 - rule[1] : 64 + rule[1]);
                    EXPECT_EQ(laser->Velocity.Y, 64 + rule[2]); // always downward
                } else if (present) {
                    EXPECT_EQ(laser->Velocity.X, rule[0] == 0 ? -32 - rule[1] : 32 + rule[1]);
                    EXPECT_EQ(laser->Velocity.Y, up ? -32 - rule[2] : 32 + rule[2]);
                } else {
                    EXPECT_EQ(laser->Velocity.X, 0.0f);
                    EXPECT_EQ(laser->Velocity.Y, 0.0f);
                }
                EXPECT_EQ(laser->DampedStart, kind == 1 ? 1 : 0);
                EXPECT_EQ(laser->TargetSerial, serial);
                EXPECT_EQ(laser->TargetKind, 0);
                EXPECT_EQ(laser->Damage, 40);
                EXPECT_EQ(laser->DieCount, 60);
                EXPECT_EQ(laser->DieTime, 60);
                EXPECT_EQ(laser->HitBox.Left, -8);
                EXPECT_EQ(laser->HitBox.Bottom, 8);
                EXPECT_TRUE(laser->Persistent);
                EXPECT_EQ(laser->Invulnerable, 0); // consumed by its hit
                EXPECT_EQ(laser->Multiplier, 0);   // the creator sets it
                EXPECT_EQ(laser->FlightPhase, 0);
                EXPECT_EQ(laser->State, tsprite::Alive);
                // The whole trail starts at the launch point, so no piece of it is drawn from
                // elsewhere.
                for (const TPoint& p : laser->Trail) {
                    EXPECT_EQ(p.X, x);
                    EXPECT_EQ(p.Y, y);
                }
            }
        }
}

TEST_F(LockOnLaser, ConstructorTakesPositionDepthAndSlot) {
    tenemy* e = AddEnemy(100);
    Seed(kSeed);
    auto laser = Make<tlockonlaser>(100, 50, 2.5f, e->Serial, 4, 0);
    EXPECT_EQ(laser->X, 100.0f);
    EXPECT_EQ(laser->Y, 50.0f);
    EXPECT_EQ(laser->Z, 2.5f);
    // Depth 2.5 gives 1 / 1.5. The scale is already right before the first Move.
    EXPECT_EQ(laser->Scale, static_cast<float>(1 / (2.5L / 5 + 1)));
    EXPECT_EQ(laser->SlotIndex, 4);
    // A laser of the boss's bits looks for the ship in PlayerList.
    tsprite* ship = PlayerList->Add(Make<tsprite>());
    ship->Y = 400.0f;
    Seed(kSeed);
    const std::int32_t s = RandomInt(2);
    const std::int32_t a = RandomInt(32);
    const std::int32_t b = RandomInt(32);
    Seed(kSeed);
    auto shot = Make<tlockonlaser>(100, 50, 0.0f, ship->Serial, -1, 1);
    EXPECT_EQ(shot->TargetKind, 1);
    EXPECT_EQ(shot->Velocity.X, s == 0 ? -32 - a : 32 + a);
    // The ship at Y 400 is below the launch at 50, so the shot starts upwards. This also shows
    // that the serial was found in PlayerList.
    EXPECT_EQ(shot->Velocity.Y, -32 - b);
}

TEST_F(LockOnLaser, TrailColoursFadeFromAWhiteHead) {
    Seed(kSeed);
    // The serial -5 matches no sprite, and the colours do not depend on a target.
    auto blue = Make<tlockonlaser>(0, 0, 0.0f, -5, -1, 0);
    auto green = Make<tlockonlaserex>(0, 0, 0.0f, -5, -1);
    auto red = Make<tlockonlaser8lock>(0, 0, 0.0f, -5, -1);
    EXPECT_EQ(blue->TrailColours[0], 0xFFFFFFFFu);
    EXPECT_EQ(green->TrailColours[0], 0xFFFFFFFFu);
    EXPECT_EQ(red->TrailColours[0], 0xFFFFFFFFu);
    // At the tail alpha and two channels have reached 0, while the channel of the laser's own
    // colour is still 255.
    EXPECT_EQ(blue->TrailColours[47], 0x000000FFu);
    EXPECT_EQ(green->TrailColours[47], 0x0000FF00u);
    EXPECT_EQ(red->TrailColours[47], 0x00FF0000u);
    // Point 1: a = round(255 / 47) = 5; point 24: round(130.21...) = 130; point 23: round(124.78...) = 125.
    EXPECT_EQ(blue->TrailColours[1], 0xFAFAFAFFu);
    // The rounded value is taken from alpha and the two fading channels: at point 24 this leaves
    // 255 - 130 = 125 = 0x7D, at point 23 it leaves 255 - 125 = 130 = 0x82.
    EXPECT_EQ(green->TrailColours[24], 0x7D7DFF7Du);
    EXPECT_EQ(red->TrailColours[23], 0x82FF8282u);
}

TEST_F(LockOnLaser, HomingFlightMatchesTheModelBitForBit) {
    const struct {
        int kind; // 0 plain, 1 damped (special)
        Path path;
    } flights[] = {
        {0, {40.0f, 400.0f, 0.37f, -0.61f, 0.0f, 0}},
        {1, {300.0f, 60.0f, -0.83f, 0.29f, 0.0f, 0}},
        {0, {180.0f, 20.0f, 0.0f, 0.0f, 2.5f, 0}},  // at depth: the laser takes the target's scale
        {1, {90.0f, 120.0f, 1.3f, 0.7f, -1.25f, 0}},
        {0, {250.0f, 450.0f, -0.4f, -1.1f, 0.0f, 20}}, // the target starts dying mid-flight
        {1, {250.0f, 450.0f, -0.4f, -1.1f, 0.0f, 45}},
    };
    // Shared by all flights, because no single one has to take every way.
    Branches seen;
    for (const auto& f : flights) {
        SCOPED_TRACE(testing::Message() << "kind " << f.kind << " path " << f.path.x0 << "," << f.path.y0);
        Enemies->FreeAll();
        tenemy* target = AddEnemy(100);
        target->SetZ(f.path.z);
        // The target must be in place before the laser is made, since the launch direction depends
        // on where it stands.
        PlaceTarget(*target, f.path, 0);
        const std::int32_t x = 180, y = 240;

        RefLaser ref;
        ref.seen = &seen;
        ref.x = x;
        ref.y = y;
        ref.damped = f.kind == 1;
        Seed(kSeed);
        {
            const bool up = target->RoundY() > y;
            std::int32_t s = RandomInt(2), a = RandomInt(32), b = RandomInt(32);
            // The values are dropped, but the draws are needed so that the damped laser's second
            // set comes from the right place in the stream.
            RandomInt(128);
            RandomInt(2);
            if (f.kind == 1) {
                s = RandomInt(2);
                a = RandomInt(32);
                b = RandomInt(32);
            }
            ref.v = {static_cast<float>(s == 0 ? -32 - a : 32 + a), static_cast<float>(up ? -32 - b : 32 + b)};
        }

        Seed(kSeed);
        std::unique_ptr<tlockonlaser> laser = f.kind == 0 ? Make<tlockonlaser>(x, y, 0.0f, target->Serial, 0, 0)
                                                          : Make<tlockonlaserex>(x, y, 0.0f, target->Serial, -1);
        ASSERT_TRUE(Same(laser->Velocity.X, ref.v.X));
        ASSERT_TRUE(Same(laser->Velocity.Y, ref.v.Y));
        bool homed = false;
        // Runs past age 120, so the start of the fade is compared as well.
        for (int frame = 1; frame <= 130; ++frame) {
            // The target moves first. Model and laser then see the same position in this frame.
            PlaceTarget(*target, f.path, frame);
            const bool alive = target->State == tsprite::Alive;
            ref.Step(alive, target->RoundX(), target->RoundY(), target->Z);
            laser->Move();
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            ASSERT_TRUE(Same(laser->X, ref.x)) << laser->X << " vs " << ref.x;
            ASSERT_TRUE(Same(laser->Y, ref.y)) << laser->Y << " vs " << ref.y;
            ASSERT_TRUE(Same(laser->Velocity.X, ref.v.X)) << laser->Velocity.X << " vs " << ref.v.X;
            ASSERT_TRUE(Same(laser->Velocity.Y, ref.v.Y)) << laser->Velocity.Y << " vs " << ref.v.Y;
            ASSERT_EQ(laser->FlightPhase, ref.phase);
            ASSERT_EQ(laser->State, ref.state);
            ASSERT_TRUE(Same(laser->Scale, ref.scale));
            // The collision test reads the newest trail point as the laser's rounded position.
            ASSERT_EQ(laser->Trail[0].X, laser->RoundX());
            ASSERT_EQ(laser->Trail[0].Y, laser->RoundY());
            homed = homed || ref.phase == 1;
        }
        EXPECT_TRUE(homed);
    }
    // Every way of the flight was flown.
    EXPECT_GT(seen.brake, 0);
    EXPECT_GT(seen.lost, 0);
    EXPECT_GT(seen.straight, 0);
    EXPECT_GT(seen.near, 0);
    EXPECT_GT(seen.damped, 0);
    EXPECT_GT(seen.capped, 0);
    EXPECT_GT(seen.free, 0);
}

TEST_F(LockOnLaser, BrakesUntilSlowerThanSevenThenHomes) {
    tenemy* e = AddEnemy(100, 180.0f, 470.0f);
    Seed(kSeed);
    auto laser = Make<tlockonlaser>(180, 240, 0.0f, e->Serial, 0, 0);
    float speed = VectorLength(laser->Velocity);
    int frames = 0;
    while (laser->FlightPhase == 0) {
        laser->Move();
        const float now = VectorLength(laser->Velocity);
        // The small tolerance is for the rounding of the two velocity components.
        EXPECT_LE(now, static_cast<float>(0.7L * speed) + 1e-4f);
        speed = now;
        ++frames;
        // Stops the loop if the laser does not slow down.
        ASSERT_LT(frames, 20);
    }
    EXPECT_LT(speed, 7.0f);
    // Dividing by 0.7 gives the speed before the last braking step. It must have been at least 7,
    // or braking went on for one step too long.
    EXPECT_GE(static_cast<float>(speed / 0.7L), 7.0f - 1e-4f);
}

TEST_F(LockOnLaser, LostTargetSpeedsUpThenFliesStraightAndFadesAt121) {
    tenemy* e = AddEnemy(100, 180.0f, 470.0f);
    Seed(kSeed);
    auto laser = Make<tlockonlaser>(180, 240, 0.0f, e->Serial, 0, 0);
    // The laser was given a serial and not a pointer, so after this its search finds nothing.
    Enemies->FreeAll(); // the target is gone
    TFloatPoint last = laser->Velocity;
    bool straight = false;
    for (int age = 1; age <= 121; ++age) {
        laser->Move();
        SCOPED_TRACE(testing::Message() << "age " << age);
        if (age <= 120) {
            ASSERT_EQ(laser->State, tsprite::Alive);
            // The choice depends on the speed before this Move, so last is used and not the new
            // velocity. Once flying straight, the laser must stay so until the fade.
            const bool fast = age >= 60 && VectorLength(last) >= 24.0f;
            if (fast || straight) {
                straight = true;
                EXPECT_EQ(laser->Velocity.X, last.X);
                EXPECT_EQ(laser->Velocity.Y, last.Y);
            } else {
                const TFloatPoint want = ScaleToLength(last, static_cast<float>(1.1L * VectorLength(last)));
                EXPECT_EQ(laser->Velocity.X, want.X);
                EXPECT_EQ(laser->Velocity.Y, want.Y);
            }
        } else {
            EXPECT_EQ(laser->State, tsprite::Dying);
            EXPECT_EQ(laser->Velocity.X, 0.0f);
            EXPECT_EQ(laser->Velocity.Y, 0.0f);
        }
        last = laser->Velocity;
    }
    EXPECT_TRUE(straight);
    // A laser is never removed for leaving the field; it ends 60 frames into its fade.
    for (int i = 0; i < 59; ++i) laser->Move();
    EXPECT_EQ(laser->State, tsprite::Dying);
    // The sixtieth Move after the fade began is the one that ends it.
    laser->Move();
    EXPECT_EQ(laser->State, tsprite::Dead);
}

TEST_F(LockOnLaser, TargetMissingAtLaunchLeavesItHovering) {
    Seed(kSeed);
    auto laser = Make<tlockonlaser>(100, 100, 0.0f, 123456, 0, 0);
    // With no target there is no launch speed, and a tenth more of zero is still zero. Age counts
    // on, so the fade starts at 121 as for a flying laser.
    for (int i = 0; i < 120; ++i) laser->Move();
    EXPECT_EQ(laser->X, 100.0f);
    EXPECT_EQ(laser->Y, 100.0f);
    EXPECT_EQ(laser->State, tsprite::Alive);
    laser->Move();
    EXPECT_EQ(laser->State, tsprite::Dying);
}

TEST_F(LockOnLaser, TrailShiftsOnePointAFrame) {
    tenemy* e = AddEnemy(100, 180.0f, 470.0f);
    Seed(kSeed);
    auto laser = Make<tlockonlaser>(180, 240, 0.0f, e->Serial, 0, 0);
    // Newest position first, like the trail. The launch point is the last entry.
    std::vector<TPoint> positions{{180, 240}};
    for (int i = 0; i < 60; ++i) {
        laser->Move();
        positions.insert(positions.begin(), TPoint{laser->RoundX(), laser->RoundY()});
        for (int k = 0; k < 48; ++k) {
            // While fewer than 48 positions exist, the rest of the trail repeats the launch point.
            const TPoint want = k < static_cast<int>(positions.size()) ? positions[k] : positions.back();
            ASSERT_EQ(laser->Trail[k].X, want.X) << "move " << i << " point " << k;
            ASSERT_EQ(laser->Trail[k].Y, want.Y) << "move " << i << " point " << k;
        }
    }
}

TEST_F(LockOnLaser, KillDrawsSparksInOrderAndTrailSparksForTravelledPoints) {
    // The 8 extra draws of kind 1 are its four lights with two draws each.
    const struct {
        int kind;
        int extraDraws; // beyond the sixteen sparks of five draws each
        bool trail;
        int lights;
        bool flare;
        const char* sound;
    } cases[] = {{0, 0, true, 0, true, "ray_hit"}, {1, 8, true, 4, true, "crash"},
                 {2, 0, false, 0, false, "speciallockbomb"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        // A new bank for each kind, so a sound from the kind before cannot be mistaken for this
        // one.
        lockonkit::SoundBank sounds({"ray_hit", "crash", "speciallockbomb"});
        ASSERT_TRUE(sounds.Ready());
        Effects->FreeAll();
        PlayerWeapons->FreeAll();
        Enemies->FreeAll();
        tenemy* e = AddEnemy(100, 180.0f, 470.0f);
        Seed(kSeed);
        std::unique_ptr<tlockonlaser> laser;
        if (c.kind == 0) laser = Make<tlockonlaser>(180, 240, 0.0f, e->Serial, 0, 0);
        if (c.kind == 1) laser = Make<tlockonlaserex>(180, 240, 0.0f, e->Serial, -1);
        if (c.kind == 2) laser = Make<tlockonlaser8lock>(180, 240, 0.0f, e->Serial, 0);
        for (int i = 0; i < 3; ++i) laser->Move();
        // Three moves: three new points, then the launch point, then its repeats.
        const int used = c.trail ? 4 : 0;
        // Saved before the kill, because the sparks are derived from it and the plain laser clears
        // it.
        const TFloatPoint v = laser->Velocity;
        // Finds out how many draws launch and flight have used. This takes one value and restarts
        // the stream, so the position is set again below.
        const int drawsBefore = DrawsTaken(Random());
        // Re-create the stream position and take the draws the kill should make.
        SeedAndSkip(drawsBefore);
        struct Spark {
            float s;
            std::int32_t turn;
            float rx, ry, rz;
        };
        std::vector<Spark> sparks;
        // All five values of a spark are drawn before the next spark begins. Drawing by kind of
        // value would give other numbers.
        for (int k = 0; k < 16; ++k) {
            Spark sp{};
            sp.s = static_cast<float>(RandomSingle() * 0.2L);
            sp.turn = RandomInt(1024) - 512;
            sp.rx = RandomSingle();
            sp.ry = RandomSingle();
            sp.rz = RandomSingle();
            sparks.push_back(sp);
        }
        std::vector<std::pair<float, std::int32_t>> lights;
        for (int k = 0; k < c.lights; ++k) {
            const float speed = static_cast<float>(RandomSingle() * 4.0L + 2.0L);
            lights.emplace_back(speed, RandomInt(256) - 128);
        }
        std::vector<std::int32_t> angles;
        // One angle for each travelled point, drawn after all sparks and lights.
        for (int k = 0; k < used; ++k) angles.push_back(RandomInt(1024));
        const double next = Random();

        // Back to the position before the kill, so that the laser meets the same values.
        SeedAndSkip(drawsBefore);
        laser->Kill();
        for (const char* key : {"ray_hit", "crash", "speciallockbomb"})
            EXPECT_EQ(sounds.Played(key), key == std::string(c.sound)) << key;
        EXPECT_EQ(Random(), next);
        EXPECT_EQ(laser->State, tsprite::Dying);
        // The kill takes 80 + 4 = 84 draws for kind 0, 80 + 8 + 4 = 92 for kind 1, and 80 for kind
        // 2.
        EXPECT_EQ(DrawsTaken(next), drawsBefore + 16 * 5 + c.extraDraws + used);

        const int f = c.flare ? 1 : 0;
        // Effects are added as flare, sparks, lights, trail points, and the indexes below rely on
        // it. The totals are 21, 25 and 16.
        ASSERT_EQ(Effects->Count(), f + 16 + c.lights + used);
        if (c.flare) {
            const auto* flare = dynamic_cast<const tflare*>(Effects->Items(0));
            ASSERT_NE(flare, nullptr);
            EXPECT_EQ(flare->Width, 192);
            EXPECT_EQ(flare->DieTime, 30);
            EXPECT_EQ(flare->X, static_cast<float>(laser->RoundX()));
        }
        for (int k = 0; k < 16; ++k) {
            const auto* t = dynamic_cast<const ttriangleparticle3d*>(Effects->Items(f + k));
            ASSERT_NE(t, nullptr);
            // The screen's Y is turned round for 3D, and the speed itself serves as depth. The
            // vector then gets the drawn length and is turned by the drawn angle.
            const TVec3 w = RotateZ4096(SetVector3Length(Vec3(v.X, -v.Y, VectorLength(v)), sparks[k].s),
                                        static_cast<std::int16_t>(sparks[k].turn));
            EXPECT_EQ(t->Velocity3D.X, w.X);
            EXPECT_EQ(t->Velocity3D.Y, w.Y);
            EXPECT_EQ(t->Velocity3D.Z, w.Z);
            EXPECT_EQ(t->Rotation3D.X, static_cast<float>(2 * static_cast<ext>(sparks[k].rx)));
            EXPECT_EQ(t->DieTime, 120);
        }
        for (int k = 0; k < c.lights; ++k) {
            const auto* l = dynamic_cast<const tlightparticle*>(Effects->Items(f + 16 + k));
            ASSERT_NE(l, nullptr);
            const TFloatPoint want =
                SetVectorLength(RotateVector1024(v, static_cast<std::int16_t>(lights[k].second)), lights[k].first);
            EXPECT_EQ(l->Velocity.X, want.X);
            EXPECT_EQ(l->Velocity.Y, want.Y);
            EXPECT_EQ(l->Size.Width, 64);
            EXPECT_EQ(l->DieTime, 64);
        }
        for (int k = 0; k < used; ++k) {
            const auto* p = dynamic_cast<const tpointparticle*>(Effects->Items(f + 16 + c.lights + k));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->X, static_cast<float>(laser->Trail[k].X));
            EXPECT_EQ(p->Y, static_cast<float>(laser->Trail[k].Y));
            // Trail points drift slowly, at speed 0.5, in a drawn direction that has nothing to do
            // with the flight.
            const TFloatPoint want = RotateVector1024({0.5f, 0.0f}, static_cast<std::int16_t>(angles[k]));
            EXPECT_EQ(p->Velocity.X, want.X);
            EXPECT_EQ(p->Velocity.Y, want.Y);
            EXPECT_EQ(p->DieTime, 128);
        }
        // The plain laser stops at once; the others stop in their next Move.
        if (c.kind == 0) {
            EXPECT_EQ(laser->Velocity.X, 0.0f);
            EXPECT_EQ(laser->DieCount, 60);
        } else {
            EXPECT_EQ(laser->Velocity.X, v.X);
            laser->Move();
            EXPECT_EQ(laser->Velocity.X, 0.0f);
            EXPECT_EQ(laser->Velocity.Y, 0.0f);
        }
    }
}

TEST_F(LockOnLaser, KillAfterTheWholeTrailHasMovedUsesAllPoints) {
    tenemy* e = AddEnemy(100000, 180.0f, 470.0f);
    Seed(kSeed);
    auto laser = Make<tlockonlaser>(180, 240, 0.0f, e->Serial, 0, 0);
    // More than the 48 points of the trail, so the launch point and its repeats have been pushed
    // out.
    for (int i = 0; i < 50; ++i) laser->Move();
    bool distinct = true;
    // Neighbouring points must differ, so that no repeat can lower the number of trail sparks.
    for (int k = 1; k < 48; ++k)
        distinct = distinct && (laser->Trail[k].X != laser->Trail[k - 1].X || laser->Trail[k].Y != laser->Trail[k - 1].Y);
    ASSERT_TRUE(distinct);
    laser->Kill();
    // One flare, sixteen sparks and one point for each part of the trail, 65 in all.
    EXPECT_EQ(Effects->Count(), 1 + 16 + 48);
}
