// The game's sound driver: a bank of up to 64 sounds under text keys, and a fixed use of the
// sound component's channels: effects in turn, one ambient loop, music and the loop part that
// follows a music intro. Stepped once per frame by UpdateSound.
#pragma once
#include "sound_input/sonvel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class tsonveldriver {
public:
    static constexpr int kBankSize = 64;

    explicit tsonveldriver(TSonvel* sonvel);
    ~tsonveldriver();
    tsonveldriver(const tsonveldriver&) = delete;
    tsonveldriver& operator=(const tsonveldriver&) = delete;

    // Registers a sound made from the WAVE image under key as the next index; false when the bank
    // is full (the sound is not made).
    bool AddSound(const void* image, std::int32_t size, const std::string& key);
    int IndexOfSound(const std::string& key) const;
    bool HasSound(const std::string& key) const { return IndexOfSound(key) >= 0; }

    void PlaySE(const std::string& key);
    void PlayBGM(const std::string& key);
    void PlayBGMDelayed(const std::string& key, int frames);
    void PlayBGMWithIntro(const std::string& intro, const std::string& loop);
    void PlayAmbient(const std::string& key);
    void StopMusic();
    void FadeOutBGM();
    void FadeOutBGMAfter(int frames);
    void FadeOutAmbient();
    void UpdateSound();
    void FreeAllSounds();

    // State, for the shell and for tests.
    int DelayedStart() const { return delayedStart_; }
    int MusicFadeDelay() const { return musicFadeDelay_; }
    bool AmbientFading() const { return ambientFading_; }
    bool MusicFading() const { return musicFading_; }
    const std::string& PendingLoopKey() const { return pendingLoop_; }
    const std::string& ChannelKey(int channel) const { return channelKeys_[static_cast<std::size_t>(channel)]; }
    int ChannelTotal() const { return n_; }
    int EffectChannelCount() const { return effectChannels_; }
    int NextEffectChannel() const { return nextEffect_; }
    int SoundCount() const { return soundCount_; }
    TSonvelWaveData* Sound(int index) const { return sounds_[static_cast<std::size_t>(index)].get(); }
    TSonvel* Sonvel() const { return sonvel_; }

private:
    TSonvelChannel* Channel(int index) const;
    // Binds sound index to channel and sets volume 0.
    TSonvelChannel* Bind(int channel, int sound);
    void ClearFades();
    void Fade(int channel);

    int delayedStart_ = -1;
    int musicFadeDelay_ = 0;
    bool ambientFading_ = false;
    bool musicFading_ = false;
    std::string pendingLoop_;
    std::vector<std::string> channelKeys_;
    int n_;
    int effectChannels_;
    int nextEffect_ = 0;
    int soundCount_ = 0;
    TSonvel* sonvel_;
    std::vector<std::string> keys_;
    std::vector<std::unique_ptr<TSonvelWaveData>> sounds_;
};

// The one driver of the game (set by the main form).
extern tsonveldriver* SoundDriver;

// Decodes one sound and registers it on SoundDriver under key: the loose file
// <exe folder>/<type>/<name without '#'>.ogg wins over the resource (type, name). False when the key
// exists already, the resource is missing or the bank refuses it.
bool LoadSound(const std::string& type, const std::string& resourceName, const std::string& key);
