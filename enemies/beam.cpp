/*
 * Moves and draws a laser whose position is its head, with the body reaching back against the
 * flight direction. Each Move lets the base class advance the sprite, then adds the speed to
 * Length and derives Width from the remaining DieCount, so base state must be current first. The
 * same count picks the phase: hit boxes in the first half, one burst of sparks at the midpoint,
 * plain fading after. Draw turns the unrotated Corners to the flight direction and ends the beam
 * once it is off the field.
 */
#include "enemies/beam.h"

#include "player/playerinvisibleshot.h"
#include "sheets/bitmapcontroler.h"
#include "sprites/effectsupport.h"
#include "sprites/flare.h"
#include "sprites/pointparticle.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"

namespace {

std::int32_t RoundTo(ext x) { return static_cast<std::int32_t>(Round(x)); }
} // namespace

tbeam::tbeam(std::int32_t x, std::int32_t y, std::int32_t width, TFloatPoint velocity, std::int32_t life,
             std::int32_t /*last*/) {
    BaseWidth = width;
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Velocity = velocity;
    DieTime = life;
    DieCount = life;
    // The beam is in its dying state from the start, so DieCount is its whole lifetime; it begins
    // equal to DieTime, which makes the width fade start from BaseWidth.
    State = Dying;
    Persistent = 1;
}

void tbeam::Move() {
    if (!Started) {
        auto flare = Make<tflare>(RoundX(), RoundY(), 512, 70);
        if (Effects) Effects->Add(std::move(flare));
        PlaySound("beam");
        Started = 1;
    }
    tsprite::Move();
    Length = Single(static_cast<ext>(Length) + VectorLength(Velocity));

    // A beam without a life has no width to fade from.
    Width = DieTime > 0 ? RoundTo(static_cast<ext>(BaseWidth) * DieCount / DieTime) : 0;
    // With BaseWidth 25, DieTime 96 and DieCount 72, Width is 18.75 rounded to 19, so h is 9 and
    // each hit box below is 27 pixels on a side.
    const std::int32_t h = Width / 2;
    const auto fh = static_cast<float>(h);
    const auto far = static_cast<float>(kMaxLength);
    Corners = {TFloatPoint{-fh, 0.0f}, TFloatPoint{fh, 0.0f}, TFloatPoint{-fh, far}, TFloatPoint{fh, far}};

    const float reach = Length < kMaxLength ? Length : far;
    const std::int64_t last = Round(reach);
    const ext x0 = RoundX(), y0 = RoundY();

    if (DieCount >= DieTime / 2) {
        const TFloatPoint step = SetVectorLength(Velocity, 32.0f);
        std::int32_t j = 0;
        // k counts pixels while j counts steps of the same 32 pixels, so both must keep the same
        // spacing. A reach of 100 gives k = 0, 32, 64, 96: four boxes, the first on the head.
        for (std::int64_t k = 0; k <= last; k += 32, ++j) {
            auto box = Make<tplayerinvisibleshot>(RoundTo(x0 - j * static_cast<ext>(step.X)),
                                                  RoundTo(y0 - j * static_cast<ext>(step.Y)), 3 * h, 3 * h, 0,
                                                  Velocity);
            if (EnemyBullets) EnemyBullets->Add(std::move(box));
        }
    }
    // The equality picks a single count, so the sparks come once. Both blocks run in that frame,
    // because the test above includes the midpoint.
    if (DieCount == DieTime / 2) {
        const TFloatPoint step = SetVectorLength(Velocity, 8.0f);
        std::int32_t j = 0;
        for (std::int64_t k = 0; k <= last; k += 8, ++j) {
            const float r = RandomSingle();
            const TFloatPoint v = SetVectorLength(Velocity, Single(1 + 3 * static_cast<ext>(r)));
            // The turn is -128 to 127 of 1024 units, up to an eighth of a circle to either side of
            // the flight direction.
            const std::int32_t turn = RandomInt(256) - 128;
            auto spark = Make<tpointparticle>(RoundTo(x0 - j * static_cast<ext>(step.X)),
                                              RoundTo(y0 - j * static_cast<ext>(step.Y)),
                                              RotateVector1024(v, static_cast<std::int16_t>(turn)), 128);
            if (Effects) Effects->Add(std::move(spark));
        }
    }
}

void tbeam::Draw() {
    std::array<TFloatPoint, 4> c = Corners;
    if (Length < kMaxLength) {
        c[2].Y = Length;
        c[3].Y = Length;
    }
    // In the beam's own frame the tail lies along positive Y. A quarter turn, 1024 of 4096 units,
    // on top of the flight angle makes it trail behind the head.
    const auto turn = static_cast<std::int16_t>(VectorAngle4096(Velocity) + 1024);
    for (TFloatPoint& p : c) p = RotateVector4096(p, turn);

    const ext x0 = RoundX(), y0 = RoundY();
    bool inside = false;
    // One corner in the field is enough, so the beam stays while its tail is still visible after
    // the head has left.
    for (const TFloatPoint& p : c) {
        const ext x = x0 + p.X, y = y0 + p.Y;
        if (x >= -Width && x <= FieldWidth && y >= -Height && y <= FieldHeight) inside = true;
    }
    if (!inside) {
        LeftScreen = 1;
        Vanish();
    }

    tbitmapcontroler* b = BitmapControler;
    if (!b) return;
    const auto a = static_cast<std::uint32_t>(BaseWidth != 0 ? RoundTo(255 * static_cast<ext>(Width) / BaseWidth) : 0) &
                   0xFFu;
    // Green stays full while red and blue rise as alpha falls, so the beam pales as it thins.
    // Width 19 of 25 gives alpha 194 and red and blue 61.
    const std::uint32_t colour = (a << 24) | ((255 - a) << 16) | (255u << 8) | (255 - a);
    b->FillQuad(RoundTo(x0 + c[0].X), RoundTo(y0 + c[0].Y), RoundTo(x0 + c[1].X), RoundTo(y0 + c[1].Y),
                RoundTo(x0 + c[2].X), RoundTo(y0 + c[2].Y), RoundTo(x0 + c[3].X), RoundTo(y0 + c[3].Y), colour);
}
