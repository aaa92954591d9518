// The green laser of the ray-and-shot special: launched twice over, with a gentler early homing.
#pragma once
#include "player/lockonlaser.h"

class tlockonlaserex : public tlockonlaser {
public:
    tlockonlaserex(std::int32_t x, std::int32_t y, float z, std::int32_t targetSerial, std::int32_t slotIndex);

    void Kill() override;

protected:
    void Create() override;
};
