/*
 * Sends in three large cubes, one at each Age divisible by 20, and then vanishes. A kind other
 * than 0 or 1 starts with nothing remaining and vanishes on its first move.
 */
#include "enemies/sugarlcreater.h"

#include "enemies/sugarl.h"
#include "sheets/bitmapcontroler.h"
#include "sprites/spritelist.h"

tsugarlcreater::tsugarlcreater(std::int32_t kind) {
    Kind = kind;
    Remaining = kind == 0 || kind == 1 ? 3 : 0;
}

void tsugarlcreater::Move() {
    tsprite::Move();
    // m runs 2, 1, 0, so the cubes start at heights 26, -38 and -102, each 51 pixels nearer the
    // centre line than the one before.
    const std::int32_t m = Remaining - 1;
    if (Kind == 0 && Age % 20 == 0) {
        auto cube = Make<tsugarl>(tsugarl::Directed{}, 3, FieldCentreX - 200 - 51 * m, 64 * m - 102, 160);
        if (Enemies) Enemies->Add(std::move(cube));
        --Remaining;
    } else if (Kind == 1 && Age % 20 == 0) {
        auto cube = Make<tsugarl>(tsugarl::Directed{}, 5, FieldCentreX + 200 + 51 * m, 64 * m - 102, 160);
        if (Enemies) Enemies->Add(std::move(cube));
        --Remaining;
    }
    if (Remaining == 0) Vanish();
}
