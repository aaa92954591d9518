/*
 * Checks how the chapter menu draws itself and reacts to input, with no real screen. A recording
 * device turns draws into lines of text and a recording form notes requested starters and
 * incrementers, so the tests can compare whole lists. Frame sends one stick position and a set of
 * held buttons through HandleChapterMenu and returns the sounds that started, while Draw runs
 * DrawChapterMenu and returns the recorded lines. Both share the form, menu, Level and sprite
 * lists built in SetUp. Frame keeps its stick as the previous one, so a second push the same way
 * needs a centred Frame in between.
 */
#include "shell/chaptermenu.h"

#include "platform/win32/forms.h"
#include "shell/resetstarter.h"
#include "shell/selector.h"
#include "sound_input/kinvoex.h"
#include "sound_input/sonveldriver.h"
#include "sprites/ff.h"
#include "sprites/noise.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "tests/sound_input/soundkit.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Every draw of the menu as one line.
class tmenudevice : public tframedevice {
public:
    // The colour comes out as eight hex digits with the alpha first, so 0x33007700 reads
    // #33007700. Four numbers of up to 11 characters, the separators, the colour and the end mark
    // take 58 bytes at most, so the buffer of 80 never cuts the text.
    static std::string Rect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t c) {
        char b[80];
        std::snprintf(b, sizeof b, "%d,%d-%d,%d #%08X", x1, y1, x2, y2, c);
        return b;
    }
    void FillRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t c) override {
        draws.push_back("Fill " + Rect(x1, y1, x2, y2, c));
    }
    void DrawRectOutline(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                         std::uint32_t c) override {
        draws.push_back("Outline " + Rect(x1, y1, x2, y2, c));
    }
    // Size and alpha enter the text only when they differ from -1, -1 and 255. A short line such
    // as "Sprite 1290 80,180" therefore also proves natural size and full alpha.
    void DrawSprite(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                    std::int32_t alpha) override {
        draws.push_back("Sprite " + std::to_string(index) + " " + std::to_string(x) + "," + std::to_string(y) +
                        (w == -1 && h == -1 && alpha == 255 ? "" : " not at natural size"));
    }
    void DrawSpriteNoKey(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::uint8_t) override {
        draws.push_back("NoKey");
    }
    // The map's index operator adds a missing entry, so a sprite without a listed size measures 0
    // by 0 instead of failing.
    std::int32_t GetWidth(std::int32_t index) override { return sizes[index].first; }
    std::int32_t GetHeight(std::int32_t index) override { return sizes[index].second; }

    std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>> sizes;
    std::vector<std::string> draws;
};

class tmenuform : public Tmainformframe {
public:
    tmenuform() {
        auto d = std::make_unique<tmenudevice>();
        // The raw pointer is taken before ownership moves to the form; it stays good only as long
        // as the form keeps this device.
        device = d.get();
        SetFrameDevice(std::move(d));
    }
    // Requests are recorded instead of creating sprites, and HasResetStarter answers from the same
    // vector. A recorded request thus stays pending until the test clears it, and a test can fake
    // one by pushing any string.
    void AddResetStarter(std::int32_t delay, std::int32_t scene, bool playback) override {
        starters.push_back(std::to_string(delay) + " " + std::to_string(scene) + (playback ? " playback" : " live"));
    }
    bool HasResetStarter() override { return !starters.empty(); }
    void AddSceneIncrementer(std::int32_t startDelay) override { incrementers.push_back(startDelay); }
    bool HasSceneIncrementer() override { return !incrementers.empty(); }

    tmenudevice* device;
    std::vector<std::string> starters;
    std::vector<std::int32_t> incrementers;
};

class ChapterMenu : public soundkit::SonvelFixture {
protected:
    void SetUp() override {
        platform::Application().Initialize();
        SonvelFixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // driver would be built on a sonvel that may not be there.
        if (HasFatalFailure()) return;
        driver = std::make_unique<tsonveldriver>(sonvel.get());
        // Ten seconds of sound, so that whatever a frame starts is still playing when Frame asks
        // for the channel status right afterwards.
        const auto wave = soundkit::Constant(rate * 10, 1000, rate);
        for (const char* key : {"whitenoise", "selectormove", "select"})
            ASSERT_TRUE(driver->AddSound(wave.data(), static_cast<std::int32_t>(wave.size()), key));
        SoundDriver = driver.get();

        CreateObjectLists();
        Sprite184 = 1184;
        Sprite255 = 1255;
        Sprite256 = 1256;
        Sprite290 = 1290;
        Sprite291 = 1291;
        Sprite292 = 1292;
        Sprite293 = 1293;
        kinvo = std::make_unique<TKinvoEx>(nullptr);
        form = std::make_unique<tmenuform>();
        mainform = form.get();
        form->kinvo = kinvo.get();
        form->Scene = -4;
        form->Buttons = {0, 1, 2, 8, 9, 3, 4, 5, 6, 10, 11, 12};
        // The flag says whether the cursor may stop on the entry, and the last number is the value
        // handed to a starter. Value and position differ: Chapter 8 is entry 4. The Next call
        // below leaves the cursor on entry 1, value 2.
        menu.Add("Operation VALMORINE", false, 0);
        menu.Add("Chapter 2", true, 2);
        menu.Add("Chapter 4", false, 4);
        menu.Add("Chapter 6", false, 6);
        menu.Add("Chapter 8", true, 8);
        menu.Add("Chapter 9", true, 9);
        menu.Add("Chapter 00", true, 10);
        menu.Next();
        form->ChapterMenu = &menu;
        // The widths 151 and 201 are odd on purpose for the centring test, where half a pixel has
        // to be dropped.
        form->device->sizes = {{1290, {200, 300}}, {1291, {151, 250}}, {1255, {300, 32}}, {1256, {201, 31}}};
        Level = 0;
    }
    void TearDown() override {
        // The globals mainform and SoundDriver are cleared before the objects behind them are
        // destroyed, so neither is left dangling. The driver goes before the base TearDown because
        // it was built on that fixture's sonvel.
        FreeObjectLists();
        mainform = nullptr;
        form.reset();
        kinvo.reset();
        SoundDriver = nullptr;
        driver.reset();
        Level = 0;
        SonvelFixture::TearDown();
    }

    // One menu frame with this stick and these buttons held; the stick pair becomes the previous one
    // as at the end of a frame. Returns the sounds started in the frame, in channel order.
    std::vector<std::string> Frame(std::int32_t x, std::int32_t y, std::initializer_list<int> buttons = {}) {
        // Stops what earlier frames started; otherwise the ten-second sounds would be reported
        // again as started in this frame.
        for (int c = 0; c < driver->EffectChannelCount(); ++c)
            if (TSonvelChannel* ch = sonvel->GetChannel(c)) ch->Stop();
        kinvo->JoyState.lX = x * 1000;
        kinvo->JoyState.lY = y * 1000;
        for (auto& b : kinvo->JoyState.rgbButtons) b = 0;
        // 0x80 is the high bit that DirectInput sets in a button byte while the button is down.
        for (int b : buttons) kinvo->JoyState.rgbButtons[b] = 0x80;
        tstickpair stick;
        HandleChapterMenu(*form, stick);
        // These two checks run on each call, so they also demand that the stick is read in frames
        // where a pending start or confirmation blocks the menu.
        EXPECT_EQ(stick.X, x);
        EXPECT_EQ(stick.Y, y);
        form->PrevStickX = static_cast<float>(stick.X);
        form->PrevStickY = static_cast<float>(stick.Y);
        std::vector<std::string> played;
        for (int c = 0; c < driver->EffectChannelCount(); ++c)
            if (TSonvelChannel* ch = sonvel->GetChannel(c))
                if (ch->GetStatus() & platform::DSBSTATUS_PLAYING) played.push_back(driver->ChannelKey(c));
        return played;
    }
    std::vector<std::string> Draw() {
        form->device->draws.clear();
        DrawChapterMenu(*form);
        return form->device->draws;
    }
    template <class T>
    std::vector<T*> All(tspritelist& list) {
        // The list keeps ownership; the returned pointers hold only until the list drops the
        // sprites.
        std::vector<T*> out;
        for (std::int32_t i = 0; i < list.Count(); ++i)
            if (auto* t = dynamic_cast<T*>(list.Items(i))) out.push_back(t);
        return out;
    }

    std::unique_ptr<tsonveldriver> driver;
    std::unique_ptr<TKinvoEx> kinvo;
    std::unique_ptr<tmenuform> form;
    tselector menu;
};

using Sounds = std::vector<std::string>;

} // namespace

// ---- drawing ----

TEST_F(ChapterMenu, PhaseZeroDrawsThePilotAndTheModeTitleCentred) {
    // x is half of what the width leaves of 360, and y puts the pilot's lower edge at 480: (360 -
    // 200) / 2 = 80 and 480 - 300 = 180. With odd widths the half is cut off: (360 - 151) / 2
    // gives 104 and (360 - 201) / 2 gives 79.
    EXPECT_EQ(Draw(), (std::vector<std::string>{"Sprite 1290 80,180", "Sprite 1255 30,40"}));
    form->AssistMode = 1;
    EXPECT_EQ(Draw(), (std::vector<std::string>{"Sprite 1291 104,230", "Sprite 1256 79,40"}));
}

TEST_F(ChapterMenu, TheTitleFlickersWhileAConfirmationRuns) {
    form->MenuConfirm = 1;
    // The title shows when the frame count divides by 5. The remainder of a negative count is zero
    // or negative in C++, so -5 shows it and -3 does not. The pilot is drawn either way, hence 2
    // lines or 1.
    for (std::int32_t frame : {0, 5, 10, -5, 1, 4, 7, -3}) {
        form->FrameCount = frame;
        const bool shown = frame % 5 == 0;
        EXPECT_EQ(Draw().size(), shown ? 2u : 1u) << frame;
    }
}

TEST_F(ChapterMenu, PhaseOneDrawsTheBoxTheListTheCursorAndTheLevel) {
    form->Phase = 1;
    form->BlinkAlpha = 0.5f; // 59.5 rounds to 60
    // The blinking alpha is 0x77, or 119, times BlinkAlpha: 119 * 0.5 = 59.5, rounded to 60 =
    // 0x3C. It applies to the cursor and level fills, while the large box keeps 0x33 and the
    // outlines stay opaque.
    EXPECT_EQ(Draw(), (std::vector<std::string>{
                          "Sprite 1290 80,180",
                          "Sprite 1255 30,40",
                          "Fill 200,172-352,456 #33007700",
                          "Outline 200,172-352,456 #FF00FF00",
                          "Sprite 1184 212,182",
                          "Fill 211,293-342,305 #3C007700",
                          "Outline 211,293-342,305 #FF00FF00",
                          "Fill 210,196-247,208 #3C007700",
                          "Outline 210,196-247,208 #FF00FF00",
                      }));
}

TEST_F(ChapterMenu, TheCursorRowAndTheLevelBoxFollowTheirValues) {
    form->Phase = 1;
    form->BlinkAlpha = 1.0f;
    struct Case {
        std::int32_t cursor, level;
        std::vector<std::string> tail; // after the list picture
    };
    // Rows are 16 pixels apart from entry 1 on, so y is 277 + 16 * cursor: entry 4 gives 341 and
    // entry 6 gives 373. Entry 0 stands apart at 245, not 277. The level box moves 40 pixels from
    // level 0 to 1, and levels 2 and -1 draw none.
    const Case cases[] = {
        {0, 1, {"Fill 211,245-342,257 #77007700", "Outline 211,245-342,257 #FF00FF00",
                "Fill 250,196-287,208 #77007700", "Outline 250,196-287,208 #FF00FF00"}},
        {4, 0, {"Fill 211,341-342,353 #77007700", "Outline 211,341-342,353 #FF00FF00",
                "Fill 210,196-247,208 #77007700", "Outline 210,196-247,208 #FF00FF00"}},
        {6, 2, {"Fill 211,373-342,385 #77007700", "Outline 211,373-342,385 #FF00FF00"}},
        {5, -1, {"Fill 211,357-342,369 #77007700", "Outline 211,357-342,369 #FF00FF00"}},
    };
    for (const Case& c : cases) {
        menu.Cursor = c.cursor;
        Level = c.level;
        const std::vector<std::string> draws = Draw();
        // The first five draws are the pilot, title, box fill, box outline and list picture. The
        // size is asserted first so that begin() + 5 cannot run past the end.
        ASSERT_EQ(draws.size(), 5 + c.tail.size()) << c.cursor;
        EXPECT_EQ(std::vector<std::string>(draws.begin() + 5, draws.end()), c.tail) << c.cursor;
    }
}

TEST_F(ChapterMenu, DuringAConfirmationTheCursorBlinksButTheLevelStays) {
    form->Phase = 1;
    form->BlinkAlpha = 0.25f; // 29.75 rounds to 30
    form->MenuConfirm = 1;
    form->FrameCount = 3;
    EXPECT_EQ(Draw(), (std::vector<std::string>{
                          "Sprite 1290 80,180",
                          "Fill 200,172-352,456 #33007700",
                          "Outline 200,172-352,456 #FF00FF00",
                          "Sprite 1184 212,182",
                          "Fill 210,196-247,208 #1E007700",
                          "Outline 210,196-247,208 #FF00FF00",
                      }));
    // 15 divides by 5, so the title and the two cursor draws are back: 6 + 3 = 9.
    form->FrameCount = 15;
    EXPECT_EQ(Draw().size(), 9u);
}

TEST_F(ChapterMenu, NothingIsDrawnOrHandledOutsideTheMenu) {
    form->Scene = -3;
    EXPECT_TRUE(Draw().empty());
    kinvo->JoyState.lY = 1000;
    kinvo->JoyState.rgbButtons[0] = 0x80;
    tstickpair stick;
    // Called directly instead of through Frame, which would expect the stick to be filled in;
    // outside the menu it has to stay at 0.
    HandleChapterMenu(*form, stick);
    EXPECT_EQ(stick.Y, 0);
    EXPECT_EQ(form->AssistMode, 0);
    EXPECT_EQ(form->MenuConfirm, 0);
    EXPECT_TRUE(form->incrementers.empty());
}

// ---- phase 0 ----

TEST_F(ChapterMenu, UpWithTheAssistModeOffDoesNothing) {
    form->CameraTarget.AngleX = 0.25f;
    EXPECT_TRUE(Frame(0, -1).empty());
    EXPECT_EQ(form->AssistMode, 0);
    EXPECT_EQ(form->CameraTarget.AngleX, 0.25f);
    EXPECT_EQ(Effects->Count(), 0);
    EXPECT_EQ(Overlay->Count(), 0);
}

TEST_F(ChapterMenu, DownSwitchesToTheAssistModeAndReplacesThePanel) {
    Overlay->Add(Make<tff>(8, 200, 128, 256, TFloatPoint{0, 0}, 60, Sprite292));
    // Serves only as an address to compare with later. The switch takes this panel out of the
    // list, so it must not be dereferenced afterwards.
    tff* old = All<tff>(*Overlay).front();
    form->CameraTarget.AngleX = 0.25f;
    EXPECT_EQ(Frame(0, 1), (Sounds{"whitenoise", "selectormove"}));
    EXPECT_EQ(form->AssistMode, 1);
    // In phase 0 the switch moves the target itself by 1: 0.25 - 1 = -0.75 here, and the way back
    // adds 1 and returns to 0.25.
    EXPECT_EQ(form->CameraTarget.AngleX, -0.75f);
    const auto noises = All<tnoise>(*Effects);
    ASSERT_EQ(noises.size(), 1u);
    EXPECT_EQ(noises[0]->DieTime, 20);
    EXPECT_EQ(noises[0]->StartDelay, 0);
    const auto panels = All<tff>(*Overlay);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_NE(panels[0], old);
    EXPECT_EQ(panels[0]->Sprite, Sprite293);
    EXPECT_EQ(panels[0]->X, 8.0f);
    EXPECT_EQ(panels[0]->Y, 200.0f);
    EXPECT_EQ(panels[0]->Width, 128);
    EXPECT_EQ(panels[0]->Height, 256);
    EXPECT_EQ(panels[0]->DieTime, 60);
    EXPECT_EQ(panels[0]->StartDelay, 30);
    EXPECT_EQ(panels[0]->Style, 3);

    // Held: nothing more. Down again with the mode on: nothing. Up after a release: back to manual.
    EXPECT_TRUE(Frame(0, 1).empty());
    EXPECT_TRUE(Frame(0, 0).empty());
    EXPECT_TRUE(Frame(0, 1).empty());
    EXPECT_EQ(form->AssistMode, 1);
    // Centres the stick so that the following up counts as a new push.
    Frame(0, 0);
    EXPECT_EQ(Frame(0, -1), (Sounds{"whitenoise", "selectormove"}));
    EXPECT_EQ(form->AssistMode, 0);
    EXPECT_EQ(form->CameraTarget.AngleX, 0.25f);
    ASSERT_EQ(All<tff>(*Overlay).size(), 1u);
    EXPECT_EQ(All<tff>(*Overlay).front()->Sprite, Sprite292);
}

TEST_F(ChapterMenu, HoldingShotInPhaseZeroConfirmsOnce) {
    EXPECT_EQ(Frame(0, 0, {0}), (Sounds{"select"}));
    EXPECT_EQ(form->MenuConfirm, 1);
    EXPECT_EQ(form->incrementers, (std::vector<std::int32_t>{90}));
    const auto noises = All<tnoise>(*Effects);
    ASSERT_EQ(noises.size(), 1u);
    // The noise's delay and duration add up to the incrementer's delay: 60 + 30 = 90. In phase 1
    // the split is 59 + 31, with the same sum.
    EXPECT_EQ(noises[0]->DieTime, 30);
    EXPECT_EQ(noises[0]->StartDelay, 60);
    // The stick alternates between centre and down, so half of these frames bring a fresh push
    // that would switch the mode if no confirmation were pending.
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(Frame(0, i % 2, {0}).empty());
    EXPECT_EQ(form->incrementers.size(), 1u);
    EXPECT_EQ(form->AssistMode, 0) << "the pending confirmation blocks the mode switch";
    EXPECT_EQ(All<tnoise>(*Effects).size(), 1u);
}

TEST_F(ChapterMenu, TheBladeButtonSetsBladeOnlyInEveryMenuFrame) {
    Frame(0, 0, {1});
    EXPECT_EQ(form->BladeOnly, 1);
    Frame(0, 0, {0}); // the confirmation follows; blade-only still follows the button
    EXPECT_EQ(form->BladeOnly, 0);
    Frame(0, 0, {1, 0});
    EXPECT_EQ(form->BladeOnly, 1);
    form->Phase = 1;
    // Makes HasResetStarter report a pending start, to show that blade-only goes on following the
    // button even then.
    form->starters.push_back("pending");
    Frame(0, 0, {1});
    EXPECT_EQ(form->BladeOnly, 1);
    Frame(0, 0);
    EXPECT_EQ(form->BladeOnly, 0);
}

// ---- phase 1 ----

TEST_F(ChapterMenu, DownWalksTheEnabledChaptersAndWrapsOneStepPerPush) {
    form->Phase = 1;
    form->Camera.AngleX = 0.125f;
    // From value 2 the walk skips the disabled 4 and 6, and after 10 it passes the disabled entry
    // 0 on its way back to 2.
    const std::int32_t values[] = {8, 9, 10, 2, 8};
    for (std::int32_t v : values) {
        EXPECT_EQ(Frame(0, 1), (Sounds{"selectormove"}));
        EXPECT_EQ(menu.CurrentValue(), v);
        // Here the target is set from Camera, not from its old value: 0.125 - 0.5 = -0.375 after
        // each push. Adding to the old target would make the number drift from push to push.
        EXPECT_EQ(form->CameraTarget.AngleX, -0.375f);
        for (int held = 0; held < 3; ++held) EXPECT_TRUE(Frame(0, 1).empty());
        EXPECT_EQ(menu.CurrentValue(), v) << "a held stick moves once";
        Frame(0, 0);
    }
    menu.Cursor = 1;
    EXPECT_EQ(Frame(0, -1), (Sounds{"selectormove"}));
    EXPECT_EQ(menu.CurrentValue(), 10);
    EXPECT_EQ(form->CameraTarget.AngleX, 0.625f);
}

TEST_F(ChapterMenu, LeftAndRightSetTheLevelAndTurnTheCameraEvenWithoutAChange) {
    form->Phase = 1;
    form->Camera.AngleY = 1.0f;
    // The level is already 0 and stays there, yet the push still sounds and turns the camera by
    // 0.5. The same holds further down for right at level 1.
    EXPECT_EQ(Frame(-1, 0), (Sounds{"selectormove"}));
    EXPECT_EQ(Level, 0);
    EXPECT_EQ(form->CameraTarget.AngleY, 1.5f);
    Frame(0, 0);
    EXPECT_EQ(Frame(1, 0), (Sounds{"selectormove"}));
    EXPECT_EQ(Level, 1);
    EXPECT_EQ(form->CameraTarget.AngleY, 0.5f);
    EXPECT_TRUE(Frame(1, 0).empty());
    Frame(0, 0);
    EXPECT_EQ(Frame(1, 0), (Sounds{"selectormove"}));
    EXPECT_EQ(Level, 1);
}

TEST_F(ChapterMenu, ADiagonalActsOnBothAxesAndAConfirmTakesTheMovedCursor) {
    form->Phase = 1;
    // The menu moves before it confirms: the starter gets 8, the value after the push down, not
    // the 2 the cursor stood on. The move sound is listed once although both axes acted.
    EXPECT_EQ(Frame(1, 1, {0}), (Sounds{"selectormove", "select"}));
    EXPECT_EQ(Level, 1);
    EXPECT_EQ(menu.CurrentValue(), 8);
    EXPECT_EQ(form->starters, (std::vector<std::string>{"90 8 live"}));
    EXPECT_EQ(form->MenuConfirm, 1);
    const auto noises = All<tnoise>(*Effects);
    ASSERT_EQ(noises.size(), 1u);
    EXPECT_EQ(noises[0]->DieTime, 31);
    EXPECT_EQ(noises[0]->StartDelay, 59);

    // The pending start blocks everything but blade-only.
    Frame(0, 0, {0});
    EXPECT_TRUE(Frame(-1, -1, {0}).empty());
    EXPECT_EQ(Level, 1);
    EXPECT_EQ(menu.CurrentValue(), 8);
    EXPECT_EQ(form->starters.size(), 1u);
}

TEST_F(ChapterMenu, ShotHeldFromPhaseZeroConfirmsPhaseOneInItsFirstFrame) {
    Frame(0, 0, {0});
    ASSERT_EQ(form->incrementers.size(), 1u);
    form->Phase = 1; // the incrementer's set-up
    form->MenuConfirm = 0;
    form->incrementers.clear();
    // Shot works while held and not just on the press, so the button still down from the last
    // phase confirms at once, with the cursor on value 2.
    EXPECT_EQ(Frame(0, 0, {0}), (Sounds{"select"}));
    EXPECT_EQ(form->starters, (std::vector<std::string>{"90 2 live"}));
}

TEST_F(ChapterMenu, AReplayDroppedOnTheMenuKeepsItsChoicesUntilItStarts) {
    // The header has set blade-only, the assistance and the level; the two frames until the replay
    // starts must not put the menu's live choices in their place.
    for (const std::int32_t phase : {0, 1}) {
        SCOPED_TRACE(phase);
        form->Phase = phase;
        form->BladeOnly = 1;
        form->AssistMode = 0;
        Level = 1;
        // Without this the second pass would take the stick for held from the first one, and the
        // checks would pass even if the menu ignored the replay.
        form->PrevStickX = form->PrevStickY = 0.0f;
        ::AddResetStarter(2, 8, true);
        EXPECT_TRUE(Frame(-1, 1, {0}).empty()); // blade released, stick down-left, shot held
        EXPECT_EQ(form->BladeOnly, 1);
        EXPECT_EQ(form->AssistMode, 0);
        EXPECT_EQ(Level, 1);
        EXPECT_TRUE(form->starters.empty());
        EXPECT_TRUE(form->incrementers.empty());
        // Empties the list so that nothing left from phase 0 is still pending when phase 1 begins.
        ControlSprites->FreeAll();
    }
}
