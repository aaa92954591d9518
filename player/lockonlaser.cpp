/*
 * Flies a laser through launch, braking and homing, and draws the path it took. Create sets the
 * position, trail and launch velocity; each Move then records the position before choosing the
 * next velocity. The target is looked up again by serial each time, so it may disappear between
 * moves. A hit goes through Kill, whose sparks still need the flight velocity and the trail.
 */
#include "player/lockonlaser.h"

#include "display/s_mathpack.h"
#include "sound_input/sonveldriver.h"
#include "sprites/flare.h"
#include "sprites/pointparticle.h"
#include "sprites/spritelist.h"
#include "sprites/triangleparticle3d.h"
#include "support/rand_mt_d5.h"

#include <span>

namespace {


void Play(const char* key) {
    if (SoundDriver) SoundDriver->PlaySE(key);
}

} // namespace

tlockonlaser::tlockonlaser(std::int32_t x, std::int32_t y, float z, std::int32_t targetSerial,
                           std::int32_t slotIndex, std::int32_t targetKind)
    : TargetKind(targetKind), SlotIndex(slotIndex), TargetSerial(targetSerial), launchX_(x), launchY_(y),
      launchZ_(z) {}

void tlockonlaser::Create() {
    tsprite::Create();
    X = static_cast<float>(launchX_);
    Y = static_cast<float>(launchY_);
    SetZ(launchZ_);
    ResetTrail(ttrailtint::Blue);
    // Any state will do here, since the target only decides the launch direction.
    if (const tsprite* target = FindTarget(false)) SetVelocity(LaunchVelocity(*target));
    // The results are dropped, but the draws advance the random sequence; removing them would
    // change what later draws return.
    const std::int32_t unused1 = RandomInt(128);
    const std::int32_t unused2 = RandomInt(2);
    static_cast<void>(unused1);
    static_cast<void>(unused2);
    DieCount = 60;
    DieTime = 60;
    HitBox = {-8, -8, 8, 8};
    Damage = 40;
    Persistent = 1;
}

void tlockonlaser::ResetTrail(ttrailtint tint) {
    for (std::int32_t i = 0; i < kTrailLength; ++i) {
        Trail[i] = {launchX_, launchY_};
        // The fade runs from 255 at the newest point to 0 at the oldest. For Blue, point 0 is
        // FFFFFFFF, point 24 is 7D7D7DFF and point 47 is 000000FF in hex.
        const auto a = static_cast<std::uint32_t>(Round(255.0L * i / 47));
        const std::uint32_t fade = 255u - a;
        std::uint32_t r = fade, g = fade, b = fade;
        switch (tint) {
        case ttrailtint::Blue: b = 255u; break;
        case ttrailtint::Green: g = 255u; break;
        case ttrailtint::Red: r = 255u; break;
        }
        TrailColours[i] = (fade << 24) | (r << 16) | (g << 8) | b;
    }
}

tsprite* tlockonlaser::FindTarget(bool aliveOnly) const {
    // Any other kind has no list and so finds no target.
    const tspritelist* list = TargetKind == 0 ? Enemies.get() : TargetKind == 1 ? PlayerList.get() : nullptr;
    if (!list) return nullptr;
    for (std::int32_t i = 0; i < list->Count(); ++i) {
        tsprite* s = list->Items(i);
        if (s->Serial == TargetSerial && (!aliveOnly || s->State == Alive)) return s;
    }
    return nullptr;
}

TFloatPoint tlockonlaser::LaunchVelocity(const tsprite& target) const {
    const bool up = target.RoundY() > launchY_;
    // Separate statements fix the order of the three draws; inside one expression the order could
    // vary.
    const std::int32_t s = RandomInt(2);
    const std::int32_t a = RandomInt(32);
    const std::int32_t b = RandomInt(32);
    const std::int32_t vx = s == 0 ? -32 - a : 32 + a;
    // A target with the larger Y gives a negative speed, so the laser first moves away from it.
    const std::int32_t vy = up ? -32 - b : 32 + b;
    return {static_cast<float>(vx), static_cast<float>(vy)};
}

void tlockonlaser::Move() {
    tsprite::Move();
    if (Age > 120 && State == Alive) State = Dying;
    // Shifted from the oldest end so that no point is overwritten before it is copied. This
    // happens in every state, so the trail still advances while the laser is dying.
    for (std::int32_t i = kTrailLength - 1; i >= 1; --i) Trail[i] = Trail[i - 1];
    Trail[0] = {RoundX(), RoundY()};
    if (State != Alive) {
        SetVelocity(ZeroVector);
        return;
    }
    // From age 60 a laser at speed 24 or more keeps its course; a slower one is still steered.
    if (Age >= 60 && VectorLength(Velocity) >= 24.0f) return;

    const tsprite* target = FindTarget(true);
    if (!target) {
        // With no living target the laser keeps its direction and gains a tenth in speed per move.
        SetVelocity(ScaleToLength(Velocity, Single(1.1L * VectorLength(Velocity))));
        return;
    }
    const TFloatPoint aim{static_cast<float>(target->RoundX()), static_cast<float>(target->RoundY())};
    if (TargetKind == 0) SetZ(target->Z);

    if (FlightPhase == 0) {
        // Braking keeps 70 percent per move. A launch at (32, -32), speed about 45.3, falls below
        // 7 on the sixth braking move, and homing starts with the next.
        SetVelocity(ScaleToLength(Velocity, Single(0.7L * VectorLength(Velocity))));
        if (VectorLength(Velocity) < 7.0f) FlightPhase = 1;
        return;
    }
    if (FlightPhase != 1) return;

    const TFloatPoint towards{Single(static_cast<ext>(aim.X) - X), Single(static_cast<ext>(aim.Y) - Y)};
    const TFloatPoint pull = SetVectorLength(towards, 7.0f);
    const TFloatPoint pulled = AddVectors(Velocity, pull);
    const TFloatPoint here{static_cast<float>(RoundX()), static_cast<float>(RoundY())};
    // Within 64 units the pull is added in full, without the damping or the speed limit below.
    if (Distance(here, aim) < 64.0f) {
        SetVelocity(pulled);
        return;
    }
    // Early homing is damped: to 90 percent before age 30 with DampedStart, otherwise to half
    // before age 5. After that the speed is limited to 28.
    const std::int32_t dampedAge = DampedStart ? 30 : 5;
    if (Age < dampedAge) {
        const ext factor = DampedStart ? 0.9L : 0.5L;
        SetVelocity(SetVectorLength(pulled, Single(factor * VectorLength(pulled))));
    } else if (VectorLength(pulled) > 28.0f) {
        SetVelocity(SetVectorLength(pulled, 28.0f));
    } else {
        SetVelocity(pulled);
    }
}

void tlockonlaser::Draw() {
    if (!BitmapControler) return;
    // Fades a copy, so the stored colours stay whole and the fade does not compound from frame to
    // frame. Only alpha changes: 200 at a fraction of 0.5 becomes 100.
    std::array<std::uint32_t, kTrailLength> colours = TrailColours;
    if (State == Dying) {
        const ext f = FadeFraction();
        for (std::uint32_t& c : colours) {
            const auto alpha = static_cast<std::uint32_t>(Round((c >> 24) * f));
            c = (alpha << 24) | (c & 0x00FFFFFFu);
        }
    }
    // The same strip is drawn at the centre and one pixel to each side, which thickens the line.
    static constexpr TPoint offsets[5] = {{0, 0}, {1, 0}, {-1, 0}, {0, -1}, {0, 1}};
    std::array<TPoint, kTrailLength> points;
    for (const TPoint& o : offsets) {
        for (std::int32_t i = 0; i < kTrailLength; ++i) points[i] = {Trail[i].X + o.X, Trail[i].Y + o.Y};
        BitmapControler->DrawLineStrip(points, colours, kTrailLength);
    }
}

void tlockonlaser::HitFlare() {
    if (Effects) Effects->Add(Make<tflare>(RoundX(), RoundY(), 192, 30));
}

void tlockonlaser::HitSparks() {
    for (int k = 0; k < 16; ++k) {
        const float s = Single(RandomSingle() * 0.2L);
        // The third component equals the speed, so the sparks leave halfway between the flight
        // direction and the Z axis. Y changes sign for the 3D vector.
        const TVec3 along = SetVector3Length(Vec3(Velocity.X, -Velocity.Y, VectorLength(Velocity)), s);
        const std::int32_t turn = RandomInt(1024) - 512;
        const TVec3 w = RotateZ4096(along, static_cast<std::int16_t>(turn));
        auto spark = Make<ttriangleparticle3d>(w, X, Y, 0.0f, 0.05f, 120);
        if (Effects) Effects->Add(std::move(spark));
    }
}

void tlockonlaser::TrailSparks() {
    for (std::int32_t i = 0; i < kTrailLength; ++i) {
        // Trail points not yet reached all hold the launch position. After three moves to new
        // places, points 3 and 4 are equal, so the loop stops after four dots.
        if (i > 0 && Trail[i].X == Trail[i - 1].X && Trail[i].Y == Trail[i - 1].Y) break;
        const std::int32_t angle = RandomInt(1024);
        const TFloatPoint v = RotateVector1024({0.5f, 0.0f}, static_cast<std::int16_t>(angle));
        auto dot = Make<tpointparticle>(Trail[i].X, Trail[i].Y, v, 128);
        if (Effects) Effects->Add(std::move(dot));
    }
}

void tlockonlaser::Kill() {
    tsprite::Kill();
    Play("ray_hit");
    HitFlare();
    HitSparks();
    TrailSparks();
    // Cleared last because HitSparks takes its direction from the velocity.
    Velocity = ZeroVector;
}
