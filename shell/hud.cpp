/*
 * Draws the panel over the finished frame and queues the battle report. DrawHUD switches to screen
 * coordinates, draws the black-outs and the credit digit, then the in-game panel and labels when
 * no black-out is active, and finally restores the play-field state. The bars share one scheme:
 * Fraction turns a value into 0 to 1, and Scaled turns that into pixels or a colour channel.
 * Drawing also changes the form: the gauge grows and is capped, the closing count runs down and
 * the target's hit points are stored, so DrawHUD belongs once in each frame.
 */
#include "shell/hud.h"

#include "player/lockonsystem.h"
#include "player/player.h"
#include "sheets/bitmapcontroler.h"
#include "sprites/analognumber.h"
#include "sprites/simplesprite.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "support/numeric.h"
#include "support/sysutilsex.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;

// value / maximum as a single; 0 when there is no maximum.
float Fraction(std::int32_t value, std::int32_t maximum) {
    // Also keeps the division below away from zero.
    if (maximum <= 0) return 0.0f;
    return static_cast<float>(static_cast<ext>(value) / maximum);
}

std::int32_t Scaled(ext k, float f) { return static_cast<std::int32_t>(Round(k * f)); }

std::uint32_t U(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// Red when f is 0, green when it is 1, with alpha a.
std::uint32_t RedToGreen(std::int32_t a, float f) {
    // With f = 0.2, r is 51: red drops to 204 and green rises to 51, giving 0xCC3300. f must stay
    // within 0 to 1, since an r above 255 would spill into the neighbouring channels.
    const std::int32_t r = Scaled(255, f);
    return (U(a) << 24) + 0xFF0000u - (U(r) << 16) + (U(r) << 8);
}

void Sprite(tframedevice& d, std::int32_t index, std::int32_t x, std::int32_t y) {
    d.DrawSprite(index, x, y, -1, -1, 255);
}

void LockOnSlots(Tmainformframe& form, tframedevice& d) {
    for (std::int32_t i = 0; i < 8; ++i) {
        // A target of -1 marks a free slot, drawn in bright green; a taken one is darker. Without
        // a lock-on system all eight look free.
        const bool empty = !form.LockOn || form.LockOn->Slots[static_cast<std::size_t>(i)].Target == -1;
        const std::uint32_t c = empty ? 0x7700FF00u : 0x77007700u;
        // Corners run top left, top right, bottom left, bottom right. The lower edge sits 3 pixels
        // further left, which slants the box; slot 7 spans y 396 to 404.
        const std::array<TPoint, 4> q{TPoint{19, 312 + 12 * i}, TPoint{50, 312 + 12 * i}, TPoint{16, 320 + 12 * i},
                                      TPoint{47, 320 + 12 * i}};
        const std::array<std::uint32_t, 4> colours{c, c, c, c};
        d.FillQuadGradient(q, colours);
        d.DrawQuadOutline(q, kBlack);
    }
}

void TargetBar(Tmainformframe& form, tframedevice& d) {
    if (LastHitSerial == 0 || !Enemies) return;
    // The enemy is looked up by serial in every call, so one that has left the list gives null and
    // no bar is drawn.
    const tsprite* target = Enemies->FindSerial(LastHitSerial);
    if (!target) return;
    if (target->State == tsprite::Alive) {
        // Hit points below zero count as 0, which keeps the fraction, the bar and the percentage
        // from going negative.
        form.TargetHP = std::max(target->HitPoints, 0);
        form.TargetMaxHP = target->MaxHitPoints;
        const float f = Fraction(form.TargetHP, form.TargetMaxHP);
        const std::int32_t r = Scaled(255, f);
        // The bar grows upwards from y 380: at half the hit points it is 171 pixels high and
        // starts at y 209, at full it reaches the frame's top at 38.
        d.FillRect(624, 380 - Scaled(342, f), 630, 380, 0x77FF0000u - (U(r) << 16) + (U(r) << 8));
        d.DrawRectOutline(624, 38, 630, 380, kBlack);
        DrawNumber(form, std::to_string(Scaled(100, f)) + "%", 620, 38);
    } else {
        d.DrawRectOutline(624, 38, 630, 380, kBlack);
        // Shown for ten frames and hidden for ten, with its right edge against the bar.
        if ((form.FrameCount / 10) % 2 == 0) Sprite(d, Sprite190, 624 - d.GetWidth(Sprite190), 38);
    }
}

void WeaponBars(Tmainformframe& form, tframedevice& d, std::int32_t a) {
    const tplayer* ship = GetPlayer();
    if (!ship) return;
    float f;
    std::uint32_t colour;
    // While the power timer runs, its remaining time takes the place of the blade gauge in the
    // same bar, in plain red.
    if (ship->PowerTimer > 0) {
        f = Fraction(ship->PowerTimer, ship->PowerTime);
        colour = (U(a) << 24) + 0xFF0000u;
    } else {
        f = Fraction(ship->BladeGauge, 120);
        colour = RedToGreen(a, f);
    }
    d.FillRect(38, 75, 38 + Scaled(95, f), 82, colour);
    if (form.BladeOnly) return;
    // 512 and 64 are the loads StartGame gives. With 128 shots left the fraction is 0.25, so the
    // bar is 24 pixels wide and ends at x 62.
    f = Fraction(form.ShotAmmo, 512);
    d.FillRect(38, 95, 38 + Scaled(95, f), 102, RedToGreen(a, f));
    DrawNumber(form, ZeroPad(form.ShotAmmo, 3), 153, 95);
    f = Fraction(form.RayAmmo, 64);
    d.FillRect(38, 115, 38 + Scaled(95, f), 122, RedToGreen(a, f));
    DrawNumber(form, ZeroPad(form.RayAmmo, 2), 153, 115);
}

void GaugeBar(Tmainformframe& form, tframedevice& d, std::int32_t a) {
    // This is game state changed while drawing: 5 for each call that is not frozen. The cap
    // follows at once, so the bar and the level sprite never see more than 3000.
    if (!form.IsFrozen() && form.FreeGauge == 1) form.Gauge += 5;
    if (form.Gauge > 3000) form.Gauge = 3000;
    const float f = Fraction(form.Gauge, 3000);
    const std::int32_t r = Scaled(255, f);
    // The colours run opposite to RedToGreen, from green when empty to red when full. A gauge of
    // 600 gives f = 0.2, a 19-pixel bar and the colour 0x33CC00.
    d.FillRect(8, 233, 8 + Scaled(95, f), 240, (U(a) << 24) + 0x00FF00u + (U(r) << 16) - (U(r) << 8));
    if (form.Gauge < 1000 || form.Gauge > 10000) return;
    // 1000 to 1999 takes the first sprite, 2000 to 2999 the second and the full 3000 the third;
    // below 1000 none is drawn.
    const std::int32_t level = form.Gauge < 2000 ? Sprite229 : form.Gauge < 3000 ? Sprite230 : Sprite231;
    Sprite(d, level, 113, 240 - d.GetHeight(level) + 2);
}

void InGameHUD(Tmainformframe& form, tframedevice& d) {
    Sprite(d, Sprite101, 8, 16);
    Sprite(d, Sprite237, 8, 216);
    Sprite(d, form.AssistMode ? Sprite258 : Sprite257, 8, 16);
    DrawNumber(form, ZeroPad(form.Lives + 25, 2), 50, 16);
    LockOnSlots(form, d);
    const std::int32_t faceWidth = d.GetWidth(Sprite191);
    // Lives counts from zero: 2 draws three Sprite191, 0 draws one, and -1 leaves three Sprite254.
    for (std::int32_t i = 0; i <= 2; ++i) Sprite(d, i <= form.Lives ? Sprite191 : Sprite254, 8 + faceWidth * i, 268);
    TargetBar(form, d);
    // 119 is 0x77, the alpha of the lock-on slots, so a BlinkAlpha of 1 gives the bars that same
    // strength.
    const std::int32_t a = Scaled(119, form.BlinkAlpha);
    WeaponBars(form, d, a);
    GaugeBar(form, d, a);
    DrawNumber(form, ZeroPad(form.Score, 12), 134, 16);
    DrawNumber(form, ZeroPad(form.Kills, 5), 134, 36);
    DrawNumber(form, ZeroPad(form.LaserKills, 5), 134, 55);
}

void Labels(Tmainformframe& form, tframedevice& d) {
    // The height of Sprite164 is subtracted as well, which leaves room below for the replay label
    // when both are shown.
    if (form.BladeOnly)
        Sprite(d, Sprite189, 640 - d.GetWidth(Sprite189) - 24, 480 - d.GetHeight(Sprite189) - d.GetHeight(Sprite164) - 24);
    if (form.Replaying && form.Scene >= -2)
        Sprite(d, Sprite164, 642 - d.GetWidth(Sprite164) - 24, 480 - d.GetHeight(Sprite164) - 24);
    if ((form.Scene == -2 || form.Scene == -1) && form.Credits == 0) {
        Sprite(d, Sprite105, 640 - 24 - d.GetWidth(Sprite105), BottomLineY - 24 - d.GetHeight(Sprite105));
        if ((form.FrameCount / 45) % 2 == 0)
            Sprite(d, Sprite104, (640 - d.GetWidth(Sprite104)) / 2, (480 - d.GetHeight(Sprite104)) / 2);
    }
    DrawNumber(form, ZeroPad(form.Fps, 2), 613, 9);
    Sprite(d, Sprite247, 614, 9);
    if (Level == 0 || Level == 1) {
        const std::int32_t difficulty = Level == 0 ? Sprite240 : Sprite245;
        Sprite(d, difficulty, 640 - d.GetWidth(difficulty) - 10, 22);
    }
}

} // namespace

void DrawNumber(Tmainformframe& form, const std::string& text, std::int32_t x, std::int32_t y) {
    tframedevice& d = form.FrameDevice();
    const std::int32_t length = static_cast<std::int32_t>(text.size());
    const std::int32_t w = d.GetWidth(Sprite171);
    const std::int32_t h = d.GetHeight(Sprite171);
    for (std::int32_t i = 0; i < length; ++i) {
        const char c = text[static_cast<std::size_t>(i)];
        // For "100%" at x 620 the characters start at 600, 605, 610 and 615, so the last 5-pixel
        // cell ends at 620. The sprites from Sprite171 on must stay in the order 0 to 9, then "%".
        const std::int32_t px = x - 5 * length + 5 * i;
        if (c == '%')
            d.DrawSprite(Sprite171 + 10, px, y, -1, -1, 255);
        else
            d.DrawSprite(Sprite171 + (c >= '0' && c <= '9' ? c - '0' : 0), px, y, w, h, 255);
    }
}

void DrawHUD(Tmainformframe& form) {
    tframedevice& d = form.FrameDevice();
    // Kept for the end of the function; a return added in between would have to restore both this
    // and the viewport.
    const TPoint offset = DrawOffset;
    DrawOffset = TPoint{0, 0};
    d.SetViewport(tframedevice::tviewport::Screen);

    if (form.ClosingCountdown > 0) {
        d.FillRect(140, 0, 500, 480, kBlack);
        Sprite(d, Sprite308, 156, 416);
        --form.ClosingCountdown;
    }
    if (form.ResetPending) {
        d.FillRect(140, 0, 500, 480, kBlack);
        Sprite(d, Sprite160, 156, 456);
    }
    Sprite(d, Sprite182, 32, BottomLineY);
    // The digit is picked by adding to a sprite index, so a value outside 0 to 9 would draw some
    // other sprite.
    const std::int32_t credit = std::clamp(form.Credits, 0, 9);
    Sprite(d, Sprite171 + credit, d.GetWidth(Sprite182) + 36, 480 - d.GetHeight(Sprite171) - 12);

    if (!form.ResetPending && form.ClosingCountdown <= 0) {
        if (form.Scene >= -2) InGameHUD(form, d);
        Labels(form, d);
    }

    DrawOffset = offset;
    d.SetViewport(tframedevice::tviewport::Play);
}

std::string BattleReportRank(std::int32_t scene, std::int32_t score) {
    std::int32_t from, step;
    if (scene == 2) {
        from = 700000;
        step = 50000;
    } else if (scene == 8) {
        from = 1700000;
        step = 200000;
    } else {
        return "";
    }
    static const char* const letters[] = {"D", "C", "B", "A", "S"};
    std::int32_t grade = 0;
    // The last threshold reached wins. In scene 2, C starts at 700000, B at 750000, A at 800000
    // and S at 850000, so 760000 gives B; below 700000 it stays D.
    for (std::int32_t k = 1; k <= 4; ++k)
        if (score >= from + (k - 1) * step) grade = k;
    return letters[grade];
}

void ShowBattleReport(Tmainformframe& form, std::int32_t startFrame) {
    if (!Overlay) return;
    tframedevice& d = form.FrameDevice();
    const auto picture = [&](std::int32_t sprite, std::int32_t y, std::int32_t delay, const char* sound) {
        auto s = tsimplesprite::CreateSized((FieldWidth - d.GetWidth(sprite)) / 2, y, -1, -1, TFloatPoint{0.0f, 0.0f},
                                            sprite);
        s->StartDelay = delay;
        s->Sound = sound;
        Overlay->Add(std::move(s));
    };
    const auto number = [&](std::int32_t x, std::int32_t y, std::string text, std::int32_t delay) {
        auto n = Make<tanalognumber>(x, y, TFloatPoint{0.0f, 0.0f}, std::move(text));
        n->StartDelay = delay;
        n->Sound = "battlereport";
        Overlay->Add(std::move(n));
    };
    // Centres six 5-pixel digits in a width of 360: they start at 165 and end at 195. The letter
    // below is one such cell.
    const std::int32_t numberX = (360 - 30) / 2 + 30;
    const std::int32_t letterX = (360 - 5) / 2 + 5;
    picture(Sprite224, 160, startFrame, "battlereporttitle");
    picture(Sprite225, 210, startFrame + 60, "battlereport");
    // Two spare lives show 3 * 76800 = 230400. The product is formed in 64 bits, and it is display
    // only: nothing is added to Score, which the rank below uses unchanged.
    number(numberX, 236, std::to_string((static_cast<std::int64_t>(form.Lives) + 1) * 76800), startFrame + 120);
    picture(Sprite226, 260, startFrame + 180, "battlereport");
    number(numberX, 286, std::to_string(form.Score), startFrame + 240);
    picture(Sprite227, 310, startFrame + 300, "battlereport");
    number(letterX, 336, BattleReportRank(form.Scene, form.Score), startFrame + 360);
}
