#include "shell/makering.h"

#include "enemies/ring.h"

std::unique_ptr<tsprite> MakeRing(std::int32_t bossSerial, std::int32_t sprite) {
    return Make<tring>(bossSerial, sprite);
}
