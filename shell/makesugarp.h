// The chapters' boss as the scene set-up orders it.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>
#include <memory>

struct tsugarporder {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t Variant = 0;
    std::int32_t HitPoints = 0;
    std::int32_t StartDelay = 0;
    bool AdvanceOnDeath = false; // its death advances the scene phase
    bool Timed = false;          // PhaseStep and PhaseTimer below are set
    std::int32_t PhaseStep = 0;
    std::int32_t PhaseTimer = 0;
};

// The boss made and set up, ready for Enemies; null while the program has no boss.
std::unique_ptr<tsprite> MakeSugarp(const tsugarporder& order);
