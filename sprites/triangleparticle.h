// A white outlined triangle that spins and, outside ring mode, shrinks as it fades. Its spin comes
// from a generator of its own, so these particles never touch the game's random stream.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

// State of the spin generator: 0 at program start and never seeded.
extern std::uint32_t SpinSeed;
// The next spin value in [0, 1).
ext SpinRandom();

class ttriangleparticle : public tsprite {
public:
    struct TSizeRecord {
        std::int32_t Width = 0;
        std::int32_t Height = 0;
    };

    // Centred in the given box; a negative life keeps it alive (State 0) until it leaves the field.
    ttriangleparticle(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
                      TFloatPoint velocity, std::int32_t life);

    void Move() override;
    void Draw() override;

    // Drawn at a fixed size of 64 pixels when set.
    std::uint8_t RingMode = 0;
    TSizeRecord Size;
};

// 128 particles on a ring of radius 384 to 447 around (x, y), flying inwards at 6 pixels a frame
// after delay frames, added to Effects. Three game draws per particle.
void SpawnTriangleRing(std::int32_t x, std::int32_t y, std::int32_t delay);
