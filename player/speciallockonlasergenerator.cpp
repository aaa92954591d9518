/*
 * Turns a delayed, dying sprite into a volley of lasers. The constructor sets the delay and fills
 * the multiplier table, and Vanish hands the lasers to PlayerWeapons, which takes ownership. With
 * no enemies on the list no laser is made.
 */
#include "player/speciallockonlasergenerator.h"

#include "player/lockonlaserex.h"
#include "sound_input/sonveldriver.h"
#include "sprites/spritelist.h"

tspeciallockonlasergenerator::tspeciallockonlasergenerator(std::int32_t x, std::int32_t y, std::int32_t delay,
                                                           std::int32_t kind) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    DieCount = delay;
    DieTime = delay;
    Kind = kind;
    State = Dying; // vanishes when the delay runs out
    static constexpr std::int32_t first[12] = {1, 2, 4, 8, 12, 16, 24, 32, 48, 64, 80, 96};
    for (std::size_t i = 0; i < MultiplierTable.size(); ++i) MultiplierTable[i] = i < 12 ? first[i] : 128;
}

std::int32_t tspeciallockonlasergenerator::LaserCount(std::int32_t kind) {
    switch (kind) {
    case 1: return 16;
    case 2:
    case 3: return 24;
    default: return 0;
    }
}

void tspeciallockonlasergenerator::Vanish() {
    tsprite::Vanish();
    // Runs before the enemy check, so kind 3 makes this call even with no enemy left.
    if (Kind == 3 && EnemyBullets) EnemyBullets->VanishEach();
    if (!Enemies || Enemies->Count() == 0) return;
    const std::int32_t count = LaserCount(Kind);
    std::int32_t e = 0;
    for (std::int32_t n = 0; n < count; ++n) {
        const tsprite* target = Enemies->Items(e);
        auto laser = Make<tlockonlaserex>(RoundX(), RoundY(), target->Z, target->Serial, -1);
        laser->Multiplier = MultiplierTable[static_cast<std::size_t>(e)];
        laser->Damage = 20;
        if (PlayerWeapons) PlayerWeapons->Add(std::move(laser));
        // Wraps round the list: with 5 enemies, 16 lasers give the first one four and the others
        // three.
        ++e;
        if (e >= Enemies->Count()) e = 0;
        if (SoundDriver) SoundDriver->PlaySE("oldray");
    }
}
