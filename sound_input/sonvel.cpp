/*
 * Turns WAVE images into DirectSound buffers and plays them through a fixed set of channels.
 * TSonvel::Initialize opens the device and must succeed before a wave is constructed, because a
 * wave built without a device stays empty for good. A wave parses its image and fills one static
 * buffer; setWaveData then gives a channel a duplicate of it, on which the play, stop and volume
 * calls act. Missing data or a missing device shows up as a null buffer, which the channel methods
 * treat as silence. Failed DirectSound calls go through CheckResult to one log shared by the whole
 * module. Waves and channels keep a plain pointer to their TSonvel, so it has to outlive them.
 */
#include "sound_input/sonvel.h"

#include "platform/win32/dialogs.h"
#include "platform/sound/winmm.h"

#include <cstdio>
#include <cstring>

using namespace platform;

namespace sonvel {

// Built on the first call and then kept for the whole run. The Raise hook makes the log throw this
// module's own exception type, so a CheckResult call may not return.
tcomponentlog& Log() {
    static tcomponentlog log = [] {
        tcomponentlog l("sonvel.debug");
        l.Raise = [](const std::string& message) { throw ESonvel(message); };
        return l;
    }();
    return log;
}

void DebugLog(const std::string& message) { Log().DebugLog(message); }

std::int32_t CheckResult(std::int32_t result, const std::string& message) { return Log().CheckResult(result, message); }

} // namespace sonvel

using sonvel::CheckResult;
using sonvel::DebugLog;

namespace {

// Builds the value byte by byte, so neither the alignment of p nor the byte order of the machine
// matters. The bytes 44 AC give 0xAC44, which is 44100.
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p) {
    return p[0] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16) |
           (static_cast<std::uint32_t>(p[3]) << 24);
}

// What a static buffer can hold: PCM of 8 or 16 bits, one or two channels, a rate the buffer
// takes, a block size that matches, and at least one whole frame.
bool PlayableFormat(const WAVEFORMATEX& f, std::uint32_t dataSize) {
    // The block size must agree with the other fields: two channels of 16 bits need 2 * 16 / 8 = 4
    // bytes per frame, and any other nBlockAlign is refused.
    return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= DSBFREQUENCY_MIN &&
           f.nSamplesPerSec <= DSBFREQUENCY_MAX && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 &&
           dataSize >= f.nBlockAlign && dataSize >= DSBSIZE_MIN && dataSize <= DSBSIZE_MAX;
}

// A null owner, or one that is not a form, yields a null window.
HWND OwnerWindow(TComponent* owner) {
    if (auto* form = dynamic_cast<TForm*>(owner)) return form->Handle();
    return nullptr;
}

} // namespace

// ---- 3D records ----

TSonvelParams3D::TSonvelParams3D(TSonvelChannel* owner) : owner_(owner) {
    // With both cone angles at 360 the sound radiates equally in all directions, so the
    // orientation and the outside volume have no audible effect until the angles are narrowed.
    Params.dwSize = 64;
    Params.dwInsideConeAngle = 360;
    Params.dwOutsideConeAngle = 360;
    Params.vConeOrientation = {0, 0, 1};
    Params.lConeOutsideVolume = 0;
    Params.flMinDistance = 5.0f;
    Params.flMaxDistance = 100.0f;
    Params.dwMode = 0;
}

// The refresh writes into source.Params, which is why source is not const. A record without a
// channel, such as the one a TSonvelWave3D holds, is taken as stored. Without a 3D buffer on the
// own side the values are only kept.
void TSonvelParams3D::Assign(TSonvelParams3D& source) {
    if (source.owner_ && source.owner_->Buffer3D()) source.owner_->Buffer3D()->GetAllParameters(&source.Params);
    Params = source.Params;
    if (owner_ && owner_->Buffer3D())
        CheckResult(owner_->Buffer3D()->SetAllParameters(&Params, DS3D_IMMEDIATE),
                    "Params3Dに指定されたパラメータが不適切です");
}

TSonvelListener::TSonvelListener(TSonvel* owner) : owner_(owner) {
    Params.dwSize = 64;
    Params.vOrientFront = {0, 0, 1};
    Params.vOrientTop = {0, 1, 0};
    Params.flDistanceFactor = 1.0f;
    Params.flRolloffFactor = 1.0f;
    Params.flDopplerFactor = 1.0f;
    // Reads the owner's listener pointer, so Initialize has to set that pointer before it
    // constructs this object.
    if (owner_ && owner_->Listener3D())
        CheckResult(owner_->Listener3D()->SetAllParameters(&Params, DS3D_IMMEDIATE),
                    "Listenerに指定されたパラメータが不適切です");
}

// ---- waves ----

TSonvelGenWave::TSonvelGenWave(TSonvel* owner, const void* data, std::int32_t size, bool use3D) : owner_(owner) {
    // Every early return from here on leaves buffer_ null. The object is still valid, and
    // setWaveData recognises it as a sound without data.
    if (!owner_ || !owner_->Available()) return;
    MMIOINFO info;
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = static_cast<const char*>(data);
    info.cchBuffer = size;
    HMMIO h = mmioOpen(nullptr, &info, MMIO_READ | MMIO_ALLOCBUF);
    if (!h) return;
    // Closes the handle on every way out of the constructor, including an exception from
    // CheckResult.
    struct Closer {
        HMMIO h;
        ~Closer() { mmioClose(h, 0); }
    } closer{h};

    MMCKINFO riff;
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) return;
    MMCKINFO chunk;
    chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioDescend(h, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return;
    // The record is 18 bytes; a chunk shorter than the 16 fixed bytes is refused as well.
    if (chunk.cksize < 16 || chunk.cksize > 18) return;
    // Zeroed so that a 16-byte chunk, which lacks the last field, gives cbSize 0.
    std::uint8_t raw[18] = {};
    if (mmioRead(h, reinterpret_cast<char*>(raw), static_cast<std::int32_t>(chunk.cksize)) !=
        static_cast<std::int32_t>(chunk.cksize))
        return;
    WAVEFORMATEX format;
    format.wFormatTag = Le16(raw);
    format.nChannels = Le16(raw + 2);
    format.nSamplesPerSec = Le32(raw + 4);
    format.nAvgBytesPerSec = Le32(raw + 8);
    format.nBlockAlign = Le16(raw + 12);
    format.wBitsPerSample = Le16(raw + 14);
    format.cbSize = Le16(raw + 16);
    // Leaves the format chunk so that the search for the data chunk starts behind it and not
    // inside it.
    if (mmioAscend(h, &chunk, 0) != MMSYSERR_NOERROR) return;
    MMCKINFO dataChunk;
    dataChunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(h, &dataChunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return;
    // Stored before the check, so Format() also describes a wave that is then refused.
    format_ = format;
    if (!PlayableFormat(format, dataChunk.cksize)) return; // a silent sound, as an unreadable image

    DSBUFFERDESC desc;
    desc.dwSize = 20;
    // DirectSound does not accept pan control together with 3D control, so use3D picks one of
    // them. The frequency and volume flags are needed by SetFrequency below and by the channels'
    // SetVolume, since a duplicate has the abilities of its original.
    desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME | (use3D ? DSBCAPS_CTRL3D : DSBCAPS_CTRLPAN);
    if (owner_->StickyFocus) desc.dwFlags |= DSBCAPS_STICKYFOCUS;
    desc.dwBufferBytes = dataChunk.cksize;
    desc.lpwfxFormat = &format_;
    dataSize_ = dataChunk.cksize;

    IDirectSoundBuffer* buffer = nullptr;
    if (CheckResult(owner_->DirectSound()->CreateSoundBuffer(&desc, &buffer, nullptr),
                    "サウンドバッファの作成に失敗しました") != 0 ||
        !buffer)
        return;
    buffer_ = buffer;
    void *part1 = nullptr, *part2 = nullptr;
    std::uint32_t bytes1 = 0, bytes2 = 0;
    // Lock may hand out the range in two pieces, because a sound buffer is circular. The second
    // read continues in the file where the first one ended, so the pieces must be filled in this
    // order.
    if (CheckResult(buffer_->Lock(0, dataSize_, &part1, &bytes1, &part2, &bytes2, 0),
                    "LoadWAV中に、サウンドバッファのロックが失敗しました") == 0) {
        mmioRead(h, static_cast<char*>(part1), static_cast<std::int32_t>(bytes1));
        if (part2) mmioRead(h, static_cast<char*>(part2), static_cast<std::int32_t>(bytes2));
        CheckResult(buffer_->Unlock(part1, bytes1, part2, bytes2), "LoadWAV中に、サウンドバッファのアンロックが失敗しました");
    }
    buffer_->SetFrequency(format_.nSamplesPerSec);
}

TSonvelGenWave::~TSonvelGenWave() {
    // Asks the owner whether the device is there, so the wave must be destroyed before its
    // TSonvel.
    if (owner_ && owner_->Available() && buffer_) CheckResult(static_cast<std::int32_t>(buffer_->Release()), "二次バッファの解放に失敗しました");
}

// The record gets no channel: it is a template whose values setWaveData copies into the channel
// being bound.
TSonvelWave3D::TSonvelWave3D(TSonvel* owner, const void* data, std::int32_t size)
    : TSonvelGenWave(owner, data, size, true), params_(std::make_unique<TSonvelParams3D>(nullptr)) {}

// ---- channels ----

TSonvelChannel::TSonvelChannel(TSonvel* owner) : owner_(owner), params_(std::make_unique<TSonvelParams3D>(this)) {}

// Releases only the channel's duplicate; the wave keeps its own buffer.
TSonvelChannel::~TSonvelChannel() {
    if (buffer3D_) buffer3D_->Release();
    if (buffer_) buffer_->Release();
}

// Drops the old binding first, then duplicates the wave's buffer. Duplicates share the sample
// memory but have their own position and volume, so several channels can play one wave at once. A
// null wave just unbinds, and after a failure the channel is left without a buffer.
void TSonvelChannel::setWaveData(TSonvelGenWave* wave) {
    if (!owner_->Available()) return;
    if (buffer3D_) {
        IDirectSound3DBuffer* b = buffer3D_;
        // Cleared before the result is checked: CheckResult can throw, and the destructor would
        // otherwise release the same object again.
        buffer3D_ = nullptr;
        CheckResult(static_cast<std::int32_t>(b->Release()), "setWaveData 3Dサウンドバッファの解放に失敗しました");
    }
    if (buffer_) {
        IDirectSoundBuffer* b = buffer_;
        buffer_ = nullptr;
        CheckResult(static_cast<std::int32_t>(b->Release()), "setWaveData サウンドバッファの解放に失敗しました");
    }
    if (!wave) return;
    if (!wave->Buffer()) {
        // A sound without data cannot be duplicated; it stays silent instead of ending the program.
        if (!wave->Reported) {
            std::fprintf(stderr, "sonvel: a sound without data (not decoded or not a playable WAVE) is not played\n");
            std::fflush(stderr);
            wave->Reported = true;
        }
        return;
    }
    IDirectSoundBuffer* dup = nullptr;
    if (CheckResult(owner_->DirectSound()->DuplicateSoundBuffer(wave->Buffer(), &dup),
                    "setWaveData サウンドバッファの複製に失敗しました") != 0 ||
        !dup)
        return;
    buffer_ = dup;
    if (auto* wave3D = dynamic_cast<TSonvelWave3D*>(wave)) {
        is3D_ = true;
        void* object = nullptr;
        if (CheckResult(buffer_->QueryInterface(IID_IDirectSound3DBuffer, &object),
                        "setWaveData 3Dサウンドバッファの作成に失敗しました") == 0)
            buffer3D_ = static_cast<IDirectSound3DBuffer*>(object);
        // Comes after buffer3D_ is set, so that the wave's values reach the new 3D buffer at once.
        params_->Assign(wave3D->Params3D());
    } else {
        is3D_ = false;
    }
    frequency_ = wave->Format().nSamplesPerSec;
    wave_ = wave;
}

void TSonvelChannel::Play() {
    if (!buffer_) return;
    // Play on a buffer that is already playing does not restart it, so the position is rewound
    // first.
    buffer_->SetCurrentPosition(0);
    buffer_->Play(0, 0, 0);
}

void TSonvelChannel::PlayLoop() {
    if (!buffer_) return;
    buffer_->SetCurrentPosition(0);
    buffer_->Play(0, 0, DSBPLAY_LOOPING);
}

void TSonvelChannel::Stop() {
    if (buffer_) buffer_->Stop();
}

// Without a buffer the stored volume stays unchanged too, so Volume() does not move on an empty
// channel.
void TSonvelChannel::SetVolume(std::int32_t volume) {
    if (!buffer_) return;
    volume_ = volume;
    buffer_->SetVolume(volume); // the platform refuses values below its minimum
}

// An empty channel reports 0, the same as a stopped one.
std::uint32_t TSonvelChannel::GetStatus() {
    if (!buffer_) return 0;
    std::uint32_t status = 0;
    buffer_->GetStatus(&status);
    return status;
}

// ---- the component ----

TSonvel::TSonvel(TComponent* owner) : TComponent(owner) {
    // At design time a second TSonvel under the same owner is refused with an exception.
    if (IsDesigning() && owner) {
        int count = 0;
        for (TComponent* c : owner->Components())
            if (dynamic_cast<TSonvel*>(c)) ++count;
        if (count > 1) throw std::runtime_error("Sonvelコンポーネントを、同一フォームに2つ以上貼る事はできません");
    }
    channelCount_ = 8;
    StickyFocus = true;
    Use3D = false;
    SetDebugOption(svoHaltOnError);
}

// Each bit drives one switch: option 5 (1 + 4) turns on Halt and Except and turns off Log. The log
// is shared, so the last component to set its option decides for all.
void TSonvel::SetDebugOption(TSonvelDebugOption option) {
    debugOption_ = option;
    tcomponentlog& log = sonvel::Log();
    log.Halt = (option & svoHaltOnError) != 0;
    log.Log = (option & svoDebugMessage) != 0;
    log.Except = (option & svoExceptOnError) != 0;
}

// A count of 0 is ignored and the former count stays.
void TSonvel::SetChannelCount(unsigned count) {
    if (count >= 1) channelCount_ = count;
}

void TSonvel::Loaded() {
    TComponent::Loaded();
    if (IsDesigning()) return;
    // Applied again because another TSonvel may have changed the shared switches since
    // construction.
    SetDebugOption(debugOption_);
    Initialize();
}

void TSonvel::FreeChannels() { channels_.clear(); }

bool TSonvel::Initialize() {
    // The channels are made even if no device opens, so GetChannel still returns objects, whose
    // calls then do nothing.
    FreeChannels();
    for (unsigned i = 0; i < channelCount_; ++i) channels_.push_back(std::make_unique<TSonvelChannel>(this));
    // An earlier call's objects are let go first.
    listenerObject_.reset();
    if (listener_) listener_->Release();
    if (primary_) primary_->Release();
    if (directSound_) directSound_->Release();
    listener_ = nullptr;
    primary_ = nullptr;
    directSound_ = nullptr;
    available_ = false;

    // A machine without a sound device is no error here: nothing is reported, available_ stays
    // false and the program runs silently.
    if (DirectSoundCreate(nullptr, &directSound_, nullptr) != DS_OK || !directSound_) {
        directSound_ = nullptr;
        return false;
    }
    available_ = true;
    CheckResult(directSound_->SetCooperativeLevel(OwnerWindow(Owner()), DSSCL_PRIORITY),
                "DirectSoundの協調レベルの設定に失敗しました");
    DSBUFFERDESC desc;
    desc.dwSize = 20;
    // The 3D listener is an interface of the primary buffer and can only be queried if that buffer
    // was created with 3D control.
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | (Use3D ? DSBCAPS_CTRL3D : 0);
    CheckResult(directSound_->CreateSoundBuffer(&desc, &primary_, nullptr), "一次バッファの作成に失敗しました");
    if (Use3D && primary_) {
        void* object = nullptr;
        if (CheckResult(primary_->QueryInterface(IID_IDirectSound3DListener, &object),
                        "DirectSound3D Listenerの作成に失敗しました") == 0)
            listener_ = static_cast<IDirectSound3DListener*>(object);
        // Created even if the query failed; it then only holds its values.
        listenerObject_ = std::make_unique<TSonvelListener>(this);
    }
    return true;
}

// The test uses the channels that exist, so before Initialize every index fails. With eight
// channels, index 8 is the first one refused. If the Halt switch is off the caller gets nullptr
// and must check for it.
TSonvelChannel* TSonvel::GetChannel(int index) {
    if (index >= 0 && static_cast<unsigned>(index) < channels_.size()) return channels_[static_cast<std::size_t>(index)].get();
    char message[256];
    std::snprintf(message, sizeof message, "チャンネル番号%dは無効です、%d～%dの範囲で指定してください", index, 0,
                  static_cast<int>(channelCount_) - 1);
    DebugLog(message);
    if (sonvel::Log().Halt) Halt(1, std::string("sonvel: ") + message);
    return nullptr;
}

TSonvel::~TSonvel() {
    if (IsDesigning()) return;
    // Channels hold buffers of the device, so they go before the device is released.
    FreeChannels();
    listenerObject_.reset();
    // Only what exists is released (no 3D listener without Use3D, nothing without a device).
    if (listener_) CheckResult(static_cast<std::int32_t>(listener_->Release()), "DirectSound3D Listnerの解放に失敗しました");
    if (primary_) CheckResult(static_cast<std::int32_t>(primary_->Release()), "一次バッファの解放に失敗しました");
    if (directSound_) CheckResult(static_cast<std::int32_t>(directSound_->Release()), "DirectSoundの解放に失敗しました");
}
