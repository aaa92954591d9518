// The letterbox bar: a translucent black bar along one side of the play field that fades in for
// 60 frames, holds, and fades out for 60 frames.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tcinemascope : public tsprite {
public:
    static constexpr std::int32_t Top = 0;
    static constexpr std::int32_t Bottom = 1;
    static constexpr std::int32_t Left = 2;
    static constexpr std::int32_t Right = 3;

    // The thickness is kept in Height.
    tcinemascope(std::int32_t thickness, std::int32_t holdTime, std::int32_t side);

    void Draw() override;

    // The bar of this frame on the play field, and its colour; false when nothing is drawn.
    bool Bar(TRect& box, std::uint32_t& colour) const;

    std::int32_t Side = 0;
};
