// Shared pieces of the lock-on tests: fresh object lists and enemies with given hit points.
#pragma once
#include "enemies/enemy.h"
#include "sound_input/sonveldriver.h"
#include "sprites/spritelist.h"
#include "tests/player/playerkit.h"
#include "tests/sound_input/soundkit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace lockonkit {

class ListsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        playerkit::SetRunTimeSizes();
        CreateObjectLists();
        // Serial 0 belongs to the scroll-vector controller in the game; empty Previous slots hold 0.
        if (SerialCounter == 0) Make<tsprite>();
    }
    void TearDown() override { FreeObjectLists(); }

    // An alive enemy at (x, y) appended to Enemies.
    static tenemy* AddEnemy(std::int32_t hitPoints, float x = 180.0f, float y = 100.0f) {
        tenemy* e = Enemies->Add(Make<tenemy>());
        e->HitPoints = hitPoints;
        e->X = x;
        e->Y = y;
        return e;
    }
};

// A sound driver on the dummy audio device with a short sound under each key, installed as the
// game's driver; Played tells whether some effect channel was given the key.
class SoundBank {
public:
    explicit SoundBank(std::initializer_list<const char*> keys) {
        sonvel_ = std::make_unique<TSonvel>(nullptr);
        sonvel_->SetChannelCount(16);
        sonvel_->SetDebugOption(0);
        ready_ = sonvel_->Initialize();
        if (!ready_) return;
        sonvel_->DirectSound()->PauseDevice(true);
        driver_ = std::make_unique<tsonveldriver>(sonvel_.get());
        wave_ = soundkit::Constant(64, 1000);
        for (const char* key : keys) driver_->AddSound(wave_.data(), static_cast<std::int32_t>(wave_.size()), key);
        SoundDriver = driver_.get();
    }
    ~SoundBank() {
        SoundDriver = nullptr;
        driver_.reset();
        sonvel_.reset();
        TSonvel restore(nullptr);
    }
    bool Ready() const { return ready_; }
    bool Played(const std::string& key) const {
        for (int c = 0; c < driver_->ChannelTotal(); ++c)
            if (driver_->ChannelKey(c) == key) return true;
        return false;
    }

private:
    std::unique_ptr<TSonvel> sonvel_;
    std::unique_ptr<tsonveldriver> driver_;
    std::vector<std::uint8_t> wave_;
    bool ready_ = false;
};

} // namespace lockonkit
