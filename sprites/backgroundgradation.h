// The slowly turning gradation plane of the far background.
#pragma once
#include "sprites/sprite.h"

#include <array>

class tbackgroundgradation : public tsprite {
public:
    tbackgroundgradation();

    void Move() override;
    // Draws nothing in wireframe mode.
    void Draw() override;

    std::array<D3DVERTEX, 4> Vertices{}; // the plane, 13 units square, facing -z
};
