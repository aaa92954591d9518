/*
 * Scrolls a stream of tumbling boards down the field as a chain of sprites. Each Move advances the
 * board, appends its one successor once it has reached y -1024, and ends it below the field. The
 * successor takes over velocity, x, colour and height but draws its own offset, depth and turn, so
 * the boards scatter around a common column. Draw places the board by those values and the shared
 * camera.
 */
#include "sprites/vscrollbackgroundflatboard.h"

#include "sheets/bitmapcontroler.h"
#include "sprites/sharedscenery.h"
#include "sprites/spritelist.h"
#include "support/numeric.h"
#include "support/rand_mt_d5.h"

namespace {
constexpr ext kPi = 3.14159265358979323846264338327950288L;
}

tvscrollbackgroundflatboard::tvscrollbackgroundflatboard(TFloatPoint velocity, float x, float y, TFloatColor colour,
                                                         std::int32_t height) {
    X = x;
    Y = y;
    Colour = colour;
    Width = 32;
    Height = height;
    // RandomInt(512) gives 0 to 511, so the offset runs from -256 to 255.
    const std::int32_t offset = RandomInt(512);
    OffsetX = static_cast<float>(offset - 256);
    const float depth = RandomSingle();
    // Maps 0 to 1 onto -5 to 5.
    Depth = static_cast<float>(static_cast<ext>(depth) * 10 - 5);
    const float turn = RandomSingle();
    Rotation3D.Z = static_cast<float>(static_cast<ext>(turn) * 2 * kPi);
    Velocity = velocity;
    Margin = 1024;
    Persistent = 1;
}

void tvscrollbackgroundflatboard::Move() {
    tsprite::Move();
    Rotation3D.X = static_cast<float>(Rotation3D.X - 0.08L);
    Rotation3D.Y = static_cast<float>(Rotation3D.Y - 0.04L);
    // A board without height would refill the same place for ever within one pass.
    if (RoundY() >= -1024 && !HasSuccessor && Height > 0) {
        // The new board is moved later in this same pass, which brings it Height above this one.
        const float y = static_cast<float>(-static_cast<ext>(Height) + Y - Velocity.Y);
        // With Height 32, Velocity.Y 4 and Y 100 the new board starts at 64, and its own move
        // brings it to 68.
        NearBackground->Add(Make<tvscrollbackgroundflatboard>(Velocity, X, y, Colour, Height));
        HasSuccessor = 1;
    }
    if (RoundY() >= FieldHeight + Margin) Vanish();
}

void tvscrollbackgroundflatboard::Draw() {
    tbitmapcontroler& bc = *BitmapControler;
    bc.SetPerspective(90);
    bc.SetBlendAlpha();
    bc.SetZEnable(true);
    bc.SetFogEnable(false);
    bc.SetColorKeyEnable(false);
    bc.SetMaterialColor(1, Colour.R, Colour.G, Colour.B);
    bc.SelectTexture(-1);
    const D3DMATRIX place =
        EulerMatrix(Rotation3D.X, Rotation3D.Y, Rotation3D.Z,
                    ScreenToWorldX(static_cast<float>(static_cast<ext>(RoundX()) + OffsetX)),
                    ScreenToWorldY(static_cast<float>(static_cast<ext>(RoundY()) + OffsetY)), Depth);
    bc.DrawStrip3D(QuadVertices, static_cast<std::int32_t>(QuadVertices.size()), MatrixMultiply(place, CameraMatrix));
    bc.SetPerspective(45);
}
