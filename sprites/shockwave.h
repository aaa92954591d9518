// A ring in 3D, tilted a quarter turn about two axes and turned towards its direction, growing
// without fading. Special attacks take every one out of Effects by this class.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tshockwave : public tsprite {
public:
    // A direction of (0, 0) is replaced by a random one (one draw).
    tshockwave(std::int32_t x, std::int32_t y, TFloatPoint velocity, std::int32_t life, std::int32_t size,
               TFloatPoint direction, std::int32_t sprite);

    void Draw() override;

    std::int32_t Sprite = 0; // the full size is in Width
};
