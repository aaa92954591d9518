// The ring that hovers under the boss.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>
#include <memory>

// A ring following the boss of Serial bossSerial, drawn with the picture sprite; null while the
// program has no ring.
std::unique_ptr<tsprite> MakeRing(std::int32_t bossSerial, std::int32_t sprite);
