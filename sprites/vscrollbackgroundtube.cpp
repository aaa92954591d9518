/*
 * Grows a tunnel of box segments in world space, where y falls as they move down. Each segment
 * moves, appends one successor once it lies below y 48, and vanishes below -32. Shape and textures
 * are handed on by copy, so the first segment decides them for the whole chain. Draw takes the
 * pose from the sprite, picks the vertices by shape and returns the perspective to 45.
 */
#include "sprites/vscrollbackgroundtube.h"

#include "sheets/bitmapcontroler.h"
#include "sprites/sharedscenery.h"
#include "sprites/spritelist.h"
#include "support/numeric.h"

tvscrollbackgroundtube::tvscrollbackgroundtube(TVec3 velocity3D, float x, float y) {
    X = x;
    Y = y;
    Position3D.X = x;
    Position3D.Y = y;
    Velocity3D = velocity3D;
    Persistent = 1;
    Is3D = 1;
}

void tvscrollbackgroundtube::Move() {
    tsprite::Move();
    // A segment at y 0 leads to successors at 16, 32 and 48 in one pass; the one at 48 adds none
    // yet.
    if (Position3D.Y < 48 && !HasSuccessor) {
        // The new segment is moved later in this same pass, which brings it to 16 above this one.
        const float y = static_cast<float>(static_cast<ext>(Position3D.Y) + 16 - Velocity3D.Y);
        auto next = Make<tvscrollbackgroundtube>(Velocity3D, Position3D.X, y);
        next->SegmentShape = SegmentShape;
        next->FaceTextures = FaceTextures;
        NearBackground->Add(std::move(next));
        HasSuccessor = 1;
    }
    if (Position3D.Y < -32) Vanish();
}

void tvscrollbackgroundtube::Draw() {
    tbitmapcontroler& bc = *BitmapControler;
    bc.SetPerspective(90);
    bc.SetBlendOpaque();
    bc.SetZEnable(true);
    bc.SetColorKeyEnable(false);
    bc.SetMaterialColor(1, 0, 1, 0);
    if (IsWireframe) {
        bc.SelectTexture(-1);
        bc.SetFillMode(1);
        bc.SetFogEnable(false);
    } else {
        bc.SelectTexture(FaceTextures[3]);
        bc.SetFillMode(0);
        bc.SetFogEnable(true);
    }
    D3DMATRIX pose;
    GetPoseMatrix(pose);
    const D3DMATRIX world = MatrixMultiply(pose, CameraMatrix);
    if (SegmentShape == 1)
        bc.DrawQuads3D(Cube8Vertices, static_cast<std::int32_t>(Cube8Vertices.size()), world);
    else
        bc.DrawQuads3D(Cube8SideVertices, static_cast<std::int32_t>(Cube8SideVertices.size()), world);
    if (IsWireframe) bc.SetFillMode(0);
    bc.SetPerspective(45);
}
