/*
 * Move widens the line until it passes the field, then sets State to Dying, which switches Draw to
 * the fading alpha.
 */
#include "sprites/fadeoutline.h"

#include "sheets/bitmapcontroler.h"
#include "sprites/effectsupport.h"

tfadeoutline::tfadeoutline(std::int32_t y) {
    Y = static_cast<float>(y);
    DieCount = 240;
    DieTime = 240;
    // Draw uses alpha 255 while State is Alive, so the line grows at full strength.
    State = Alive;
    X = 0;
    Width = 0;
}

void tfadeoutline::Move() {
    tsprite::Move();
    if (!IsStarted() || LinePhase != Growing) return;
    Width += 8;
    if (Width > FieldWidth) {
        LinePhase = Fading;
        State = Dying;
    }
}

void tfadeoutline::Draw() {
    if (!IsStarted()) return;
    const std::int64_t alpha = State == Alive ? 255 : Round(255 * static_cast<ext>(FadeOf(*this)));
    const std::int32_t y = RoundY();
    BitmapControler->DrawLine(0, y, Width, y, WithAlpha(alpha, 0xFF0000));
}
