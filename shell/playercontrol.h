// Player control: one frame of input turned into the ship's trail, sight, roll, speed, dash and
// special attacks, followed by the weapon controls.
#pragma once
#include "shell/mainformframe.h"
#include "shell/replay.h"

#include <cstdint>

class tplayer;

// The whole of player control for one frame; the frame's stick pair is set from the input.
tplayercontrolresult RunPlayerControl(Tmainformframe& form, tstickpair& stick);

// The live stick signs from the input component, (0, 0) when there is none.
tstickpair LiveStick(const Tmainformstate& form);

// Assistance (with AssistMode) and the combination buttons, applied to the frame's actions.
void ApplyAssistAndCombinations(const Tmainformstate& form, const tplayer& ship, tactionstates& a);

// A trail particle behind a moving ship, one frame in two on average.
void Trail(const tplayer& ship, std::int32_t x, std::int32_t y);

// Sight distance and angle from the roll buttons.
void SightControl(Tmainformstate& form, tplayer& ship, const tframeinput& input);

// Bank, speed and dash.
void RollControl(const Tmainformstate& form, tplayer& ship, std::int32_t x);
void MoveControl(Tmainformstate& form, tplayer& ship, const tframeinput& input);

// Tries the three special attacks in turn; true when one started.
bool SpecialAttacks(Tmainformframe& form, tplayer& ship, const tframeinput& input);
