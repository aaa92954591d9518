/*
 * Turns the buttons of one step into reloads, shots, lasers and sword swings. WeaponControls runs
 * the handlers in a fixed order with the reload first, and they work together through the form:
 * PrevButtons tells a new press from a held button, the cooldowns hold weapons back, and the ammo
 * and frame fields record what was done last. A press that ReloadControl uses up is marked in
 * PrevButtons, so the later handlers take it for a held button.
 */
#include "shell/weaponcontrols.h"

#include "display/geometry.h"
#include "player/lockedmarker.h"
#include "player/lockonlaser.h"
#include "player/lockonlaser8lock.h"
#include "player/lockonsystem.h"
#include "player/magazine.h"
#include "player/player.h"
#include "player/playershot.h"
#include "player/sword.h"
#include "shell/mainformframe.h"
#include "sound_input/sonveldriver.h"
#include "sprites/fullscreenfilter.h"
#include "sprites/pointparticle.h"
#include "sprites/shockwave2d.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "support/numeric.h"
#include "support/rand_mt_d5.h"

namespace {

// A reload sets the ammo to these counts outright; rounds still left are not added.
constexpr std::int32_t kFullShotAmmo = 512;
constexpr std::int32_t kFullRayAmmo = 64;
constexpr std::int32_t kCooldown = 60;


void AddRing(std::int32_t x, std::int32_t y, std::int32_t life) {
    Effects->Add(Make<tshockwave2d>(x, y, TFloatPoint{0.0f, 0.0f}, life, 1024, Sprite187));
}

void AddMagazine(tspritelist& list, std::int32_t x, std::int32_t y, TFloatPoint v, TFloatColor colour,
                 std::int32_t kind) {
    auto m = Make<tmagazine>(x, y, v, colour);
    m->Kind = kind;
    list.Add(std::move(m));
}

// A reloaded magazine: one discarded draw, then its two velocity draws.
void EjectMagazine(std::int32_t x, std::int32_t y, TFloatColor colour) {
    // The draw moves the random sequence on. Without it both velocity draws, and those after them,
    // would get other numbers.
    const std::int32_t unused = RandomInt(2);
    static_cast<void>(unused);
    // A draw of 0.25 becomes -1 and one of 0.5 becomes 0, so the magazine can fly to either side.
    const float vx = Single(static_cast<ext>(RandomSingle()) * 4.0L - 2.0L);
    const float vy = Single(static_cast<ext>(RandomSingle()) * 4.0L - 2.0L);
    AddMagazine(*LowEffects, x, y, TFloatPoint{vx, vy}, colour, tmagazine::ShotMagazine);
}

void Purge(Tmainformframe& form, tplayer& ship, std::int32_t x, std::int32_t y) {
    ship.BladeGaugeMax = 120.0f;
    const float vy = Single(static_cast<ext>(RandomSingle()) * 16.0L - 8.0L);
    // SwordBroken chooses the kind of magazine, so it may be cleared only after this call.
    AddMagazine(*Effects, x, y, TFloatPoint{-4.0f, vy}, TFloatColor{1.0f, 0.0f, 1.0f, 0.0f},
                form.SwordBroken ? tmagazine::PurgedAfterBreak : tmagazine::PurgedBlade);
    form.SwordBroken = 0;
    AddRing(x, y, 24);
    for (int i = 0; i < 32; ++i) {
        // The speed is between -4 and -8 along x and the turn between -128 and 127, so the 32
        // sparks fan out around the direction in which the magazine flies.
        const float speed = Single(-4.0L - static_cast<ext>(RandomSingle()) * 4.0L);
        const std::int32_t turn = RandomInt(256) - 128;
        const TFloatPoint v = RotateVector1024(TFloatPoint{speed, 0.0f}, static_cast<std::int16_t>(turn));
        Effects->Add(Make<tpointparticle>(x, y, v, 128));
    }
    Effects->Add(tfullscreenfilter::CreateFadeOut(0x77FF0000u, 10));
    form.Shake = 8;
    PlayControlSE("purge");
    // Holds back BladeControl and further reloads; ShotControl and RayControl test only the two
    // reload cooldowns and go on working.
    form.PurgeCooldown = kCooldown;
    form.Purges += 1;
}

} // namespace

std::uint8_t& PrevButton(Tmainformstate& form, std::int32_t button) {
    // Every index outside the table shares this byte. It is zeroed on each call, so a write
    // through the reference is forgotten by the next call and such a button reads as not held
    // before.
    static std::uint8_t spare = 0;
    if (button < 0 || button >= static_cast<std::int32_t>(sizeof form.PrevButtons)) {
        spare = 0;
        return spare;
    }
    return form.PrevButtons[button];
}

// Reads without touching the spare byte, which lets it take a const form.
std::uint8_t PrevButtonState(const Tmainformstate& form, std::int32_t button) {
    if (button < 0 || button >= static_cast<std::int32_t>(sizeof form.PrevButtons)) return 0;
    return form.PrevButtons[button];
}

void PlayControlSE(const char* key) {
    if (SoundDriver) SoundDriver->PlaySE(key);
}

void ReloadControl(Tmainformframe& form, tplayer& ship, const tactionstates& a) {
    if (!a.reload) return;
    std::uint8_t& prevShot = PrevButton(form, form.Buttons.shot);
    std::uint8_t& prevRay = PrevButton(form, form.Buttons.ray);
    std::uint8_t& prevBlade = PrevButton(form, form.Buttons.blade);
    // The current states are stored as the previous ones, so a button held while a cooldown runs
    // out does not count as a new press; it has to be released and pressed again.
    if (form.ShotReloadCooldown > 0 || form.RayReloadCooldown > 0 || form.PurgeCooldown > 0) {
        prevShot = a.shot;
        prevRay = a.ray;
        prevBlade = a.blade;
        return;
    }
    const std::int32_t x = ship.RoundX();
    const std::int32_t y = ship.RoundY();
    // At most one reload happens per step, with shot before ray before blade. With BladeOnly the
    // first two are skipped and only the blade branch can be reached.
    if (!form.BladeOnly && prevShot == 0 && a.shot) {
        form.ShotAmmo = kFullShotAmmo;
        EjectMagazine(x, y, TFloatColor{1.0f, 0.0f, 1.0f, 0.0f});
        PlayControlSE("reload");
        prevShot = 1;
        form.ShotReloadCooldown = kCooldown;
        form.ShotReloads += 1;
    } else if (!form.BladeOnly && prevRay == 0 && a.ray) {
        form.RayAmmo = kFullRayAmmo;
        EjectMagazine(x, y, TFloatColor{1.0f, 1.0f, 0.0f, 0.0f});
        PlayControlSE("pump");
        prevRay = 1;
        form.RayReloadCooldown = kCooldown;
        form.RayReloads += 1;
    } else if (prevBlade == 0 && a.blade) {
        // Counts the frames since the last swing. A swing at 100 and this press at 120 give 20, so
        // the gauge is refilled once and the count restarts. From 31 to 60, or when already
        // charged, the press is refused. Past 60 it purges the blade, unless PowerTimer is
        // running, which gives only the ring and sound.
        const std::int64_t t = static_cast<std::int64_t>(form.FrameCount) - form.LastSwordFrame;
        if (t <= 30 && !form.BladeCharged) {
            ship.RefillBladeGauge();
            AddRing(x, y, 24);
            PlayControlSE("level3es");
            form.BladeCharged = 1;
            form.LastSwordFrame = form.FrameCount;
        } else if (t <= 60) {
            PlayControlSE("noammo");
        } else if (ship.PowerTimer != 0) {
            AddRing(x, y, 24);
            PlayControlSE("level3es");
        } else {
            Purge(form, ship, x, y);
        }
        // Set for a refused press too, so BladeControl does not swing on it and holding the button
        // does not repeat the action.
        prevBlade = 1;
    }
}

void ShotControl(Tmainformframe& form, tplayer& ship, const tactionstates& a) {
    std::uint8_t& prevShot = PrevButton(form, form.Buttons.shot);
    // Letting go restarts the volley pattern, so the next hold begins with a single shot.
    if (!a.shot) {
        prevShot = 0;
        form.ShotCount = 0;
        return;
    }
    if (form.ShotReloadCooldown > 0 || form.RayReloadCooldown > 0) {
        // no volley
    } else if (form.ShotAmmo == 0) {
        if (prevShot == 0) PlayControlSE("dryfire0");
    } else if (form.BladeOnly) {
        PlayControlSE("noammo");
    } else if (static_cast<std::int64_t>(form.FrameCount) - form.LastShotFrame >= 4 ||
               form.LastShotFrame > form.FrameCount) {
        const std::int32_t x = ship.RoundX();
        const std::int32_t y = ship.RoundY();
        const float caseSpeed = Single(-2.0L - static_cast<ext>(RandomSingle()) * 2.0L);
        const std::int32_t caseTurn = RandomInt(384) - 192;
        LowEffects->Add(Make<tpointparticle>(
            x, y, RotateVector1024(TFloatPoint{0.0f, caseSpeed}, static_cast<std::int16_t>(caseTurn)), 64));

        const TFloatPoint up{0.0f, -14.0f};
        const auto fire = [](std::int32_t sx, std::int32_t sy, TFloatPoint v) {
            auto shot = Make<tplayershot>(sx, sy);
            shot->SetVelocity(v);
            PlayerWeapons->Add(std::move(shot));
        };
        std::int32_t shots = 0;
        // Volleys of a hold go 1, 3, 2, 3, 2 and so on, so the first four cost 9 rounds. The
        // triple one adds a shot turned by 12 to each side.
        if (form.ShotCount == 0) {
            fire(x, y + 4, up);
            shots = 1;
        } else if (form.ShotCount % 2 == 0) {
            fire(x - 8, y + 4, up);
            fire(x + 8, y + 4, up);
            shots = 2;
        } else {
            fire(x, y + 4, up);
            fire(x, y + 4, RotateVector1024(up, -12));
            fire(x, y + 4, RotateVector1024(up, 12));
            shots = 3;
        }
        form.ShotAmmo -= shots;
        form.LastShotFrame = form.FrameCount;
        PlayControlSE("playershot");
        form.ShotCount += 1;
        // A volley is fired whole even if the ammo is short: with 2 rounds left a triple one leads
        // to -1, which is put back to 0 with the empty sound.
        if (form.ShotAmmo < 0) {
            form.ShotAmmo = 0;
            PlayControlSE("dryfire0");
        }
    }
    // Set even when nothing was fired, so the empty sound comes once per press.
    prevShot = 1;
}

void RayControl(Tmainformframe& form, tplayer& ship, const tactionstates& a) {
    std::uint8_t& prevRay = PrevButton(form, form.Buttons.ray);
    if (!a.ray) {
        prevRay = 0;
        return;
    }
    if (form.ShotReloadCooldown > 0 || form.RayReloadCooldown > 0) {
        // nothing
    } else if (form.RayAmmo == 0) {
        if (prevRay == 0) PlayControlSE("dryfire1");
    } else if (form.BladeOnly) {
        PlayControlSE("noammo");
    } else if (prevRay == 0) {
        const std::int32_t x = ship.RoundX();
        const std::int32_t y = ship.RoundY();
        tlockonsystem* lock = form.LockOn;
        // Taken before the loop so that one press launches a single kind of laser throughout.
        const bool allSame = lock && lock->AllSameTarget();
        std::int32_t launched = 0;
        if (lock) {
            // Stops when the ammo runs out: with 3 rounds and 5 open locks three lasers start, and
            // the other two slots stay unfired for a later press.
            for (std::int32_t k = 0; k < tlockonsystem::kSlots && form.RayAmmo != 0; ++k) {
                LockSlot& slot = lock->Slots[static_cast<std::size_t>(k)];
                if (slot.Target == -1 || slot.Fired) continue;
                // The depth comes from the enemy whose Serial matches the lock; if none in the
                // list does, z stays 0.
                float z = 0.0f;
                for (std::int32_t i = 0; i < Enemies->Count(); ++i)
                    if (Enemies->Items(i)->Serial == slot.Target) {
                        z = Enemies->Items(i)->Z;
                        break;
                    }
                // Doubles with each slot: slot 0 gives 2, slot 1 gives 4, slot 3 gives 16. It
                // depends on the slot number, not on how many lasers were launched.
                const std::int32_t multiplier = std::int32_t{1} << (k + 1);
                if (allSame) {
                    auto laser = Make<tlockonlaser8lock>(x, y, z, slot.Target, k);
                    laser->Multiplier = multiplier;
                    PlayerWeapons->Add(std::move(laser));
                } else {
                    auto laser = Make<tlockonlaser>(x, y, z, slot.Target, k, 0);
                    laser->Multiplier = multiplier;
                    PlayerWeapons->Add(std::move(laser));
                }
                form.RemoveLockedMarkers();
                // Keeps the slot from launching again on the next press.
                slot.Fired = 1;
                form.RayAmmo -= 1;
                ++launched;
            }
        }
        if (launched == 0) {
            PlayControlSE("noammo");
        } else {
            PlayControlSE("ray");
            // A launch is possible only with a lock object, so lock is not null in this branch.
            const std::int32_t locks = lock->LockCount();
            if (locks == 8) {
                AddRing(x, y, 32);
                form.Gauge += 100;
            }
            if (form.RayAmmo < 0) {
                form.RayAmmo = 0;
                PlayControlSE("dryfire1");
            }
            // One magazine per lock, with vx a whole number from -3 to 2 and vy from 1 to 2.
            for (std::int32_t i = 0; i < locks; ++i) {
                const std::int32_t vx = RandomInt(6) - 3;
                const float vy = Single(static_cast<ext>(RandomSingle()) + 1.0L);
                AddMagazine(*LowEffects, x, y, TFloatPoint{static_cast<float>(vx), vy},
                            TFloatColor{1.0f, 1.0f, 1.0f, 1.0f}, tmagazine::ShotMagazine);
            }
        }
    }
    prevRay = 1;
}

void BladeControl(Tmainformframe& form, tplayer& ship, const tactionstates& a) {
    std::uint8_t& prevBlade = PrevButton(form, form.Buttons.blade);
    // Shot and ray take precedence over the blade. As prevBlade is cleared here, a blade button
    // still held when they are released counts as a new press and swings at once.
    if (!a.blade || a.shot || a.ray) {
        prevBlade = 0;
        form.RemoveSwords();
        return;
    }
    if (form.PurgeCooldown > 0 || prevBlade != 0) {
        // nothing
    } else if (!ship.CanSpendBladeGauge()) {
        PlayControlSE("noammo");
    } else {
        PlayControlSE("sword");
        const std::int32_t kind = ship.PowerTimer > 0 ? 1 : ship.PowerTimer < 0 ? 2 : 0;
        PlayerWeapons->Add(
            Make<tsword>(TPoint{ship.RoundX(), ship.RoundY()}, 77, kind, ship.FacingX, ship.FacingY));
        // An ordinary swing opens the 30-frame window in which ReloadControl refills the gauge. A
        // charged one stores -1 instead, so at frame 100 the count there is 101 and no second
        // refill follows.
        if (form.BladeCharged) {
            form.LastSwordFrame = -1;
            form.BladeCharged = 0;
        } else {
            form.LastSwordFrame = form.FrameCount;
        }
    }
    prevBlade = 1;
}

void NeutralCheck(Tmainformstate& form, const tactionstates& a) {
    // With the check off, SpecialReady is 1 whatever is held; otherwise all three weapon buttons
    // must be up.
    form.SpecialReady = form.NeutralCheck ? !(a.shot || a.ray || a.blade) : 1;
}

void WeaponControls(Tmainformframe& form, tplayer& ship, const tframeinput& input) {
    // Must run first: it marks its presses and starts the cooldowns that the next three calls test
    // in this same step.
    ReloadControl(form, ship, input.Actions);
    ShotControl(form, ship, input.Actions);
    RayControl(form, ship, input.Actions);
    BladeControl(form, ship, input.Actions);
    NeutralCheck(form, input.Actions);
}
