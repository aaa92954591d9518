// DirectSound stand-in: an SDL audio device fed by our own mixer of static buffers.
// Every buffer is a voice; duplicates share the sound data and keep their own position,
// loop flag, volume and frequency. The device callback and the game thread share one lock.
#pragma once
#include "platform/win32/forms.h"
#include "platform/win32/guid.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_GENERIC = E_FAIL;
constexpr HRESULT DSERR_NOINTERFACE = E_NOINTERFACE;
constexpr HRESULT DSERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);

constexpr std::uint32_t DSSCL_NORMAL = 1;
constexpr std::uint32_t DSSCL_PRIORITY = 2;

constexpr std::uint32_t DSBCAPS_PRIMARYBUFFER = 0x01;
constexpr std::uint32_t DSBCAPS_STATIC = 0x02;
constexpr std::uint32_t DSBCAPS_CTRL3D = 0x10;
constexpr std::uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr std::uint32_t DSBCAPS_CTRLPAN = 0x40;
constexpr std::uint32_t DSBCAPS_CTRLVOLUME = 0x80;
constexpr std::uint32_t DSBCAPS_STICKYFOCUS = 0x4000;

constexpr std::uint32_t DSBPLAY_LOOPING = 0x1;
constexpr std::uint32_t DSBSTATUS_PLAYING = 0x1;
constexpr std::uint32_t DSBSTATUS_LOOPING = 0x4;

constexpr std::int32_t DSBVOLUME_MIN = -10000;
constexpr std::int32_t DSBVOLUME_MAX = 0;
constexpr std::uint32_t DSBFREQUENCY_MIN = 100;
constexpr std::uint32_t DSBFREQUENCY_MAX = 200000;
constexpr std::uint32_t DSBSIZE_MIN = 4;
constexpr std::uint32_t DSBSIZE_MAX = 0x0FFFFFFF;

constexpr std::uint16_t WAVE_FORMAT_PCM = 1;
constexpr std::uint32_t DS3D_IMMEDIATE = 0;
constexpr std::uint32_t DS3D_DEFERRED = 1;

struct WAVEFORMATEX {
    std::uint16_t wFormatTag = 0;
    std::uint16_t nChannels = 0;
    std::uint32_t nSamplesPerSec = 0;
    std::uint32_t nAvgBytesPerSec = 0;
    std::uint16_t nBlockAlign = 0;
    std::uint16_t wBitsPerSample = 0;
    std::uint16_t cbSize = 0;
};

struct DSBUFFERDESC {
    std::uint32_t dwSize = 0;
    std::uint32_t dwFlags = 0;
    std::uint32_t dwBufferBytes = 0;
    std::uint32_t dwReserved = 0;
    const WAVEFORMATEX* lpwfxFormat = nullptr;
};

struct D3DVECTOR3 {
    float x = 0, y = 0, z = 0;
};

struct DS3DBUFFER {
    std::uint32_t dwSize = 64;
    D3DVECTOR3 vPosition, vVelocity;
    std::uint32_t dwInsideConeAngle = 0, dwOutsideConeAngle = 0;
    D3DVECTOR3 vConeOrientation;
    std::int32_t lConeOutsideVolume = 0;
    float flMinDistance = 0, flMaxDistance = 0;
    std::uint32_t dwMode = 0;
};

struct DS3DLISTENER {
    std::uint32_t dwSize = 64;
    D3DVECTOR3 vPosition, vVelocity, vOrientFront, vOrientTop;
    float flDistanceFactor = 0, flRolloffFactor = 0, flDopplerFactor = 0;
};

// Interface ids that QueryInterface answers.
extern const GUID IID_IDirectSound3DListener;
extern const GUID IID_IDirectSound3DBuffer;

class IDirectSound;
class IDirectSoundBuffer;
struct SoundStorage;

// The 3D interfaces keep their parameters; the mixer does not place sounds in space. Their
// Release answers the references left on the interface itself.
class IDirectSound3DBuffer {
public:
    HRESULT GetAllParameters(DS3DBUFFER* params);
    HRESULT SetAllParameters(const DS3DBUFFER* params, std::uint32_t apply);
    std::uint32_t AddRef();
    std::uint32_t Release();

private:
    friend class IDirectSoundBuffer;
    explicit IDirectSound3DBuffer(IDirectSoundBuffer* buffer) : buffer_(buffer) {}
    IDirectSoundBuffer* buffer_;
    std::uint32_t refs_ = 0; // references taken through this interface (each holds the buffer too)
    DS3DBUFFER params_;
};

class IDirectSound3DListener {
public:
    HRESULT GetAllParameters(DS3DLISTENER* params);
    HRESULT SetAllParameters(const DS3DLISTENER* params, std::uint32_t apply);
    std::uint32_t AddRef();
    std::uint32_t Release();

private:
    friend class IDirectSoundBuffer;
    explicit IDirectSound3DListener(IDirectSoundBuffer* buffer) : buffer_(buffer) {}
    IDirectSoundBuffer* buffer_;
    std::uint32_t refs_ = 0;
    DS3DLISTENER params_;
};

class IDirectSoundBuffer {
public:
    ~IDirectSoundBuffer();
    HRESULT GetStatus(std::uint32_t* status);
    HRESULT Play(std::uint32_t reserved, std::uint32_t priority, std::uint32_t flags);
    HRESULT Stop();
    // Byte offsets into the sound data.
    HRESULT SetCurrentPosition(std::uint32_t position);
    HRESULT GetCurrentPosition(std::uint32_t* play, std::uint32_t* write);
    // Hundredths of a decibel, DSBVOLUME_MIN..DSBVOLUME_MAX; other values are refused.
    HRESULT SetVolume(std::int32_t volume);
    HRESULT GetVolume(std::int32_t* volume);
    HRESULT SetFrequency(std::uint32_t frequency);
    HRESULT GetFrequency(std::uint32_t* frequency);
    HRESULT GetFormat(WAVEFORMATEX* format);
    // The whole range lies in the first part (a static buffer never wraps); the data is written
    // back on Unlock.
    HRESULT Lock(std::uint32_t offset, std::uint32_t bytes, void** part1, std::uint32_t* bytes1, void** part2,
                 std::uint32_t* bytes2, std::uint32_t flags);
    HRESULT Unlock(void* part1, std::uint32_t bytes1, void* part2, std::uint32_t bytes2);
    // IID_IDirectSound3DBuffer (a buffer made with DSBCAPS_CTRL3D) or, on the primary buffer,
    // IID_IDirectSound3DListener.
    HRESULT QueryInterface(REFIID iid, void** object);
    std::uint32_t AddRef();
    // The count left; the buffer is gone at 0.
    std::uint32_t Release();

private:
    friend class IDirectSound;
    friend class IDirectSound3DBuffer;
    friend class IDirectSound3DListener;
    IDirectSoundBuffer(IDirectSound* owner, std::uint32_t flags, std::shared_ptr<SoundStorage> storage);
    void MixInto(float* out, int frames, int deviceRate);
    std::uint32_t FrameCount() const;

    IDirectSound* owner_;
    std::uint32_t flags_;
    std::shared_ptr<SoundStorage> storage_;
    std::uint32_t refs_ = 1;
    bool playing_ = false, looping_ = false;
    std::uint64_t position_ = 0; // frames, 32.32 fixed point
    std::int32_t volume_ = 0;
    float gain_ = 1.0f;
    std::uint32_t frequency_ = 0;
    std::vector<std::uint8_t> staging_;
    std::uint32_t stagingOffset_ = 0;
    std::unique_ptr<IDirectSound3DBuffer> buffer3D_;
    std::unique_ptr<IDirectSound3DListener> listener_;
};

class IDirectSound {
public:
    ~IDirectSound();
    HRESULT SetCooperativeLevel(HWND window, std::uint32_t level);
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer);
    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate);
    std::uint32_t AddRef();
    // At 0 the device closes and every buffer made by this object is gone.
    std::uint32_t Release();

    // Output format of the device: interleaved signed 16-bit stereo at this rate.
    int DeviceRate() const { return rate_; }
    // Mixes the next frames of every playing buffer into out (2 × frames samples) and advances
    // them, as the device callback does. Tests pause the device and drive the mixer with it.
    // When sum is given it receives the voices' sum before the output stage (1.0 = full scale).
    // The output stage passes a sum whose peaks stay below kLimiterKnee unchanged and limits louder
    // ones smoothly: one gain for both sides follows the peaks at once, holds them and recovers
    // slowly, and no sample reaches kLimiterCeiling.
    void Mix(std::int16_t* out, int frames, float* sum = nullptr);
    static constexpr float kLimiterKnee = 0.70794578f;   // -3 dBFS
    static constexpr float kLimiterCeiling = 0.94406088f; // -0.5 dBFS
    // Stops or resumes the device's callback.
    void PauseDevice(bool pause);

private:
    friend HRESULT DirectSoundCreate(const GUID*, IDirectSound**, void*);
    friend class IDirectSoundBuffer;
    friend class IDirectSound3DBuffer;
    friend class IDirectSound3DListener;
    IDirectSound() = default;
    static void Callback(void* self, std::uint8_t* stream, int length);
    void Remove(IDirectSoundBuffer* buffer);

    std::uint32_t device_ = 0;
    int rate_ = 44100;
    std::uint32_t refs_ = 1;
    std::mutex lock_;
    std::vector<std::unique_ptr<IDirectSoundBuffer>> buffers_;
    std::vector<float> mix_;
    // The output stage's peak envelope, its hold count and the gain it gives.
    float envelope_ = 0.0f, gain_ = 1.0f;
    int hold_ = 0;
    int stageRate_ = 0, holdFrames_ = 0;
    float release_ = 0.0f;
    void Limit(const float* in, std::int16_t* out, int frames);
};

// Opens the default audio device (device must be nullptr). DSERR_NODRIVER when there is none.
HRESULT DirectSoundCreate(const GUID* device, IDirectSound** ds, void* outer);

} // namespace platform
