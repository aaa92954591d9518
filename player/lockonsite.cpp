/*
 * Keeps a square sight at a fixed distance from the ship and draws it as a green outline. Move
 * recomputes the position from the ship on each call, so no error builds up; without a ship the
 * sight stays where tsprite::Move left it.
 */
#include "player/lockonsite.h"

#include "player/player.h"
#include "sheets/bitmapcontroler.h"

tlockonsite::tlockonsite() {
    Width = 51;
    Height = 51;
    HitBox = {-18, -18, 18, 18};
    Invulnerable = -1; // never consumed by a hit
    Persistent = 1;
}

void tlockonsite::Move() {
    tsprite::Move();
    const tplayer* ship = GetPlayer();
    if (!ship) return;
    X = 0.0f;
    Y = static_cast<float>(ship->SightDistance);
    // The vector points down the screen and is subtracted, so it ends up ahead: at SightAngle 0
    // and SightDistance 176 the sight lies 176 above the ship.
    const TFloatPoint v =
        RotateVector1024({0.0f, static_cast<float>(ship->SightDistance)}, static_cast<std::int16_t>(SightAngle));
    X = static_cast<float>(static_cast<ext>(ship->X) - v.X);
    Y = static_cast<float>(static_cast<ext>(ship->Y) - v.Y);
}

void tlockonsite::Draw() {
    if (!BitmapControler) return;
    const std::int32_t w = Width / 2;
    const std::int32_t h = Height / 2;
    const std::int32_t x = RoundX();
    const std::int32_t y = RoundY();
    BitmapControler->DrawRectOutline(x - w, y - h, x + w, y + h, 0xFF00FF00u);
    BitmapControler->DrawRectOutline(x - w - 1, y - h - 1, x + w + 1, y + h + 1, 0x7700FF00u);
    BitmapControler->DrawRectOutline(x - w + 1, y - h + 1, x + w - 1, y + h - 1, 0x7700FF00u);
}
