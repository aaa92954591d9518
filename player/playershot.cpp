/*
 * Flies a small, additively blended shot that leaves a spark where it ends. SetVelocity is where
 * the picture gets its angle, so a Velocity written directly would leave it pointing the old way;
 * Draw only uses the stored rotation.
 */
#include "player/playershot.h"

#include "display/s_mathpack.h"
#include "sheets/bitmapcontroler.h"
#include "sprites/effectsupport.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "sprites/triangleparticle3d.h"
#include "support/rand_mt_d5.h"

namespace {

std::int32_t Scaled(std::int32_t size) { return static_cast<std::int32_t>(Round(0.8L * size)); }

} // namespace

tplayershot::tplayershot(std::int32_t x, std::int32_t y) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Width = Scaled(BitmapControler ? BitmapControler->GetWidth(Sprite103) : 0);
    Height = Scaled(BitmapControler ? BitmapControler->GetHeight(Sprite103) : 0);
    HitBox = {-6, -6, 6, 6};
    Damage = 1;
}

void tplayershot::SetVelocity(TFloatPoint v) {
    tsprite::SetVelocity(v);
    const std::int16_t a = VectorAngle1024(v);
    // An angle of -256 leaves the picture unturned, and 0 gives minus a quarter turn, in radians.
    Rotation3D.Z = static_cast<float>(-(static_cast<ext>(a) + 256) * (2 * kPi) / 1024);
}

void tplayershot::Vanish() {
    tsprite::Vanish();
    if (LeftScreen) return;
    const float r = RandomSingle();
    const auto s = static_cast<float>(r * 0.2L);
    // Y changes sign between screen and world. The depth part equals the flight speed, so the
    // spark leaves at 45 degrees to the picture plane, with a length from 0 to 0.2.
    TVec3 w = SetVector3Length({Velocity.X, -Velocity.Y, VectorLength(Velocity)}, s);
    const std::int32_t turn = RandomInt(1024);
    w = RotateZ4096(w, static_cast<std::int16_t>(turn - 512));
    auto spark = Make<ttriangleparticle3d>(w, X, Y, 0.0f, 0.05f, 120);
    if (Effects) Effects->Add(std::move(spark));
    PlaySound("solidnite");
}

void tplayershot::Draw() {
    if (!BitmapControler) return;
    tbitmapcontroler& bc = *BitmapControler;
    bc.SetBlendAdditive();
    bc.SetColorKeyEnable(false);
    bc.SetFogEnable(false);
    bc.SetZEnable(false);
    bc.SetMaterialColor(1, 1, 1, 1);
    bc.SelectTexture(Sprite103);
    const auto quad = MakeRectangle(WorldWidth(), WorldHeight());
    bc.DrawQuad3D(quad, EulerMatrixOffset(Rotation3D.X, Rotation3D.Y, Rotation3D.Z, WorldX(), WorldY(), 0));
}
