// A text of the battle report (digits, "%", grade letters) that ends at (X, Y), with an optional
// sound on its first started frame.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>
#include <string>

class tanalognumber : public tsprite {
public:
    tanalognumber(std::int32_t x, std::int32_t y, TFloatPoint velocity, std::string text);

    void Draw() override;

    std::string Sound;
    std::string Text;
    std::uint8_t SoundPending = 0;
};

// Draws text so that it ends at x, at a pitch of 5 pixels: "%" and the letters S, A, B, C, D at
// their own size, any other character as a digit (0 when it is not one) at the size of the digit 0.
void DrawReportString(const std::string& text, std::int32_t x, std::int32_t y);
