/*
 * Draws the head-up display on a device that records its calls and compares the pictures,
 * rectangles and digits with values worked out from the form's state. The fixture sets the sprite
 * index variables to their own numbers, so a test can recognise a picture by number in the record,
 * and puts these and other globals back afterwards. Draw empties the record, runs DrawHUD once and
 * returns a copy; that call also changes the form, such as the gauge and the closing countdown.
 * The last tests check the battle report's ranks and the sprites it adds to the overlay list.
 */
#include "shell/hud.h"

#include "player/lockonsystem.h"
#include "player/player.h"
#include "sprites/analognumber.h"
#include "sprites/simplesprite.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct tdraw {
    std::string what; // "S" sprite, "F" fill, "O" outline, "Q" quad, "QO" quad outline
    // The meaning depends on the kind. A sprite stores index, x, y, width and height; a fill or
    // outline stores its left, top, right and bottom edges; a quad stores its first and fourth
    // corners. Unused fields are 0.
    std::int32_t a, b, c, d, e;
    std::uint32_t colour;
    TPoint offset;
};

// Every picture is 10 x 10 but the digit 0 (4 x 7), the credit label (40 x 16), the face (20) and the
// over-kill caption (30); each draw notes the drawing offset it saw.
class thuddevice : public tframedevice {
public:
    void FillRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t colour) override {
        draws.push_back({"F", x1, y1, x2, y2, 0, colour, DrawOffset});
    }
    void DrawRectOutline(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                         std::uint32_t colour) override {
        draws.push_back({"O", x1, y1, x2, y2, 0, colour, DrawOffset});
    }
    void DrawSprite(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                    std::int32_t alpha) override {
        // The HUD is expected to draw its pictures fully opaque, so the alpha is checked here and
        // not recorded.
        EXPECT_EQ(alpha, 255);
        draws.push_back({"S", index, x, y, w, h, 0, DrawOffset});
    }
    void FillQuadGradient(std::span<const TPoint, 4> p, std::span<const std::uint32_t, 4> c) override {
        // A single colour is recorded for a quad, which is enough only while its four corners
        // share one.
        EXPECT_TRUE(c[0] == c[1] && c[1] == c[2] && c[2] == c[3]);
        draws.push_back({"Q", p[0].X, p[0].Y, p[3].X, p[3].Y, 0, c[0], DrawOffset});
    }
    void DrawQuadOutline(std::span<const TPoint, 4> p, std::uint32_t colour) override {
        draws.push_back({"QO", p[0].X, p[0].Y, p[3].X, p[3].Y, 0, colour, DrawOffset});
    }
    std::int32_t GetWidth(std::int32_t i) override {
        // The index variables are read at the time of the call, so they must be set before
        // anything is measured. The odd sizes make right-aligned and centred positions differ from
        // those of a 10 pixel picture.
        return i == Sprite171 ? 4 : i == Sprite182 ? 40 : i == Sprite191 ? 20 : i == Sprite190 ? 30 : 10;
    }
    std::int32_t GetHeight(std::int32_t i) override { return i == Sprite171 ? 7 : i == Sprite182 ? 16 : 10; }
    void SetViewport(tviewport v) override { viewports.push_back(v); }

    std::vector<tdraw> draws;
    std::vector<tviewport> viewports;
};

class thudform : public Tmainformframe {
public:
    thudform() {
        auto d = std::make_unique<thuddevice>();
        // The raw pointer is taken before ownership moves to the frame. It stays good for reading
        // the record as long as the form keeps this device.
        device = d.get();
        SetFrameDevice(std::move(d));
    }
    thuddevice* device;
};

class Hud : public ::testing::Test {
protected:
    void SetUp() override {
        CreateObjectLists();
        // Of the digit pictures only the first is set here, to 171. The others are reached by
        // counting up from it, so 3 is 174 and the percent sign is 181.
        for (auto [v, n] : std::initializer_list<std::pair<std::int32_t*, std::int32_t>>{
                 {&Sprite101, 101}, {&Sprite104, 104}, {&Sprite105, 105}, {&Sprite160, 160}, {&Sprite164, 164},
                 {&Sprite171, 171}, {&Sprite182, 182}, {&Sprite189, 189}, {&Sprite190, 190}, {&Sprite191, 191},
                 {&Sprite229, 229}, {&Sprite230, 230}, {&Sprite231, 231}, {&Sprite237, 237}, {&Sprite240, 240},
                 {&Sprite245, 245}, {&Sprite247, 247}, {&Sprite254, 254}, {&Sprite257, 257}, {&Sprite258, 258},
                 {&Sprite308, 308}, {&Sprite224, 224}, {&Sprite225, 225}, {&Sprite226, 226}, {&Sprite227, 227}}) {
            // The old value is saved before it is overwritten, because the index variables are
            // globals shared with other tests.
            saved.push_back({v, *v});
            *v = n;
        }
        savedBottom = BottomLineY;
        savedFieldWidth = FieldWidth;
        FieldWidth = 360;
        BottomLineY = 456;
        form = std::make_unique<thudform>();
        // The form only borrows this object. TearDown destroys the form first, and lockOn is also
        // declared ahead of it, so the pointer does not outlive its target.
        form->LockOn = &lockOn;
        form->Scene = 2;
        form->BlinkAlpha = 1.0f;
        form->ShotAmmo = 512;
        form->RayAmmo = 64;
        form->Gauge = 1500;
        // A non-zero offset makes it visible whether DrawHUD sets the offset to zero while drawing
        // and restores it at the end.
        DrawOffset = TPoint{140, 0};
        Level = 0;
        LastHitSerial = 0;
    }
    void TearDown() override {
        form.reset();
        FreeObjectLists();
        for (auto [v, n] : saved) *v = n;
        BottomLineY = savedBottom;
        FieldWidth = savedFieldWidth;
        DrawOffset = TPoint{0, 0};
        Level = 0;
        LastHitSerial = 0;
    }
    std::vector<tdraw> Draw() {
        form->device->draws.clear();
        form->device->viewports.clear();
        DrawHUD(*form);
        return form->device->draws;
    }
    static std::vector<tdraw> Sprites(const std::vector<tdraw>& d, std::int32_t index) {
        std::vector<tdraw> out;
        for (const tdraw& x : d)
            if (x.what == "S" && x.a == index) out.push_back(x);
        return out;
    }
    static bool Has(const std::vector<tdraw>& d, std::int32_t index) { return !Sprites(d, index).empty(); }
    // A bar is found by its left and bottom edges because those stay fixed while its length
    // follows the value. The result points into the vector passed in and is lost once that vector
    // is assigned again.
    static const tdraw* Fill(const std::vector<tdraw>& d, std::int32_t x1, std::int32_t y2) {
        for (const tdraw& x : d)
            if (x.what == "F" && x.a == x1 && x.d == y2) return &x;
        return nullptr;
    }
    // The digits drawn on row y, as text, and the x of the first.
    static std::pair<std::string, std::int32_t> Text(const std::vector<tdraw>& d, std::int32_t y) {
        std::string s;
        std::int32_t first = -1;
        for (const tdraw& x : d) {
            if (x.what != "S" || x.c != y || x.a < 171 || x.a > 181) continue;
            if (first < 0) first = x.b;
            s += x.a == 181 ? '%' : static_cast<char>('0' + x.a - 171);
        }
        return {s, first};
    }
    tplayer* AddShip() { return PlayerList->Add(Make<tplayer>(false, false, false)); }

    std::vector<std::pair<std::int32_t*, std::int32_t>> saved;
    std::int32_t savedBottom = 0;
    std::int32_t savedFieldWidth = 0;
    tlockonsystem lockOn;
    std::unique_ptr<thudform> form;
};

TEST_F(Hud, DrawsInScreenPixelsAndPutsTheOffsetAndViewportBack) {
    // The three paths are the normal HUD, the closing picture and the loading picture. The last
    // two can leave early, and they must still restore the offset and the viewport.
    for (int path = 0; path < 3; ++path) {
        SCOPED_TRACE(path);
        form->ClosingCountdown = path == 1 ? 5 : 0;
        form->ResetPending = path == 2 ? 1 : 0;
        const auto draws = Draw();
        ASSERT_FALSE(draws.empty());
        for (const tdraw& d : draws) EXPECT_TRUE(d.offset.X == 0 && d.offset.Y == 0) << d.what << d.a;
        EXPECT_EQ(DrawOffset.X, 140);
        EXPECT_EQ(form->device->viewports,
                  (std::vector<tframedevice::tviewport>{tframedevice::tviewport::Screen, tframedevice::tviewport::Play}));
    }
}

TEST_F(Hud, DrawNumberEndsAtXWithAFivePixelPitch) {
    DrawOffset = TPoint{7, 3};
    // Three characters of 5 pixels take up 15, so the first starts at 100 - 15 = 85 and the others
    // at 90 and 95. Called directly, the function keeps the current offset, unlike the whole HUD.
    DrawNumber(*form, "2x%", 100, 50);
    const auto& d = form->device->draws;
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].a, 173); // '2'
    EXPECT_EQ(d[1].a, 171); // not a digit: 0
    EXPECT_EQ(d[2].a, 181); // percent
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d[static_cast<std::size_t>(i)].b, 85 + 5 * i);
    EXPECT_EQ(d[0].d, 4); // at the size of the digit 0
    EXPECT_EQ(d[0].e, 7);
    EXPECT_EQ(d[2].d, -1); // the percent sign at its own size
    EXPECT_EQ(d[0].offset.X, 7); // through the current offset
    EXPECT_EQ(DrawOffset.X, 7);
}

TEST_F(Hud, TheCreditDigitAndTheBlackOuts) {
    struct tcase {
        std::int32_t closing;
        std::uint8_t reset;
        bool closingPicture, loadingPicture, hud;
    };
    // A countdown of 3 shows the closing picture alone and drops to 2. A countdown of 1 reaches 0
    // in this frame, so the black field, the closing picture and the HUD are drawn together.
    const tcase cases[] = {{0, 0, false, false, true}, {3, 0, true, false, false}, {1, 0, true, false, true},
                           {0, 1, false, true, false}};
    for (const tcase& c : cases) {
        SCOPED_TRACE(std::to_string(c.closing) + " " + std::to_string(c.reset));
        form->ClosingCountdown = c.closing;
        form->ResetPending = c.reset;
        form->Credits = 3;
        // If the HUD runs, the bonus takes 3004 to 3009 and the cap brings it back to 3000. An
        // unchanged 3004 therefore shows that neither step was reached.
        form->Gauge = 3004;
        form->FreeGauge = 1;
        const auto d = Draw();
        EXPECT_EQ(Sprites(d, 182).size(), 1u);
        const auto credit = Sprites(d, 174);
        ASSERT_EQ(credit.size(), 1u);
        EXPECT_EQ(credit[0].b, 76);        // w(#182) + 36
        EXPECT_EQ(credit[0].c, 480 - 7 - 12); // the digits' height
        EXPECT_EQ(Has(d, 308), c.closingPicture);
        EXPECT_EQ(Has(d, 160), c.loadingPicture);
        EXPECT_EQ(Fill(d, 140, 480) != nullptr, c.closingPicture || c.loadingPicture);
        EXPECT_EQ(Has(d, 101), c.hud);
        EXPECT_EQ(Has(d, 247), c.hud);
        EXPECT_EQ(form->ClosingCountdown, c.closing > 0 ? c.closing - 1 : 0);
        EXPECT_EQ(form->Gauge, c.hud ? 3000 : 3004); // neither bonus nor cap while blacked out
        if (!c.hud) {
            EXPECT_EQ(d.size(), 4u); // black field, picture, credit label, digit
        }
    }
}

TEST_F(Hud, GaugeBonusCapAndLevelPicture) {
    struct tcase {
        std::int32_t gauge, freeGauge, freeze, after, picture;
    };
    // The bonus is 5 a frame and is held back during a freeze, but the cap is not: 3004 becomes
    // 3000 even when frozen. The picture is chosen after the bonus, so 995 grows to 1000 and
    // already shows 229.
    const tcase cases[] = {{999, 0, 0, 999, -1},     {1000, 0, 0, 1000, 229}, {2999, 0, 0, 2999, 230},
                           {3000, 0, 0, 3000, 231},  {2000, 1, 0, 2005, 230}, {2000, 1, 3, 2000, 230},
                           {3004, 1, 0, 3000, 231},  {3004, 1, 3, 3000, 231}, {995, 1, 0, 1000, 229}};
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.gauge);
        form->Gauge = c.gauge;
        form->FreeGauge = c.freeGauge;
        form->Freeze = c.freeze;
        const auto d = Draw();
        EXPECT_EQ(form->Gauge, c.after);
        for (std::int32_t p : {229, 230, 231}) EXPECT_EQ(Has(d, p), p == c.picture) << p;
        if (c.picture > 0) {
            EXPECT_EQ(Sprites(d, c.picture)[0].b, 113);
            EXPECT_EQ(Sprites(d, c.picture)[0].c, 232);
        }
        const tdraw* bar = Fill(d, 8, 240);
        ASSERT_NE(bar, nullptr);
        // The full bar is 95 pixels long. A gauge of 999 gives 31.6, rounded to 32, so the right
        // edge is at 40. The ratio is narrowed to float before the multiplication, which can
        // decide a value close to a half.
        EXPECT_EQ(bar->c, 8 + static_cast<std::int32_t>(Round(95.0L * static_cast<float>(c.after / 3000.0L))));
    }
}

TEST_F(Hud, TheTargetBar) {
    // Another enemy stands first in the list, so a lookup that took the first entry instead of
    // matching the serial would fail.
    Enemies->Add(Make<tsprite>())->Serial = 76;
    auto* enemy = Enemies->Add(Make<tsprite>());
    enemy->Serial = 77;
    LastHitSerial = 77;
    enemy->HitPoints = 50;
    enemy->MaxHitPoints = 200;
    auto d = Draw();
    const tdraw* bar = Fill(d, 624, 380);
    ASSERT_NE(bar, nullptr);
    // The bar grows upwards from y 380. At 50 of 200 points it is 86 pixels high, a quarter of the
    // full 344.
    EXPECT_EQ(bar->b, 380 - 86);
    // The colour moves from red to green as the points rise. A quarter of 255 rounds to 64, which
    // is taken from red and added to green, giving 0x77BF4000.
    EXPECT_EQ(bar->colour, 0x77FF0000u - (64u << 16) + (64u << 8));
    EXPECT_EQ(Text(d, 38), (std::pair<std::string, std::int32_t>{"25%", 605}));
    EXPECT_EQ(form->TargetHP, 50);
    EXPECT_EQ(form->TargetMaxHP, 200);

    // Negative points count as 0, and a maximum of 0 must not be divided by. Both end as 0% and a
    // bar whose top and bottom are at 380.
    enemy->HitPoints = -5;
    enemy->MaxHitPoints = 0; // no maximum: an empty bar
    d = Draw();
    EXPECT_EQ(form->TargetHP, 0);
    EXPECT_EQ(Text(d, 38).first, "0%");
    EXPECT_EQ(Fill(d, 624, 380)->b, 380);

    enemy->State = tsprite::Dying;
    // The caption replaces the bar and blinks in steps of ten frames: 0 to 9 shown, 10 to 19
    // hidden, 20 shown again. It is 30 wide, so x 594 makes it end at 624, the bar's left edge.
    for (std::int32_t frame : {0, 9, 10, 20}) {
        form->FrameCount = frame;
        d = Draw();
        EXPECT_EQ(Fill(d, 624, 380), nullptr);
        EXPECT_EQ(Has(d, 190), (frame / 10) % 2 == 0) << frame;
        if (Has(d, 190)) {
            EXPECT_EQ(Sprites(d, 190)[0].b, 594);
        }
    }

    LastHitSerial = 78; // gone from the list
    d = Draw();
    for (const tdraw& x : d) EXPECT_FALSE(x.what == "O" && x.a == 624);
}

TEST_F(Hud, UnitNumberFacesAndLockSlots) {
    for (std::int32_t lives : {2, 1, 0, -1}) {
        SCOPED_TRACE(lives);
        form->Lives = lives;
        // A target of -1 marks a free slot. Slot 2 is taken in one case only and is written in
        // every pass, so the lock does not carry over to the next.
        lockOn.Slots[2].Target = lives == 1 ? 33 : -1;
        const auto d = Draw();
        // The unit number is the lives plus 25, so 2 lives show 27 and -1 shows 24. Other digits
        // share this row, hence the cut to two characters.
        EXPECT_EQ(Text(d, 16).first.substr(0, 2), std::to_string(lives + 25));
        std::vector<std::int32_t> faces;
        for (const tdraw& x : d)
            if (x.what == "S" && (x.a == 191 || x.a == 254)) {
                faces.push_back(x.a);
                EXPECT_EQ(x.c, 268);
                // The faces stand 20 apart whichever picture is used, although picture 254 is only
                // 10 wide on this device. Three are drawn whatever the lives: 0 lives light the
                // first, and -1 lights none.
                EXPECT_EQ(x.b, 8 + 20 * static_cast<std::int32_t>(faces.size() - 1));
            }
        ASSERT_EQ(faces.size(), 3u);
        for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(faces[static_cast<std::size_t>(i)], i <= lives ? 191 : 254);
        std::vector<tdraw> quads;
        for (const tdraw& x : d)
            if (x.what == "Q") quads.push_back(x);
        ASSERT_EQ(quads.size(), 8u);
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(quads[i].b, 312 + 12 * static_cast<std::int32_t>(i));
            // A taken slot has its green lowered from FF to 77, while the alpha stays the same.
            EXPECT_EQ(quads[i].colour, lives == 1 && i == 2 ? 0x77007700u : 0x7700FF00u);
        }
    }
}

TEST_F(Hud, WeaponBarsAndBladeOnly) {
    tplayer* ship = AddShip();
    ship->PowerTimer = 0;
    // With no power running the bar shows the blade gauge: 60 gives half of 95, 47.5, rounded to
    // 48. The colour is halfway too, with 128 taken from red and added to green.
    ship->BladeGauge = 60;
    form->ShotAmmo = 256;
    form->RayAmmo = 7;
    auto d = Draw();
    const tdraw* blade = Fill(d, 38, 82);
    ASSERT_NE(blade, nullptr);
    EXPECT_EQ(blade->c, 38 + 48); // Round(47.5)
    EXPECT_EQ(blade->colour, (119u << 24) + 0xFF0000u - (128u << 16) + (128u << 8));
    ASSERT_NE(Fill(d, 38, 102), nullptr);
    EXPECT_EQ(Text(d, 95), (std::pair<std::string, std::int32_t>{"256", 138}));
    // The ray count is padded to two digits, so 7 is drawn as 07.
    EXPECT_EQ(Text(d, 115).first, "07");

    // While the power timer runs it takes over the bar from the gauge: 30 of 120 is a quarter of
    // 95, or 24 after rounding. The colour is then plain red whatever the length.
    ship->PowerTimer = 30;
    ship->PowerTime = 120;
    d = Draw();
    EXPECT_EQ(Fill(d, 38, 82)->colour, (119u << 24) + 0xFF0000u);
    EXPECT_EQ(Fill(d, 38, 82)->c, 38 + 24); // Round(23.75)

    // In this mode the two ammunition bars and the number go, while the blade bar keeps its place.
    form->BladeOnly = 1;
    d = Draw();
    EXPECT_NE(Fill(d, 38, 82), nullptr);
    EXPECT_EQ(Fill(d, 38, 102), nullptr);
    EXPECT_EQ(Fill(d, 38, 122), nullptr);
    EXPECT_TRUE(Text(d, 95).first.empty());
    EXPECT_TRUE(Has(d, 189));
    EXPECT_EQ(Sprites(d, 189)[0].c, 480 - 10 - 10 - 24);
}

TEST_F(Hud, LabelsByScene) {
    struct tcase {
        std::int32_t scene, credits, frame;
        std::uint8_t replaying;
        bool panel, replay, title, prompt;
    };
    // The title appears in scenes -2 and -1 only without credits, and the prompt blinks with the
    // frame count: shown at 0, hidden at 45. The replay flag has no effect in scene -3, where the
    // side panel is missing as well.
    const tcase cases[] = {{-2, 0, 0, 1, true, true, true, true},   {-1, 0, 45, 0, true, false, true, false},
                           {-1, 1, 0, 0, true, false, false, false}, {8, 0, 0, 1, true, true, false, false},
                           {-3, 0, 0, 1, false, false, false, false}, {-5, 0, 0, 0, false, false, false, false}};
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.scene);
        form->Scene = c.scene;
        form->Credits = c.credits;
        form->FrameCount = c.frame;
        form->Replaying = c.replaying;
        const auto d = Draw();
        EXPECT_EQ(Has(d, 101), c.panel);
        EXPECT_EQ(Has(d, 164), c.replay);
        if (c.replay) {
            EXPECT_EQ(Sprites(d, 164)[0].b, 642 - 10 - 24);
        }
        EXPECT_EQ(Has(d, 105), c.title);
        EXPECT_EQ(Has(d, 104), c.prompt);
        EXPECT_TRUE(Has(d, 247));
        EXPECT_TRUE(Has(d, 240));
    }
    // The level picks its own picture: 0 shows 240, 1 shows 245, and 2 shows neither.
    Level = 1;
    EXPECT_TRUE(Has(Draw(), 245));
    Level = 2;
    const auto d = Draw();
    EXPECT_FALSE(Has(d, 240) || Has(d, 245));
}

TEST_F(Hud, BattleReportRanks) {
    struct tcase {
        std::int32_t scene, score;
        const char* rank;
    };
    // A bound belongs to the higher rank: in scene 2, 699999 is still D and 700000 is C. Scene 8
    // has its own, higher bounds, and scenes 9 and 10 give an empty rank whatever the score.
    const tcase cases[] = {{2, 0, "D"},        {2, 699999, "D"},  {2, 700000, "C"},   {2, 750000, "B"},
                           {2, 812345, "A"},   {2, 849999, "A"},  {2, 850000, "S"},   {8, 1699999, "D"},
                           {8, 1700000, "C"},  {8, 1900000, "B"}, {8, 2100000, "A"},  {8, 2299999, "A"},
                           {8, 2300000, "S"},  {9, 9999999, ""},  {10, 850000, ""}};
    for (const tcase& c : cases) EXPECT_EQ(BattleReportRank(c.scene, c.score), c.rank) << c.scene << " " << c.score;
}

TEST_F(Hud, BattleReportItems) {
    form->Scene = 2;
    form->Score = 812345;
    form->Lives = 1;
    ShowBattleReport(*form, 420);
    ASSERT_EQ(Overlay->Count(), 7);
    const std::int32_t ys[] = {160, 210, 236, 260, 286, 310, 336};
    for (std::int32_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        tsprite* s = Overlay->Items(i);
        EXPECT_EQ(s->StartDelay, 420 + 60 * i);
        EXPECT_EQ(s->RoundY(), ys[i]);
        EXPECT_EQ(s->LifeLimit, -1);
    }
    const auto* title = dynamic_cast<tsimplesprite*>(Overlay->Items(0));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Sprite, 224);
    EXPECT_EQ(title->Sound, "battlereporttitle");
    EXPECT_EQ(title->RoundX(), 175); // (360 - 10) div 2
    const auto* bonus = dynamic_cast<tanalognumber*>(Overlay->Items(2));
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->Text, "153600");
    // The position fits a right end of text centred on x 180 at 5 pixels a character: six digits
    // take 30, so 180 + 15 = 195. For the single rank letter, half of 5 is cut to 2, giving 182.
    EXPECT_EQ(bonus->RoundX(), 195);
    EXPECT_EQ(bonus->Sound, "battlereport");
    EXPECT_EQ(dynamic_cast<tanalognumber*>(Overlay->Items(4))->Text, "812345");
    const auto* letter = dynamic_cast<tanalognumber*>(Overlay->Items(6));
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->Text, "A");
    EXPECT_EQ(letter->RoundX(), 182);
}

} // namespace
