// An additive blob centred on its position that shrinks to nothing over its life.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tlightparticle : public tsprite {
public:
    struct TSizeRecord {
        std::int32_t Width = 0;
        std::int32_t Height = 0;
    };

    tlightparticle(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, TFloatPoint velocity,
                   std::int32_t life, std::int32_t sprite);

    void Draw() override;

    TSizeRecord Size;
    std::int32_t Sprite = 0;
};

// Sixteen 8x8 blobs of the light picture on one line in a random direction, at speeds 16 down to
// 1, added to Effects. One game draw.
void LightBurst(std::int32_t x, std::int32_t y);
