// Measures the game's sound output: runs the real main form headless through a scripted session
// and renders the mixer at a fixed number of samples per frame, or analyses a capture of the
// device's output (raw signed 16-bit stereo, as SDL's disk audio driver writes it).
//   soundlevels [options] chapter <scene> <seconds>   a chapter played by a scripted pilot
//   soundlevels [options] replay <file.dat>           a replay file played back to its last frame
//   soundlevels analyse <file.raw>                    the figures of a capture
// Options: --wav <file> writes what was rendered; --voices lists how often each sound played and how
// often it played in a frame whose sum passed the output stage's knee; --realtime paces the frames at 16 ms and
// lets the audio device pull the sound itself (for the disk driver; then no figures are printed here).
#include "platform/win32/clock.h"
#include "platform/input/dinput.h"
#include "platform/sound/dsound.h"
#include "platform/win32/files.h"
#include "platform/win32/forms.h"
#include "shell/keystroke.h"
#include "shell/mainform.h"
#include "shell/replay.h"
#include "sound_input/sonvel.h"
#include "sound_input/sonveldriver.h"
#include "tools/headlessgame.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// 16 ms a frame makes 62.5 frames a second, which is why 62 frames serve as one second further
// down.
constexpr int kFrameMs = 16;

// Figures of a stretch of 16-bit stereo output and, when known, of the sum before the output stage.
struct tlevels {
    // Counts single channel values, two for each stereo frame, so Print halves it for durations.
    std::uint64_t samples = 0, clipped = 0;     // clipped: |sample| >= 32767, the rail
    std::uint64_t near = 0;                     // above -1 dBFS
    double peak = 0, squares = 0;
    std::uint64_t sumSamples = 0, sumOver = 0;  // sum at or past full scale: what a clamp cuts
    std::uint64_t changed = 0;                  // output more than 1 step away from the plain sum
    double sumPeak = 0;
    // Only full windows are compared, so a stretch shorter than half a second leaves both worst
    // values at 0.
    double worstWindow = 0;                     // clipped share of the worst half second
    double worstSumWindow = 0;
    std::uint64_t windowSamples = 0, windowClipped = 0, windowOver = 0;
    // Stays at 44100 for a raw capture, which carries no rate of its own; a session replaces it
    // with the device's rate.
    int rate = 44100;

    // out holds n interleaved values, and sum, if not null, the matching n values before the
    // output stage. All counters carry over between calls, so it does not matter how the stream is
    // cut into blocks.
    void Add(const std::int16_t* out, const float* sum, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            // Widened to int before abs, so that -32768 becomes 32768, which 16 bits cannot hold.
            // Both rails then count as clipped.
            const int s = out[i];
            const int a = std::abs(s);
            ++samples;
            if (a >= 32767) ++clipped, ++windowClipped;
            if (a > 29204) ++near; // 32768 * 10^(-1/20)
            peak = std::max(peak, static_cast<double>(a));
            squares += static_cast<double>(s) * s;
            if (sum) {
                const double v = std::fabs(sum[i]);
                ++sumSamples;
                // The sum is a float with 1.0 as full scale. From 32766.5 on it would round to the
                // rail, so values just below 1.0 count as well.
                if (v * 32767.0 >= 32766.5) ++sumOver, ++windowOver;
                // One step of tolerance covers plain rounding. A sum of 0.5 is 16383.5: an output
                // of 16383 counts as unchanged, one of 16000 as changed.
                if (std::fabs(sum[i] * 32767.0 - s) > 1.0) ++changed;
                sumPeak = std::max(sumPeak, v);
            }
            // One second of stereo holds 2 * rate values, so rate values are half a second: 44100
            // values are 22050 stereo frames.
            if (++windowSamples == static_cast<std::uint64_t>(rate)) { // half a second of stereo
                worstWindow = std::max(worstWindow, static_cast<double>(windowClipped) / windowSamples);
                worstSumWindow = std::max(worstSumWindow, static_cast<double>(windowOver) / windowSamples);
                windowSamples = windowClipped = windowOver = 0;
            }
        }
    }

    // Takes an amplitude relative to full scale: 1.0 gives 0 dB, 0.5 about -6. Silence gets -200,
    // since the logarithm of 0 is not finite.
    static double Db(double v) { return v > 0 ? 20 * std::log10(v) : -200.0; }

    // A mixSeconds of 0 leaves out the mixer line, as for a capture, where nothing was mixed.
    void Print(const char* what, double mixSeconds) const {
        if (samples == 0) {
            std::printf("%s: no samples\n", what);
            return;
        }
        const double rms = std::sqrt(squares / static_cast<double>(samples));
        std::printf("%s: %.1f s of sound\n", what, static_cast<double>(samples) / 2 / rate);
        std::printf("  output: clipped %.4f %% (%llu samples at the rail, |s| >= 32767), worst half second %.2f %%\n",
                    100.0 * static_cast<double>(clipped) / samples, static_cast<unsigned long long>(clipped),
                    100.0 * worstWindow);
        std::printf("  output: peak %.2f dBFS, RMS %.2f dBFS, above -1 dBFS %.4f %%\n", Db(peak / 32768.0),
                    Db(rms / 32768.0), 100.0 * static_cast<double>(near) / samples);
        // A capture has no sum, so sumSamples is 0 there; the test also prevents a division by
        // zero.
        if (sumSamples)
            std::printf("  voices' sum: at or past full scale %.4f %% (worst half second %.2f %%), peak %.2f dBFS\n",
                        100.0 * static_cast<double>(sumOver) / sumSamples, 100.0 * worstSumWindow, Db(sumPeak));
        if (sumSamples)
            std::printf("  output stage: changes %.4f %% of the samples by more than one step\n",
                        100.0 * static_cast<double>(changed) / sumSamples);
        // The share of a core is mixing time over the playing time of the result: 0.1 s spent on
        // 10 s of sound is 1 %.
        if (mixSeconds > 0)
            std::printf("  mixer: %.1f ns per stereo frame (%.3f %% of one core in real time)\n",
                        mixSeconds * 1e9 / (static_cast<double>(samples) / 2),
                        100.0 * mixSeconds / (static_cast<double>(samples) / 2 / rate));
    }
};

void WriteWav(const std::string& file, const std::vector<std::int16_t>& pcm, int rate) {
    std::ofstream f(file, std::ios::binary);
    // WAV fields are little-endian. Writing them byte by byte gives the same file whatever the
    // byte order of the machine.
    auto u32 = [&f](std::uint32_t v) {
        const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
        f.write(b, 4);
    };
    auto u16 = [&f](std::uint16_t v) {
        const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
        f.write(b, 2);
    };
    const std::uint32_t bytes = static_cast<std::uint32_t>(pcm.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36. One
    // second at 44100 Hz has 176400 data bytes and gives 176436.
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    // The format block in its fixed order: length 16, PCM, two channels, the rate, bytes per
    // second, 4 bytes per stereo frame and 16 bits per sample.
    u32(16);
    u16(1);
    u16(2);
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * 4));
    u16(4);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    for (std::int16_t s : pcm) u16(static_cast<std::uint16_t>(s));
}

// Renders the sound of each frame right after it, or paces the frames for the running device.
class tsession {
public:
    tsession(bool realtime, bool keep) : realtime_(realtime), keep_(keep) {
        // Stays null when there is no driver or no sound object behind it; HasSound reports that,
        // and Tick then only runs the game.
        ds_ = SoundDriver && SoundDriver->Sonvel() ? SoundDriver->Sonvel()->DirectSound() : nullptr;
        // Outside real time the samples come from the Mix calls in Tick, so the device is paused
        // and does not take sound from the mixer as well.
        if (ds_ && !realtime_) ds_->PauseDevice(true);
        if (ds_) levels.rate = ds_->DeviceRate();
        start_ = platform::timeGetTime();
    }
    bool HasSound() const { return ds_ != nullptr; }

    void Tick(Tmainform& form) {
        form.GameTick();
        ++frames_;
        if (realtime_) {
            // Each deadline is counted from the start, not from the previous frame, so small
            // delays do not add up and a late frame is caught up. The signed difference stays
            // right when the 32-bit clock wraps.
            const std::uint32_t due = start_ + static_cast<std::uint32_t>(frames_ * kFrameMs);
            while (static_cast<std::int32_t>(due - platform::timeGetTime()) > 0) platform::Sleep(1);
            return;
        }
        if (!ds_) return;
        const std::int64_t rate = ds_->DeviceRate();
        // The difference of two rounded-down totals, so no fraction is lost. At 44100 Hz a frame
        // is 705.6 samples: the first five get 705, 706, 705, 706 and 706, together exactly 3528.
        const int n = static_cast<int>(frames_ * rate * kFrameMs / 1000 - (frames_ - 1) * rate * kFrameMs / 1000);
        out_.resize(static_cast<std::size_t>(n) * 2);
        sum_.resize(out_.size());
        // The clock runs round Mix alone, so the game tick and the counting do not enter the
        // mixer's figure.
        const auto t0 = std::chrono::steady_clock::now();
        ds_->Mix(out_.data(), n, sum_.data());
        mixSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        levels.Add(out_.data(), sum_.data(), out_.size());
        // The whole recording is kept in memory only when a WAV file is wanted.
        if (keep_) all.insert(all.end(), out_.begin(), out_.end());
        // Has to follow Mix, because it reads the sum that Mix has just filled in.
        if (voices_) CountVoices();
    }
    void ListVoices(bool on) { voices_ = on; }
    void PrintVoices() const {
        if (!voices_) return;
        std::printf("  sound: frames sounding, of them frames whose sum passed the output stage's knee\n");
        for (const auto& [key, count] : voiceFrames_) {
            // A sound that never played in a loud frame has no entry in hotFrames_ and is printed
            // with 0.
            const auto hot = hotFrames_.find(key);
            std::printf("    %-18s %6d %6d\n", key.c_str(), count, hot == hotFrames_.end() ? 0 : hot->second);
        }
    }
    int Frames() const { return static_cast<int>(frames_); }

    tlevels levels;
    double mixSeconds = 0;
    std::vector<std::int16_t> all;

private:
    bool realtime_, keep_;
    platform::IDirectSound* ds_ = nullptr;
    std::uint32_t start_ = 0;
    std::int64_t frames_ = 0;
    std::vector<std::int16_t> out_;
    std::vector<float> sum_;
    bool voices_ = false;
    std::map<std::string, int> voiceFrames_, hotFrames_;

    void CountVoices() {
        // One peak serves the whole frame, so a loud frame is charged to every voice sounding in
        // it, not only to the one that caused it.
        float peak = 0;
        for (float v : sum_) peak = std::max(peak, std::fabs(v));
        const int n = SoundDriver->ChannelTotal();
        for (int c = 0; c < n; ++c) {
            TSonvelChannel* channel = SoundDriver->Sonvel()->GetChannel(c);
            if (!channel || channel->GetStatus() == 0) continue;
            // The effect channels come first and have a key each. Of the channels after them, the
            // third from the end is the ambient one and the others count as music.
            std::string key = c < SoundDriver->EffectChannelCount() ? SoundDriver->ChannelKey(c)
                              : c == n - 3                           ? std::string("(ambient)")
                                                                     : std::string("(music)");
            // Counted per channel: a sound playing on two channels at once adds 2 for that frame,
            // so a count can exceed the number of frames.
            ++voiceFrames_[key];
            if (peak > platform::IDirectSound::kLimiterKnee) ++hotFrames_[key];
        }
    }
};

int Analyse(const std::string& file) {
    std::ifstream f(file, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "soundlevels: cannot read %s\n", file.c_str());
        return 1;
    }
    tlevels levels;
    std::vector<char> bytes(1 << 16);
    // Runs until a read comes up short, and that last, partial block is still counted through
    // gcount. The block size is even, so no sample is split between two full reads; a single odd
    // byte at the end is dropped.
    while (f) {
        f.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        const std::size_t n = static_cast<std::size_t>(f.gcount()) / 2;
        std::vector<std::int16_t> s(n);
        std::memcpy(s.data(), bytes.data(), n * 2);
        // A null sum leaves out the figures of the voices' sum and of the output stage.
        levels.Add(s.data(), nullptr, n);
    }
    levels.Print(file.c_str(), 0);
    return 0;
}

// Returns the exit code, so main can print the usage and leave in one statement.
int Usage() {
    std::fprintf(stderr, "usage: soundlevels [--wav file] [--voices] [--realtime] chapter <scene> <seconds>\n"
                         "       soundlevels [--wav file] [--voices] [--realtime] replay <file.dat>\n"
                         "       soundlevels analyse <file.raw>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string wav;
    bool realtime = false, voices = false;
    // Options are accepted only ahead of the command. --wav without anything after it falls
    // through to the usage text.
    while (!args.empty() && args[0].rfind("--", 0) == 0) {
        if (args[0] == "--realtime") {
            realtime = true;
            args.erase(args.begin());
        } else if (args[0] == "--voices") {
            voices = true;
            args.erase(args.begin());
        } else if (args[0] == "--wav" && args.size() > 1) {
            wav = args[1];
            args.erase(args.begin(), args.begin() + 2);
        } else {
            return Usage();
        }
    }
    if (args.size() == 2 && args[0] == "analyse") return Analyse(args[1]);
    const bool chapter = args.size() == 3 && args[0] == "chapter";
    const bool replay = args.size() == 2 && args[0] == "replay";
    if (!chapter && !replay) return Usage();

    namespace fs = std::filesystem;
    std::string replayFile;
    if (replay) {
        std::error_code error;
        // Made absolute before the game starts, so the path no longer depends on the working
        // directory.
        replayFile = fs::absolute(args[1], error).string();
        if (error || !fs::is_regular_file(replayFile)) {
            std::fprintf(stderr, "soundlevels: no replay file %s\n", args[1].c_str());
            return 1;
        }
    }
    return RunHeadlessGame("soundlevels", [&](Tmainform& form) {
        tsession session(realtime, !wav.empty());
        // Voices are counted after Mix in Tick, a point that a real-time session never reaches, so
        // the list is switched off there.
        session.ListVoices(voices && !realtime);
        if (!session.HasSound()) throw std::runtime_error("no audio device");
        // Starts with every key up. The replay branch sets no other state, so the array must stay
        // in scope for the whole session.
        const std::array<std::uint8_t, 256> released{};
        platform::SetKeyboardStateForTest(&released);
        std::string what;
        if (chapter) {
            const int scene = std::atoi(args[1].c_str());
            // Seconds become frames of 16 ms: 10 seconds are 625 frames.
            const int frames = std::atoi(args[2].c_str()) * 1000 / kFrameMs;
            what = "chapter " + args[1];
            form.StartGame(false, scene);
            // games starts at 1 for the game just begun.
            int games = 1, kills = 0;
            // A game that is lost starts again at once: the session stays in the chapter.
            for (int f = 0; f < frames; ++f) {
                if (form.Scene != scene) {
                    form.StartGame(false, scene);
                    ++games;
                }
                kills = std::max(kills, form.Kills);
                // The pilot's keys follow the frame number of the session, so its pattern goes on
                // through a restart. They are set before Tick, which plays the frame with them.
                const std::array<std::uint8_t, 256> keys = ScriptedPilotKeys(f);
                platform::SetKeyboardStateForTest(&keys);
                session.Tick(form);
            }
            std::printf("%s: %d games, at most %d kills in one\n", what.c_str(), games, kills);
        } else {
            what = "replay " + fs::path(replayFile).filename().string();
            if (!DropFiles(form, {replayFile})) throw std::runtime_error("the replay does not load");
            // The replay may take a few frames to begin after it is loaded; five are allowed
            // before this counts as an error.
            for (int f = 0; f < 5 && !form.Replaying; ++f) session.Tick(form);
            if (!form.Replaying) throw std::runtime_error("the replay does not start");
            // To the last recorded frame, and one second on.
            const int limit = form.Recorder->Count() + 62;
            for (int f = 0; f < limit && form.Recorder->Cursor < form.Recorder->Count(); ++f) session.Tick(form);
            // 62 frames are 992 ms, in which sounds started near the end can still be heard and
            // measured.
            for (int f = 0; f < 62; ++f) session.Tick(form);
        }
        std::printf("%s: %d frames\n", what.c_str(), session.Frames());
        if (!realtime) session.levels.Print(what.c_str(), session.mixSeconds);
        session.PrintVoices();
        // Uses the rate at which the session rendered, so the file plays at the right pitch.
        if (!wav.empty()) WriteWav(wav, session.all, session.levels.rate);
        return 0;
    });
}
