/*
 * Runs a panel whose strength comes from the sprite's appear and die counters, both loaded with
 * the same fadeTime. Move advances the scrolling of the picture, while Draw asks PanelAlpha for
 * the strength and then picks the parts to draw by Style. Scrolling and drawing both wait until
 * the sprite has started.
 */
#include "sprites/ff.h"

#include "sheets/bitmapcontroler.h"
#include "sprites/effectsupport.h"

tff::tff(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, TFloatPoint velocity,
         std::int32_t fadeTime, std::int32_t sprite) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Width = width;
    Height = height;
    Velocity = velocity;
    Sprite = sprite;
    Alpha = 255;
    AppearCount = fadeTime;
    AppearTime = fadeTime;
    DieCount = fadeTime;
    DieTime = fadeTime;
    State = Appearing;
    Persistent = 1;
}

void tff::Move() {
    tsprite::Move();
    if (!IsStarted()) return;
    // The offset takes the velocity before it is damped, so the first step has the full speed.
    ScrollOffset.X = static_cast<float>(static_cast<ext>(ScrollOffset.X) + ScrollVelocity.X);
    ScrollOffset.Y = static_cast<float>(static_cast<ext>(ScrollOffset.Y) + ScrollVelocity.Y);
    // Loses 2 percent a frame: 10 becomes 9.8, then 9.604.
    ScrollVelocity.X = static_cast<float>(ScrollVelocity.X * 0.98L);
    ScrollVelocity.Y = static_cast<float>(ScrollVelocity.Y * 0.98L);
    // Damping alone would leave a long, barely visible creep, so a speed below 0.12 is cut to
    // zero.
    if (VectorLength(ScrollVelocity) < 0.12L) ScrollVelocity = {0.0f, 0.0f};
}

std::int32_t tff::PanelAlpha() const {
    switch (State) {
    case Appearing: {
        // Without an appear time the fraction counts as 0: the panel shows at its full alpha.
        const ext appear = AppearTime == 0 ? 0 : static_cast<ext>(AppearCount) / AppearTime;
        // AppearCount 15 of 60 with Alpha 200 gives 150.
        return static_cast<std::int32_t>(Round((1 - appear) * Alpha));
    }
    case Alive:
        return Alpha;
    case Dying:
        return static_cast<std::int32_t>(Round(static_cast<ext>(FadeOf(*this)) * Alpha));
    default:
        return -1;
    }
}

void tff::Draw() {
    if (!IsStarted()) return;
    const std::int32_t a = PanelAlpha();
    // Must come before the cast below, which would turn -1 into 255.
    if (a < 0) return;
    tbitmapcontroler& bc = *BitmapControler;
    const std::int32_t x1 = RoundX(), y1 = RoundY();
    const std::int32_t x2 = x1 + Width, y2 = y1 + Height;
    const auto alpha = static_cast<std::uint8_t>(a);
    switch (Style) {
    case 0:
        bc.DrawSpriteRegion(Sprite, x1, y1, static_cast<std::int32_t>(Round(ScrollOffset.X)),
                            static_cast<std::int32_t>(Round(ScrollOffset.Y)), Width, Height, alpha);
        bc.DrawRectOutline(x1, y1, x2, y2, WithAlpha(a, 0));
        break;
    case 1:
    case 3:
        // Style 3 halves only the fill, 255 becoming 127; outline and picture keep the full alpha.
        bc.FillRect(x1, y1, x2, y2, WithAlpha(Style == 3 ? a / 2 : a, 0x007700));
        bc.DrawRectOutline(x1, y1, x2, y2, WithAlpha(a, 0x00FF00));
        if (Sprite != -1) bc.DrawSprite(Sprite, x1 + 8, y1 + 8, -1, -1, a);
        break;
    case 2:
        bc.DrawSprite(Sprite, x1 + 8, y1 + 8, -1, -1, a);
        break;
    default:
        break;
    }
}
