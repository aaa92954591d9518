// The weapon controls of player control: reload, shot volleys, lock-on laser launch, blade swing,
// and the neutral check that readies the next special attack.
#pragma once
#include "shell/replay.h"

#include <cstdint>

class Tmainformframe;
class tplayer;

// The entry of PrevButtons for a button number; a number outside the array reads 0 and keeps
// nothing written to it.
std::uint8_t& PrevButton(Tmainformstate& form, std::int32_t button);
std::uint8_t PrevButtonState(const Tmainformstate& form, std::int32_t button);

// Plays a sound effect through the game's sound driver, when there is one.
void PlayControlSE(const char* key);

// Reload, shot, ray, blade and the neutral check for the frame's effective input.
void WeaponControls(Tmainformframe& form, tplayer& ship, const tframeinput& input);

// The single steps, in the order WeaponControls runs them.
void ReloadControl(Tmainformframe& form, tplayer& ship, const tactionstates& a);
void ShotControl(Tmainformframe& form, tplayer& ship, const tactionstates& a);
void RayControl(Tmainformframe& form, tplayer& ship, const tactionstates& a);
void BladeControl(Tmainformframe& form, tplayer& ship, const tactionstates& a);
void NeutralCheck(Tmainformstate& form, const tactionstates& a);
