/*
 * Mixes in-memory PCM sounds in software and plays them through an SDL audio device behind
 * DirectSound-style interfaces. DirectSoundCreate opens the device, whose callback runs Mix:
 * playing buffers add their voices to a float sum through MixInto, and Limit turns that sum into
 * 16-bit output. Callers hold counted raw pointers, while the IDirectSound owns its buffers and
 * the objects list owns the IDirectSound. The owner's lock_ guards playback state against the
 * callback and is not recursive, so code holding it must not call a method that takes it.
 * objectsLock separately guards the list and the IDirectSound counts.
 */
#include "platform/sound/dsound.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

const GUID IID_IDirectSound3DListener{0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectSound3DBuffer{0x279AFA86, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};

// The bytes of one sound, shared by a buffer and its duplicates.
struct SoundStorage {
    WAVEFORMATEX format;
    std::vector<std::uint8_t> bytes;
};

namespace {
std::mutex objectsLock;
std::vector<std::unique_ptr<IDirectSound>> objects; // every live DirectSound object

constexpr std::uint64_t kOne = 1ull << 32;

// Turns hundredths of a decibel into a linear factor: -2000 is -20 dB and gives 10^-1 = 0.1, and 0
// gives 1. The minimum maps to exactly 0 so that MixInto can recognise a silent voice and skip its
// samples.
float GainOf(std::int32_t volume) {
    if (volume <= DSBVOLUME_MIN) return 0.0f;
    return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

// The nBlockAlign test makes the frame size consistent with the other fields, for example 2
// channels * 16 bits / 8 = 4. Later code divides by nBlockAlign and steps through the data with
// it, so a zero or wrong value must not get past here.
bool FormatUsable(const WAVEFORMATEX& f) {
    return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= DSBFREQUENCY_MIN &&
           f.nSamplesPerSec <= DSBFREQUENCY_MAX && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}
} // namespace

// ---- 3D interfaces ----

HRESULT IDirectSound3DBuffer::GetAllParameters(DS3DBUFFER* params) {
    if (!params) return DSERR_INVALIDPARAM;
    std::lock_guard guard(buffer_->owner_->lock_);
    *params = params_;
    return DS_OK;
}

HRESULT IDirectSound3DBuffer::SetAllParameters(const DS3DBUFFER* params, std::uint32_t) {
    // 64 is the byte size of the structure's fields. The second argument is ignored: deferred and
    // immediate settings are both stored at once.
    if (!params || params->dwSize != 64) return DSERR_INVALIDPARAM;
    std::lock_guard guard(buffer_->owner_->lock_);
    params_ = *params;
    return DS_OK;
}

std::uint32_t IDirectSound3DBuffer::AddRef() {
    // Done before taking the guard, because the buffer's AddRef locks the same mutex. The extra
    // buffer reference keeps this interface's owner alive for as long as the interface is held.
    buffer_->AddRef();
    std::lock_guard guard(buffer_->owner_->lock_);
    return ++refs_;
}

std::uint32_t IDirectSound3DBuffer::Release() {
    std::uint32_t left;
    {
        std::lock_guard guard(buffer_->owner_->lock_);
        // A surplus Release stops here, so it cannot take away a reference that someone else holds
        // on the buffer.
        if (refs_ == 0) return 0;
        left = --refs_;
    }
    // The guard's scope has ended by now because this call locks the same mutex. The result sits
    // in a local since members may no longer exist afterwards.
    buffer_->Release(); // may free this interface with its buffer
    return left;
}

HRESULT IDirectSound3DListener::GetAllParameters(DS3DLISTENER* params) {
    if (!params) return DSERR_INVALIDPARAM;
    std::lock_guard guard(buffer_->owner_->lock_);
    *params = params_;
    return DS_OK;
}

HRESULT IDirectSound3DListener::SetAllParameters(const DS3DLISTENER* params, std::uint32_t) {
    if (!params || params->dwSize != 64) return DSERR_INVALIDPARAM;
    std::lock_guard guard(buffer_->owner_->lock_);
    params_ = *params;
    return DS_OK;
}

std::uint32_t IDirectSound3DListener::AddRef() {
    buffer_->AddRef();
    std::lock_guard guard(buffer_->owner_->lock_);
    return ++refs_;
}

std::uint32_t IDirectSound3DListener::Release() {
    std::uint32_t left;
    {
        std::lock_guard guard(buffer_->owner_->lock_);
        if (refs_ == 0) return 0;
        left = --refs_;
    }
    // As with the 3D buffer, this runs outside the guard and may destroy this object, so only the
    // local is used after it.
    buffer_->Release();
    return left;
}

// ---- buffers ----

IDirectSoundBuffer::IDirectSoundBuffer(IDirectSound* owner, std::uint32_t flags, std::shared_ptr<SoundStorage> storage)
    : owner_(owner), flags_(flags), storage_(std::move(storage)) {
    if (storage_) frequency_ = storage_->format.nSamplesPerSec;
}

IDirectSoundBuffer::~IDirectSoundBuffer() = default;

// Counts whole frames only: 10 bytes of 4-byte frames give 2.
std::uint32_t IDirectSoundBuffer::FrameCount() const {
    if (!storage_ || storage_->format.nBlockAlign == 0) return 0;
    return static_cast<std::uint32_t>(storage_->bytes.size() / storage_->format.nBlockAlign);
}

HRESULT IDirectSoundBuffer::GetStatus(std::uint32_t* status) {
    if (!status) return DSERR_INVALIDPARAM;
    std::lock_guard guard(owner_->lock_);
    *status = playing_ ? (DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0)) : 0;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Play(std::uint32_t, std::uint32_t, std::uint32_t flags) {
    std::lock_guard guard(owner_->lock_);
    if (!storage_) return DS_OK; // the primary buffer always plays
    // The position is left alone, so Play resumes after Stop, and on a buffer that is already
    // playing it only updates the loop flag.
    looping_ = (flags & DSBPLAY_LOOPING) != 0;
    // A sound without a whole frame must not start: MixInto would wrap a looping position modulo a
    // total of 0.
    playing_ = FrameCount() > 0;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Stop() {
    std::lock_guard guard(owner_->lock_);
    playing_ = false;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetCurrentPosition(std::uint32_t position) {
    std::lock_guard guard(owner_->lock_);
    if (!storage_) return DSERR_INVALIDCALL;
    if (position > storage_->bytes.size()) return DSERR_INVALIDPARAM;
    // Rounds down to a frame start and puts the frame number in the upper 32 bits: byte 10 with
    // 4-byte frames becomes frame 2, reported back as byte 8. A position equal to the size is
    // accepted; the next mix then wraps a looping sound or ends a one-shot.
    position_ = static_cast<std::uint64_t>(position / storage_->format.nBlockAlign) << 32;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetCurrentPosition(std::uint32_t* play, std::uint32_t* write) {
    std::lock_guard guard(owner_->lock_);
    if (!storage_) return DSERR_INVALIDCALL;
    // Drops the fraction of a frame. Both cursors report this same place, as there is no separate
    // write position.
    const std::uint32_t bytes = static_cast<std::uint32_t>(position_ >> 32) * storage_->format.nBlockAlign;
    if (play) *play = bytes;
    if (write) *write = bytes;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetVolume(std::int32_t volume) {
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_INVALIDCALL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    std::lock_guard guard(owner_->lock_);
    volume_ = volume;
    // Cached here so that the mixer does not compute a power for each block.
    gain_ = GainOf(volume);
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetVolume(std::int32_t* volume) {
    if (!volume) return DSERR_INVALIDPARAM;
    std::lock_guard guard(owner_->lock_);
    *volume = volume_;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetFrequency(std::uint32_t frequency) {
    if (!(flags_ & DSBCAPS_CTRLFREQUENCY) || !storage_) return DSERR_INVALIDCALL;
    if (frequency == 0) frequency = storage_->format.nSamplesPerSec; // DSBFREQUENCY_ORIGINAL
    if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
    std::lock_guard guard(owner_->lock_);
    frequency_ = frequency;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetFrequency(std::uint32_t* frequency) {
    if (!frequency) return DSERR_INVALIDPARAM;
    std::lock_guard guard(owner_->lock_);
    *frequency = frequency_;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetFormat(WAVEFORMATEX* format) {
    if (!format || !storage_) return DSERR_INVALIDPARAM;
    *format = storage_->format;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Lock(std::uint32_t offset, std::uint32_t bytes, void** part1, std::uint32_t* bytes1,
                                 void** part2, std::uint32_t* bytes2, std::uint32_t) {
    if (!storage_ || !part1 || !bytes1) return DSERR_INVALIDPARAM;
    std::lock_guard guard(owner_->lock_);
    const std::size_t size = storage_->bytes.size();
    // The offset is tested first so that size - offset cannot wrap below zero. With 1000 bytes and
    // offset 900, up to 100 bytes are accepted. A non-empty staging_ means this buffer is already
    // locked, and a second lock is refused.
    if (offset > size || bytes > size - offset || !staging_.empty()) return DSERR_INVALIDPARAM;
    // The caller gets a copy, so the mixer goes on playing the old data until Unlock writes the
    // new data back.
    staging_.assign(storage_->bytes.begin() + offset, storage_->bytes.begin() + offset + bytes);
    if (staging_.empty()) staging_.resize(1); // a lock of 0 bytes still holds the buffer
    stagingOffset_ = offset;
    *part1 = staging_.data();
    *bytes1 = bytes;
    if (part2) *part2 = nullptr;
    if (bytes2) *bytes2 = 0;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Unlock(void* part1, std::uint32_t bytes1, void*, std::uint32_t) {
    std::lock_guard guard(owner_->lock_);
    if (staging_.empty() || part1 != staging_.data()) return DSERR_INVALIDPARAM;
    // The caller's count decides how much is written back: a smaller count than was locked commits
    // just the start of the range. The copy happens under lock_, so a mix never sees it half done.
    const std::size_t n = std::min<std::size_t>(bytes1, storage_->bytes.size() - stagingOffset_);
    std::memcpy(storage_->bytes.data() + stagingOffset_, staging_.data(), std::min(n, staging_.size()));
    // An empty staging_ is what marks the buffer as unlocked; without this the next Lock would
    // fail.
    staging_.clear();
    staging_.shrink_to_fit();
    return DS_OK;
}

HRESULT IDirectSoundBuffer::QueryInterface(REFIID iid, void** object) {
    if (!object) return DSERR_INVALIDPARAM;
    *object = nullptr;
    std::lock_guard guard(owner_->lock_);
    if (iid == IID_IDirectSound3DBuffer && storage_ && (flags_ & DSBCAPS_CTRL3D)) {
        // Created on the first request and kept until the buffer goes, so later queries return the
        // same object with its parameters intact.
        if (!buffer3D_) {
            buffer3D_.reset(new IDirectSound3DBuffer(this));
            buffer3D_->params_.dwInsideConeAngle = buffer3D_->params_.dwOutsideConeAngle = 360;
            buffer3D_->params_.vConeOrientation = {0, 0, 1};
            buffer3D_->params_.flMinDistance = 1.0f;
            buffer3D_->params_.flMaxDistance = 1e9f;
        }
        // Both counts are raised directly, since AddRef would lock the mutex already held here.
        // The interface's Release lowers the same two counts.
        ++refs_;
        ++buffer3D_->refs_;
        *object = buffer3D_.get();
        return DS_OK;
    }
    // A null storage_ identifies the primary buffer, the one kind that answers with a listener.
    if (iid == IID_IDirectSound3DListener && !storage_ && (flags_ & DSBCAPS_CTRL3D)) {
        if (!listener_) {
            listener_.reset(new IDirectSound3DListener(this));
            listener_->params_.vOrientFront = {0, 0, 1};
            listener_->params_.vOrientTop = {0, 1, 0};
            listener_->params_.flDistanceFactor = listener_->params_.flRolloffFactor =
                listener_->params_.flDopplerFactor = 1.0f;
        }
        ++refs_;
        ++listener_->refs_;
        *object = listener_.get();
        return DS_OK;
    }
    return DSERR_NOINTERFACE;
}

std::uint32_t IDirectSoundBuffer::AddRef() {
    std::lock_guard guard(owner_->lock_);
    return ++refs_;
}

std::uint32_t IDirectSoundBuffer::Release() {
    IDirectSound* owner = owner_;
    // Declared outside the guarded block so that it outlives the guard. Removal from the list
    // happens under the lock because Mix walks that list on the audio thread.
    std::unique_ptr<IDirectSoundBuffer> gone;
    {
        std::lock_guard guard(owner->lock_);
        if (--refs_ > 0) return refs_;
        auto& list = owner->buffers_;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == this) {
                gone = std::move(*it);
                list.erase(it);
                break;
            }
    }
    return 0; // gone is freed here, outside the lock
}

// Adds this voice to an interleaved stereo sum, resampling from frequency_ to deviceRate. The
// caller must hold lock_ and have cleared out beforehand.
void IDirectSoundBuffer::MixInto(float* out, int frames, int deviceRate) {
    if (!playing_ || !storage_ || gain_ == 0.0f) {
        if (playing_ && storage_) {
            // Silent voices still move on, so their status follows real playback.
            const std::uint64_t step = (static_cast<std::uint64_t>(frequency_) << 32) / deviceRate;
            const std::uint64_t total = static_cast<std::uint64_t>(FrameCount()) << 32;
            position_ += step * static_cast<std::uint64_t>(frames);
            if (position_ >= total) {
                if (looping_ && total) position_ %= total;
                else { playing_ = false; position_ = 0; }
            }
        }
        return;
    }
    const WAVEFORMATEX& f = storage_->format;
    const std::uint8_t* data = storage_->bytes.data();
    const std::uint32_t count = FrameCount();
    const std::uint64_t total = static_cast<std::uint64_t>(count) << 32;
    // Source frames per output frame in 32.32 fixed point: 22050 Hz on a 44100 Hz device gives
    // 0x80000000, half a frame.
    const std::uint64_t step = (static_cast<std::uint64_t>(frequency_) << 32) / deviceRate;
    const bool stereo = f.nChannels == 2, wide = f.wBitsPerSample == 16;
    // Reads one sample scaled to -1..1. Mono ignores the channel, so both sides receive the same
    // value.
    auto sample = [&](std::uint32_t frame, int channel) -> float {
        const std::uint8_t* p = data + static_cast<std::size_t>(frame) * f.nBlockAlign;
        if (stereo) p += channel * (wide ? 2 : 1);
        // Joining the bytes low one first works at any alignment, and the int16 cast restores the
        // sign: 0x8000 becomes -1.0.
        if (wide) return static_cast<float>(static_cast<std::int16_t>(p[0] | (p[1] << 8))) / 32768.0f;
        // 8-bit PCM is unsigned around 128, so 0 gives -1.0 and 128 gives silence.
        return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    };
    for (int i = 0; i < frames; ++i) {
        if (position_ >= total) {
            // The modulo keeps the fraction, so loops stay in pitch, and it copes with a step
            // longer than the whole sound: 100.25 in a 100-frame loop becomes 0.25.
            if (looping_) position_ %= total;
            else {
                playing_ = false;
                position_ = 0;
                return;
            }
        }
        const std::uint32_t at = static_cast<std::uint32_t>(position_ >> 32);
        const float t = static_cast<float>(position_ & 0xFFFFFFFFu) / 4294967296.0f;
        std::uint32_t next = at + 1;
        // The last frame of a loop blends into frame 0, while a one-shot blends into silence.
        const bool hasNext = next < count || looping_;
        if (next >= count) next = 0;
        for (int c = 0; c < 2; ++c) {
            const float a = sample(at, c);
            const float b = hasNext ? sample(next, c) : 0.0f;
            // Linear interpolation: a = 0.2, b = 0.6 and t = 0.25 give 0.3 before the gain. Adding
            // lets voices overlap, and the sum may pass 1.0 until Limit handles it.
            out[2 * i + c] += (a + (b - a) * t) * gain_;
        }
        position_ += step;
    }
    // Checked again after the block so that GetStatus reports the end at once, not one mix later.
    if (position_ >= total) {
        if (looping_) position_ %= total;
        else { playing_ = false; position_ = 0; }
    }
}

// ---- DirectSound ----

// A program that exits with the device open stops the device before its buffers go.
IDirectSound::~IDirectSound() {
    // Release sets device_ to 0 after closing, which prevents a second close here.
    if (device_) SDL_CloseAudioDevice(device_);
}

HRESULT IDirectSound::SetCooperativeLevel(HWND, std::uint32_t level) {
    // The level is checked but not stored, and the window is ignored.
    return level >= 1 && level <= 3 ? DS_OK : DSERR_INVALIDPARAM;
}

HRESULT IDirectSound::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer) {
    if (!buffer) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (!desc || desc->dwSize != 20 || outer) return DSERR_INVALIDPARAM;
    std::shared_ptr<SoundStorage> storage;
    // A primary buffer gets no storage; other methods use the null pointer to refuse data
    // operations on it.
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    } else {
        if (!desc->lpwfxFormat) return DSERR_INVALIDPARAM;
        if (!FormatUsable(*desc->lpwfxFormat)) return DSERR_BADFORMAT;
        if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
        if ((desc->dwFlags & DSBCAPS_CTRL3D) && (desc->dwFlags & DSBCAPS_CTRLPAN)) return DSERR_INVALIDPARAM;
        storage = std::make_shared<SoundStorage>();
        storage->format = *desc->lpwfxFormat;
        storage->format.cbSize = 0;
        // Unsigned 8-bit samples rest at 0x80, so filling them with zeros would play as a full
        // negative offset.
        const std::uint8_t silence = storage->format.wBitsPerSample == 8 ? 0x80 : 0x00;
        storage->bytes.assign(desc->dwBufferBytes, silence);
    }
    std::unique_ptr<IDirectSoundBuffer> made(new IDirectSoundBuffer(this, desc->dwFlags, std::move(storage)));
    std::lock_guard guard(lock_);
    *buffer = made.get();
    // Growing the vector moves the owning pointers but not the buffers, so the pointer handed out
    // stays valid until the last Release.
    buffers_.push_back(std::move(made));
    return DS_OK;
}

HRESULT IDirectSound::DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) {
    if (!duplicate) return DSERR_INVALIDPARAM;
    *duplicate = nullptr;
    if (!original || original->owner_ != this || !original->storage_) return DSERR_INVALIDPARAM;
    std::unique_ptr<IDirectSoundBuffer> made;
    {
        std::lock_guard guard(lock_);
        // Sharing the storage means data written through one buffer is heard in its duplicates
        // too. The new voice starts stopped at position 0, without looping, whatever the original
        // is doing.
        made.reset(new IDirectSoundBuffer(this, original->flags_, original->storage_));
        made->frequency_ = original->frequency_;
        made->volume_ = original->volume_;
        made->gain_ = original->gain_;
        *duplicate = made.get();
        buffers_.push_back(std::move(made));
    }
    return DS_OK;
}

std::uint32_t IDirectSound::AddRef() {
    std::lock_guard guard(objectsLock);
    return ++refs_;
}

std::uint32_t IDirectSound::Release() {
    std::unique_ptr<IDirectSound> gone;
    {
        std::lock_guard guard(objectsLock);
        if (--refs_ > 0) return refs_;
        for (auto it = objects.begin(); it != objects.end(); ++it)
            if (it->get() == this) {
                gone = std::move(*it);
                objects.erase(it);
                break;
            }
    }
    // Must come before gone is destroyed, as the callback uses this object. lock_ must not be held
    // here: a running callback may be waiting for it in Mix, and the close waits for that
    // callback.
    if (device_) SDL_CloseAudioDevice(device_); // waits for a running callback
    device_ = 0;
    // Balances the SDL_InitSubSystem call in DirectSoundCreate.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
}

void IDirectSound::Mix(std::int16_t* out, int frames, float* sum) {
    if (frames <= 0) return;
    std::lock_guard guard(lock_);
    // Clears the sum for the voices to add to, and reuses the vector's memory when the block size
    // stays the same.
    mix_.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
    for (auto& b : buffers_) b->MixInto(mix_.data(), frames, rate_);
    if (sum) std::copy(mix_.begin(), mix_.end(), sum);
    Limit(mix_.data(), out, frames);
}

// The peak e of the envelope comes out at knee + (ceiling - knee) tanh((e - knee) / (ceiling - knee)):
// unchanged slope at the knee, below the ceiling for every e. The envelope rises with the peaks at
// once, so no sample gets past that curve; it holds a peak for longer than one cycle of the lowest
// tones, so the gain does not follow the waveform, then falls with a time constant of 120 ms.
void IDirectSound::Limit(const float* in, std::int16_t* out, int frames) {
    constexpr float knee = kLimiterKnee, range = kLimiterCeiling - kLimiterKnee;
    // The time constants depend on the rate, so they are worked out on the first block and again
    // if it changes. At 44100 Hz the hold is 1323 frames and release_ is about 0.99981 per frame.
    if (stageRate_ != rate_) {
        stageRate_ = rate_;
        holdFrames_ = rate_ * 30 / 1000;
        release_ = static_cast<float>(std::exp(-1.0 / (0.120 * rate_)));
    }
    for (int i = 0; i < frames; ++i) {
        const float l = in[2 * i], r = in[2 * i + 1];
        const float peak = std::max(std::fabs(l), std::fabs(r));
        // The envelope, hold count and gain carry over between calls, so the gain does not jump at
        // block borders.
        float e = envelope_;
        if (peak >= e) {
            e = peak;
            hold_ = holdFrames_;
        } else if (hold_ > 0) {
            --hold_;
        } else {
            e *= release_;
            if (e <= knee) e = 0.0f; // the gain is 1 from here on, and e never becomes subnormal
            // The decayed envelope must not drop below the current peak, or the bound on the
            // output would fail.
            e = std::max(peak, e);
        }
        // The tanh is needed only when the envelope moved. For e = 1.0 the curve gives about
        // 0.907, which is then also the gain.
        if (e != envelope_) {
            envelope_ = e;
            gain_ = e > knee ? (knee + range * std::tanh((e - knee) / range)) / e : 1.0f;
        }
        // Since the envelope is at least the peak, the product stays within about 30934 and fits
        // 16 bits without clipping. Using one gain for both sides preserves the stereo balance.
        out[2 * i] = static_cast<std::int16_t>(std::lrint(l * gain_ * 32767.0f));
        out[2 * i + 1] = static_cast<std::int16_t>(std::lrint(r * gain_ * 32767.0f));
    }
}

void IDirectSound::PauseDevice(bool pause) {
    if (device_) SDL_PauseAudioDevice(device_, pause ? 1 : 0);
}

void IDirectSound::Callback(void* self, std::uint8_t* stream, int length) {
    // One frame is two 16-bit samples, 4 bytes, so a 4096-byte stream asks for 1024 frames.
    static_cast<IDirectSound*>(self)->Mix(reinterpret_cast<std::int16_t*>(stream), length / 4);
}

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** ds, void* outer) {
    if (!ds) return DSERR_INVALIDPARAM;
    *ds = nullptr;
    if (device || outer) return DSERR_INVALIDPARAM;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return DSERR_NODRIVER;
    std::unique_ptr<IDirectSound> made(new IDirectSound);
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &IDirectSound::Callback;
    want.userdata = made.get();
    // Only the rate may differ from the request; SDL converts the rest, so Mix can rely on 16-bit
    // stereo. The device opens paused, so no callback runs during the setup below.
    made->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (made->device_ == 0 || have.freq <= 0) {
        if (made->device_) SDL_CloseAudioDevice(made->device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return DSERR_NODRIVER;
    }
    // MixInto derives its step from this rate, so it must be set before the device starts, or
    // sounds would play at the wrong pitch.
    made->rate_ = have.freq;
    IDirectSound* raw = made.get();
    {
        std::lock_guard guard(objectsLock);
        // Moving the pointer leaves the object at its address, so the userdata given to SDL
        // remains valid.
        objects.push_back(std::move(made));
    }
    SDL_PauseAudioDevice(raw->device_, 0);
    *ds = raw;
    return DS_OK;
}

} // namespace platform
