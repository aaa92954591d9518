// Routines of the player's subsystem that the shell calls.
#pragma once
#include "player/player.h"
