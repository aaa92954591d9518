// One segment of the square tunnel of the near background; the chain grows at its top while its
// segments move down, each new one 16 units above its maker.
#pragma once
#include "sprites/sprite.h"

#include <array>
#include <cstdint>

class tvscrollbackgroundtube : public tsprite {
public:
    tvscrollbackgroundtube(TVec3 velocity3D, float x, float y);

    void Move() override;
    void Draw() override;

    std::int32_t SegmentShape = 0; // 1: the four side faces of the box; otherwise three of them
    std::uint8_t HasSuccessor = 0;
    std::array<std::int32_t, 4> FaceTextures{0, 0, 0, 0}; // the faces are drawn with the fourth
};
