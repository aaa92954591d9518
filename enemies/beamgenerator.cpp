/*
 * Counts Age up to ChargeTime, then puts one tbeam into EnemyBullets and ends itself. Every Move
 * looks the owner up again by its serial, and the owner's Impulse decides whether the charge goes
 * on. The charge particle gets the same ChargeTime as its duration argument.
 */
#include "enemies/beamgenerator.h"

#include "enemies/beam.h"
#include "enemies/enemyfire.h"
#include "sprites/effectsupport.h"
#include "sprites/particlecoreex.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"

tbeamgenerator::tbeamgenerator(std::int32_t x, std::int32_t y, std::int32_t chargeTime, TFloatPoint target,
                               std::int32_t ownerSerial) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    ChargeTime = chargeTime;
    Target = target;
    GroupId = ownerSerial;
}

void tbeamgenerator::Move() {
    tsprite::Move();
    // Only the serial is kept, not a pointer, so an owner that has been removed is simply not
    // found.
    const tsprite* owner = Enemies ? Enemies->FindSerial(GroupId) : nullptr;
    if (owner && (owner->Impulse.X != 0 || owner->Impulse.Y != 0)) {
        Vanish(); // cancelled
        return;
    }
    if (!owner) Vanish(); // still fires if this is its firing frame
    if (Age == 1) {
        auto charge = Make<tparticlecoreex>(RoundX(), RoundY(), ChargeTime, Sprite112);
        if (Effects) Effects->Add(std::move(charge));
        PlaySound("charge");
    } else if (Age == ChargeTime) {
        if (Target.X == 0 && Target.Y == 0) {
            if (const tsprite* player = GetPlayer())
                Target = {static_cast<float>(player->RoundX()), static_cast<float>(player->RoundY())};
        }
        if (Target.X == 0 && Target.Y == 0) return;
        // Only the direction to the target counts: from (100, 100) to (130, 140) the difference
        // (30, 40) has length 50 and is scaled to (19.2, 25.6), a speed of 32.
        const TFloatPoint d{static_cast<float>(static_cast<ext>(Target.X) - RoundX()),
                            static_cast<float>(static_cast<ext>(Target.Y) - RoundY())};
        auto beam = Make<tbeam>(RoundX(), RoundY(), 25, SetVectorLength(d, 32.0f), 96, 0);
        if (EnemyBullets) EnemyBullets->Add(std::move(beam));
        Vanish();
    }
}
