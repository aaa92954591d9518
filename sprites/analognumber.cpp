/*
 * Draws a short text as a row of pictures, one per character, and plays the object's sound once.
 * Draw waits until the sprite has started, so Sound can still be set after construction;
 * DrawReportString does the picture work and needs no object.
 */
#include "sprites/analognumber.h"

#include "sheets/bitmapcontroler.h"
#include "sprites/effectsupport.h"
#include "sprites/spriteindices.h"

#include <utility>

tanalognumber::tanalognumber(std::int32_t x, std::int32_t y, TFloatPoint velocity, std::string text) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Velocity = velocity;
    Text = std::move(text);
    State = Alive;
    SoundPending = 1;
}

void tanalognumber::Draw() {
    if (!IsStarted()) return;
    if (SoundPending) {
        PlaySound(Sound);
        SoundPending = 0;
    }
    DrawReportString(Text, RoundX(), RoundY());
}

namespace {

// The picture of a grade letter; false for another character.
bool GradePicture(char c, std::int32_t& index) {
    switch (c) {
    case 'S': index = Sprite267; return true;
    case 'A': index = Sprite268; return true;
    case 'B': index = Sprite269; return true;
    case 'C': index = Sprite270; return true;
    case 'D': index = Sprite271; return true;
    default: return false;
    }
}

} // namespace

void DrawReportString(const std::string& text, std::int32_t x, std::int32_t y) {
    tbitmapcontroler& bc = *BitmapControler;
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length; ++i) {
        // Counted back from the right end: "87%" at x = 100 puts its characters at 85, 90 and 95.
        const std::int32_t cx = x - 5 * length + 5 * i;
        const char c = text[static_cast<std::size_t>(i)];
        std::int32_t grade = -1;
        if (c == '%') {
            // The per-cent picture follows the ten digits.
            bc.DrawSprite(Sprite171 + 10, cx, y, -1, -1, 255);
        } else if (GradePicture(c, grade)) {
            bc.DrawSprite(grade, cx, y, -1, -1, 255);
        } else {
            // A character with no picture, such as a space or a minus sign, appears as 0 and still
            // takes its 5 pixels.
            const std::int32_t digit = c >= '0' && c <= '9' ? c - '0' : 0;
            bc.DrawSprite(Sprite171 + digit, cx, y, bc.GetWidth(Sprite171), bc.GetHeight(Sprite171), 255);
        }
    }
}
