/*
 * Draws a marker at an enemy found by serial number. The search is repeated at each draw, so no
 * pointer to the enemy is kept between frames.
 */
#include "player/lockedmarker.h"

#include "sheets/bitmapcontroler.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"

tlockedmarker::tlockedmarker(std::int32_t targetSerial) {
    TargetSerial = targetSerial;
    Width = 32;
    Height = 32;
    Persistent = 1;
}

void tlockedmarker::Draw() {
    const tsprite* target = nullptr;
    if (Enemies)
        for (std::int32_t i = 0; i < Enemies->Count(); ++i) {
            const tsprite* e = Enemies->Items(i);
            if (e->State == Alive && e->Serial == TargetSerial) {
                target = e;
                break;
            }
        }
    // Comes before the BitmapControler test, so the marker ends even when nothing can be drawn.
    if (!target) {
        State = Dead;
        return;
    }
    if (BitmapControler) BitmapControler->DrawSprite(Sprite108, target->RoundX() - 23, target->RoundY() - 20, -1, -1, 255);
}
