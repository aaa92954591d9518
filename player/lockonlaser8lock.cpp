/*
 * Reuses the homing flight of the base laser but replaces its trail tint, launch velocity and hit
 * effect.
 */
#include "player/lockonlaser8lock.h"

#include "player/spreadbomb.h"
#include "sound_input/sonveldriver.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"

tlockonlaser8lock::tlockonlaser8lock(std::int32_t x, std::int32_t y, float z, std::int32_t targetSerial,
                                     std::int32_t slotIndex)
    : tlockonlaser(x, y, z, targetSerial, slotIndex, 0) {}

void tlockonlaser8lock::Create() {
    // Must run first: it sets a blue trail and its own launch velocity, which the lines below
    // replace. Its random draws also come before these three.
    tlockonlaser::Create();
    ResetTrail(ttrailtint::Red);
    const std::int32_t s = RandomInt(2);
    const std::int32_t a = RandomInt(64);
    const std::int32_t b = RandomInt(64);
    Velocity = {static_cast<float>(s == 0 ? -64 - a : 64 + a), static_cast<float>(64 + b)};
    Damage = 40;
}

void tlockonlaser8lock::Kill() {
    // The base Kill is not called, so its flare, trail dots and sound are left out. The velocity
    // survives for HitSparks, and the next Move zeroes it because the state is no longer Alive.
    State = Dying;
    if (SoundDriver) SoundDriver->PlaySE("speciallockbomb");
    auto bomb = Make<tspreadbomb>(RoundX(), RoundY(), ZeroVector, 24, 384, Sprite186);
    if (PlayerWeapons) PlayerWeapons->Add(std::move(bomb));
    HitSparks();
}
