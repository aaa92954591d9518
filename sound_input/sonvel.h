// The sound component: DirectSound, its primary buffer and a fixed set of playback channels.
// A sound (wave) is one static buffer; a channel plays it through its own duplicate.
#pragma once
#include "display/componentlog.h"
#include "platform/sound/dsound.h"
#include "platform/win32/forms.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

enum : unsigned { svoHaltOnError = 1, svoDebugMessage = 2, svoExceptOnError = 4 };
using TSonvelDebugOption = unsigned;

class ESonvel : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The sound module's log ("sonvel.debug") and its switches, shared by every TSonvel.
namespace sonvel {
tcomponentlog& Log();
void DebugLog(const std::string& message);
std::int32_t CheckResult(std::int32_t result, const std::string& message);
} // namespace sonvel

class TSonvel;
class TSonvelChannel;

class TSonvelParams3D {
public:
    explicit TSonvelParams3D(TSonvelChannel* owner);
    // Takes source's values (refreshed from its channel first) and sends them to the own channel.
    void Assign(TSonvelParams3D& source);
    platform::DS3DBUFFER Params;

private:
    TSonvelChannel* owner_;
};

class TSonvelListener {
public:
    // Sends the starting record to the listener at once.
    explicit TSonvelListener(TSonvel* owner);
    platform::DS3DLISTENER Params;

private:
    TSonvel* owner_;
};

class TSonvelGenWave {
public:
    // data points at a complete RIFF WAVE image of size bytes; it is copied, not kept.
    TSonvelGenWave(TSonvel* owner, const void* data, std::int32_t size, bool use3D);
    virtual ~TSonvelGenWave();
    TSonvelGenWave(const TSonvelGenWave&) = delete;
    TSonvelGenWave& operator=(const TSonvelGenWave&) = delete;

    platform::IDirectSoundBuffer* Buffer() const { return buffer_; }
    const platform::WAVEFORMATEX& Format() const { return format_; }
    std::uint32_t DataSize() const { return dataSize_; }
    TSonvel* Owner() const { return owner_; }
    bool Reported = false; // a bind without data was reported once

private:
    platform::IDirectSoundBuffer* buffer_ = nullptr;
    platform::WAVEFORMATEX format_;
    std::uint32_t dataSize_ = 0;
    TSonvel* owner_;
};

class TSonvelWaveData : public TSonvelGenWave {
public:
    TSonvelWaveData(TSonvel* owner, const void* data, std::int32_t size) : TSonvelGenWave(owner, data, size, false) {}
};

class TSonvelWave3D : public TSonvelGenWave {
public:
    TSonvelWave3D(TSonvel* owner, const void* data, std::int32_t size);
    TSonvelParams3D& Params3D() { return *params_; }

private:
    std::unique_ptr<TSonvelParams3D> params_;
};

class TSonvelChannel {
public:
    explicit TSonvelChannel(TSonvel* owner);
    ~TSonvelChannel();
    TSonvelChannel(const TSonvelChannel&) = delete;
    TSonvelChannel& operator=(const TSonvelChannel&) = delete;

    void setWaveData(TSonvelGenWave* wave);
    void Play();
    void PlayLoop();
    void Stop();
    void SetVolume(std::int32_t volume);
    std::uint32_t GetStatus();

    std::int32_t Volume() const { return volume_; }
    std::uint32_t Frequency() const { return frequency_; }
    TSonvelGenWave* Wave() const { return wave_; }
    platform::IDirectSoundBuffer* Buffer() const { return buffer_; }
    platform::IDirectSound3DBuffer* Buffer3D() const { return buffer3D_; }
    bool Is3D() const { return is3D_; }
    TSonvelParams3D& Params3D() { return *params_; }

private:
    platform::IDirectSoundBuffer* buffer_ = nullptr;
    platform::IDirectSound3DBuffer* buffer3D_ = nullptr;
    bool is3D_ = false;
    TSonvel* owner_;
    std::uint32_t frequency_ = 0;
    std::int32_t volume_ = 0;
    TSonvelGenWave* wave_ = nullptr;
    std::unique_ptr<TSonvelParams3D> params_;
};

class TSonvel : public platform::TComponent {
public:
    explicit TSonvel(platform::TComponent* owner);
    ~TSonvel() override;

    void Loaded() override;
    bool Initialize();
    // nullptr (with the range message) for an index outside 0..ChannelCount - 1.
    TSonvelChannel* GetChannel(int index);

    TSonvelDebugOption DebugOption() const { return debugOption_; }
    void SetDebugOption(TSonvelDebugOption option);
    bool Use3D = false;
    // At least 1; takes effect at the next Initialize.
    unsigned ChannelCount() const { return channelCount_; }
    void SetChannelCount(unsigned count);
    bool StickyFocus = true;

    platform::IDirectSound* DirectSound() const { return directSound_; }
    platform::IDirectSoundBuffer* Primary() const { return primary_; }
    bool Available() const { return available_; }
    TSonvelListener* Listener() const { return listenerObject_.get(); }
    platform::IDirectSound3DListener* Listener3D() const { return listener_; }

private:
    void FreeChannels();
    TSonvelDebugOption debugOption_ = svoHaltOnError;
    unsigned channelCount_ = 8;
    platform::IDirectSound* directSound_ = nullptr;
    platform::IDirectSoundBuffer* primary_ = nullptr;
    platform::IDirectSound3DListener* listener_ = nullptr;
    std::vector<std::unique_ptr<TSonvelChannel>> channels_;
    bool available_ = false;
    std::unique_ptr<TSonvelListener> listenerObject_;
};
