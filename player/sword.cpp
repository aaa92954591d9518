/*
 * Turns one blade around the ship and spawns what it leaves behind. Move runs Step twice and then
 * places hit boxes and sparks from the new Base and Tip, so both steps must come first. Step
 * advances Angle and Progress together; when Progress reaches SweepTotal, State goes from Alive to
 * Dead and no more boxes are laid. Draw works from Angle and the ship's position, not from Base
 * and Tip.
 */
#include "player/sword.h"

#include "player/player.h"
#include "player/playerinvisibleshot.h"
#include "sprites/rectangleshadow.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "sprites/triangleparticle3d.h"
#include "support/rand_mt_d5.h"

namespace {


std::int32_t RoundToInt(ext x) { return static_cast<std::int32_t>(Round(x)); }

// RGB of the afterimage for the fraction s of the sweep (0..120).
std::int32_t AfterimageColour(std::int32_t kind, std::int32_t s) {
    // Kind 0 runs from 0x7777FF at s = 0 to 0xEFEFFF at s = 120. An s above 136 would carry into
    // the next channel.
    switch (kind) {
    case 0: return ((0x77 + s) << 16) | ((0x77 + s) << 8) | 0xFF;
    case 1: return (s << 16) | (0xFF << 8) | s;
    case 2: return (0xFF << 16) | (0xFF << 8) | s;
    default: return 0;
    }
}

} // namespace

tsword::tsword(TPoint position, std::int32_t length, std::int32_t kind, std::int32_t facingX,
               std::int32_t facingY) {
    Corners = {TFloatPoint{-8.0f, 0.0f}, TFloatPoint{8.0f, 0.0f}, TFloatPoint{-8.0f, 77.0f},
               TFloatPoint{8.0f, 77.0f}};
    Kind = kind;
    FacingY = facingY;
    FacingX = facingX;
    Base = position;
    Tip = position;
    BladeVector = {0.0f, static_cast<float>(-length)};
    // Angles count 1024 to a turn, and angle 0 leaves the blade along negative Y. With both
    // facings 0 the sweep runs from -448 up to 64; a nonzero facingX mirrors it, from 448 down to
    // -64.
    const std::int32_t start = facingY == 0 ? 448 : 128;
    Angle = facingX == 0 ? -start : start;
    DieCount = 8;
    DieTime = 8;
    State = Alive;
    Progress = 0;
    SweepTotal = 512;
}

void tsword::Step(std::int32_t shipX, std::int32_t shipY) {
    const ext f = FadeFraction();
    const ext p = static_cast<ext>(Progress) / SweepTotal;
    // At a fraction of 1 this is 32, so 16 steps, or eight Move calls, make up the 512 of
    // SweepTotal.
    const std::int32_t d = RoundToInt(32 * f);
    Progress += d;
    if (FacingX == 0)
        Angle += d;
    else
        Angle -= d;

    // The blade offset keeps its last value in a step that does not turn it.
    TPoint offset{Tip.X - Base.X, Tip.Y - Base.Y};
    if (State == Alive) {
        const TFloatPoint t = RotateVector1024(BladeVector, static_cast<std::int16_t>(Angle));
        offset = {RoundToInt(t.X), RoundToInt(t.Y)};
        if (Progress >= SweepTotal) {
            State = Dead;
            Progress = SweepTotal;
        }
    }
    // The afterimage spans the old and new blade edges, so the old one is saved before Base and
    // Tip change. In the first step both old points are the start position.
    const TPoint oldBase = Base, oldTip = Tip;
    Base = {shipX, shipY};
    Tip = {offset.X + Base.X, offset.Y + Base.Y};

    const std::int32_t colour = AfterimageColour(Kind, RoundToInt(120 * p));
    auto shadow = Make<trectangleshadow>(oldBase, oldTip, Base, Tip, ZeroVector, 64, colour);
    if (Effects) Effects->Add(std::move(shadow));
}

void tsword::Move() {
    tsprite::Move();
    tplayer* ship = GetPlayer();
    if (!ship) return;

    Step(ship->RoundX(), ship->RoundY());
    Step(ship->RoundX(), ship->RoundY());

    if (State == Alive) {
        TFloatPoint push;
        if (FacingY == 0)
            push = FacingX == 0 ? TFloatPoint{0.5f, -0.75f} : TFloatPoint{-0.5f, -0.75f};
        else
            push = FacingX == 0 ? TFloatPoint{1.0f, 0.5f} : TFloatPoint{-1.0f, 0.5f};
        // Dividing as ext keeps the fraction: a BladeGaugeMax of 60 gives 25, where integer
        // division would give 0.
        const std::int32_t damage = RoundToInt(static_cast<ext>(ship->BladeGaugeMax) / 120 * 50);
        const std::int32_t dx = (Tip.X - Base.X) / 4;
        const std::int32_t dy = (Tip.Y - Base.Y) / 4;
        for (std::int32_t i = 1; i <= 4; ++i) {
            auto box = Make<tplayerinvisibleshot>(Base.X + i * dx - 16, Base.Y + i * dy - 16, 24, 24, damage, push);
            box->GroupId = Serial;
            if (PlayerWeapons) PlayerWeapons->Add(std::move(box));
        }
    }

    for (int n = 0; n < 2; ++n) {
        // x and y are drawn separately, so a spark need not lie on the blade's line.
        const std::int32_t x = Base.X + RandomInt(Tip.X - Base.X);
        const std::int32_t y = Base.Y + RandomInt(Tip.Y - Base.Y);
        const float r1 = RandomSingle();
        const float r2 = RandomSingle();
        const float r3 = RandomSingle();
        const TVec3 v{Single(r1 * 0.1L - 0.05L), Single(r2 * 0.1L - 0.05L), Single(r3 * 0.1L - 0.05L)};
        auto spark = Make<ttriangleparticle3d>(v, static_cast<float>(x), static_cast<float>(y), 0.0f, 0.05f, 240);
        if (Effects) Effects->Add(std::move(spark));
    }
}

void tsword::Draw() {
    tplayer* ship = GetPlayer();
    if (!ship || !BitmapControler) return;
    const TFloatPoint blade = RotateVector1024(BladeVector, static_cast<std::int16_t>(Angle));
    // Corners lies along positive Y, so a quarter turn (256) comes off the blade's direction. The
    // picture stays 77 pixels long whatever length the constructor got.
    const auto turn = static_cast<std::int16_t>(VectorAngle1024(blade) - 256);
    const std::int32_t sx = ship->RoundX(), sy = ship->RoundY();
    std::array<TVec3, 4> quad{};
    for (std::size_t i = 0; i < 4; ++i) {
        const TFloatPoint c = RotateVector1024(Corners[i], turn);
        quad[i] = {ScreenToWorldX(Single(static_cast<ext>(c.X) + sx)), ScreenToWorldY(Single(static_cast<ext>(c.Y) + sy)),
                   0.0f};
    }
    tbitmapcontroler& bc = *BitmapControler;
    bc.SetBlendOpaque();
    bc.SetColorKeyEnable(true);
    bc.SetFogEnable(false);
    bc.SetZEnable(false);
    bc.SetMaterialColor(1, 0, 1, 0);
    bc.SelectTexture(Sprite259);
    bc.DrawQuad3D(quad, EulerMatrixOffset(0, 0, 0, 0, 0, 0));
}
