/*
 * Counts down 30 frames as a Dying sprite and, in Vanish, puts a ship with the stored options into
 * PlayerList and plays the start sound.
 */
#include "player/playergenerator.h"

#include "player/player.h"
#include "sprites/effectsupport.h"
#include "sprites/spritelist.h"

tplayergenerator::tplayergenerator(bool bladeOnly, bool unlimitedPower, bool unarmed) {
    State = Dying;
    DieCount = 30;
    DieTime = 30;
    BladeOnly = bladeOnly ? 1 : 0;
    UnlimitedPower = unlimitedPower ? 1 : 0;
    Unarmed = unarmed ? 1 : 0;
}

void tplayergenerator::Vanish() {
    tsprite::Vanish();
    auto ship = Make<tplayer>(BladeOnly != 0, UnlimitedPower != 0, Unarmed != 0);
    if (PlayerList) PlayerList->Add(std::move(ship));
    PlaySound("startup");
}
