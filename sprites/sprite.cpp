/*
 * Advances a sprite by one frame and keeps its life state. Move runs in a fixed order: age and
 * delay, speed changes, position, removal outside the field, state count-downs, animation, age
 * limit. Dying and removal go through the virtual Kill and Vanish, so a derived class can step in.
 * Vanish only marks the sprite Dead; the list that owns it destroys it on a later pass. Sums are
 * formed in extended precision and rounded once when stored as singles.
 */
#include "sprites/sprite.h"

#include "sheets/bitmapcontroler.h"

#include <cmath>

std::int32_t SerialCounter = 0;

namespace {


// Counters of the game wrap instead of overflowing.
std::int32_t Next(std::int32_t n) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) + 1u); }

// Exact comparison: a TargetSpeed of exactly (0, 0) means that no easing is under way.
bool IsZero(TFloatPoint v) { return v.X == 0 && v.Y == 0; }

// Both components multiplied by f in extended precision, each stored as a single.
void Multiply(TFloatPoint& v, ext f) {
    v.X = Single(v.X * f);
    v.Y = Single(v.Y * f);
}

} // namespace

tsprite::tsprite() {
    Serial = SerialCounter;
    SerialCounter = Next(SerialCounter);
}

tsprite::~tsprite() = default;

void tsprite::Create() {}

void tsprite::SetVelocity(TFloatPoint v) { Velocity = v; }

// Pushes add up without a limit here; Move applies MaxImpulse. The base ignores the spin.
void tsprite::Push(TFloatPoint v, float /*spin*/) {
    Impulse.X = Single(static_cast<ext>(Impulse.X) + v.X);
    Impulse.Y = Single(static_cast<ext>(Impulse.Y) + v.Y);
}

void tsprite::Activate() { State = Alive; }

void tsprite::Vanish() { State = Dead; }

// DieCount is not reloaded, so whoever sets DieTime must set the count as well: with DieCount 0
// the next Move already vanishes the sprite.
void tsprite::Kill() {
    // No test of the current state: a dead sprite with a dying time becomes dying again.
    if (DieTime > 0)
        State = Dying;
    else
        Vanish();
}

void tsprite::Draw() {}

void tsprite::Move() {
    // Age also counts during the delay. With StartDelay 3 the first two Moves end here and the
    // third does the full work; a LifeLimit below StartDelay is therefore passed unnoticed.
    Age = Next(Age);
    if (Age < StartDelay) return;
    if (Invulnerable > 0) --Invulnerable;

    // Speed easing towards the length of TargetSpeed; the direction never changes.
    if (!IsZero(TargetSpeed)) {
        const float t = VectorLength(TargetSpeed);
        const float v = VectorLength(Velocity);
        if (t > v) {
            // Speed changes by 0.6 percent a frame, so going from 2 to 3 takes about 68 frames. It
            // ends at or just beyond the target without being snapped to it. A velocity of zero
            // stays zero, as there is nothing to scale.
            Multiply(Velocity, 1.006L);
            if (VectorLength(Velocity) >= t) TargetSpeed = {0.0f, 0.0f};
        } else if (t < v) {
            Multiply(Velocity, 0.994L);
            if (VectorLength(Velocity) <= t) TargetSpeed = {0.0f, 0.0f};
        } else {
            TargetSpeed = {0.0f, 0.0f};
        }
    }

    // Knock-back decay.
    Multiply(Impulse, 0.96L);
    // The cap follows the decay: with the default limit an impulse of 10 becomes 9.6, then 6, and
    // 5.76 on the next frame. The cut-off at 0.5 ends the drift that decay alone would leave.
    if (VectorLength(Impulse) >= MaxImpulse) Impulse = SetVectorLength(Impulse, MaxImpulse);
    if (VectorLength(Impulse) <= 0.5L) Impulse = {0.0f, 0.0f};

    // At most one factor applies; Drag98 wins over Drag96, and both over Boost104.
    if (Drag98)
        Multiply(Velocity, 0.98L);
    else if (Drag96)
        Multiply(Velocity, 0.96L);
    else if (Boost104)
        Multiply(Velocity, 1.04L);

    // Frozen holds only the position; speeds, count-downs and animation go on.
    if (!Frozen) {
        X = Single(X + static_cast<ext>(Impulse.X) * Scale);
        Y = Single(Y + static_cast<ext>(Impulse.Y) * Scale);
        // A 3D sprite travels by Velocity3D without Scale, while its X and Y still take the
        // impulse.
        if (Is3D) {
            Position3D.X = Single(static_cast<ext>(Position3D.X) + Velocity3D.X);
            Position3D.Y = Single(static_cast<ext>(Position3D.Y) + Velocity3D.Y);
            Position3D.Z = Single(static_cast<ext>(Position3D.Z) + Velocity3D.Z);
        } else {
            X = Single(X + static_cast<ext>(Velocity.X) * Scale);
            Y = Single(Y + static_cast<ext>(Velocity.Y) * Scale);
        }
        // A ScreenBox.Left of -20 puts X at 20, which brings the box edge to 0. The box is read
        // again after each step because X or Y may have changed; for a box larger than the field
        // the right and bottom corrections win.
        if (ClampToScreen) {
            TRect box;
            GetScreenBox(box);
            if (box.Left < 0) X = static_cast<float>(-ScreenBox.Left);
            GetScreenBox(box);
            if (box.Right > FieldWidth) X = static_cast<float>(FieldWidth - ScreenBox.Right);
            GetScreenBox(box);
            if (box.Top < 0) Y = static_cast<float>(-ScreenBox.Top);
            GetScreenBox(box);
            if (box.Bottom > FieldHeight) Y = static_cast<float>(FieldHeight - ScreenBox.Bottom);
        }
    }

    // The removal band reaches 48 pixels beyond the field (beyond the size on the low side).
    const ext left = -static_cast<ext>(Width) - 48, right = static_cast<ext>(FieldWidth) + 48;
    const ext top = -static_cast<ext>(Height) - 48, bottom = static_cast<ext>(FieldHeight) + 48;
    // A sprite created outside the band is spared until it has once been inside it. For a width of
    // 32 the left limit is -80.
    if (Entering && left < X && X < right && top < Y && Y < bottom) Entering = 0;
    if ((X > right || Y > bottom || X < left || Y < top || Z < -5) && State != Dying && !Entering &&
        !Persistent) {
        LeftScreen = 1;
        Vanish();
    }

    // One state is handled per Move: a sprite killed under Alive starts its dying count-down on
    // the next frame. A count of n runs out on the nth Move.
    switch (State) {
    case Dying:
        if (DieTime > 0) {
            if (DieCount > 0) --DieCount;
            if (DieCount <= 0) Vanish();
        }
        break;
    case Alive:
        if (LifeTime > 0) {
            if (LifeCount > 0) --LifeCount;
            if (LifeCount == 0) Kill();
        }
        break;
    case Appearing:
        if (AppearTime > 0) {
            if (AppearCount > 0) --AppearCount;
            if (AppearCount == 0) Activate();
        }
        break;
    default:
        break;
    }

    // With interval 4 and 3 frames, ages 4, 8 and 12 show frames 1, 2 and 0.
    if (AnimInterval > 0 && Age % AnimInterval == 0) {
        AnimFrame = Next(AnimFrame);
        if (AnimFrame > AnimFrameCount - 1) AnimFrame = 0;
    }

    if (Age == LifeLimit) Kill();
}

void tsprite::GetPoseMatrix(D3DMATRIX& matrix) const {
    matrix = EulerMatrix(Rotation3D.X, Rotation3D.Y, Rotation3D.Z, Position3D.X, Position3D.Y, Position3D.Z);
}

float tsprite::WorldX() const { return ScreenToWorldX(X); }
float tsprite::WorldY() const { return ScreenToWorldY(Y); }
float tsprite::WorldWidth() const { return ScreenToWorldWidth(static_cast<float>(Width)); }
float tsprite::WorldHeight() const { return ScreenToWorldHeight(static_cast<float>(Height)); }
float tsprite::WorldWidthByHeight() const { return ScreenToWorldSize(static_cast<float>(Width)); }

void tsprite::ScaleVelocity(float f) { Multiply(Velocity, f); }

void tsprite::ReverseVelocity() { Velocity = {-Velocity.X, -Velocity.Y}; }

std::int32_t tsprite::RoundX() const { return static_cast<std::int32_t>(Round(X)); }
std::int32_t tsprite::RoundY() const { return static_cast<std::int32_t>(Round(Y)); }

void tsprite::GetScreenBox(TRect& box) const {
    const std::int32_t x = RoundX(), y = RoundY();
    box = {x + ScreenBox.Left, y + ScreenBox.Top, x + ScreenBox.Right, y + ScreenBox.Bottom};
}

// Scale shrinks the offsets about the position, not the position itself: X 100, Left -20 and Scale
// 0.5 give 90. A Scale of 0 means unscaled offsets.
void tsprite::GetHitBox(TRect& box) const {
    TRect offsets = HitBox;
    if (Scale != 0) {
        const auto scaled = [this](std::int32_t n) {
            return static_cast<std::int32_t>(Round(static_cast<ext>(n) * Scale));
        };
        offsets = {scaled(HitBox.Left), scaled(HitBox.Top), scaled(HitBox.Right), scaled(HitBox.Bottom)};
    }
    const std::int32_t x = RoundX(), y = RoundY();
    box = {x + offsets.Left, y + offsets.Top, x + offsets.Right, y + offsets.Bottom};
}

// Depth 0 gives Scale 1, depth 5 gives 0.5 and depth 10 a third. An unchanged z returns early, so
// a Scale set directly is kept.
void tsprite::SetZ(float z) {
    if (z == Z) return;
    Z = z;
    Scale = Single(1 / (static_cast<ext>(z) / 5 + 1));
}

// Each axis is tested by itself, so (0.19, 0.19) counts as stopped although its length is about
// 0.27.
bool tsprite::IsStopped() const { return std::fabs(Velocity.X) < 0.2L && std::fabs(Velocity.Y) < 0.2L; }
