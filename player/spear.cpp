/*
 * Flies a spear along a straight course and sets off a burst when it strikes. Level, given at
 * construction, sets the damage, the number of lights and the eraser size. Move makes new lights
 * and one eraser on each call and hands them over to Effects and PlayerWeapons. TargetSerial is
 * only stored here; nothing in the class steers by it.
 */
#include "player/spear.h"

#include "player/shoteraser.h"
#include "sheets/bitmapcontroler.h"
#include "shell/mainformstate.h"
#include "sprites/effectsupport.h"
#include "sprites/fullscreenfilter.h"
#include "sprites/lightparticle.h"
#include "sprites/shockwave.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"

namespace {

// A level outside 1 to 3 gives a spear without damage.
std::int32_t DamageOf(std::int32_t level) {
    switch (level) {
    case 1: return 640;
    case 2: return 1600;
    case 3: return 2880;
    default: return 0;
    }
}

std::int32_t FlightParticles(std::int32_t level) {
    switch (level) {
    case 1: return 1;
    case 2: return 4;
    case 3: return 8;
    default: return 0;
    }
}

} // namespace

tspear::tspear(std::int32_t x, std::int32_t y, TFloatPoint velocity, std::int32_t targetSerial, std::int32_t level) {
    Width = BitmapControler ? BitmapControler->GetWidth(Sprite211) : 0;
    Height = BitmapControler ? BitmapControler->GetHeight(Sprite211) : 0;
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    tsprite::SetVelocity(velocity);
    HitBox = {-16, -16, 16, 16};
    State = Alive;
    Level = level;
    Damage = DamageOf(level);
    TargetSerial = targetSerial;
    DieCount = 512;
    DieTime = 512;
    Persistent = 1;
}

void tspear::Move() {
    tsprite::Move();
    for (std::int32_t n = FlightParticles(Level); n > 0; --n) {
        // Each random number is drawn in its own statement, which fixes the order of the draws.
        // Inside one argument list C++ leaves that order open, so the sequence could differ
        // between compilers.
        const std::int32_t y = RoundY() - 32 + RandomInt(64);
        const float r = RandomSingle();
        const auto s = static_cast<float>(r * 2.0L + 2);
        const std::int32_t turn = RandomInt(256);
        const TFloatPoint v = RotateVector1024(SetVectorLength(Velocity, s), static_cast<std::int16_t>(turn - 128));
        const std::int32_t x = RoundX() - 32 + RandomInt(64);
        auto light = Make<tlightparticle>(x, y, 64, 64, v, 64, Sprite112);
        if (Effects) Effects->Add(std::move(light));
    }
    // At the 32 pixels a call that tspeargenerator gives the spear, even the 32-pixel squares
    // follow one another without a gap.
    auto eraser = Make<tshoteraser>(RoundX(), RoundY(), Level == 3 ? 64 : 32);
    if (PlayerWeapons) PlayerWeapons->Add(std::move(eraser));
}

void tspear::Draw() {
    const std::int16_t a = VectorAngle1024(Velocity);
    Rotation3D.Z = static_cast<float>(-(static_cast<ext>(a) + 256) * (2 * kPi) / 1024);
    if (!BitmapControler) return;
    tbitmapcontroler& bc = *BitmapControler;
    bc.SetBlendOpaque();
    bc.SetMaterialColor(1, 0, 1, 0);
    bc.SetFogEnable(false);
    bc.SetColorKeyEnable(true);
    bc.SetZEnable(false);
    bc.SelectTexture(Sprite211);
    const auto quad = MakeRectangle(WorldWidth(), WorldHeight());
    bc.DrawQuad3D(quad, EulerMatrixOffset(Rotation3D.X, Rotation3D.Y, Rotation3D.Z, WorldX(), WorldY(), 0));
}

void tspear::Kill() {
    tsprite::Kill();
    PlaySound(Level == 3 ? "thunder" : "crash");
    if (mainform) mainform->Shake = 8;
    if (Overlay) Overlay->Add(tfullscreenfilter::CreateFadeOut(0x77FFFFFFu, 64));
    auto wave = Make<tshockwave>(RoundX(), RoundY(), ZeroVector, 24, 768, Velocity, Sprite109);
    if (Effects) Effects->Add(std::move(wave));
    for (int n = 0; n < 16; ++n) {
        // Sixteen lights leave at speeds from 4 to 11, within an eighth of a turn of the flight,
        // so the burst carries on forward.
        const std::int32_t speed = RandomInt(8) + 4;
        const std::int32_t turn = RandomInt(256);
        const TFloatPoint v = RotateVector1024(SetVectorLength(Velocity, static_cast<float>(speed)),
                                               static_cast<std::int16_t>(turn - 128));
        auto light = Make<tlightparticle>(RoundX(), RoundY(), 64, 64, v, 64, Sprite112);
        if (Effects) Effects->Add(std::move(light));
    }
}
