// An invisible control object that spawns one formation of small plate enemies into Enemies.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tenemygenerator : public tsprite {
public:
    tenemygenerator(std::int32_t x, std::int32_t y, TFloatPoint velocity, std::int32_t pattern, std::int32_t score);

    void Draw() override;
    void Move() override;

    // Fields in declared order.
    std::int32_t Score = 0;
    std::int32_t MemberValue = 0;
    std::int32_t Pattern = 0;
    std::int32_t Spawned = 0;
    std::int32_t Total = 0;

private:
    // Makes the next member; the generator is dead after its last.
    void Spawn(std::int32_t x, std::int32_t y, std::int32_t type, bool persistent, bool entering);
};
