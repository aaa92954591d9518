/*
 * Draws one model as a wireframe, starting 300 units along z and turning a little with each Move.
 */
#include "sprites/backgroundball.h"

#include "display/sxmesh2.h"
#include "sheets/bitmapcontroler.h"
#include "sprites/sharedscenery.h"
#include "support/numeric.h"

namespace {
constexpr ext kPi = 3.14159265358979323846264338327950288L;
}

tbackgroundball::tbackgroundball() {
    Rotation3D = {static_cast<float>(kPi / 2), 0.0f, 0.0f};
    Position3D = {0.0f, 0.0f, 300.0f};
}

void tbackgroundball::Move() {
    tsprite::Move();
    // A full turn takes 20000 moves about X and about 13333 about Y.
    Rotation3D.X = static_cast<float>(Rotation3D.X + kPi / 10000);
    Rotation3D.Y = static_cast<float>(Rotation3D.Y + 3 * kPi / 20000);
}

void tbackgroundball::Draw() {
    tbitmapcontroler& bc = *BitmapControler;
    bc.SetBlendOpaque();
    // With the depth test off, the ball covers what is already drawn, so it belongs before the
    // nearer scenery.
    bc.SetZEnable(false);
    bc.SetFogEnable(false);
    bc.SetColorKeyEnable(false);
    bc.SetMaterialColor(1, 0.5f, 0.5f, 0.5f);
    bc.SelectTexture(-1);
    // Always a wireframe, whatever the wireframe switch says.
    if (TSXMesh2* model = bc.ModelOf(Model102)) {
        D3DMATRIX pose;
        GetPoseMatrix(pose);
        model->DrawWireframe(MatrixMultiply(pose, CameraMatrix));
    }
}
