/*
 * Turns one frame of input into what the ship does. RunPlayerControl drives it: it takes a frame
 * of live or recorded input, adds assisted and combined actions, then runs trail, sight, bank,
 * movement, specials and weapons in that order, leaving early when a state forbids the rest.
 * Presses are told from holds through the form's previous-button bytes, which SightControl and
 * MoveControl update after their own tests.
 */
#include "shell/playercontrol.h"

#include "display/geometry.h"
#include "player/lockonsite.h"
#include "player/lockonsystem.h"
#include "player/player.h"
#include "player/speargenerator.h"
#include "player/speciallockonlasergenerator.h"
#include "shell/weaponcontrols.h"
#include "sound_input/kinvoex.h"
#include "sprites/cutin.h"
#include "sprites/flare.h"
#include "sprites/pointparticle.h"
#include "sprites/shockwave.h"
#include "sprites/shockwave2dex.h"
#include "sprites/simplesprite.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "support/numeric.h"
#include "support/rand_mt_d5.h"

#include <algorithm>

namespace {

std::int32_t Sign(std::int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

void ForEachSight(void (*f)(tlockonsite&)) {
    for (std::int32_t i = 0; i < PlayerWeapons->Count(); ++i)
        if (auto* s = dynamic_cast<tlockonsite*>(PlayerWeapons->Items(i))) f(*s);
}

void Dash(tplayer& ship, const tframeinput& input) {
    ship.Impulse = {Single(static_cast<ext>(input.X) * 6.4L), Single(static_cast<ext>(input.Y) * 6.4L)};
    PlayControlSE("dash");
    const std::int32_t x = ship.RoundX();
    const std::int32_t y = ship.RoundY();
    TFloatPoint v{-ship.Impulse.X, -ship.Impulse.Y};
    for (int i = 0; i < 64; ++i) {
        const float length = Single(static_cast<ext>(RandomSingle()) * 4.0L + 2.0L);
        // The loop replaces the length of v and keeps its direction, so the particles stay aimed
        // against the impulse; the shockwave below gets v with the last length drawn.
        v = SetVectorLength(v, length);
        const std::int32_t turn = RandomInt(384) - 192;
        Effects->Add(Make<tpointparticle>(x, y, RotateVector1024(v, static_cast<std::int16_t>(turn)), 120));
    }
    Effects->Add(Make<tshockwave>(x, y, TFloatPoint{0.0f, 0.0f}, 16, 1024, v, Sprite187));
    Effects->Add(Make<tflare>(x, y, 128, 30));
}

// Gauge, sound, freeze, cut-in and ring common to every special.
void StartSpecial(Tmainformframe& form, std::int32_t level, std::int32_t x, std::int32_t y) {
    form.RemoveShockwaves();
    // The price is not tested here: the caller must have found at least level * 1000 in Gauge.
    // Level 3 with 3200 leaves 200.
    form.Gauge -= level * 1000;
    PlayControlSE(level == 3 ? "level3es" : "es");
    form.Freeze = 42;
    Overlay->Add(Make<tcutin>(0, 48, Sprite169, 48));
    Effects->Add(Make<tshockwave2dex>(x, y, TFloatPoint{0.0f, 0.0f}, 36, 1024, Sprite187));
}

} // namespace

tstickpair LiveStick(const Tmainformstate& form) {
    StickState state;
    if (form.kinvo) form.kinvo->GetState(state);
    return {Sign(state.lX), Sign(state.lY)};
}

void ApplyAssistAndCombinations(const Tmainformstate& form, const tplayer& ship, tactionstates& a) {
    if (form.AssistMode) {
        // An empty weapon presses reload and its own button together, but not if that button was
        // down in the previous frame, so a held button does not repeat the order.
        if (form.ShotAmmo <= 0 && PrevButtonState(form, form.Buttons.shot) == 0) a.reload = a.shot = true;
        if (form.RayAmmo <= 0 && PrevButtonState(form, form.Buttons.ray) == 0) a.reload = a.ray = true;
        // Taken in 64 bits so that the difference cannot overflow. Frame 100 against 40 gives 60
        // and passes, against 41 gives 59 and waits; a LastSwordFrame 60 or more ahead passes too.
        const std::int64_t since = static_cast<std::int64_t>(form.FrameCount) - form.LastSwordFrame;
        if (ship.IsBladeGaugeFull() && (since >= 60 || since <= -60) && PrevButtonState(form, form.Buttons.blade) == 0)
            a.reload = a.blade = true;
    }
    if (a.shotray) a.shot = a.ray = true;
    if (a.bladeshot) a.blade = a.shot = true;
    if (a.bladeray) a.blade = a.ray = true;
}

void Trail(const tplayer& ship, std::int32_t x, std::int32_t y) {
    if (x == 0 && y == 0) return;
    if (RandomInt(2) != 0) return;
    // Each draw has its own statement because C++ leaves the evaluation order of call arguments
    // open; reordering them would hand the same random sequence to different values.
    const std::int32_t dy = RandomInt(32);
    const std::int32_t py = Round(static_cast<ext>(ship.Y) - 16.0L + dy);
    const float speed = Single(static_cast<ext>(RandomSingle()) * 1.0L);
    const std::int32_t angle = RandomInt(1024);
    const std::int32_t life = RandomInt(64) + 64;
    const std::int32_t dx = RandomInt(32);
    const std::int32_t px = Round(static_cast<ext>(ship.X) - 16.0L + dx);
    const TFloatPoint v = SetVectorLength(RotateVector1024(UpVector, static_cast<std::int16_t>(angle)), speed);
    auto p = Make<tpointparticle>(px, py, v, life);
    if (ship.PowerTimer == -1) p->Colour = static_cast<std::int32_t>(0xFFFFFF00u);
    Effects->Add(std::move(p));
}

void SightControl(Tmainformstate& form, tplayer& ship, const tframeinput& input) {
    const tactionstates& a = input.Actions;
    std::uint8_t& prevLeft = PrevButton(form, form.Buttons.leftroll);
    std::uint8_t& prevRight = PrevButton(form, form.Buttons.rightroll);
    // Reload with a roll button changes the distance and leaves the angle alone. Steps of 8 stop
    // at the limits: 220 becomes 224.
    if (a.reload && (a.leftroll || a.rightroll)) {
        if (input.Y < 0) ship.SightDistance = std::min(ship.SightDistance + 8, 224);
        else if (input.Y > 0) ship.SightDistance = std::max(ship.SightDistance - 8, 48);
    } else if (a.leftroll && a.rightroll) {
        ForEachSight([](tlockonsite& s) { s.SightAngle = 0; });
    } else if (a.rightroll && prevLeft == 0) {
        // The condition looks at the other roll button's previous state, so when one of two held
        // buttons is released, the angle rests at 0 for one more frame. 1016 + 8 wraps to 0.
        ForEachSight([](tlockonsite& s) {
            s.SightAngle += 8;
            if (s.SightAngle >= 1024) s.SightAngle -= 1024;
        });
    } else if (a.leftroll && prevRight == 0) {
        ForEachSight([](tlockonsite& s) {
            s.SightAngle -= 8;
            if (s.SightAngle <= 0) s.SightAngle += 1024;
        });
    }
    prevLeft = a.leftroll;
    prevRight = a.rightroll;
}

void RollControl(const Tmainformstate& form, tplayer& ship, std::int32_t x) {
    if (ship.State == 4) return;
    // With the stick centred the bank levels out by one step on even frames, so 3 needs three of
    // them.
    if (x > 0) ship.Bank += 1;
    else if (x < 0) ship.Bank -= 1;
    else if (form.FrameCount % 2 == 0) ship.Bank += ship.Bank > 0 ? -1 : ship.Bank < 0 ? 1 : 0;
}

void MoveControl(Tmainformstate& form, tplayer& ship, const tframeinput& input) {
    const tactionstates& a = input.Actions;
    const ext speed = a.dash ? 1.6L : 3.6L;
    ship.Velocity = {Single(static_cast<ext>(input.X) * speed), Single(static_cast<ext>(input.Y) * speed)};
    std::uint8_t& prevDash = PrevButton(form, form.Buttons.dash);
    // The impulse needs a fresh press and a stick already tilted in the previous frame; holding
    // the button afterwards just keeps the slower speed.
    if (a.dash && prevDash == 0 && (form.PrevStickX != 0.0f || form.PrevStickY != 0.0f)) Dash(ship, input);
    prevDash = a.dash;
}

bool SpecialAttacks(Tmainformframe& form, tplayer& ship, const tframeinput& input) {
    const tactionstates& a = input.Actions;
    if (input.X != 0 || !form.SpecialReady) return false;
    // The stick fixes the level, with no fall-back to a cheaper one: 2500 in Gauge pays for level
    // 2, while a negative Y asks for 3000 and starts nothing.
    const std::int32_t level = input.Y < 0 ? 3 : input.Y == 0 ? 2 : 1;
    const bool paid = form.Gauge >= level * 1000;
    const std::int32_t x = ship.RoundX();
    const std::int32_t y = ship.RoundY();

    // The order decides when all three buttons are held: blade with ray comes before blade with
    // shot. Without a living locked target the later specials are still tried.
    if (!form.BladeOnly && a.blade && a.ray && paid && form.LockOn && form.LockOn->AnyLockedAlive() != -1) {
        StartSpecial(form, level, x, y);
        auto under = tsimplesprite::CreateRotated(x, y + 32, 0.0f, 0.0f, -1.0995574f, TFloatPoint{0.0f, 0.0f},
                                                  Sprite211);
        under->LifeLimit = 1;
        Effects->Add(std::move(under));
        Effects->Add(Make<tspeargenerator>(x, y, 1, form.LockOn->AnyLockedAlive(), level));
        if (level == 3) EnemyBullets->VanishEach();
        return true;
    }
    if (a.blade && a.shot && ship.PowerTimer == 0 && paid) {
        StartSpecial(form, level, x, y);
        ship.State = 3;
        if (level == 1) {
            ship.PowerTimer = 240;
            form.PowerBladeFactor = 0.3f;
        } else if (level == 2) {
            ship.PowerTimer = 300;
            form.PowerBladeFactor = 0.4f;
        } else {
            ship.PowerTimer = 360;
            form.PowerBladeFactor = 0.5f;
            ship.AppearCount = 360;
        }
        ship.PowerTime = ship.PowerTimer;
        return true;
    }
    if (!form.BladeOnly && a.ray && a.shot && PrevButton(form, form.Buttons.shot) == 0 && paid) {
        StartSpecial(form, level, x, y);
        Effects->Add(Make<tspeciallockonlasergenerator>(x, y, 1, level));
        return true;
    }
    return false;
}

tplayercontrolresult RunPlayerControl(Tmainformframe& form, tstickpair& stick) {
    const tstickpair live = LiveStick(form);
    if (form.RestartCombination()) return tplayercontrolresult::Restart;
    // Taken before the tests for a ship and for the freeze, so recording and playback advance even
    // when nothing is controlled; skipping it would shift the later input.
    tframeinput input = TakeFrameInput(form, live.X, live.Y);
    stick = {input.X, input.Y};
    tplayer* ship = GetPlayer();
    if (!ship) return tplayercontrolresult::NoPlayer;

    ApplyAssistAndCombinations(form, *ship, input.Actions);
    Trail(*ship, input.X, input.Y);
    if (form.IsFrozen()) return tplayercontrolresult::Frozen;

    SightControl(form, *ship, input);
    RollControl(form, *ship, input.X);
    if (ship->State == 2 || ship->State == 4) return tplayercontrolresult::Untouchable;
    MoveControl(form, *ship, input);
    if (ship->Unarmed) return tplayercontrolresult::Done;
    // A started special skips the weapon controls, so the same buttons do not also work the
    // ordinary weapons in this frame.
    if (SpecialAttacks(form, *ship, input)) return tplayercontrolresult::SpecialStarted;
    WeaponControls(form, *ship, input);
    return tplayercontrolresult::Done;
}
