/*
 * Raises the main form's Noise flag while running; the destructor lowers it.
 */
#include "sprites/noise.h"

#include "shell/mainformstate.h"
#include "sprites/effectsupport.h"

tnoise::tnoise(std::int32_t life) {
    DieCount = life;
    DieTime = life;
    State = Dying;
}

tnoise::~tnoise() {
    if (mainform) mainform->Noise = 0;
}

void tnoise::Move() {
    tsprite::Move();
    if (!IsStarted()) return;
    if (!SoundPlayed) {
        PlaySound("whitenoise");
        SoundPlayed = 1;
    }
    // Written again each frame, so the flag returns if another tnoise's destructor clears it.
    if (State == Dying && mainform) mainform->Noise = 1;
}
