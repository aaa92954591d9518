/*
 * Moves and draws the ship and keeps its blade gauge. The ship flies in from the left edge in
 * State 4, slows down and passes to Appearing. Each Move lets tsprite::Move run first, then
 * refills the gauge, settles the facing and adds the dash impulse, which dies away by itself.
 * PowerTimer is shared by the gauge methods and Move: above 0 it counts down, at 0 no power mode
 * runs, and -1 is left alone.
 */
#include "player/player.h"

#include "player/lockonsite.h"
#include "sheets/bitmapcontroler.h"
#include "shell/mainformstate.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"

namespace {


bool IsZero(TFloatPoint v) { return v.X == 0 && v.Y == 0; }

std::int32_t RoundToInt(ext x) { return static_cast<std::int32_t>(Round(x)); }

} // namespace

tplayer::tplayer(bool bladeOnly, bool unlimitedPower, bool unarmed) {
    Width = 128;
    Height = 128;
    SightDistance = 176;
    ScreenBox = {-16, -16, 16, 16};
    HitBox = {0, 6, 1, 7};
    State = Appearing;
    AppearCount = 100;
    AppearTime = 100;
    ClampToScreen = 1;
    X = 0.0f;
    Y = Single(static_cast<ext>(FieldHeight) / 6 * 5);
    Velocity = {13.0f, -5.0f};
    Bank = 20;
    State = 4;
    if (mainform) {
        mainform->ShotAmmo = 512;
        mainform->RayAmmo = 64;
        mainform->LastSwordFrame = 0;
        mainform->Gauge = 1000;
    }
    ResetBladeGauge();
    // This has to follow ResetBladeGauge, which sets PowerTimer to 0. Move does not count -1 down,
    // so CanSpendBladeGauge stays true.
    if (unlimitedPower) PowerTimer = -1;
    Unarmed = unarmed ? 1 : 0;
    if (!bladeOnly && PlayerWeapons) PlayerWeapons->Add(Make<tlockonsite>());
}

bool tplayer::CanSpendBladeGauge() const { return PowerTimer != 0 || BladeGauge >= 60; }

void tplayer::RefillBladeGauge() { BladeGauge = RoundToInt(BladeGaugeMax); }

bool tplayer::IsBladeGaugeFull() const {
    // False whenever the maximum is above 60, so a gauge just reset to 120 of 120 does not count
    // as full here.
    return BladeGaugeMax <= 60.0f && BladeGauge == RoundToInt(BladeGaugeMax);
}

void tplayer::ResetBladeGauge() {
    BladeGaugeMax = 120.0f;
    BladeGauge = 120;
    PowerTimer = 0;
}

void tplayer::AddBladeGauge(std::int32_t amount) {
    // The sum is taken in 64 bits so that it cannot overflow before it is clamped: at a maximum of
    // 120, 119 plus 5 gives 120, and 30 minus 60 gives 0.
    const std::int64_t sum = static_cast<std::int64_t>(BladeGauge) + amount;
    if (sum < 0)
        BladeGauge = 0;
    else if (static_cast<ext>(sum) > BladeGaugeMax)
        BladeGauge = RoundToInt(BladeGaugeMax);
    else
        BladeGauge = static_cast<std::int32_t>(sum);
}

void tplayer::Move() {
    tsprite::Move();
    if (State == Dead) return;

    if (Age % 2 == 0) AddBladeGauge(1);
    if (PowerTimer > 0) --PowerTimer;

    // Facing: the velocity is tested after the impulse and wins.
    const auto faceX = [this](float x) {
        if (x > 0)
            FacingX = 0;
        else if (x < 0)
            FacingX = 1;
    };
    if (!IsZero(Impulse)) {
        faceX(Impulse.X);
        faceX(Velocity.X);
        if (Impulse.Y < 0) FacingY = 0;
        if (Velocity.Y < 0) FacingY = 0;
    } else {
        faceX(Velocity.X);
        FacingY = Velocity.Y >= 0 ? 1 : 0;
    }

    // Dash: the impulse moves the ship a second time, unscaled.
    if (!IsZero(Impulse)) {
        X = Single(static_cast<ext>(X) + Impulse.X);
        Y = Single(static_cast<ext>(Y) + Impulse.Y);
        Impulse = {Single(Impulse.X * 0.98L), Single(Impulse.Y * 0.98L)};
        // Shrinking by 2 percent a call would take far too long to reach zero, and until then the
        // exact IsZero tests keep the dash going and hold up the fly-in. The cut ends it: a length
        // of 10 falls below 0.1 after about 228 calls.
        if (VectorLength(Impulse) < 0.1L) Impulse = {0.0f, 0.0f};
    }

    // Fly-in: slows down until both components are below 0.4, then the appear phase follows.
    if (IsZero(Impulse) && State == 4) {
        Velocity = {Single(Velocity.X * 0.93L), Single(Velocity.Y * 0.93L)};
        // Y is negative from the start, so X decides: 13 falls below 0.4 after about 48 calls.
        if (Velocity.X < 0.4L && Velocity.Y < 0.4L) State = Appearing;
    }
}

void tplayer::Draw() {
    if (Bank > 20) Bank = 20;
    if (Bank < -20) Bank = -20;
    std::int32_t frame;
    if (Bank >= 12)
        frame = Sprite168;
    else if (Bank >= 4)
        frame = Sprite167;
    else if (Bank >= -3)
        frame = Sprite157;
    else if (Bank >= -11)
        frame = Sprite165;
    else
        frame = Sprite166;
    const std::int32_t alpha = State == Appearing || State == 4 ? 119 : 255;
    if (BitmapControler)
        BitmapControler->DrawSprite(frame, RoundX() - Width / 2, RoundY() - Height / 2, Width, Height, alpha);
}

tplayer* GetPlayer() {
    if (!PlayerList || PlayerList->Count() == 0) return nullptr;
    return dynamic_cast<tplayer*>(PlayerList->Items(0));
}
