#include "shell/makesugarp.h"

#include "enemies/sugarp.h"

std::unique_ptr<tsprite> MakeSugarp(const tsugarporder& order) {
    auto boss = Make<tsugarp>(order.X, order.Y, order.Variant, order.HitPoints);
    boss->AdvanceOnDeath = order.AdvanceOnDeath ? 1 : 0;
    boss->StartDelay = order.StartDelay;
    if (order.Timed) {
        boss->PhaseStep = order.PhaseStep;
        boss->PhaseTimer = order.PhaseTimer;
    }
    return boss;
}
