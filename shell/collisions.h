// Every collision of the game: the player's weapons against the enemy bullets and the enemies,
// and the ship against the enemies and the enemy bullets; with them the score, the kill counts
// and the special gauge they change.
#pragma once
#include <cstdint>

class Tmainformframe;
class tsprite;

// The tests of one living member of PlayerWeapons, in an unfrozen frame: bullet cancel, the
// blade against spread-bomb shots, then the first enemy it overlaps and may reach. The sight is
// tested only while a ship exists that is not unarmed.
void WeaponTests(Tmainformframe& form, tsprite& weapon);

// The ship against Enemies and then EnemyBullets: a hit box overlap kills it, a body box overlap
// grazes.
void PlayerTests(Tmainformframe& form);

// The ship's death: locks released, the burst, a respawn or the end of the game, swords and
// sights taken out, and the ship freed at once (form.Player is cleared).
void KillPlayer(Tmainformframe& form);

// Gauge points of a laser kill with multiplier m: 5 for each time m halves before it falls below 2.
std::int32_t LaserKillGauge(std::int32_t multiplier);
