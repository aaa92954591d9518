// Routines of the player's subsystem that the shell calls.
#pragma once
#include "sprites/sprite.h"

// The ship: the first member of PlayerList, or null when there is none.
tsprite* GetPlayer();
