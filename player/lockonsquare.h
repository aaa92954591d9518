// Green squares that turn and shrink onto an enemy at the moment it is locked.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tlockonsquare : public tsprite {
public:
    explicit tlockonsquare(std::int32_t targetSerial);

    void Move() override;
    void Draw() override;

    std::int32_t TargetSerial = 0;
};
