/*
 * Keeps two glows centred on the boss and sizes them by the remaining DieCount. Glow A grows until
 * 18 frames are left and then shrinks, while glow B grows throughout. Move changes position and
 * sizes, Draw only reads them, and both do nothing further until the sprite has started. Vanish
 * hands over to a full-screen fade.
 */
#include "enemies/bossbacklight.h"

#include "sheets/bitmapcontroler.h"
#include "sprites/circlelight.h"
#include "sprites/fullscreenfilter.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"

namespace {
std::int32_t RoundToInt(ext x) { return static_cast<std::int32_t>(Round(x)); }
} // namespace

tbossbacklight::tbossbacklight(std::int32_t x, std::int32_t y, std::int32_t life, std::int32_t glowA,
                               std::int32_t glowB, std::int32_t bossSerial) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    DieTime = life;
    DieCount = life;
    GlowA = glowA;
    GlowB = glowB;
    BossSerial = bossSerial;
    State = Dying;
}

void tbossbacklight::Move() {
    tsprite::Move();
    if (!IsStarted()) return;
    // When the boss can no longer be found, the glows stay at its last position.
    if (const tsprite* boss = Enemies ? Enemies->FindSerial(BossSerial) : nullptr) {
        X = boss->X;
        Y = boss->Y;
    }
    if (DieCount == 18) {
        for (std::int32_t i = 0; i < 5; ++i) {
            const std::int32_t r = RandomInt(64);
            // The angles step by 341, each with its own shift of -32 to 31: the first light gets
            // -32 to 31, the last 1332 to 1395.
            auto light = Make<tcirclelight>(RoundX(), RoundY(), 341 * i - 32 + r, 18);
            if (Effects) Effects->Insert(0, std::move(light));
        }
    }
    // Count 18 already takes the shrinking branch, so the circle lights appear as the shrinking
    // starts. Eighteen steps of 0.95 leave about 40 percent of the peak size.
    if (DieCount > 18) {
        GlowAWidth = Single(GlowAWidth + 2.5L);
        GlowAHeight = Single(GlowAHeight + 2.5L);
    } else {
        GlowAWidth = Single(GlowAWidth * 0.95L);
        GlowAHeight = Single(GlowAHeight * 0.95L);
    }
    GlowBWidth = Single(GlowBWidth + 1.8L);
    GlowBHeight = Single(GlowBHeight + 1.8L);
}

void tbossbacklight::Draw() {
    tsprite::Draw();
    tbitmapcontroler* b = BitmapControler;
    if (!b || !IsStarted()) return;
    const std::int32_t x = RoundX(), y = RoundY();
    // Half the size is taken off the centre, because the sprite is placed by its corner.
    b->DrawSpriteAdditive(GlowA, x - RoundToInt(static_cast<ext>(GlowAWidth) / 2),
                          y - RoundToInt(static_cast<ext>(GlowAHeight) / 2), RoundToInt(GlowAWidth),
                          RoundToInt(GlowAHeight));
    b->DrawSpriteAdditive(GlowB, x - RoundToInt(static_cast<ext>(GlowBWidth) / 2),
                          y - RoundToInt(static_cast<ext>(GlowBHeight) / 2), RoundToInt(GlowBWidth),
                          RoundToInt(GlowBHeight));
}

void tbossbacklight::Vanish() {
    tsprite::Vanish();
    if (Effects) Effects->Add(tfullscreenfilter::CreateFadeOut(0xFFFFFFFF, 192));
}
