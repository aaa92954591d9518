/*
 * Waits as a Dying sprite and then throws one spear. The target is looked up only when the delay
 * is over, so the spear aims at its latest position, and none is thrown when the target has gone.
 */
#include "player/speargenerator.h"

#include "player/spear.h"
#include "sprites/spritelist.h"

tspeargenerator::tspeargenerator(std::int32_t x, std::int32_t y, std::int32_t delay, std::int32_t targetSerial,
                                 std::int32_t level) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Level = level;
    TargetSerial = targetSerial;
    State = Dying;
    DieCount = delay;
    DieTime = delay;
}

void tspeargenerator::Vanish() {
    tsprite::Vanish();
    tsprite* target = Enemies ? Enemies->FindSerial(TargetSerial) : nullptr;
    if (!target) return;
    const TFloatPoint aim{static_cast<float>(target->RoundX() - RoundX()), static_cast<float>(target->RoundY() - RoundY())};
    // An offset of 300 and -400 has length 500 and becomes a velocity of 19.2 and -25.6.
    auto spear = Make<tspear>(RoundX(), RoundY(), SetVectorLength(aim, 32), target->Serial, Level);
    if (PlayerWeapons) PlayerWeapons->Add(std::move(spear));
}
