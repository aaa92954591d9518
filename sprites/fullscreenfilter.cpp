/*
 * Fills the play field with a colour whose alpha CurrentColour derives from the fade fraction and
 * FadeDirection. The constructor splits argb into Colour and Alpha, and CurrentColour joins them
 * again for Draw. Vanish is overridden so that the end of the life can start a second fade or a
 * hold.
 */
#include "sprites/fullscreenfilter.h"

#include "sheets/bitmapcontroler.h"
#include "sprites/effectsupport.h"

tfullscreenfilter::tfullscreenfilter(std::uint16_t fadeDirection, std::uint32_t argb, std::int32_t life) {
    Colour = static_cast<std::int32_t>(argb & 0x00FFFFFFu);
    Alpha = static_cast<std::uint16_t>(argb >> 24);
    DieCount = life;
    DieTime = life;
    State = Dying;
    SoundPending = 1;
    FadeDirection = fadeDirection;
}

std::unique_ptr<tfullscreenfilter> tfullscreenfilter::CreateFadeIn(std::uint32_t argb, std::int32_t life) {
    return Make<tfullscreenfilter>(FadeIn, argb, life);
}

std::unique_ptr<tfullscreenfilter> tfullscreenfilter::CreateFadeOut(std::uint32_t argb, std::int32_t life) {
    return Make<tfullscreenfilter>(FadeOut, argb, life);
}

void tfullscreenfilter::Vanish() {
    // Called first, so that the State set below is the one that remains.
    tsprite::Vanish();
    if (AutoReverse) {
        State = Dying;
        DieCount = DieTime;
        FadeDirection = FadeOut;
        // Cleared so that the reversal happens once.
        AutoReverse = 0;
    }
    if (Hold) {
        DieCount = 0;
        // A DieTime of 0 makes CurrentColour give a fade-in the constant alpha 0xFF.
        DieTime = 0;
        State = Alive;
    }
}

std::uint32_t tfullscreenfilter::CurrentColour() const {
    const auto rgb = static_cast<std::uint32_t>(Colour);
    // Without a dying time the fraction counts as 0: a fade-out is then invisible.
    const float f = FadeOf(*this);
    if (FadeDirection == FadeIn) {
        if (DieTime == 0) return WithAlpha(0xFF, rgb);
        // DieCount 15 of 60 with Alpha 128 gives 96 here, and 32 for a fade-out.
        return WithAlpha(Round((1 - static_cast<ext>(f)) * Alpha), rgb);
    }
    return WithAlpha(Round(static_cast<ext>(f) * Alpha), rgb);
}

void tfullscreenfilter::Draw() {
    if (!IsStarted()) return;
    if (SoundPending) PlaySound(Sound);
    BitmapControler->FillRect(0, 0, FieldWidth, FieldHeight, CurrentColour());
    SoundPending = 0;
}
