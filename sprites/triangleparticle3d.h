// A white triangle of debris that tumbles in 3D and slows as it fades.
#pragma once
#include "sprites/sprite.h"

#include <array>
#include <cstdint>

class ttriangleparticle3d : public tsprite {
public:
    // x, y in play-field pixels, z and radius in world units. Draws three RandomSingle values.
    ttriangleparticle3d(TVec3 velocity3D, float x, float y, float z, float radius, std::int32_t life);

    void Move() override;
    void Draw() override;

    TVec3 InitialVelocity3D{0.0f, 0.0f, 0.0f};
    // The triangle in its own frame.
    std::array<TVec3, 3> Vertices{};
};
