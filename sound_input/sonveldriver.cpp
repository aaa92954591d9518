/*
 * Keeps a bank of sounds found by key and plays them on channels with fixed roles. With N
 * channels, 0 to N - 4 take effects in rotation, N - 3 the ambient loop, N - 2 the music and N - 1
 * the loop part that follows an intro. LoadSound fills the bank and the Play methods bind a bank
 * entry to a channel. Delayed starts, the change from intro to loop and the fades are only noted
 * by their methods; UpdateSound carries them out, one step per call.
 */
#include "sound_input/sonveldriver.h"

#include "platform/win32/files.h"
#include "platform/win32/resources.h"
#include "sound_input/oggbinding.h"

tsonveldriver* SoundDriver = nullptr;

// The channel count is read once, so later changes to it are not followed. Eight channels leave 8
// - 3 = 5 for effects.
tsonveldriver::tsonveldriver(TSonvel* sonvel)
    : n_(static_cast<int>(sonvel->ChannelCount())), effectChannels_(n_ - 3), sonvel_(sonvel) {
    channelKeys_.resize(static_cast<std::size_t>(n_ > 0 ? n_ : 0));
}

tsonveldriver::~tsonveldriver() { FreeAllSounds(); }

TSonvelChannel* tsonveldriver::Channel(int index) const { return sonvel_->GetChannel(index); }

bool tsonveldriver::AddSound(const void* image, std::int32_t size, const std::string& key) {
    if (soundCount_ >= kBankSize) return false;
    // sounds_ and keys_ grow together, because IndexOfSound returns a position that is used in
    // both.
    sounds_.push_back(std::make_unique<TSonvelWaveData>(sonvel_, image, size));
    keys_.push_back(key);
    ++soundCount_;
    return true;
}

int tsonveldriver::IndexOfSound(const std::string& key) const {
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key) return static_cast<int>(i);
    return -1;
}

// sound must be a valid bank index. The volume goes back to 0, full level, because the channel may
// still carry the low value of an earlier fade.
TSonvelChannel* tsonveldriver::Bind(int channel, int sound) {
    TSonvelChannel* c = Channel(channel);
    if (!c) return nullptr;
    c->setWaveData(sounds_[static_cast<std::size_t>(sound)].get());
    c->SetVolume(0);
    return c;
}

void tsonveldriver::ClearFades() {
    musicFadeDelay_ = 0;
    musicFading_ = false;
    ambientFading_ = false;
}

// A key that already has an effect channel restarts there, so one effect never overlaps itself.
// Otherwise the next channel in rotation is taken over, even if it is still playing; with eight
// channels the order is 0 to 4, then 0 again.
void tsonveldriver::PlaySE(const std::string& key) {
    for (int c = 0; c <= n_ - 4; ++c)
        if (channelKeys_[static_cast<std::size_t>(c)] == key) {
            if (TSonvelChannel* ch = Channel(c)) ch->Play();
            return;
        }
    const int sound = IndexOfSound(key);
    if (sound < 0) return;
    const int c = nextEffect_;
    if (c >= 0 && c < n_) channelKeys_[static_cast<std::size_t>(c)] = key;
    if (TSonvelChannel* ch = Bind(c, sound)) ch->Play();
    nextEffect_ = c + 1;
    if (nextEffect_ > n_ - 4) nextEffect_ = 0;
}

void tsonveldriver::PlayBGM(const std::string& key) {
    if (key.empty()) {
        if (TSonvelChannel* c = Channel(n_ - 2)) c->Stop();
        return;
    }
    ClearFades();
    const int sound = IndexOfSound(key);
    if (sound < 0) return;
    if (TSonvelChannel* c = Bind(n_ - 2, sound)) c->Play();
}

// Binds now but starts in UpdateSound, looping. With frames 3, three calls count down to 0 and the
// fourth starts the music.
void tsonveldriver::PlayBGMDelayed(const std::string& key, int frames) {
    if (key.empty()) {
        if (TSonvelChannel* c = Channel(n_ - 2)) c->Stop();
        return;
    }
    ClearFades();
    const int sound = IndexOfSound(key);
    if (sound < 0) return;
    Bind(n_ - 2, sound);
    delayedStart_ = frames;
}

void tsonveldriver::PlayBGMWithIntro(const std::string& intro, const std::string& loop) {
    if (intro.empty()) {
        if (TSonvelChannel* c = Channel(n_ - 2)) c->Stop();
        return;
    }
    ClearFades();
    const int sound = IndexOfSound(intro);
    if (sound < 0) return;
    if (TSonvelChannel* c = Bind(n_ - 2, sound)) c->Play();
    // A loop part that is not registered is not waited for: whatever channel N - 1 held before
    // must not start after the intro.
    const int loopSound = IndexOfSound(loop);
    if (loopSound < 0) {
        pendingLoop_.clear();
        return;
    }
    pendingLoop_ = loop;
    // Bound in advance, so that UpdateSound only has to start it when the intro ends.
    Bind(n_ - 1, loopSound);
}

void tsonveldriver::PlayAmbient(const std::string& key) {
    if (key.empty()) {
        if (TSonvelChannel* c = Channel(n_ - 3)) c->Stop();
        return;
    }
    ambientFading_ = false;
    const int sound = IndexOfSound(key);
    if (sound < 0) return;
    if (TSonvelChannel* c = Bind(n_ - 3, sound)) c->PlayLoop();
}

void tsonveldriver::StopMusic() {
    for (int c = n_ - 3; c <= n_ - 1; ++c) {
        if (c >= 0 && c < n_) channelKeys_[static_cast<std::size_t>(c)].clear();
        if (TSonvelChannel* ch = Channel(c)) ch->Stop();
    }
    // A stopped intro looks like a finished one to UpdateSound, which would start the loop part if
    // its key were still pending.
    pendingLoop_.clear();
}

void tsonveldriver::FadeOutBGM() {
    musicFadeDelay_ = 0;
    musicFading_ = true;
    pendingLoop_.clear();
}

// The fade begins in the call of UpdateSound that counts down to 0; a value of 0 sets no fade
// going.
void tsonveldriver::FadeOutBGMAfter(int frames) { musicFadeDelay_ = frames; }

void tsonveldriver::FadeOutAmbient() { ambientFading_ = true; }

// One step of 5 per call: from 0 the volume passes -2700 at the 541st call, with -2705, and the
// channel stops.
void tsonveldriver::Fade(int channel) {
    TSonvelChannel* c = Channel(channel);
    if (!c) return;
    c->SetVolume(c->Volume() - 5);
    if (c->Volume() < -2700) c->Stop();
}

void tsonveldriver::UpdateSound() {
    if (delayedStart_ == 0) {
        if (TSonvelChannel* c = Channel(n_ - 2)) c->PlayLoop();
        delayedStart_ = -1;
    }
    if (delayedStart_ > 0) --delayedStart_;
    if (!pendingLoop_.empty()) {
        TSonvelChannel* music = Channel(n_ - 2);
        // Status 0 means that the intro is no longer playing.
        if (music && music->GetStatus() == 0) {
            if (TSonvelChannel* c = Channel(n_ - 1)) c->PlayLoop();
            pendingLoop_.clear();
        }
    }
    if (musicFadeDelay_ > 0) {
        --musicFadeDelay_;
        if (musicFadeDelay_ == 0) musicFading_ = true;
    }
    if (musicFading_) {
        Fade(n_ - 1);
        Fade(n_ - 2);
    }
    if (ambientFading_) Fade(n_ - 3);
}

// Destroying a wave consults the TSonvel, so that component must still exist when the driver is
// destroyed.
void tsonveldriver::FreeAllSounds() {
    sounds_.clear();
    keys_.clear();
    soundCount_ = 0;
}

bool LoadSound(const std::string& type, const std::string& resourceName, const std::string& key) {
    tsonveldriver* driver = SoundDriver;
    if (!driver) return false;
    if (driver->HasSound(key)) return false;
    std::vector<std::uint8_t> image;
    // The first character of the resource name is dropped: "#12" gives 12.ogg in the folder named
    // by type. A file found there takes precedence over the resource. The empty test is needed
    // because substr(1) throws on an empty string.
    const std::string path =
        platform::ExeFolder() + type + "/" + (resourceName.empty() ? std::string() : resourceName.substr(1)) + ".ogg";
    if (platform::FileExists(path)) {
        DecodeOggFile(path, image);
    } else {
        const platform::ResourceData res = platform::FindResource(type, resourceName);
        if (!res.found) return false;
        if (res.bytes.size() > static_cast<std::size_t>(INT32_MAX)) return false;
        DecodeOggPointer(res.bytes.data(), static_cast<std::int32_t>(res.bytes.size()), image);
    }
    // An image that failed to decode is registered as well, so its key exists but plays as
    // silence.
    return driver->AddSound(image.empty() ? nullptr : image.data(), static_cast<std::int32_t>(image.size()), key);
}
