/*
 * Turns the number into text once, then draws one picture per character with an alpha that follows
 * the remaining life.
 */
#include "sprites/digitalnumber.h"

#include "sheets/bitmapcontroler.h"
#include "sprites/effectsupport.h"

tdigitalnumber::tdigitalnumber(std::int32_t x, std::int32_t y, TFloatPoint velocity, std::int32_t firstDigit,
                               std::int32_t life, std::int32_t number) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Velocity = velocity;
    DieCount = life;
    DieTime = life;
    Text = std::to_string(number);
    FirstDigit = firstDigit;
    State = Dying;
}

void tdigitalnumber::Draw() {
    tbitmapcontroler& bc = *BitmapControler;
    // DieCount 15 of DieTime 60 gives the fraction 0.25 and alpha 64.
    const auto alpha = static_cast<std::int32_t>(Round(static_cast<ext>(FadeOf(*this)) * 255));
    // The size of the digit 0 is used for each digit.
    const std::int32_t w = bc.GetWidth(FirstDigit), h = bc.GetHeight(FirstDigit);
    const std::int32_t x = RoundX(), y = RoundY();
    for (std::size_t i = 0; i < Text.size(); ++i) {
        // A sign (never shown by the game) draws as the digit 0.
        const char c = Text[i];
        const std::int32_t digit = c >= '0' && c <= '9' ? c - '0' : 0;
        // The number 305 at x 100 draws 3, 0 and 5 at x 100, 113 and 126.
        bc.DrawSprite(FirstDigit + digit, x + 13 * static_cast<std::int32_t>(i), y, w, h, alpha);
    }
}
