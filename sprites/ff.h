// A framed panel: fades in, stays until its creator's LifeLimit kills it, fades out. Its picture
// may scroll inside the frame. The menu takes every one out of Overlay by this class.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tff : public tsprite {
public:
    // (x, y) is the panel's top-left corner.
    tff(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, TFloatPoint velocity,
        std::int32_t fadeTime, std::int32_t sprite);

    void Move() override;
    void Draw() override;

    // The panel alpha of this frame, or -1 when nothing is drawn.
    std::int32_t PanelAlpha() const;

    std::int32_t Sprite = 0;
    TFloatPoint ScrollVelocity{0.0f, 0.0f};
    TFloatPoint ScrollOffset{0.0f, 0.0f};
    std::int32_t Style = 0; // 0..3
    std::int32_t Alpha = 255;
};
