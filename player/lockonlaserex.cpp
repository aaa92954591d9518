/*
 * Starts a homing laser with a velocity aimed at its target and ends it in a burst of light.
 * Create lets the base class set the laser up first and then replaces parts of that setup; Kill
 * handles the whole ending itself, without calling the base Kill.
 */
#include "player/lockonlaserex.h"

#include "sound_input/sonveldriver.h"
#include "sprites/lightparticle.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"

tlockonlaserex::tlockonlaserex(std::int32_t x, std::int32_t y, float z, std::int32_t targetSerial,
                               std::int32_t slotIndex)
    : tlockonlaser(x, y, z, targetSerial, slotIndex, 0) {}

void tlockonlaserex::Create() {
    tlockonlaser::Create();
    ResetTrail(ttrailtint::Green);
    if (const tsprite* target = FindTarget(false)) Velocity = LaunchVelocity(*target);
    DampedStart = 1;
}

void tlockonlaserex::Kill() {
    State = Dying;
    if (SoundDriver) SoundDriver->PlaySE("crash");
    HitFlare();
    HitSparks();
    for (int k = 0; k < 4; ++k) {
        // Speed lies between 2 and 6, and turn between -128 and 127, an eighth of a turn to either
        // side of the flight.
        const float speed = static_cast<float>(RandomSingle() * 4.0L + 2.0L);
        const std::int32_t turn = RandomInt(256) - 128;
        const TFloatPoint v = SetVectorLength(RotateVector1024(Velocity, static_cast<std::int16_t>(turn)), speed);
        auto light = Make<tlightparticle>(RoundX(), RoundY(), 64, 64, v, 64, Sprite112);
        if (Effects) Effects->Add(std::move(light));
    }
    TrailSparks();
}
