// Pieces shared by the enemies and their projectiles: finding the ship, aiming, firing and the
// common death effects.
#pragma once
#include "player/player.h"
#include "sprites/sprite.h"

#include <cstdint>

class tenemyshot;

// (to - from) on the rounded positions, scaled to speed.
TFloatPoint AimFrom(const tsprite& from, const tsprite& to, float speed);
// The distance between the rounded positions.
float RoundedDistance(const tsprite& a, const tsprite& b);

// A bullet at (x, y) added to EnemyBullets; null when there is no such list.
tenemyshot* FireEnemyShot(std::int32_t x, std::int32_t y, TFloatPoint velocity, std::int32_t sprite);

// Explosion of a small enemy (unless it left the field): a 256 explosion carried with its
// velocity, sometimes a light burst, and one of two sounds.
void SmallEnemyExplosion(const tsprite& enemy);
// The drift of a small enemy that starts dying: down by 1 to 2 pixels a frame more, and a tumble.
void SmallEnemyDyingDrift(tsprite& enemy, std::int32_t& deathSpin);
