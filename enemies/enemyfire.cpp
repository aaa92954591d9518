/*
 * Gives enemies their aiming, firing and death effects as free functions over tsprite. Positions
 * are taken rounded to whole pixels, and new objects are handed to the shared EnemyBullets and
 * Effects lists if those exist.
 */
#include "enemies/enemyfire.h"

#include "enemies/enemyshot.h"
#include "sheets/bitmapcontroler.h"
#include "sprites/bomb.h"
#include "sprites/effectsupport.h"
#include "sprites/lightparticle.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"

TFloatPoint AimFrom(const tsprite& from, const tsprite& to, float speed) {
    // From (10, 10) to (13, 14) at speed 10 the difference (3, 4) becomes (6, 8).
    const TFloatPoint d{static_cast<float>(to.RoundX() - from.RoundX()),
                        static_cast<float>(to.RoundY() - from.RoundY())};
    return SetVectorLength(d, speed);
}

float RoundedDistance(const tsprite& a, const tsprite& b) {
    return Distance({static_cast<float>(a.RoundX()), static_cast<float>(a.RoundY())},
                    {static_cast<float>(b.RoundX()), static_cast<float>(b.RoundY())});
}

tenemyshot* FireEnemyShot(std::int32_t x, std::int32_t y, TFloatPoint velocity, std::int32_t sprite) {
    auto shot = Make<tenemyshot>(x, y, velocity, sprite);
    // The list takes over the shot, so the returned pointer is only for adjusting it, such as its
    // shape, and must not be deleted.
    return EnemyBullets ? EnemyBullets->Add(std::move(shot)) : nullptr;
}

// LeftScreen is not tested here; a caller that wants no blast for an enemy outside the field must
// check it first.
void SmallEnemyExplosion(const tsprite& enemy) {
    const std::int32_t x = enemy.RoundX(), y = enemy.RoundY();
    auto bomb = Make<tbomb>(x, y, 256, 256, AddVectors(enemy.Velocity, ExplosionOffset), Sprite141);
    if (Effects) Effects->Add(std::move(bomb));
    const std::int32_t burst = RandomInt(4);
    if (burst == 0) LightBurst(x, y);
    const std::int32_t sound = RandomInt(2);
    PlaySound(sound == 0 ? "bomb" : "bomb4");
}

void SmallEnemyDyingDrift(tsprite& enemy, std::int32_t& deathSpin) {
    const float r = RandomSingle();
    enemy.Velocity = AddVectors(enemy.Velocity, {0.0f, static_cast<float>(1 + static_cast<ext>(r))});
    // The caller's variable receives 0 or 1, and the caller chooses the tumble rate from it.
    deathSpin = RandomInt(2);
}
