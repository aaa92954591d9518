// A main form whose frame steps and display are recorded in one journal, and sprites that write
// their Move and Draw into it.
#pragma once
#include "player/player.h"
#include "sheets/bitmapcontroler.h"
#include "shell/mainformframe.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace framekit {

// One journal serves the form, the device and the sprites, so the position of an entry shows the
// order of steps across all of them. FrameTest::SetUp empties it.
inline std::vector<std::string> journal;

inline void Note(std::string entry) { journal.push_back(std::move(entry)); }

// Entries of the journal that start with prefix, in order.
inline std::vector<std::string> Only(const std::string& prefix) {
    // The search may match at position 0 alone, so the prefix "M:" picks the moves and skips
    // entries that merely contain those characters.
    std::vector<std::string> out;
    for (const auto& e : journal)
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}
// Compares whole entries: counting "M:a" does not include "M:ab".
inline int Count(const std::string& entry) {
    int n = 0;
    for (const auto& e : journal) n += e == entry;
    return n;
}
// Index of the first entry equal to entry, or -1.
inline int Find(const std::string& entry) {
    // Tests of order compare two of these positions. As -1 is smaller than any real index, a
    // missing entry would pass as the earlier one unless it is checked too.
    for (std::size_t i = 0; i < journal.size(); ++i)
        if (journal[i] == entry) return static_cast<int>(i);
    return -1;
}

// Move and Draw replace the base versions without calling them, so a sprite's age, state and
// position stay as they are unless OnMove changes them. That leaves the form as the source of what
// happens to it.
class tjournalsprite : public tsprite {
public:
    explicit tjournalsprite(std::string name) : Name(std::move(name)) {}
    // Written by the destructor, so the journal shows at which point of a frame a removed sprite
    // is really destroyed.
    ~tjournalsprite() override { Note("Free:" + Name); }
    void Move() override {
        Note("M:" + Name);
        // The hook runs after the entry is written: what it notes follows "M:", and a hook that
        // throws still leaves proof that the move began.
        if (OnMove) OnMove(*this);
    }
    void Draw() override { Note("D:" + Name); }
    std::string Name;
    std::function<void(tjournalsprite&)> OnMove;
};

// The ship, journaled the same way.
class tjournalship : public tplayer {
public:
    explicit tjournalship(std::string name) : tplayer(true, false, false), Name(std::move(name)) {}
    ~tjournalship() override { Note("Free:" + Name); }
    void Move() override {
        Note("M:" + Name);
        if (OnMove) OnMove(*this);
    }
    void Draw() override { Note("D:" + Name); }
    std::string Name;
    std::function<void(tjournalship&)> OnMove;
};

// Classes the form's class tests pick out.
class tfrozenmover : public tjournalsprite {
public:
    using tjournalsprite::tjournalsprite;
};
class tfrozenoverlaymover : public tjournalsprite {
public:
    using tjournalsprite::tjournalsprite;
};
class tstopper : public tjournalsprite {
public:
    using tjournalsprite::tjournalsprite;
};

// One record for three lists. In clears, dx and dy carry the flags and the colour; in fills, dx
// carries the colour and dy is 0.
struct tcopy {
    int x1, y1, x2, y2, dx, dy;
};

// Draws nothing and keeps just enough state, the open flag, to refuse unpaired scene calls the way
// a device would.
class trecordingdevice : public tframedevice {
public:
    std::int32_t BeginScene() override {
        // A second BeginScene returns -1 and leaves the first scene open, so one EndScene still
        // closes it.
        const bool nested = open;
        open = true;
        Note(nested ? "BeginScene:failed" : "BeginScene");
        return nested ? -1 : 0;
    }
    std::int32_t EndScene() override {
        Note(open ? "EndScene" : "EndScene:failed");
        // The old state is kept because the flag is cleared before the result is chosen. Ending a
        // scene that is not open gives -1.
        const bool was = open;
        open = false;
        return was ? 0 : -1;
    }
    void Clear(const TRect& r, std::uint32_t flags, std::uint32_t colour, float z, std::uint32_t stencil) override {
        Note(std::string(flags & ClearTarget ? "Clear" : "ClearZ"));
        // The colour is stored as a signed int: 0xFF000000 becomes -16777216, so an expected value
        // needs the same cast.
        clears.push_back({r.Left, r.Top, r.Right, r.Bottom, static_cast<int>(flags), static_cast<int>(colour)});
        // These two checks sit in the device, so they apply to every clear of any test that uses
        // it.
        EXPECT_EQ(z, 1.0f);
        EXPECT_EQ(stencil, 0u);
    }
    void FillRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t colour) override {
        Note("Fill");
        fills.push_back({x1, y1, x2, y2, static_cast<int>(colour), 0});
    }
    void DrawSprite(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                    std::int32_t alpha) override {
        // The text is compared as a whole, so spacing counts: sprite 170 at 10, 20 with size 100
        // by 16 and alpha 255 reads "Sprite:170@10,20 100x16 a255".
        Note("Sprite:" + std::to_string(index) + "@" + std::to_string(x) + "," + std::to_string(y) + " " +
             std::to_string(w) + "x" + std::to_string(h) + " a" + std::to_string(alpha));
    }
    void DrawSpriteNoKey(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                         std::uint8_t alpha) override {
        Note("NoKey:" + std::to_string(index) + "@" + std::to_string(x) + "," + std::to_string(y) + " " +
             std::to_string(w) + "x" + std::to_string(h) + " a" + std::to_string(alpha));
    }
    // Just one sprite has a width here, which gives layout that depends on it a known number, 100.
    // Any other index gives 0.
    std::int32_t GetWidth(std::int32_t index) override { return index == Sprite170 ? 100 : 0; }
    void CopyField(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t dx,
                   std::int32_t dy) override {
        // Goes into copies without a journal entry, so the place of a copy among the other steps
        // is not recorded.
        copies.push_back({x1, y1, x2, y2, dx, dy});
    }
    void Present() override { Note("Present"); }
    void Beep() override { Note("Beep"); }

    bool open = false;
    std::vector<tcopy> clears; // x1, y1, x2, y2, flags, colour
    std::vector<tcopy> fills;  // x1, y1, x2, y2, colour
    std::vector<tcopy> copies;
};

// Most steps are replaced by a note, and some then call a hook or return a preset value. A test
// can thus steer one step of a frame while the order of the rest stays visible.
class tframeform : public Tmainformframe {
public:
    tframeform() {
        auto d = std::make_unique<trecordingdevice>();
        // Taken before ownership moves to the form. The pointer is good for as long as the form
        // keeps this device.
        device = d.get();
        SetFrameDevice(std::move(d));
    }

    void MoveScrollVectorControler() override { Note("Scroll"); }
    void StageScript() override { Note("Timeline"); }
    void NextDemo() override {
        Note("NextDemo");
        // The base step is not called, so the counter has to be reset here.
        AttractCounter = 0;
    }
    void DrawMenu() override { Note("DrawMenu"); }
    void HandleMenu(tstickpair& stick) override {
        Note("HandleMenu");
        stick = menuStick;
    }
    void LockOnRemove(std::int32_t serial) override { Note("LockOnRemove:" + std::to_string(serial)); }
    void WeaponTests(tsprite& weapon) override {
        // A weapon that is not a tjournalsprite has no name to show and is noted as "Test:?".
        auto* w = dynamic_cast<tjournalsprite*>(&weapon);
        Note("Test:" + (w ? w->Name : std::string("?")));
        if (onWeaponTests) onWeaponTests(weapon);
    }
    void CreditStep() override { Note("Credit"); }
    tpressstartresult PressStartStep() override {
        Note("PressStart");
        return pressStart;
    }
    tplayercontrolresult PlayerControl(tstickpair& stick) override {
        Note("PlayerControl");
        // The stick is filled before the choice below, so the hook and the base version both run
        // with the test's values in place.
        stick = playerStick;
        if (onPlayerControl) return onPlayerControl();
        return Tmainformframe::PlayerControl(stick);
    }
    void PlayerTests() override {
        Note("PlayerTests");
        if (onPlayerTests) onPlayerTests();
    }
    void DrawHUD() override { Note("HUD"); }
    void LockOnTick() override { Note("LockOnTick"); }

    // The two answers overlap: tfrozenmover moves in the first case only, tfrozenoverlaymover in
    // both, and a plain tjournalsprite in neither.
    bool MovesFrozenInEffects(const tsprite& s) override {
        return dynamic_cast<const tfrozenmover*>(&s) || dynamic_cast<const tfrozenoverlaymover*>(&s);
    }
    bool MovesFrozenInOverlay(const tsprite& s) override { return dynamic_cast<const tfrozenoverlaymover*>(&s); }
    bool IsResetStarter(const tsprite& s) override { return dynamic_cast<const tstopper*>(&s); }

    // The pump, against a clock the test sets.
    using Tmainformframe::AppIdle;
    std::uint32_t Now() override {
        ++clockReads;
        return clock;
    }
    // Returns at once and leaves the clock alone, so time passes just where a test sets it.
    void IdleWait(std::uint32_t) override { ++waits; }
    void PollInput() override { Note("Poll"); }

    trecordingdevice* device;
    tpressstartresult pressStart = tpressstartresult::Continue;
    std::function<tplayercontrolresult()> onPlayerControl;
    std::function<void()> onPlayerTests;
    std::function<void(tsprite&)> onWeaponTests;
    tstickpair menuStick{0, 0}, playerStick{0, 0};
    std::uint32_t clock = 0;
    int clockReads = 0, waits = 0;
};

// Ten empty lists, the play-field sizes of the game, and a form that is mainform.
class FrameTest : public ::testing::Test {
protected:
    // Needed at the start as well as between tests: freeing the lists of the previous test wrote
    // "Free:" entries.
    void SetUp() override {
        journal.clear();
        CreateObjectLists();
        ScreenWidth = 640;
        ScreenHeight = 480;
        FieldWidth = 360;
        FieldHeight = 480;
        BottomLineY = 456;
        // Each index has its own number, so a journal entry tells which sprite was drawn.
        Sprite170 = 170;
        Sprite306 = 306;
        Sprite307 = 307;
        Sprite309 = 309;
        Sprite310 = 310;
        Sprite312 = 312;
        form = std::make_unique<tframeform>();
        mainform = form.get();
    }
    void TearDown() override {
        // Sprites are destroyed while the form still exists and mainform points to it. The global
        // is cleared before the form goes, so it does not outlive its object.
        FreeObjectLists();
        mainform = nullptr;
        form.reset();
    }
    template <class T = tjournalsprite>
    T* Add(tspritelist& list, const std::string& name) {
        return list.Add(Make<T>(name));
    }
    std::unique_ptr<tframeform> form;
};

} // namespace framekit
