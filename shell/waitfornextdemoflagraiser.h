// Raises the attract flag (WaitForNextDemo) when its count-down of delay frames runs out.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class twaitfornextdemoflagraiser : public tsprite {
public:
    explicit twaitfornextdemoflagraiser(std::int32_t delay);

    void Vanish() override;
};
