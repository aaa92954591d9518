/*
 * Swells a blast for 12 frames and then lets it fade while it goes on growing. Nothing is shown
 * until IsStarted is true; the first Move after that shakes the screen and plays the sound, once.
 * Draw also sets the hit box, so the area that hits is the one left by the last Draw.
 */
#include "player/spreadbomb.h"

#include "sheets/bitmapcontroler.h"
#include "shell/mainformstate.h"
#include "sprites/effectsupport.h"

namespace {

std::int32_t RoundToInt(ext x) { return static_cast<std::int32_t>(Round(x)); }

} // namespace

tspreadbomb::tspreadbomb(std::int32_t x, std::int32_t y, TFloatPoint velocity, std::int32_t life,
                         std::int32_t blastSize, std::int32_t sprite) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Sprite = sprite;
    Velocity = velocity;
    DieCount = life;
    DieTime = life;
    BlastSize = blastSize;
    GrowCount = 12;
    GrowTime = 12;
}

void tspreadbomb::Move() {
    tsprite::Move();
    if (!IsStarted()) return;
    if (!Started) {
        if (mainform) mainform->Shake = 8;
        PlaySound("speciallockbomb");
        Started = 1;
    }
    if (State == Alive) {
        --GrowCount;
        if (GrowCount == 0) State = Dying;
    }
}

std::int32_t tspreadbomb::DrawnSide() const {
    const ext total = static_cast<ext>(DieTime) + GrowTime;
    // With a life of 36 and a BlastSize of 96, the side is 24 when the 12 growth frames end (1 -
    // 36/48 is 0.25) and 96 when DieCount reaches 0.
    const ext f = 1 - (static_cast<ext>(DieCount) + GrowCount) / total;
    return RoundToInt(f * BlastSize);
}

void tspreadbomb::Draw() {
    if (!IsStarted()) return;
    const std::int32_t c = DrawnSide();
    const std::int32_t h = c / 2;
    std::int32_t alpha;
    if (State == Alive) {
        // A half side of 12 gives a box of 16 each way, larger than the picture; once fading
        // starts, the box shrinks to a point.
        const std::int32_t k = RoundToInt(h * 1.3L);
        HitBox = {-k, -k, k, k};
        alpha = 255;
    } else {
        HitBox = {0, 0, 0, 0};
        alpha = DieTime != 0 ? RoundToInt(static_cast<ext>(DieCount) / DieTime * 255) : 0;
    }
    if (BitmapControler) BitmapControler->DrawSprite(Sprite, RoundX() - h, RoundY() - h, c, c, alpha);
}
