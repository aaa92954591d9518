/*
 * Turns the sprite's state and counters into a factor from 0 to 1 that scales both the bar's
 * thickness and its opacity, so the bar grows from its edge while it darkens. The constructor
 * loads the counters, Bar only reads them to work out the rectangle, and Draw paints it.
 */
#include "shell/cinemascope.h"

#include "sheets/bitmapcontroler.h"
#include "support/numeric.h"

tcinemascope::tcinemascope(std::int32_t thickness, std::int32_t holdTime, std::int32_t side) {
    Height = thickness;
    Side = side;
    AppearTime = 60;
    AppearCount = 60;
    LifeTime = holdTime;
    LifeCount = holdTime;
    DieTime = 60;
    DieCount = 60;
    State = Appearing;
}

bool tcinemascope::Bar(TRect& box, std::uint32_t& colour) const {
    ext a = 0;
    switch (State) {
    case Appearing:
        a = 1 - static_cast<ext>(AppearCount) / AppearTime;
        break;
    case Alive:
        a = 1;
        break;
    case Dying:
        a = static_cast<ext>(DieCount) / DieTime;
        break;
    default:
        // Dead: the list frees it after this frame.
        return false;
    }
    // With Height 40 and AppearCount 15 of 60, a is 0.75: the alpha is 140 and the thickness 30,
    // so a bottom bar covers y 450 to 480.
    const auto alpha = static_cast<std::int32_t>(Round(187 * a));
    const auto t = static_cast<std::int32_t>(Round(Height * a));
    switch (Side) {
    case Top:
        box = {0, 0, 360, t};
        break;
    case Bottom:
        box = {0, 480 - t, 360, 480};
        break;
    case Left:
        box = {0, 0, t, 480};
        break;
    case Right:
        box = {360 - t, 0, 360, 480};
        break;
    default:
        return false;
    }
    colour = static_cast<std::uint32_t>(alpha) << 24;
    return true;
}

void tcinemascope::Draw() {
    TRect box;
    std::uint32_t colour = 0;
    if (!BitmapControler || !Bar(box, colour)) return;
    BitmapControler->FillRect(box.Left, box.Top, box.Right, box.Bottom, colour);
}
