/*
 * Draws three concentric square outlines around an enemy for a short, fixed time. The sprite is
 * created already Dying, so its 20-frame countdown is its whole life, and the fade fraction sets
 * the size. It keeps only the enemy's serial and looks it up at each Draw, so it follows a moving
 * enemy and shows nothing once that enemy is gone.
 */
#include "player/lockonsquare.h"

#include "sheets/bitmapcontroler.h"
#include "sprites/spritelist.h"

#include <array>

tlockonsquare::tlockonsquare(std::int32_t targetSerial) {
    Width = 512;
    Height = 512;
    TargetSerial = targetSerial;
    State = Dying;
    DieCount = 20;
    DieTime = 20;
}

void tlockonsquare::Move() {
    tsprite::Move();
    Rotation3D.Z = static_cast<float>(Rotation3D.Z + 0.1L);
}

void tlockonsquare::Draw() {
    const float f = static_cast<float>(FadeFraction());
    if (!Enemies || !BitmapControler) return;
    const tsprite* e = Enemies->FindSerial(TargetSerial);
    if (!e) return;
    tbitmapcontroler& bc = *BitmapControler;
    bc.SetBlendAlpha();
    bc.SetFogEnable(false);
    bc.SetZEnable(false);
    bc.SelectTexture(-1);
    const D3DMATRIX pose =
        EulerMatrixOffset(Rotation3D.X, Rotation3D.Y, Rotation3D.Z, ScreenToWorldX(static_cast<float>(e->RoundX())),
                          ScreenToWorldY(static_cast<float>(e->RoundY())), 0.0f);
    const struct {
        std::int32_t side;
        float alpha;
    } squares[3] = {{Width, 1.0f}, {Width + 4, 0.5f}, {Width - 4, 0.5f}};
    // With f at 0.5 the sides are 256, 258 and 254: a bright line with a fainter one on each side.
    for (const auto& s : squares) {
        bc.SetMaterialColor(s.alpha, 0.0f, 1.0f, 0.0f);
        const std::array<TVec3, 4> square = MakeSquare(ScreenToWorldSize(static_cast<float>(s.side * static_cast<ext>(f))));
        bc.DrawQuadOutline3D(square, pose);
    }
}
