/*
 * Releases tzab enemies on a beat taken from Age, with Mode choosing the place and Level the pace.
 * Both modes go through Spawn, whose count Move compares with Limit after spawning, so the last
 * enemy is added before the creator vanishes.
 */
#include "enemies/zabcreater.h"

#include "enemies/zab.h"
#include "sheets/bitmapcontroler.h"
#include "shell/mainformstate.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"

tzabcreater::tzabcreater(std::int32_t mode) {
    Score = 100;
    Mode = mode;
}

void tzabcreater::Spawn(std::int32_t x, std::int32_t y) {
    auto zab = Make<tzab>(x, y, 0);
    // Replaces the score set by the tzab constructor.
    zab->ScoreValue = Score;
    zab->ShotKind = ShotKind;
    if (Enemies) Enemies->Add(std::move(zab));
    ++Spawned;
}

void tzabcreater::Move() {
    tsprite::Move();
    if (Mode == 0) {
        // Both levels sweep 16 units a frame, a full turn in 64 frames; level 0 places 16 enemies
        // on it, other levels 8.
        const std::int32_t interval = Level == 0 ? 4 : 8;
        const std::int32_t step = Level == 0 ? 64 : 128;
        if (Age % interval == 0) {
            // Angle 0 points straight up, to y = 16. Angle keeps growing, but the 16-bit cast
            // drops only whole turns, as 65536 is a multiple of 1024.
            const TFloatPoint p = RotateVector1024({0.0f, static_cast<float>(16 - FieldCentreY)},
                                                   static_cast<std::int16_t>(Angle));
            Spawn(static_cast<std::int32_t>(Round(static_cast<ext>(FieldCentreX) + p.X)),
                  static_cast<std::int32_t>(Round(static_cast<ext>(FieldCentreY) + p.Y)));
            Angle += step;
        }
    } else if (Mode == 1) {
        const std::int32_t interval = Level == 0 ? 7 : 14;
        if (Age % interval == 0) {
            const std::int32_t y = 20 + RandomInt(FieldHeight - 20);
            const std::int32_t x = 20 + RandomInt(FieldWidth - 20);
            Spawn(x, y);
        }
    }
    if (Limit != 0 && Spawned >= Limit) Vanish();
}
