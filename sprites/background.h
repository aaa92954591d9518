// The tiled 3D floor: one tile quad drawn over a grid around its position, which scrolls at the
// scroll-vector controller's Factor and wraps by one pitch.
#pragma once
#include "sprites/sprite.h"

class tbackground : public tsprite {
public:
    tbackground(TVec3 velocity3D, float x, float y);

    void Move() override;
    void Draw() override;

    float Extent = 5.0f;     // the grid reaches at least this far from the origin on each side
    float PitchX = 10.0f;
    float PitchY = 10.0f;
    float HalfWidth = 5.0f;  // of the tile quad
    float HalfHeight = 5.0f;

private:
    void DrawColumn(float x, const D3DMATRIX& camera);
    void DrawTile(float x, float y, const D3DMATRIX& camera);
};
