// A main form with the object lists, a ship, the lock-on slots, a recorder and the game's sound
// driver on the dummy device, for the player and weapon control tests.
#pragma once
#include "player/lockonsystem.h"
#include "player/player.h"
#include "shell/keystroke.h"
#include "shell/mainformframe.h"
#include "sheets/bitmapcontroler.h"
#include "shell/replay.h"
#include "sound_input/sonveldriver.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"
#include "tests/sound_input/soundkit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace controlkit {

// Replaces the restart check with a preset answer and counts how often it is asked, so a test can
// fire a restart without building the button state for it.
class tcontrolform : public Tmainformframe {
public:
    bool RestartCombination() override {
        ++RestartTests;
        return RestartFires;
    }
    bool RestartFires = false;
    int RestartTests = 0;
};

// A living enemy to lock on.
class ttarget : public tsprite {
public:
    ttarget() { HitPoints = 100; }
};

// The numbers run from 0 to 11 and serve twice: as the button bound to each action in SetUp and as
// the index into ButtonStates in Frame. A new entry must keep both uses in step.
enum : std::int32_t { kShot = 0, kBlade, kRay, kCredit, kStart, kLeft, kRight, kReload, kDash, kShotRay, kBladeShot, kBladeRay };

class ControlFixture : public soundkit::SonvelFixture {
protected:
    void SetUp() override {
        soundkit::SonvelFixture::SetUp();
        // A fatal assertion leaves just the function it stands in, so a failed base set-up has to
        // be noticed here before its sound objects are used.
        if (HasFatalFailure()) return;
        ScreenWidth = 640;
        ScreenHeight = 480;
        WorldMapWidth = 480;
        FieldWidth = 360;
        FieldHeight = 480;
        FieldCentreX = 180;
        FieldCentreY = 240;
        CreateObjectLists();
        mainform = &form;
        form.Buttons = {kShot, kBlade, kRay, kCredit, kStart, kLeft, kRight, kReload, kDash, kShotRay, kBladeShot, kBladeRay};
        form.LockOn = &lockOn;
        form.Recorder = &recorder;
        ship = PlayerList->Add(Make<tplayer>(false, false, false));
        ship->State = 0;
        ship->X = 180.0f;
        ship->Y = 400.0f;
        ship->Velocity = {0.0f, 0.0f};
        form.Scene = 2;
        // With both last-use frames at 0, the previous sword and shot lie 1000 frames back when a
        // test starts.
        form.FrameCount = 1000;
        form.LastSwordFrame = 0;
        form.LastShotFrame = 0;
        ResetSounds();
        // Seeding comes last, so random numbers drawn while the ship and lists were built do not
        // shift the sequence a test sees.
        Seed(7);
    }
    void TearDown() override {
        // The order matters: the global pointer is cleared before the driver it points to goes,
        // the sprites are freed while mainform is still set, and the driver is destroyed before
        // the base fixture takes down the sound objects it was built on.
        SoundDriver = nullptr;
        FreeObjectLists();
        mainform = nullptr;
        driver.reset();
        soundkit::SonvelFixture::TearDown();
    }
    // Forgets the sounds played so far.
    void ResetSounds() {
        // Cleared first because the assignment below destroys the old driver. The replacement
        // starts with no keys on its channels, which is what makes earlier sounds forgotten.
        SoundDriver = nullptr;
        driver = std::make_unique<tsonveldriver>(sonvel.get());
        // The sample data is built on the first call and kept in the fixture for later resets. All
        // keys share it, since the tests tell sounds apart by key alone.
        if (sound.empty()) sound = soundkit::Constant(rate / 10, 1000, rate);
        for (const char* key : {"dash", "es", "level3es", "reload", "pump", "noammo", "purge", "dryfire0",
                                "dryfire1", "playershot", "ray", "sword"})
            ASSERT_TRUE(driver->AddSound(sound.data(), static_cast<std::int32_t>(sound.size()), key));
        SoundDriver = driver.get();
    }
    // Keys played since the last ResetSounds, in the order of their first play.
    std::vector<std::string> Played() const {
        // Reads the keys off the channels in channel order and skips channels whose key is empty.
        std::vector<std::string> out;
        for (int c = 0; c < driver->EffectChannelCount(); ++c)
            if (!driver->ChannelKey(c).empty()) out.push_back(driver->ChannelKey(c));
        return out;
    }
    bool HasPlayed(const std::string& key) const {
        for (const auto& k : Played())
            if (k == key) return true;
        return false;
    }
    // A recorded frame with the given buttons down.
    static tkeystroke Frame(std::int32_t x, std::int32_t y, std::initializer_list<std::int32_t> down) {
        tkeystroke k;
        k.X = x;
        k.Y = y;
        // Each listed number is an index: {kShot, kLeft} sets entries 0 and 5 and leaves the
        // others at their default.
        for (std::int32_t b : down) k.ButtonStates[static_cast<std::size_t>(b)] = 1;
        return k;
    }
    static tframeinput Input(std::int32_t x, std::int32_t y, tactionstates a) {
        tframeinput in;
        in.X = x;
        in.Y = y;
        in.Actions = a;
        return in;
    }
    // Locks slot k on a new living enemy, or on serial when given.
    std::int32_t AddTarget(float z = 0.0f) {
        // Changes the Enemies list alone. The returned serial is what a test writes into a lock
        // slot, and the list owns the sprite.
        auto* e = Enemies->Add(Make<ttarget>());
        e->Z = z;
        return e->Serial;
    }
    template <class T>
    static int CountOf(const tspritelist& list) {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise. Objects of classes derived from T
        // match too.
        for (std::int32_t i = 0; i < list.Count(); ++i) n += dynamic_cast<T*>(list.Items(i)) != nullptr;
        return n;
    }
    template <class T>
    static std::vector<T*> MembersOf(const tspritelist& list) {
        // The pointers are borrowed from the list and end with the sprites they point to.
        std::vector<T*> out;
        for (std::int32_t i = 0; i < list.Count(); ++i)
            if (auto* s = dynamic_cast<T*>(list.Items(i))) out.push_back(s);
        return out;
    }

    tcontrolform form;
    tlockonsystem lockOn;
    tkeystrokes recorder;
    tplayer* ship = nullptr;
    std::unique_ptr<tsonveldriver> driver;
    std::vector<std::uint8_t> sound;
};

} // namespace controlkit
