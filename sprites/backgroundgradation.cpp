/*
 * Draws a textured square that turns about its z axis with each Move, placed by the sprite's pose
 * matrix.
 */
#include "sprites/backgroundgradation.h"

#include "sheets/bitmapcontroler.h"
#include "sprites/spriteindices.h"
#include "support/numeric.h"

tbackgroundgradation::tbackgroundgradation() {
    Rotation3D = {0.0f, 0.0f, 0.0f};
    Position3D = {0.0f, 0.0f, 0.0f};
    // Corners run top left, top right, bottom left, bottom right, with texture coordinates from 0
    // to 1 across the square.
    Vertices[0] = MakeVertex(-6.5f, 6.5f, 0, 0, 0, -2, 0, 0);
    Vertices[1] = MakeVertex(6.5f, 6.5f, 0, 0, 0, -2, 1, 0);
    Vertices[2] = MakeVertex(-6.5f, -6.5f, 0, 0, 0, -2, 0, 1);
    Vertices[3] = MakeVertex(6.5f, -6.5f, 0, 0, 0, -2, 1, 1);
}

void tbackgroundgradation::Move() {
    tsprite::Move();
    // In radians: a full turn takes about 1257 moves.
    Rotation3D.Z = static_cast<float>(Rotation3D.Z + 0.005L);
}

void tbackgroundgradation::Draw() {
    if (IsWireframe) return;
    tbitmapcontroler& bc = *BitmapControler;
    bc.SetBlendAlpha();
    bc.SetZEnable(true);
    bc.SetFogEnable(false);
    bc.SetColorKeyEnable(false);
    bc.SetMaterialColor(1, 0, 1, 0);
    bc.SelectTexture(Sprite311);
    D3DMATRIX pose;
    GetPoseMatrix(pose);
    bc.DrawVertexQuad(Vertices, pose);
}
