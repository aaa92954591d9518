// Shared pieces of the effect tests: the display as the game sets it up with a device that records
// what the manager sends, a sound driver on the dummy audio device with a few named sounds, and a
// main form state for the objects that reach the shell.
#pragma once
#include "display/lumextexture.h"
#include "shell/mainformstate.h"
#include "sound_input/sonveldriver.h"
#include "sprites/sprite.h"
#include "tests/sheets/sheetkit.h"
#include "tests/sound_input/soundkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace effectkit {

// One primitive as it reached the device, with the texture, material and world matrix in force.
struct Drawn {
    std::uint32_t type = 0;
    std::int32_t sprite = -1; // sprite index of the selected texture; -1 for none
    std::vector<D3DTLVERTEX> tl;
    std::vector<D3DVERTEX> v;
    platform::D3DMATERIAL7 material{};
    D3DMATRIX world{};
    std::vector<std::string> statesBefore; // render states sent since the previous primitive

    // Bounds of a screen primitive.
    float Left() const { return Min(&D3DTLVERTEX::sx); }
    float Top() const { return Min(&D3DTLVERTEX::sy); }
    float Right() const { return Max(&D3DTLVERTEX::sx); }
    float Bottom() const { return Max(&D3DTLVERTEX::sy); }
    std::uint32_t Colour() const { return tl.empty() ? 0 : tl[0].color; }
    std::uint32_t Alpha() const { return Colour() >> 24; }

private:
    float Min(float D3DTLVERTEX::*m) const {
        float r = tl.at(0).*m;
        for (const auto& x : tl) r = std::min(r, x.*m);
        return r;
    }
    float Max(float D3DTLVERTEX::*m) const {
        float r = tl.at(0).*m;
        for (const auto& x : tl) r = std::max(r, x.*m);
        return r;
    }
};

class EffectsFixture : public sheetkit::SheetsFixture {
protected:
    void SetUp() override {
        SheetsFixture::SetUp();
        if (HasFatalFailure()) return;
        sonvel = std::make_unique<TSonvel>(nullptr);
        sonvel->SetChannelCount(16);
        sonvel->SetDebugOption(0);
        ASSERT_TRUE(sonvel->Initialize()) << "the dummy audio device is missing";
        sonvel->DirectSound()->PauseDevice(true);
        driver = std::make_unique<tsonveldriver>(sonvel.get());
        sound = soundkit::Constant(sonvel->DirectSound()->DeviceRate() * 30, 1000);
        for (const char* key : {"whitenoise", "flasheye", "battlereport", "chime"})
            ASSERT_TRUE(driver->AddSound(sound.data(), static_cast<std::int32_t>(sound.size()), key));
        SoundDriver = driver.get();
        state = std::make_unique<Tmainformstate>();
        mainform = state.get();
    }
    void TearDown() override {
        mainform = nullptr;
        state.reset();
        SoundDriver = nullptr;
        driver.reset();
        sonvel.reset();
        { TSonvel restore(nullptr); }
        SheetsFixture::TearDown();
    }

    // A picture as a texture (both sides powers of two) or a plain surface, by its size; its
    // top-left pixel is black, the key colour.
    std::int32_t Picture(std::int32_t id, int width, int height, std::uint32_t rgb = 0x40A0F0) {
        sheetkit::RegisterPicture(id, width, height, [rgb](int x, int y) { return x == 0 && y == 0 ? 0u : rgb; });
        return manager->LoadSprite(id, "SPRITE", 0);
    }

    // Everything drawn since the last Clear, in order.
    std::vector<Drawn> Draws() const {
        std::vector<Drawn> out;
        std::size_t tex = 0, prim = 0, mat = 0, world = 0;
        std::int32_t current = -1;
        platform::D3DMATERIAL7 material{};
        D3DMATRIX m{};
        std::vector<std::string> states;
        for (const std::string& c : recorder->calls) {
            if (c.rfind("TEX", 0) == 0) {
                current = IndexOfSurface(recorder->textures.at(tex++));
            } else if (c == "MAT") {
                material = recorder->materials.at(mat++);
            } else if (c == "WORLD") {
                m = recorder->worlds.at(world++);
            } else if (c.rfind("RS ", 0) == 0) {
                states.push_back(c.substr(3));
            } else if (c.rfind("DP ", 0) == 0) {
                const sheetkit::Primitive& p = recorder->primitives.at(prim++);
                Drawn d;
                d.type = p.type;
                d.sprite = current;
                d.tl = p.tl;
                d.v = p.v;
                d.material = material;
                d.world = m;
                d.statesBefore = std::move(states);
                states.clear();
                out.push_back(std::move(d));
            }
        }
        return out;
    }

    // Restarts the sounds' clock: every playing channel moves on from position 0.
    void AdvanceSound() {
        std::vector<std::int16_t> out(200);
        sonvel->DirectSound()->Mix(out.data(), 100);
    }
    // True when the sound of key was started (or restarted) since the last AdvanceSound.
    bool JustPlayed(const std::string& key) const {
        for (int c = 0; c < 13; ++c)
            if (driver->ChannelKey(c) == key) {
                std::uint32_t pos = 1;
                sonvel->GetChannel(c)->Buffer()->GetCurrentPosition(&pos, nullptr);
                return pos == 0 && sonvel->GetChannel(c)->GetStatus() == platform::DSBSTATUS_PLAYING;
            }
        return false;
    }
    // How many effect channels hold a sound.
    int ChannelsUsed() const { return driver->NextEffectChannel(); }

    std::unique_ptr<TSonvel> sonvel;
    std::unique_ptr<tsonveldriver> driver;
    std::vector<std::uint8_t> sound;
    std::unique_ptr<Tmainformstate> state;

private:
    std::int32_t IndexOfSurface(platform::IDirectDrawSurface7* s) const {
        if (!s) return -1;
        for (std::int32_t i = 0; i < manager->SlotCount(); ++i)
            if (const auto* t = manager->TextureOf(i); t && t->Surface == s) return i;
        return -2;
    }
};

// Moves a sprite n times.
inline void Moves(tsprite& s, int n) {
    for (int i = 0; i < n; ++i) s.Move();
}

} // namespace effectkit
