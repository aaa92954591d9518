// The wireframe ball turning slowly far behind the field.
#pragma once
#include "sprites/sprite.h"

class tbackgroundball : public tsprite {
public:
    tbackgroundball();

    void Move() override;
    void Draw() override;
};
