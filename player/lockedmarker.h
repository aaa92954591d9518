// The marker drawn over a locked enemy while the lock lasts.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tlockedmarker : public tsprite {
public:
    explicit tlockedmarker(std::int32_t targetSerial);

    // Dies (State 2) once its enemy is no longer alive.
    void Draw() override;

    std::int32_t TargetSerial = 0;
};
