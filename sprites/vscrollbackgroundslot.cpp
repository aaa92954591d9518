/*
 * Each segment moves down the field, appends one successor above itself to NearBackground, and
 * vanishes once it is past the bottom by Margin. Draw renders the model in ModelSlot at the
 * segment's screen position, setting render states before the model and putting several back after
 * it.
 */
#include "sprites/vscrollbackgroundslot.h"

#include "display/lumex.h"
#include "display/sxmesh2.h"
#include "platform/graphics/d3d.h"
#include "sheets/bitmapcontroler.h"
#include "sprites/spritelist.h"
#include "support/numeric.h"

tvscrollbackgroundslot::tvscrollbackgroundslot(TFloatPoint velocity, float x, float y) {
    X = x;
    Y = y;
    Width = 1324;
    Height = 1324;
    Velocity = velocity;
    Margin = 1024;
    Persistent = 1;
}

void tvscrollbackgroundslot::Move() {
    tsprite::Move();
    if (RoundY() >= -1024 && !HasSuccessor) {
        // The new segment is moved later in this same pass.
        const float y = static_cast<float>(-static_cast<ext>(Height) + Y - Velocity.Y);
        auto next = Make<tvscrollbackgroundslot>(Velocity, X, y);
        next->TargetSpeed = {0.0f, 32.0f};
        // The constructor leaves the slot at 0, so the choice made for the first segment has to be
        // handed on.
        next->ModelSlot = ModelSlot;
        NearBackground->Add(std::move(next));
        HasSuccessor = 1;
    }
    if (RoundY() >= FieldHeight + Margin) Vanish();
}

void tvscrollbackgroundslot::Draw() {
    tbitmapcontroler& bc = *BitmapControler;
    bc.SetPerspective(90);
    bc.SetBlendOpaque();
    bc.SetZEnable(true);
    bc.SetFogEnable(true);
    bc.SetColorKeyEnable(false);
    bc.SetMaterialColor(1, 0.5f, 0.5f, 0.5f);
    bc.SelectTexture(-1);
    if (IsWireframe) {
        bc.SetFillMode(1);
    } else {
        bc.SetFillMode(0);
        bc.SetCullMode(1);
    }
    // Culling goes to the device directly, past the manager's cache, and back to none after the model.
    platform::IDirect3DDevice7* device = bc.Display ? bc.Display->Device : nullptr;
    if (device) device->SetRenderState(platform::D3DRENDERSTATE_CULLMODE, platform::D3DCULL_CCW);
    // An empty slot draws nothing, but the states below are still put back.
    if (TSXMesh2* model = bc.ModelOf(ModelSlot)) {
        const D3DMATRIX place = EulerMatrix(0, 0, 0, ScreenToWorldX(static_cast<float>(RoundX())),
                                            ScreenToWorldY(static_cast<float>(RoundY())), 0);
        model->DrawSolid(MatrixMultiply(place, CameraMatrix));
    }
    if (device) device->SetRenderState(platform::D3DRENDERSTATE_CULLMODE, platform::D3DCULL_NONE);
    if (IsWireframe) {
        bc.SetFillMode(0);
        bc.SetCullMode(0);
    }
    bc.SetPerspective(45);
}
