// Shared pieces of the ship and weapon tests: the run-time field sizes with fresh object lists and
// a main form state, the count of random draws an action takes, a sound driver on the dummy
// device, and the real display with a manager holding the weapon pictures.
#pragma once
#include "display/lumextexture.h"
#include "shell/mainformstate.h"
#include "sound_input/sonveldriver.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"
#include "tests/sheets/sheetkit.h"
#include "tests/sound_input/soundkit.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace playerkit {

inline void SetRunTimeSizes() {
    ScreenWidth = 640;
    ScreenHeight = 480;
    WorldMapWidth = 480;
    FieldWidth = 360;
    FieldHeight = 480;
    FieldCentreX = 180;
    FieldCentreY = 240;
}

// Members of class T in a list.
template <class T>
std::vector<T*> MembersOf(const tspritelist& list) {
    std::vector<T*> out;
    for (std::int32_t i = 0; i < list.Count(); ++i)
        if (auto* s = dynamic_cast<T*>(list.Items(i))) out.push_back(s);
    return out;
}

// How many draws of the game stream action takes, found by seeding, running it, and locating
// the next two words of the stream in an independent run from the same seed.
template <class F>
int DrawsTaken(F&& action, std::int32_t seed = 4242) {
    Seed(seed);
    action();
    const double a = Random();
    const double b = Random();
    Seed(seed);
    std::vector<double> run(4096);
    for (double& d : run) d = Random();
    for (std::size_t i = 0; i + 1 < run.size(); ++i)
        if (run[i] == a && run[i + 1] == b) return static_cast<int>(i);
    return -1;
}

// Field sizes of the game, fresh lists, a main form state as mainform and a seeded stream.
class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetRunTimeSizes();
        CreateObjectLists();
        mainform = &form;
        Seed(1);
    }
    void TearDown() override {
        FreeObjectLists();
        mainform = nullptr;
    }
    Tmainformstate form;
};

// GameFixture with the game's sound driver on the dummy device and the weapons' sounds in it.
class SoundFixture : public soundkit::SonvelFixture {
protected:
    void SetUp() override {
        soundkit::SonvelFixture::SetUp();
        if (HasFatalFailure()) return;
        SetRunTimeSizes();
        CreateObjectLists();
        mainform = &form;
        Seed(1);
        driver = std::make_unique<tsonveldriver>(sonvel.get());
        sound = soundkit::Constant(rate * 30, 1000);
        for (const char* key : {"startup", "solidnite", "reblade", "crash", "thunder", "speciallockbomb"})
            ASSERT_TRUE(driver->AddSound(sound.data(), static_cast<std::int32_t>(sound.size()), key));
        SoundDriver = driver.get();
    }
    void TearDown() override {
        SoundDriver = nullptr;
        FreeObjectLists();
        mainform = nullptr;
        driver.reset();
        soundkit::SonvelFixture::TearDown();
    }
    // Keys bound to effect channels, in channel order.
    std::vector<std::string> Played() const {
        std::vector<std::string> out;
        for (int c = 0; c < driver->EffectChannelCount(); ++c)
            if (!driver->ChannelKey(c).empty()) out.push_back(driver->ChannelKey(c));
        return out;
    }
    Tmainformstate form;
    std::unique_ptr<tsonveldriver> driver;
    std::vector<std::uint8_t> sound;
};

// The real display and a manager with pictures of the weapon and ship sizes as textures; the
// manager makes the object lists.
class DrawFixture : public sheetkit::SheetsFixture {
protected:
    void SetUp() override {
        sheetkit::SheetsFixture::SetUp();
        if (HasFatalFailure()) return;
        mainform = &form;
        Seed(1);
        const auto load = [this](std::int32_t& index, std::int32_t id, int w, int h, std::uint32_t rgb) {
            sheetkit::RegisterPicture(id, w, h, [rgb](int, int) { return rgb; });
            index = manager->LoadSprite(id, "SPRITE", 0);
        };
        load(Sprite157, 157, 128, 128, 0x101010u);
        load(Sprite165, 165, 128, 128, 0x202020u);
        load(Sprite166, 166, 128, 128, 0x303030u);
        load(Sprite167, 167, 128, 128, 0x404040u);
        load(Sprite168, 168, 128, 128, 0x505050u);
        load(Sprite103, 103, 16, 32, 0x606060u);
        load(Sprite259, 259, 16, 128, 0x707070u);
        load(Sprite305, 305, 32, 32, 0x808080u);
        load(Sprite211, 211, 32, 64, 0x909090u);
        load(Sprite186, 186, 256, 256, 0xA0A0A0u);
        load(Sprite112, 112, 64, 64, 0xB0B0B0u);
        load(Sprite109, 109, 64, 64, 0xC0C0C0u);
        recorder->Clear();
    }
    void TearDown() override {
        for (std::int32_t* index : {&Sprite157, &Sprite165, &Sprite166, &Sprite167, &Sprite168, &Sprite103,
                                    &Sprite259, &Sprite305, &Sprite211, &Sprite186, &Sprite112, &Sprite109})
            *index = -1;
        mainform = nullptr;
        sheetkit::SheetsFixture::TearDown();
    }
    // The surface the manager selects for a sprite index.
    platform::IDirectDrawSurface7* SurfaceOfSprite(std::int32_t index) const {
        return manager->TextureOf(index)->Surface;
    }
    Tmainformstate form;
};

} // namespace playerkit
