/*
 * Computes the fade fraction and passes sound names to the driver.
 */
#include "sprites/effectsupport.h"

#include "sound_input/sonveldriver.h"

float FadeOf(const tsprite& sprite) {
    if (sprite.DieTime == 0) return 0.0f;
    // DieCount 30 of 60 gives 0.5.
    return static_cast<float>(static_cast<ext>(sprite.DieCount) / sprite.DieTime);
}

void PlaySound(const std::string& key) {
    if (SoundDriver) SoundDriver->PlaySE(key);
}
