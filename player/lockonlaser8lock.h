// The red laser fired when all eight locks hold one enemy: launched downwards, its hit sets off a
// spread bomb.
#pragma once
#include "player/lockonlaser.h"

class tlockonlaser8lock : public tlockonlaser {
public:
    tlockonlaser8lock(std::int32_t x, std::int32_t y, float z, std::int32_t targetSerial, std::int32_t slotIndex);

    void Kill() override;

protected:
    void Create() override;
};
