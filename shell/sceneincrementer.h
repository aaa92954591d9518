// Advances the scene to its next phase once it has started, then dies. Draws nothing.
#pragma once
#include "sprites/sprite.h"

class tsceneincrementer : public tsprite {
public:
    tsceneincrementer() = default;

    void Move() override;
    void Draw() override;
};
