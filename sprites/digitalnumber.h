// A score pop-up: the decimal digits of a number at a pitch of 13 pixels, fading over its life.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>
#include <string>

class tdigitalnumber : public tsprite {
public:
    // firstDigit: the picture of the digit 0; the digits 1 to 9 follow it.
    tdigitalnumber(std::int32_t x, std::int32_t y, TFloatPoint velocity, std::int32_t firstDigit, std::int32_t life,
                   std::int32_t number);

    void Draw() override;

    std::int32_t FirstDigit = 0;
    std::string Text;
};
