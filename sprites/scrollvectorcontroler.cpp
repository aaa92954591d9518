/*
 * Carries Angles to TargetAngles in two phases while Factor dips and recovers. SetTarget computes
 * the midpoint and the first step and starts SpeedingUp; Move lengthens the step up to the
 * midpoint, then shortens it until the target is reached and the phase returns to Idle. SetTarget
 * may interrupt a run, since it starts from the current Angles, but Factor carries on from its
 * present value.
 */
#include "sprites/scrollvectorcontroler.h"

#include "display/s_mathpack.h"
#include "support/numeric.h"

namespace {


void MultiplyBy(TVec3& v, ext f) {
    v.X = Single(v.X * f);
    v.Y = Single(v.Y * f);
    v.Z = Single(v.Z * f);
}

// Each axis has arrived when it does not move, or has reached the goal in its direction of travel.
bool Arrived(float step, float angle, float goal) {
    return step == 0 || (step < 0 && angle <= goal) || (step > 0 && angle >= goal);
}

// An axis that arrives early keeps moving until the others have arrived too, so Angles can end
// beyond the goal.
bool AllArrived(const TVec3& step, const TVec3& angles, const TVec3& goal) {
    return Arrived(step.X, angles.X, goal.X) && Arrived(step.Y, angles.Y, goal.Y) &&
           Arrived(step.Z, angles.Z, goal.Z);
}

} // namespace

tscrollvectorcontroler::tscrollvectorcontroler() {
    Factor = 1.0f;
    EasePhase = Idle;
}

void tscrollvectorcontroler::SetTarget(float tx, float ty, float tz) {
    TargetAngles = {tx, ty, tz};
    Midpoint.X = Single((static_cast<ext>(TargetAngles.X) + Angles.X) / 2);
    Midpoint.Y = Single((static_cast<ext>(TargetAngles.Y) + Angles.Y) / 2);
    Midpoint.Z = Single((static_cast<ext>(TargetAngles.Z) + Angles.Z) / 2);
    const TVec3 difference{Single(static_cast<ext>(TargetAngles.X) - Angles.X),
                           Single(static_cast<ext>(TargetAngles.Y) - Angles.Y),
                           Single(static_cast<ext>(TargetAngles.Z) - Angles.Z)};
    // The difference gives only the direction; the first step has length 0.005 however far the
    // target is.
    AngleStep = SetVector3Length(difference, 0.005f);
    EasePhase = SpeedingUp;
}

void tscrollvectorcontroler::Move() {
    tsprite::Move();
    const auto advance = [this] {
        Angles.X = Single(static_cast<ext>(Angles.X) + AngleStep.X);
        Angles.Y = Single(static_cast<ext>(Angles.Y) + AngleStep.Y);
        Angles.Z = Single(static_cast<ext>(Angles.Z) + AngleStep.Z);
    };
    switch (EasePhase) {
    case SpeedingUp:
        MultiplyBy(AngleStep, 1.01L);
        Factor = Single(Factor * 0.98L);
        advance();
        if (AllArrived(AngleStep, Angles, Midpoint)) EasePhase = SlowingDown;
        break;
    case SlowingDown:
        MultiplyBy(AngleStep, 0.98L);
        // Without this floor the shrinking steps could add up to less than the distance left, and
        // the target would never be reached.
        if (Vector3Length(AngleStep) < 0.001L) AngleStep = SetVector3Length(AngleStep, 0.001f);
        Factor = Single(Factor * 1.02L);
        // Keeps the climb from passing the normal factor 1.
        if (Factor >= 1.0f) Factor = 1.0f;
        advance();
        if (AllArrived(AngleStep, Angles, TargetAngles)) EasePhase = Idle;
        break;
    default:
        break;
    }
}
