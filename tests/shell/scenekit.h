// The scene set-up on the real display, sprite-sheet manager and sound driver, with the built-in
// resources: a form whose SetupScene hook runs the scene set-up, the start-up pictures and sounds the
// scenes use, and readers for the lists, the device's fog states and the music channels.
#pragma once
#include "platform/win32/resources.h"
#include "shell/mainformstate.h"
#include "shell/scenes.h"
#include "shell/waitfornextdemoflagraiser.h"
#include "sound_input/oggbinding.h"
#include "sound_input/sonvel.h"
#include "sound_input/sonveldriver.h"
#include "sprites/backgroundball.h"
#include "sprites/backgroundgradation.h"
#include "sprites/fadeoutline.h"
#include "sprites/ff.h"
#include "sprites/fullscreenfilter.h"
#include "sprites/sharedscenery.h"
#include "sprites/simplesprite.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "sprites/triangleparticle.h"
#include "sprites/vscrollbackground.h"
#include "sprites/vscrollbackgroundflatboard.h"
#include "sprites/vscrollbackgroundslot.h"
#include "sprites/vscrollbackgroundtube.h"
#include "tests/sheets/sheetkit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace scenekit {

// The form as the game wires it: its SetupScene hook is the scene set-up.
class tsceneform : public Tmainformstate {
public:
    // The leading :: picks the free function. Without it the call would find this override again
    // and recurse.
    void SetupScene(std::int32_t scene, std::int32_t phase) override { ::SetupScene(*this, scene, phase); }
    // Logged before the base clears the lists, so the log shows where the clear stands among the
    // other logged calls.
    void ClearAllSprites() override {
        calls.push_back("ClearAllSprites");
        Tmainformstate::ClearAllSprites();
    }
    // Only logs the call; the base version isn't run, so no key settings are read during these
    // tests.
    void LoadKeyConfig() override { calls.push_back("LoadKeyConfig"); }
    std::vector<std::string> calls;
};

// Every picture index the scenes own.
inline std::vector<std::int32_t*> ScenePictureIndices() {
    // Pointers, not values, so that one list serves to reset the variables and to read whatever a
    // later set-up has stored in them.
    return {&Sprite140, &Sprite192, &Sprite193, &Sprite194, &Sprite195, &Sprite196, &Sprite197, &Sprite198,
            &Sprite199, &Sprite200, &Sprite201, &Sprite202, &Sprite203, &Sprite204, &Sprite205, &Sprite206,
            &Sprite207, &Sprite208, &Sprite209, &Sprite210, &Sprite212, &Sprite213, &Sprite214, &Sprite215,
            &Sprite216, &Sprite217, &Sprite218, &Sprite220, &Sprite232, &Sprite233, &Sprite234, &Sprite235,
            &Sprite236, &Sprite260, &Sprite261, &Sprite262, &Sprite263, &Sprite264, &Sprite265, &Sprite266,
            &Sprite287, &Sprite290, &Sprite291};
}

// The start-up pictures the scenes draw with.
inline std::vector<std::int32_t*> StartupPictureIndices() {
    return {&Sprite250, &Sprite185, &Sprite249, &Sprite251, &Sprite228, &Sprite292, &Sprite293, &Sprite314};
}

// Keys the scenes register, in the order of their resource table rows.
inline const std::vector<std::string>& SceneSoundKeys() {
    static const std::vector<std::string> keys = {"selectbgm",  "bgmb_intro", "bgmb",      "bgm1_intro",
                                                  "bgm1",       "bgma_intro", "bgma",      "bgm2_intro",
                                                  "bgm2",       "anbient0",   "resonance"};
    return keys;
}

// A short silent WAVE image.
inline std::vector<std::uint8_t> SilentWave() {
    // Builds a RIFF image by hand: 44 bytes of headers followed by 64 zero bytes, which are 32
    // samples of silence.
    std::vector<std::uint8_t> w;
    // Writes the low byte first, as RIFF needs: 22050 is 0x5622 and goes out as 22 56 00 00.
    auto put = [&w](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) w.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto id = [&w](const char* s) {
        for (int i = 0; i < 4; ++i) w.push_back(static_cast<std::uint8_t>(s[i]));
    };
    const std::uint32_t data = 64;
    id("RIFF");
    // The RIFF size leaves out its own eight-byte header: 4 for "WAVE", 24 for the format chunk, 8
    // for the data header and 64 of data make 100.
    put(36 + data, 4);
    id("WAVE");
    id("fmt ");
    put(16, 4);
    // Uncompressed PCM in one channel. The later fields must agree with each other: 22050 samples
    // a second at 2 bytes each give the 44100 byte rate.
    put(1, 2);
    put(1, 2);
    put(22050, 4);
    put(44100, 4);
    put(2, 2);
    put(16, 2);
    id("data");
    put(data, 4);
    w.resize(w.size() + data, 0);
    return w;
}

// The member's class, by the most derived class the scenes make.
inline std::string ClassOf(const tsprite* s) {
    // The first cast that fits wins, so a class derived from another one in this chain has to be
    // asked for before its base. A class without a line here, such as the boss's ring, comes out
    // as "other".
    if (dynamic_cast<const tvscrollbackgroundtube*>(s)) return "tube";
    if (dynamic_cast<const tvscrollbackgroundflatboard*>(s)) return "board";
    if (dynamic_cast<const tvscrollbackgroundslot*>(s)) return "slot";
    if (dynamic_cast<const tvscrollbackground*>(s)) return "tile";
    if (dynamic_cast<const tbackgroundgradation*>(s)) return "gradation";
    if (dynamic_cast<const tbackgroundball*>(s)) return "ball";
    if (dynamic_cast<const tff*>(s)) return "ff";
    if (dynamic_cast<const tsimplesprite*>(s)) return "picture";
    if (dynamic_cast<const tfullscreenfilter*>(s)) return "filter";
    if (dynamic_cast<const tfadeoutline*>(s)) return "line";
    if (dynamic_cast<const twaitfornextdemoflagraiser*>(s)) return "flagraiser";
    if (dynamic_cast<const ttriangleparticle*>(s)) return "triangle";
    return "other";
}

// The list's members by class; a run of one class is written once with its count ("triangle*128").
inline std::vector<std::string> Classes(const tspritelist& list) {
    std::vector<std::string> out;
    std::string last;
    int run = 0;
    // With run still 0 nothing is written, which covers both the first member and an empty list.
    // Four filters and a picture give "filter*4", "picture".
    auto flush = [&] {
        if (run == 1) out.push_back(last);
        if (run > 1) out.push_back(last + "*" + std::to_string(run));
    };
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        const std::string c = ClassOf(list.Items(i));
        if (c == last) {
            ++run;
            continue;
        }
        flush();
        last = c;
        run = 1;
    }
    // The loop writes a run only when a different class follows, so the last run has to be written
    // here.
    flush();
    return out;
}

// Collects the members that are a T or derived from T, in list order. The pointers are borrowed:
// the list still owns the objects, so use them before it is cleared.
template <class T>
std::vector<T*> Members(const tspritelist& list) {
    std::vector<T*> out;
    for (std::int32_t i = 0; i < list.Count(); ++i)
        if (T* t = dynamic_cast<T*>(list.Items(i))) out.push_back(t);
    return out;
}

// Gives each test freshly loaded start-up resources, its own sound driver and a form that the
// global mainform points to. The scene code works on globals, so whatever SetUp changes there
// TearDown has to put back for the next test.
class SceneFixture : public sheetkit::SheetsFixture {
protected:
    void SetUp() override {
        SheetsFixture::SetUp();
        // A fatal assertion inside the base SetUp returns only from that function, so it has to be
        // asked about here before its objects are used.
        if (HasFatalFailure()) return;
        // A settings file left by an earlier test would change what the menu reads.
        std::filesystem::remove(sheetkit::Scratch() + "valmorine.ini");
        // The indices are globals and outlive a test. -1 stands for "not loaded", and the tests
        // compare against it.
        for (std::int32_t* index : ScenePictureIndices()) *index = -1;
        for (std::int32_t* index : StartupPictureIndices()) *index = -1;
        BitmapControler->LoadSpriteOnce(Sprite250, 250, "SPRITE", 0);
        Sprite185 = BitmapControler->LoadSprite(185, "SPRITE", 3);
        Sprite249 = BitmapControler->LoadSprite(249, "SPRITE", 3);
        Sprite228 = BitmapControler->LoadSprite(228, "SPRITE", 3);
        Sprite251 = BitmapControler->LoadSprite(251, "SPRITE", 3);
        Sprite292 = BitmapControler->LoadSprite(292, "SPRITE", 3);
        Sprite293 = BitmapControler->LoadSprite(293, "SPRITE", 3);
        Sprite314 = BitmapControler->LoadSprite(314, "SPRITE", 3);
        BottomLineY = 456;
        Model103 = BitmapControler->AddModel(103);
        Model104 = BitmapControler->AddModel(104);

        sonvel = std::make_unique<TSonvel>(nullptr);
        sonvel->SetChannelCount(16);
        sonvel->SetDebugOption(0);
        // If this fails, the rest of SetUp and the test body are skipped but TearDown still runs,
        // so TearDown has to cope with a driver that was never made.
        ASSERT_TRUE(sonvel->Initialize()) << "the dummy audio device is missing";
        sonvel->DirectSound()->PauseDevice(true);
        driver = std::make_unique<tsonveldriver>(sonvel.get());
        SoundDriver = driver.get();
        // The decoder is loaded only around the start-up sounds. These four registrations are also
        // the base of the sound count that the bank test starts from.
        LoadOggDecoder();
        ASSERT_TRUE(LoadSound("SE", "#156", "blank"));
        ASSERT_TRUE(LoadSound("SE", "#137", "caution"));
        ASSERT_TRUE(LoadSound("SE", "#150", "flasheye"));
        ASSERT_TRUE(LoadSound("BGM", "#109", "op"));
        UnloadOggDecoder();

        mainform = &form;
        Level = 0;
        // Drops the device calls made by the loading above, so the first recorded call in a test
        // comes from that test's own set-up.
        recorder->Clear();
    }
    // Takes things down in the reverse order. The globals are emptied before the objects they
    // point to go away, and the driver goes before the TSonvel whose pointer it was given.
    void TearDown() override {
        mainform = nullptr;
        SoundDriver = nullptr;
        driver.reset();
        sonvel.reset();
        { TSonvel restore(nullptr); }
        for (std::int32_t* index : ScenePictureIndices()) *index = -1;
        for (std::int32_t* index : StartupPictureIndices()) *index = -1;
        Model103 = Model104 = -1;
        BottomLineY = 0;
        Level = 0;
        std::filesystem::remove(sheetkit::Scratch() + "valmorine.ini");
        SheetsFixture::TearDown();
    }

    // Replaces the whole settings file. The temporary stream closes at the end of the statement,
    // so the text is written out before the next set-up reads it.
    void Settings(const std::string& text) {
        std::ofstream(sheetkit::Scratch() + "valmorine.ini", std::ios::binary | std::ios::trunc) << text;
    }
    // Gives "" when there is no settings file.
    std::string SettingsText() const {
        std::ifstream f(sheetkit::Scratch() + "valmorine.ini", std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    // The fog render states the device received since the last Clear, as "start=15", "colour=0x33".
    std::vector<std::string> FogStates() const {
        std::vector<std::string> out;
        for (const std::string& c : recorder->calls) {
            // Searching backwards from position 0 can match only at the start, so this is a test
            // for the prefix "RS ".
            if (c.rfind("RS ", 0) != 0) continue;
            // An entry reads "RS number=value": the state number stands between the prefix and the
            // equals sign, the value after it.
            const auto eq = c.find('=');
            const int state = std::stoi(c.substr(3, eq - 3));
            // The value is the raw 32-bit word. Fog distances are floats passed as their bit
            // pattern, so the word 1097859072 (0x41700000) becomes "start=15".
            const std::uint32_t value = static_cast<std::uint32_t>(std::stoul(c.substr(eq + 1)));
            std::ostringstream o;
            if (state == platform::D3DRENDERSTATE_FOGCOLOR)
                o << "colour=0x" << std::hex << value;
            else if (state == platform::D3DRENDERSTATE_FOGSTART)
                o << "start=" << std::bit_cast<float>(value);
            else if (state == platform::D3DRENDERSTATE_FOGEND)
                o << "end=" << std::bit_cast<float>(value);
            else
                continue;
            out.push_back(o.str());
        }
        return out;
    }

    // The key of the sound bound to a channel, or "" when none of the known keys is.
    std::string BoundKey(int channel) const {
        // A channel without a wave gives "", and one whose wave belongs to none of the keys tried
        // below gives "?", so a failed comparison tells the two apart.
        TSonvelChannel* c = sonvel->GetChannel(channel);
        if (!c || !c->Wave()) return "";
        std::vector<std::string> keys = SceneSoundKeys();
        for (const char* k : {"blank", "caution", "flasheye", "op"}) keys.push_back(k);
        for (const std::string& k : keys) {
            // A scene's key may not be registered yet. The index is then negative and must not be
            // used to fetch a sound.
            const int i = driver->IndexOfSound(k);
            if (i >= 0 && c->Wave() == driver->Sound(i)) return k;
        }
        return "?";
    }
    // The channel must exist: unlike BoundKey, this doesn't check for null.
    std::uint32_t Status(int channel) const { return sonvel->GetChannel(channel)->GetStatus(); }
    bool Playing(int channel) const { return (Status(channel) & platform::DSBSTATUS_PLAYING) != 0; }
    bool Looping(int channel) const { return (Status(channel) & platform::DSBSTATUS_LOOPING) != 0; }

    // The last three of the sixteen channels. The tests treat channels 0 to 12 as the ones for
    // sound effects.
    static constexpr int kAmbient = 13, kMusic = 14, kLoop = 15;

    tsceneform form;
    std::unique_ptr<TSonvel> sonvel;
    std::unique_ptr<tsonveldriver> driver;
};

} // namespace scenekit
