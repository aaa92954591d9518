// The invisible effect that switches the screen's scan-line noise on from its start until it is
// freed, with the sound "whitenoise" once.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tnoise : public tsprite {
public:
    explicit tnoise(std::int32_t life);
    // Clears the main form's noise flag.
    ~tnoise() override;

    void Move() override;

    std::uint8_t SoundPlayed = 0;
};
