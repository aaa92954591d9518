// A colour over the whole play field that fades in or out, with an optional sound on its first
// started frame. A finished fade-in may turn into a fade-out, or hold at full strength.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>
#include <memory>
#include <string>

class tfullscreenfilter : public tsprite {
public:
    static constexpr std::uint16_t FadeIn = 0;
    static constexpr std::uint16_t FadeOut = 1;

    // Colour and alpha from argb; fadeDirection FadeIn or FadeOut.
    tfullscreenfilter(std::uint16_t fadeDirection, std::uint32_t argb, std::int32_t life);
    static std::unique_ptr<tfullscreenfilter> CreateFadeIn(std::uint32_t argb, std::int32_t life);
    static std::unique_ptr<tfullscreenfilter> CreateFadeOut(std::uint32_t argb, std::int32_t life);

    void Vanish() override;
    void Draw() override;

    // The colour drawn in this frame.
    std::uint32_t CurrentColour() const;

    std::string Sound;
    std::uint8_t SoundPending = 0;
    std::uint8_t Hold = 0;
    std::uint8_t AutoReverse = 0;
    std::uint16_t FadeDirection = FadeIn;
    std::uint16_t Alpha = 0;  // 0..255
    std::int32_t Colour = 0;  // RGB in the low 24 bits
};
