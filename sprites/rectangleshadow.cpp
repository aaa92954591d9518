/*
 * Fills a fixed quad with a colour whose alpha Draw takes from the fade fraction.
 */
#include "sprites/rectangleshadow.h"

#include "sprites/particlefade.h"

trectangleshadow::trectangleshadow(TPoint corner1, TPoint corner2, TPoint corner3, TPoint corner4,
                                   TFloatPoint velocity, std::int32_t life, std::int32_t colour) {
    Corners = {corner1, corner2, corner3, corner4};
    Velocity = velocity;
    DieCount = life;
    // A life of 20 gives DieTime 30, so the alpha starts at 170.
    DieTime = static_cast<std::int32_t>(Round(static_cast<ext>(life) * 1.5L));
    State = life >= 0 ? Dying : Alive;
    Colour = colour;
}

void trectangleshadow::Draw() {
    if (!BitmapControler) return;
    const float f = ParticleFade(*this);
    const auto alpha = static_cast<std::int32_t>(Round(255 * static_cast<ext>(f)));
    // The factor moves alpha into the top byte; the mask keeps the high bits of Colour from adding
    // to it.
    const D3DCOLOR colour =
        static_cast<std::uint32_t>(alpha) * 0x1000000u + (static_cast<std::uint32_t>(Colour) & 0x00FFFFFFu);
    BitmapControler->FillQuadPoints(Corners, colour);
}
