/*
 * Runs single frames of the main form and compares what happened with lists written by hand.
 * Sprites, hooks and the device put short entries into one shared journal, such as M:name for a
 * move and D:name for a draw. The fixture empties that journal before a frame, so a check sees
 * just the last one. A test sets state on the form, ticks, then reads the journal, the device's
 * records and the form's counters. Order is checked by comparing whole lists or neighbouring
 * positions, and Find gives -1 for an entry that is absent.
 */
#include "framekit.h"

#include "display/geometry.h"
#include "shell/entrypoints.h"
#include "support/rand_mt_d5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

using namespace framekit;

namespace {

using Strings = std::vector<std::string>;

class GameTick : public FrameTest {
protected:
    // One sprite in each list, and the ship.
    void Populate() {
        Add(*FarBackground, "far");
        Add(*NearBackground, "near");
        Add(*LowEffects, "low");
        Add(*Enemies, "enemy");
        Add(*PlayerWeapons, "weapon");
        Add<tjournalship>(*PlayerList, "player");
        Add(*EnemyBullets, "bullet");
        Add(*Effects, "effect");
        Add(*Overlay, "overlay");
        Add(*ControlSprites, "control");
    }
    void Tick() {
        // Only the journal is emptied here. The device's lists of clears, copies and fills keep
        // growing, so a test reads them after its first tick or clears them by hand before the
        // next one.
        journal.clear();
        form->GameTick();
    }
};

TEST_F(GameTick, NormalFrameRunsEveryStepInOrder) {
    Populate();
    form->Scene = 1;
    // Current and target colour are equal, so the clear colour expected below does not depend on
    // how far a fade has moved.
    form->FogColor = form->FogColorTarget = 0xFF123456u;
    // Camera and CameraTarget hold the same six values with the two groups of three swapped: 0.1,
    // 0.2, 0.3 stand last here and first in the target. Code that paired the two by position
    // instead of by meaning would give a different matrix below.
    form->Camera = {0.5f, -0.25f, 2.0f, 0.1f, 0.2f, 0.3f};
    form->CameraTarget = {0.1f, 0.2f, 0.3f, 0.5f, -0.25f, 2.0f};
    form->playerStick = {1, -1};
    Tick();
    // The weapon is tested between its move and its draw, and the control sprites run after
    // Present. With one sprite in each list this order cannot show whether a list is moved and
    // drawn in one walk or in two; the enemy and weapon tests below settle that.
    const Strings expected = {
        "LockOnTick", "Scroll", "Timeline", "BeginScene", "Clear", "M:far", "D:far", "ClearZ", "M:near", "D:near",
        "ClearZ", "M:low", "D:low", "M:enemy", "D:enemy", "M:weapon", "Test:weapon", "D:weapon", "Poll", "Credit",
        "PlayerControl", "PlayerTests", "M:player", "D:player", "M:bullet", "D:bullet", "M:effect", "D:effect",
        "M:overlay", "D:overlay", "EndScene", "Sprite:170@130,456 -1x-1 a255", "NoKey:306@-140,0 -1x-1 a255",
        "NoKey:307@360,0 -1x-1 a255", "HUD", "Present", "M:control", "D:control"};
    EXPECT_EQ(journal, expected);

    // The field is cleared to the fog colour, then twice only in depth.
    ASSERT_EQ(form->device->clears.size(), 3u);
    // A clear is recorded in the same struct as a copy: dx holds the clear flags and dy the
    // colour. The rectangle runs from x 140 to 500, which is the 360 pixel wide field in screen
    // pixels.
    const tcopy first = form->device->clears[0];
    EXPECT_EQ((std::vector<int>{first.x1, first.y1, first.x2, first.y2, first.dx}),
              (std::vector<int>{140, 0, 500, 480, 3}));
    EXPECT_EQ(static_cast<std::uint32_t>(first.dy), 0xFF123456u);
    EXPECT_EQ(form->device->clears[1].dx, 2);
    EXPECT_EQ(form->device->clears[2].dx, 2);

    // The camera matrix pairs the angles and offsets by meaning.
    const D3DMATRIX m = EulerMatrix(0.1f, 0.2f, 0.3f, 0.5f, -0.25f, 2.0f);
    // The comparison is byte for byte with no tolerance, so the frame has to build its matrix by
    // the same calculation with the same argument order.
    EXPECT_EQ(std::memcmp(&m, &CameraMatrix, sizeof m), 0);

    // The stick values that player control read are kept for the next frame to compare with.
    EXPECT_EQ(form->PrevStickX, 1.0f);
    EXPECT_EQ(form->PrevStickY, -1.0f);
}

struct tscenecase {
    const char* name;
    std::int32_t scene;
    std::uint8_t assist;
    Strings panels;
};

TEST_F(GameTick, BottomPictureAndSidePanelsPerScene) {
    // Scene -5 keeps left panel 310 even with assist on, while the other assist cases get 309 in
    // place of 306. Scene -3 swaps the keyed bottom picture for the unkeyed 312 at 0,0. The right
    // panel is 307 throughout.
    const tscenecase cases[] = {
        {"title", -5, 0, {"Sprite:170@130,456 -1x-1 a255", "NoKey:310@-140,0 -1x-1 a255", "NoKey:307@360,0 -1x-1 a255"}},
        {"title with assist", -5, 1, {"Sprite:170@130,456 -1x-1 a255", "NoKey:310@-140,0 -1x-1 a255", "NoKey:307@360,0 -1x-1 a255"}},
        {"press start", -3, 0, {"NoKey:312@0,0 -1x-1 a255", "NoKey:306@-140,0 -1x-1 a255", "NoKey:307@360,0 -1x-1 a255"}},
        {"chapter", 2, 0, {"Sprite:170@130,456 -1x-1 a255", "NoKey:306@-140,0 -1x-1 a255", "NoKey:307@360,0 -1x-1 a255"}},
        {"chapter with assist", 2, 1, {"Sprite:170@130,456 -1x-1 a255", "NoKey:309@-140,0 -1x-1 a255", "NoKey:307@360,0 -1x-1 a255"}},
        {"menu with assist", -4, 1, {"Sprite:170@130,456 -1x-1 a255", "NoKey:309@-140,0 -1x-1 a255", "NoKey:307@360,0 -1x-1 a255"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form->Scene = c.scene;
        form->AssistMode = c.assist;
        Tick();
        Strings panels;
        // Both kinds of entry are collected in journal order, so the comparison fails on a
        // missing, an extra or a misplaced panel alike.
        for (const auto& e : journal)
            if (e.rfind("Sprite:", 0) == 0 || e.rfind("NoKey:", 0) == 0) panels.push_back(e);
        EXPECT_EQ(panels, c.panels);
        EXPECT_LT(Find("EndScene"), Find(c.panels[0])) << "the panels are drawn after the 3D scene";
        EXPECT_LT(Find(c.panels[2]), Find("HUD"));
    }
}

TEST_F(GameTick, MenuDrawsBeforeTheEnemiesAndHandlesInPlaceOfPlayerControl) {
    Populate();
    form->Scene = -4;
    form->menuStick = {-1, 1};
    Tick();
    // The check for direct neighbours fixes the layering: the menu lies over the low effects and
    // under the enemies and everything drawn after them.
    EXPECT_EQ(Find("DrawMenu"), Find("D:low") + 1);
    EXPECT_EQ(Find("M:enemy"), Find("DrawMenu") + 1);
    EXPECT_EQ(Find("HandleMenu"), Find("Credit") + 1);
    EXPECT_EQ(Find("M:bullet"), Find("HandleMenu") + 1) << "no player control, tests or ship in the menu";
    EXPECT_EQ(Find("PlayerControl"), -1);
    EXPECT_EQ(Find("D:player"), -1);
    // In the menu the remembered stick comes from the menu's own reading, here -1 and 1.
    EXPECT_EQ(form->PrevStickX, -1.0f);
    EXPECT_EQ(form->PrevStickY, 1.0f);
    form->Scene = 1;
    Tick();
    EXPECT_EQ(Find("DrawMenu"), -1);
}

// How a frame that ends early ends.
struct texitcase {
    // The flags say which stages the frame must reach. stickX is the expected PrevStickX: the
    // stick is set to 1, and the value arrives in just those cases where player control ran, even
    // if its result then ended the frame.
    const char* name;
    std::function<void(tframeform&)> setup;
    bool begun, ended, presented, control, bullets, tests, controlRan;
    float stickX;
};

TEST_F(GameTick, FramesThatEndEarly) {
    // A frame can stop at different depths. The attract step turns 479 into 480 and leaves before
    // the scene begins, yet still walks the control sprites. Restart leaves the scene open and
    // walks them too, while a special attack or a change to the menu skips them. A start without
    // credit skips only player control and the player tests and then completes the frame.
    const texitcase cases[] = {
        {"attract step", [](tframeform& f) { f.WaitForNextDemo = 1; f.AttractCounter = 479; },
         false, false, false, true, false, false, false, 0.0f},
        {"attract counting", [](tframeform& f) { f.WaitForNextDemo = 1; f.AttractCounter = 100; },
         true, true, true, true, true, true, true, 1.0f},
        {"restart", [](tframeform& f) { f.onPlayerControl = [] { return tplayercontrolresult::Restart; }; },
         true, false, false, true, false, false, true, 1.0f},
        {"special attack", [](tframeform& f) { f.onPlayerControl = [] { return tplayercontrolresult::SpecialStarted; }; },
         true, false, false, false, false, false, true, 1.0f},
        {"press start to menu", [](tframeform& f) { f.Scene = -3; f.pressStart = tpressstartresult::ToMenu; },
         true, false, false, false, false, false, false, 0.0f},
        {"start without credit", [](tframeform& f) { f.Scene = -3; f.pressStart = tpressstartresult::StartWithoutCredit; },
         true, true, true, true, true, false, false, 0.0f},
        {"press start, start released", [](tframeform& f) { f.Scene = -3; },
         true, true, true, true, true, true, true, 1.0f},
        {"no player", [](tframeform&) { PlayerList->FreeAll(); },
         true, true, true, true, true, false, true, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs between its own SetUp and TearDown, so that copies, counters and freed
        // sprites of one case do not reach the next.
        SetUp();
        Populate();
        form->Scene = 1;
        form->playerStick = {1, 0};
        form->Shake = 8;
        form->Noise = 1;
        // The frame raises the count from 1 to 2, and shake draws on even counts. A completed
        // frame therefore makes 1 shake copy and 480 noise copies, 481 together, and lowers Shake
        // from 8 to 7.
        form->FrameCount = 1; // even in the frame
        // The case's own setup comes last because it may replace the scene set above or empty the
        // player list that Populate filled.
        c.setup(*form);
        Tick();
        EXPECT_EQ(Find("BeginScene") >= 0, c.begun);
        EXPECT_EQ(Find("EndScene") >= 0, c.ended);
        EXPECT_EQ(Find("Present") >= 0, c.presented);
        EXPECT_EQ(Find("HUD") >= 0, c.presented);
        EXPECT_EQ(Find("M:control") >= 0, c.control);
        EXPECT_EQ(Find("M:bullet") >= 0, c.bullets);
        EXPECT_EQ(Find("PlayerTests") >= 0, c.tests);
        EXPECT_EQ(Find("PlayerControl") >= 0, c.controlRan);
        EXPECT_EQ(form->PrevStickX, c.stickX);
        // Shake and noise run only in frames that reach them.
        EXPECT_EQ(form->device->copies.size(), c.ended ? 481u : 0u);
        EXPECT_EQ(form->Shake, c.ended ? 7 : 8);
        if (!c.begun) {
            EXPECT_EQ(Count("D:far") + Count("D:player") + Count("Clear"), 0) << "nothing drawn";
        }

        // The next frame's begin-scene request fails while the scene is still open; drawing goes on.
        form->onPlayerControl = nullptr;
        // The causes of an early end are withdrawn so that the second frame can run through. A
        // freed ship is not put back; the frame has to finish without one.
        form->pressStart = tpressstartresult::Continue;
        form->WaitForNextDemo = 0;
        form->Scene = 1;
        Tick();
        // Only a frame that began its scene and never ended it leaves one open. Restart is begun
        // but not ended, so the next request fails; the attract step never began, so the next
        // request succeeds.
        EXPECT_EQ(Find("BeginScene:failed") >= 0, c.begun && !c.ended);
        EXPECT_GE(Find("D:far"), 0);
        EXPECT_GE(Find("Present"), 0);
        TearDown();
    }
    // The loop finished with TearDown, and the framework calls TearDown once more after the body,
    // so the fixture is set up again for that call.
    SetUp();
}

TEST_F(GameTick, AttractStepRunsAtExactly480) {
    form->WaitForNextDemo = 1;
    // The first tick reaches 479 and draws as usual. The second reaches 480, starts the next demo
    // and sets the counter back, so the third tick leaves it at 1.
    form->AttractCounter = 478;
    Tick();
    EXPECT_EQ(Find("NextDemo"), -1);
    EXPECT_EQ(form->AttractCounter, 479);
    Tick();
    EXPECT_GE(Find("NextDemo"), 0);
    EXPECT_EQ(Find("BeginScene"), -1);
    Tick(); // the next frame is a normal one
    EXPECT_GE(Find("Present"), 0);
    EXPECT_EQ(form->AttractCounter, 1);
    form->WaitForNextDemo = 0;
    Tick();
    EXPECT_EQ(form->AttractCounter, 1) << "counts only while the flag is up";
}

TEST_F(GameTick, EnemiesAreMovedInOneWalkAndDrawnInASecond) {
    auto* e1 = Add(*Enemies, "e1");
    auto* e2 = Add(*Enemies, "e2");
    Add(*Enemies, "e3");
    e2->State = tsprite::Dead;
    // The serial is copied now because the frame frees e2, and reading it through the pointer
    // afterwards would touch freed memory.
    const int serial2 = e2->Serial;
    e1->OnMove = [](tjournalsprite& s) { s.State = tsprite::Dead; }; // dies in its own Move
    const int serial1 = e1->Serial;
    Tick();
    // e2 was dead beforehand, so the move walk releases its lock and frees it without a move. e1
    // dies during its own move, after the walk has checked it, so it is still drawn in the second
    // walk and is freed one frame later.
    EXPECT_EQ(Only(""), (Strings{"LockOnTick", "Scroll", "Timeline", "BeginScene", "Clear", "ClearZ", "ClearZ",
                                 "M:e1", "LockOnRemove:" + std::to_string(serial2), "Free:e2", "M:e3", "D:e1",
                                 "D:e3", "Poll", "Credit", "PlayerControl", "EndScene",
                                 "Sprite:170@130,456 -1x-1 a255", "NoKey:306@-140,0 -1x-1 a255",
                                 "NoKey:307@360,0 -1x-1 a255", "HUD", "Present"}));
    Tick();
    EXPECT_EQ(Only("LockOnRemove"), Strings{"LockOnRemove:" + std::to_string(serial1)});
    // The lock is released directly before the enemy is freed, so that the lock-on system is not
    // left with the serial of a sprite that is gone.
    EXPECT_EQ(Find("Free:e1"), Find("LockOnRemove:" + std::to_string(serial1)) + 1);
    EXPECT_EQ(Enemies->Count(), 1);
}

TEST_F(GameTick, EnemiesDrawnButNotMovedWhileFrozenAndDeadOnesStillFreed) {
    Add(*Enemies, "e1")->State = tsprite::Dead;
    Add(*Enemies, "e2");
    form->Freeze = 3;
    Tick();
    // Freeing happens in the move walk even when the moves themselves are held back, so a dead
    // enemy does not linger through a freeze.
    EXPECT_EQ(Only("LockOnRemove").size(), 1u);
    EXPECT_EQ(Count("M:e2"), 0);
    EXPECT_EQ(Count("D:e2"), 1);
}

TEST_F(GameTick, WeaponsMovedOnceMoreDeadOrAliveAndFreedRightAfter) {
    Add<tjournalship>(*PlayerList, "ship");
    auto* w1 = Add(*PlayerWeapons, "w1");
    auto* w2 = Add(*PlayerWeapons, "w2");
    auto* w3 = Add(*PlayerWeapons, "w3");
    w1->OnMove = [](tjournalsprite& s) { s.State = tsprite::Dead; };
    // A dying weapon is neither dead nor active: it is still moved and drawn, but it is left out
    // of the hit tests.
    w3->State = tsprite::Dying;
    form->onWeaponTests = [w2](tsprite& s) {
        if (&s == w2) s.State = tsprite::Dead; // consumed by its hit
    };
    Tick();
    // The state is looked at right after the move. w1 died in its move, so it goes at once with no
    // test and no draw. w2 dies later, in its test, so it is still drawn here and stays in the
    // list until its next move.
    EXPECT_EQ(Only(""), (Strings{"LockOnTick", "Scroll", "Timeline", "BeginScene", "Clear", "ClearZ", "ClearZ",
                                 "M:w1", "Free:w1", "M:w2", "Test:w2", "D:w2", "M:w3", "D:w3", "Poll", "Credit",
                                 "PlayerControl", "PlayerTests", "M:ship", "D:ship", "EndScene",
                                 "Sprite:170@130,456 -1x-1 a255", "NoKey:306@-140,0 -1x-1 a255",
                                 "NoKey:307@360,0 -1x-1 a255", "HUD", "Present"}));

    // While frozen the dead weapon is neither moved nor freed, but drawn; nothing is tested.
    form->Freeze = 3;
    form->onWeaponTests = nullptr;
    Tick();
    Tick();
    EXPECT_EQ(Only("M:w"), Strings{});
    EXPECT_EQ(Only("D:w"), (Strings{"D:w2", "D:w3"}));
    EXPECT_EQ(Only("Test:"), Strings{});
    EXPECT_EQ(form->Freeze, 1);

    // The frame the freeze ends in moves it once more and frees it right after that Move.
    Tick();
    EXPECT_EQ(Only("M:w"), (Strings{"M:w2", "M:w3"}));
    EXPECT_EQ(Find("Free:w2"), Find("M:w2") + 1);
    EXPECT_EQ(Only("D:w"), Strings{"D:w3"});
}

TEST_F(GameTick, FrozenFrameMovesOnlyTheExceptionsDarkensTheFieldAndDrawsTheShipTwice) {
    Add(*FarBackground, "far");
    Add<tjournalship>(*PlayerList, "ship");
    Add(*EnemyBullets, "bullet");
    Add(*Effects, "effect");
    // The two special types differ by list. This one moves during a freeze among the effects, but
    // the same type in the overlay, light2, does not; the other type moves in both lists.
    Add<tfrozenmover>(*Effects, "light");
    Add<tfrozenoverlaymover>(*Effects, "wave");
    Add(*Effects, "deadeffect")->State = tsprite::Dead;
    Add<tfrozenmover>(*Overlay, "light2");
    Add<tfrozenoverlaymover>(*Overlay, "cutin");
    Add(*ControlSprites, "control");
    form->Freeze = 2;
    form->SceneFrame = 10;
    form->FrameCount = 10;
    Tick();
    EXPECT_TRUE(form->IsFrozen());
    EXPECT_EQ(Find("Timeline"), -1);
    EXPECT_EQ(Find("LockOnTick"), -1);
    EXPECT_EQ(form->FrameCount, 10);
    EXPECT_EQ(Only("M:"), (Strings{"M:light", "M:wave", "M:cutin", "M:control"}));
    // The dark fill comes after the bullets, so the field, the ship and the bullets are dimmed
    // while the effects stay bright. The second ship draw puts the ship back on top at full
    // brightness.
    EXPECT_EQ(Only("D:"), (Strings{"D:far", "D:ship", "D:bullet", "D:effect", "D:light", "D:wave", "D:ship",
                                   "D:light2", "D:cutin", "D:control"}));
    EXPECT_EQ(Find("Free:deadeffect"), Find("D:wave") + 1) << "dead effects are freed while frozen";
    EXPECT_EQ(Find("PlayerTests"), -1);
    EXPECT_EQ(Find("Fill"), Find("D:bullet") + 1);
    ASSERT_EQ(form->device->fills.size(), 1u);
    const tcopy fill = form->device->fills[0];
    // The fill uses coordinates of the play field, 0 to 360, unlike the clear, which is given in
    // screen pixels from 140 to 500. Its colour is recorded in dx.
    EXPECT_EQ((std::vector<int>{fill.x1, fill.y1, fill.x2, fill.y2}), (std::vector<int>{0, 0, 360, 480}));
    EXPECT_EQ(static_cast<std::uint32_t>(fill.dx), 0x77000000u);

    // Freeze 1 at the start of a frame: the frame runs fully.
    form->Freeze = 1;
    Tick();
    EXPECT_FALSE(form->IsFrozen());
    EXPECT_GE(Find("Timeline"), 0);
    EXPECT_EQ(Count("D:ship"), 1);
    EXPECT_EQ(Find("Fill"), -1);
    EXPECT_EQ(Count("M:effect"), 1);
}

TEST_F(GameTick, ControlSpritesMoveWhileFrozenAndTheWalkEndsAfterAResetStarter) {
    Add(*ControlSprites, "c1");
    Add(*ControlSprites, "dead")->State = tsprite::Dead;
    // The walk must stop after this sprite has been moved and drawn, because its move may have
    // replaced the list being walked. c2 is therefore neither moved nor drawn.
    Add<tstopper>(*ControlSprites, "restarter");
    Add(*ControlSprites, "c2");
    form->Freeze = 5;
    Tick();
    EXPECT_EQ(Only("M:"), (Strings{"M:c1", "M:restarter"}));
    EXPECT_EQ(Only("D:"), (Strings{"D:c1", "D:restarter"}));
    EXPECT_GE(Find("Free:dead"), 0);
}

TEST_F(GameTick, ShipExceptionBeepsAndTheFrameGoesOn) {
    auto* ship = Add<tjournalship>(*PlayerList, "ship");
    // The exception is caught inside the frame. The ship's draw is skipped along with the rest of
    // that step, and the later lists, the HUD and Present still run.
    ship->OnMove = [](tjournalship&) { throw std::runtime_error("ship"); };
    Tick();
    EXPECT_EQ(Find("Beep"), Find("M:ship") + 1);
    EXPECT_EQ(Find("D:ship"), -1);
    EXPECT_GE(Find("Present"), 0);
}

TEST_F(GameTick, PlayerTakenAgainAfterTheCreditStepAndClearedByItsDeath) {
    Add<tjournalship>(*PlayerList, "ship");
    // The ship is removed in the middle of the frame. The step after the tests has to look the
    // player up again, since a pointer fetched earlier would now refer to a freed sprite.
    form->onPlayerTests = [this] {
        PlayerList->FreeAndDelete(0);
        form->Player = nullptr;
    };
    Tick();
    EXPECT_EQ(Find("M:ship"), -1);
    EXPECT_EQ(GetPlayer(), nullptr);
}

// Shake and noise, against the same draws made from a second run of the stream.
struct tshakecase {
    const char* name;
    // frameCountBefore is the count ahead of the tick. A running frame raises it by one, so 1
    // means an even frame; a frozen frame leaves it alone, so 2 stays even and 3 stays odd.
    std::int32_t shake, frameCountBefore, freeze;
    std::uint8_t noise;
    int shakeDraws, shakeAfter;
};

TEST_F(GameTick, ShakeAndNoiseDrawsInOrderFromTheGameStream) {
    const tshakecase cases[] = {
        {"shake 1, even frame", 1, 1, 0, 0, 1, 0},
        {"shake 1, odd frame", 1, 2, 0, 0, 0, 1},
        {"shake 8, even frame", 8, 5, 0, 0, 1, 7},
        {"noise", 0, 1, 0, 1, 0, 0},
        {"shake and noise", 3, 1, 0, 1, 1, 2},
        {"frozen on an even count", 4, 2, 4, 0, 1, 3},
        {"frozen on an odd count", 4, 3, 4, 0, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        form->Shake = c.shake;
        form->FrameCount = c.frameCountBefore;
        form->Freeze = c.freeze;
        form->Noise = c.noise;
        Seed(4242);
        Tick();
        // The next number of the stream serves as a fingerprint: it matches the replay below only
        // if the frame drew as many numbers as expected, also where a draw leaves no copy behind.
        const double nextAfterFrame = Random();

        std::vector<tcopy> expected;
        Seed(4242);
        if (c.shakeDraws) {
            // With shake 3 the range is 9, so a draw of 0 to 8 less 4 gives -4 to 4. With shake 8
            // it is 24, and the offsets run from -12 to 11. The x draw must come before the y draw
            // to match the stream.
            const int s = 3 * c.shake;
            const int rx = RandomInt(s);
            const int ry = RandomInt(s);
            expected.push_back({0, 0, 360, 480, rx - s / 2, ry - s / 2});
            EXPECT_GE(expected.back().dx, -(s / 2));
            EXPECT_LE(expected.back().dx, s - 1 - s / 2);
        }
        if (c.noise)
            for (int r = 0; r < 480; ++r) {
                // Each row of one pixel is shifted on its own: a draw of 0 to 159 less 80 gives
                // -80 to 79. The rows go from top to bottom, after the shake draws.
                const int d = RandomInt(160);
                expected.push_back({0, r, 360, r + 1, d - 80, 0});
            }
        const auto& got = form->device->copies;
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ((std::vector<int>{got[i].x1, got[i].y1, got[i].x2, got[i].y2, got[i].dx, got[i].dy}),
                      (std::vector<int>{expected[i].x1, expected[i].y1, expected[i].x2, expected[i].y2,
                                        expected[i].dx, expected[i].dy}));
        }
        EXPECT_EQ(form->Shake, c.shakeAfter);
        EXPECT_EQ(Random(), nextAfterFrame) << "no other draw was made";
        TearDown();
    }
    SetUp();
}

TEST_F(GameTick, ShakeOneUsesOffsetsMinusOneToOne) {
    std::vector<int> seen;
    for (int seed = 1; seed <= 40; ++seed) {
        // Tick would leave the earlier copies in place. Shake and the count are also reset for
        // each seed, since the tick lowers Shake to 0 and the count has to become even again.
        form->device->copies.clear();
        form->Shake = 1;
        form->FrameCount = 1;
        Seed(seed);
        Tick();
        ASSERT_EQ(form->device->copies.size(), 1u);
        for (int d : {form->device->copies[0].dx, form->device->copies[0].dy}) {
            EXPECT_GE(d, -1);
            EXPECT_LE(d, 1);
            seen.push_back(d);
        }
        EXPECT_EQ(form->Shake, 0);
    }
    // Forty seeds give 80 offsets, and all three values must turn up. A range that was too narrow
    // or off centre would pass the bounds above but fail here.
    for (int v : {-1, 0, 1}) EXPECT_NE(std::count(seen.begin(), seen.end(), v), 0) << v;
}

TEST_F(GameTick, FrameRateCountsFramesPerLocalSecond) {
    // The clock never gives -1 for a second, so this tick counts as the start of a new one: the 7
    // frames plus this one become the rate, and counting begins again at 0.
    form->FpsSecond = -1;
    form->FpsFrames = 7;
    Tick();
    EXPECT_EQ(form->Fps, 8);
    EXPECT_EQ(form->FpsFrames, 0);
    EXPECT_GE(form->FpsSecond, 0);
    EXPECT_LE(form->FpsSecond, 59);
}

} // namespace
