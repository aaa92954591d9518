#include "sprites/background.h"

#include "sheets/bitmapcontroler.h"
#include "shell/mainformstate.h"
#include "sprites/scrollvectorcontroler.h"
#include "sprites/spriteindices.h"
#include "support/numeric.h"

#include <array>

namespace {


// Each walk of the grid takes a few steps; the bound only guards against a position or pitch
// that would never reach the edge (NaN, a pitch of 0).
constexpr int kMaxSteps = 64;

void Wrap(float& p, float pitch) {
    if (p >= pitch)
        p = Single(static_cast<ext>(p) - pitch);
    else if (p <= -pitch)
        p = Single(static_cast<ext>(p) + pitch);
}

} // namespace

tbackground::tbackground(TVec3 velocity3D, float x, float y) {
    Position3D = {x, y, 0.0f};
    Velocity3D = velocity3D;
    Extent = 5.0f;
    PitchX = 10.0f;
    PitchY = 10.0f;
    HalfWidth = 5.0f;
    HalfHeight = 5.0f;
    Persistent = 1;
    Is3D = 1;
}

void tbackground::Move() {
    // The floor moves by Velocity3D x Factor; Velocity3D itself is kept.
    const TVec3 velocity = Velocity3D;
    const float factor = ScrollVectorControler ? ScrollVectorControler->Factor : 1.0f;
    Velocity3D = {Single(static_cast<ext>(velocity.X) * factor), Single(static_cast<ext>(velocity.Y) * factor),
                  Single(static_cast<ext>(velocity.Z) * factor)};
    tsprite::Move();
    Velocity3D = velocity;
    Wrap(Position3D.X, PitchX);
    Wrap(Position3D.Y, PitchY);
}

void tbackground::DrawTile(float x, float y, const D3DMATRIX& camera) {
    const std::array<TVec3, 4> quad{TVec3{-HalfWidth, HalfHeight, 0}, TVec3{HalfWidth, HalfHeight, 0},
                                    TVec3{-HalfWidth, -HalfHeight, 0}, TVec3{HalfWidth, -HalfHeight, 0}};
    const D3DMATRIX place = EulerMatrix(Rotation3D.X, Rotation3D.Y, Rotation3D.Z, x, y, Position3D.Z);
    BitmapControler->DrawQuad3DWithDepth(quad, MatrixMultiply(place, camera));
}

// Upwards from the position until a tile lies at Extent or beyond, then downwards from one pitch
// above the position until one lies at -Extent or beyond.
void tbackground::DrawColumn(float x, const D3DMATRIX& camera) {
    float y = Position3D.Y;
    for (int step = 0; step < kMaxSteps; ++step) {
        DrawTile(x, y, camera);
        if (y >= Extent) break;
        y = Single(static_cast<ext>(y) + PitchY);
    }
    y = Single(static_cast<ext>(Position3D.Y) + PitchY);
    for (int step = 0; step < kMaxSteps; ++step) {
        DrawTile(x, y, camera);
        if (y <= -Extent) break;
        y = Single(static_cast<ext>(y) - PitchY);
    }
}

void tbackground::Draw() {
    tbitmapcontroler& bc = *BitmapControler;
    bc.SetPerspective(90);
    bc.SetBlendOpaque();
    bc.SetFogEnable(true);
    bc.SetColorKeyEnable(false);
    bc.SelectTexture(Sprite250);
    bc.SetMaterialColor(1, 1, 1, 1);
    const D3DMATRIX camera = CameraMatrix;
    // Columns to the left of the position until one lies at -Extent or beyond, then to the right
    // from the position again until one lies at Extent or beyond.
    float x = Position3D.X;
    for (int step = 0; step < kMaxSteps; ++step) {
        DrawColumn(x, camera);
        if (x <= -Extent) break;
        x = Single(static_cast<ext>(x) - PitchX);
    }
    x = Position3D.X;
    for (int step = 0; step < kMaxSteps; ++step) {
        DrawColumn(x, camera);
        if (x >= Extent) break;
        x = Single(static_cast<ext>(x) + PitchX);
    }
    bc.SetPerspective(45);
}
