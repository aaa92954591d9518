/*
 * Spawns, spins and draws outlined triangles. The spin angles come from SpinRandom, while the
 * ring's placement uses RandomInt, so the two streams stay apart. The base Move handles travel and
 * the count-down, and Draw turns the remaining fade into opacity and, outside ring mode, size.
 */
#include "sprites/triangleparticle.h"

#include "sheets/bitmapcontroler.h"
#include "sprites/particlefade.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"

#include <array>
#include <span>

std::uint32_t SpinSeed = 0;

namespace {

constexpr ext Pi = 3.14159265358979323846264338327950288L;


} // namespace

ext SpinRandom() {
    // The unsigned product wraps modulo 2^32, and dividing by 2^32 keeps the result below 1. From
    // seed 0 the first value is 1 / 2^32 and the second about 0.0314.
    SpinSeed = SpinSeed * 134775813u + 1u;
    return static_cast<ext>(SpinSeed) / 4294967296.0L;
}

ttriangleparticle::ttriangleparticle(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
                                     TFloatPoint velocity, std::int32_t life) {
    X = static_cast<float>(left + width / 2);
    Y = static_cast<float>(top + height / 2);
    Size = {width, height};
    Width = width;
    Height = height;
    Velocity = velocity;
    DieCount = life;
    DieTime = life;
    State = life >= 0 ? Dying : Alive;
    // The draws are taken in x, y, z order; changing it would give different poses for the same
    // seed.
    const ext sx = SpinRandom();
    const ext sy = SpinRandom();
    const ext sz = SpinRandom();
    Rotation3D = {Single(Pi * sx), Single(Pi * sy), Single(Pi * sz)};
}

void ttriangleparticle::Move() {
    // The turn below lies outside the base's checks, so the triangle also spins during its start
    // delay and while Frozen.
    tsprite::Move();
    Rotation3D.X = Single(Rotation3D.X - 0.1L);
    Rotation3D.Y = Single(Rotation3D.Y - 0.04L);
}

void ttriangleparticle::Draw() {
    if (!IsStarted() || !BitmapControler) return;
    tbitmapcontroler& bc = *BitmapControler;
    const float f = ParticleFade(*this);
    bc.SetBlendAlpha();
    bc.SetColorKeyEnable(false);
    bc.SetFogEnable(false);
    bc.SetZEnable(false);
    bc.SetMaterialColor(f, 1.0f, 1.0f, 1.0f);
    bc.SelectTexture(-1);
    // A Size.Width of 30 at fade 0.5 gives a side of 15. Size stays constant, and ring mode fades
    // by opacity alone.
    const float side = RingMode ? ScreenToWorldSize(64.0f) : ScreenToWorldSize(Single(Size.Width * static_cast<ext>(f)));
    const std::array<TVec3, 4> square = MakeSquare(side);
    const D3DMATRIX pose = EulerMatrixOffset(Rotation3D.X, Rotation3D.Y, Rotation3D.Z, WorldX(), WorldY(), 0.0f);
    // Three corners of the square make a right-angled triangle covering half of it.
    bc.DrawTriangleOutline3D(std::span<const TVec3, 3>(square.data(), 3), pose);
}

void SpawnTriangleRing(std::int32_t x, std::int32_t y, std::int32_t delay) {
    for (int i = 0; i < 128; ++i) {
        // The order of the three draws (distance, angle, size) fixes how the game's random stream
        // is used.
        const std::int32_t c = RandomInt(64);
        const std::int32_t angle = RandomInt(1024);
        const TFloatPoint p = RotateVector1024({0.0f, static_cast<float>(-384 - c)}, static_cast<std::int16_t>(angle));
        const std::int32_t s = RandomInt(16) + 20;
        // The reversed offset points at the centre. At 6 pixels a frame, 384 to 447 pixels take 64
        // to 75 of the 90 frames.
        const TFloatPoint inwards = SetVectorLength({-p.X, -p.Y}, 6.0f);
        auto particle = Make<ttriangleparticle>(static_cast<std::int32_t>(Round(x + static_cast<ext>(p.X))),
                                                static_cast<std::int32_t>(Round(y + static_cast<ext>(p.Y))), s, s,
                                                inwards, 90);
        // The count-down waits for the delay too, so each particle keeps its full 90 frames.
        particle->StartDelay = delay;
        particle->RingMode = 1;
        // Without an Effects list the particle is freed at once, but its random draws have still
        // been used.
        if (Effects) Effects->Add(std::move(particle));
    }
}
