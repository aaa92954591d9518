/*
 * Keeps a flat textured quad under one enemy, which it looks up by serial on each move instead of
 * holding a pointer. Move decides the position and whether Draw may show the quad, and the ring
 * kills itself once the serial is no longer found.
 */
#include "enemies/ring.h"

#include "sheets/bitmapcontroler.h"
#include "sprites/effectsupport.h"
#include "sprites/spritelist.h"

tring::tring(std::int32_t bossSerial, std::int32_t sprite) {
    BossSerial = bossSerial;
    Sprite = sprite;
    Rotation3D.X = static_cast<float>(kPi / 4);
    Is3D = 1;
}

void tring::Move() {
    tsprite::Move();
    // Cleared on each move, so a boss that is dying or not yet started hides the ring without
    // ending it.
    Visible = 0;
    if (const tsprite* boss = Enemies ? Enemies->FindSerial(BossSerial) : nullptr) {
        Position3D.X = ScreenToWorldXSquare(boss->X);
        Position3D.Y = ScreenToWorldYSquare(boss->Y);
        if (boss->State == Alive && boss->IsStarted()) Visible = 1;
    } else {
        Kill();
    }
    Rotation3D.Y = static_cast<float>(Rotation3D.Y + 0.0125L);
}

void tring::Draw() {
    tsprite::Draw();
    tbitmapcontroler* b = BitmapControler;
    if (!Visible || !b) return;
    const auto square = MakeFlatSquare(6.0f);
    b->SetBlendAlpha();
    b->SetZEnable(true);
    b->SetColorKeyEnable(false);
    b->SetFogEnable(false);
    b->SelectTexture(Sprite);
    b->SetMaterialColor(1, 1, 1, 1);
    D3DMATRIX pose;
    GetPoseMatrix(pose);
    b->DrawQuad3D(square, pose);
}
