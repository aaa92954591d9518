/*
 * Decides whether an enemy's body can touch the player.
 */
#include "enemies/enemy.h"

bool tenemy::CanTouchPlayer() const {
    return (State == Alive || State == Dying) && Z == 0.0f && IsStarted() && NoBodyContact == 0;
}
