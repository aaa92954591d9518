// The ring that hovers under the boss.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>
#include <memory>

// A ring following the boss of Serial bossSerial, drawn with the picture sprite.
std::unique_ptr<tsprite> MakeRing(std::int32_t bossSerial, std::int32_t sprite);
