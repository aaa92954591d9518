// Sound effects and music, synthesised in code and encoded as Ogg Vorbis.
#include "generator.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace resgen {
namespace {

// Samples per second. Times in seconds are multiplied by this and truncated to whole samples, and
// EncodeVorbis passes the same rate to the encoder, so pitch and length depend on both sides using
// it.
constexpr int kRate = 44100;
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2 * kPi;

using Buffer = std::vector<float>;

// Linear congruential generator. The sequence depends on nothing but the seed, so a sound made
// with fixed seeds comes out the same on every run.
class Noise {
public:
    // Multiplying the seed spreads neighbouring values such as 130, 131 and 132 far apart, so
    // bursts seeded in a row do not start alike.
    explicit Noise(unsigned seed) : s_(seed * 747796405u + 2891336453u) {}
    float Next() {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on; a signed state
        // would overflow with undefined behaviour.
        s_ = s_ * 1664525u + 1013904223u;
        // Drops the 8 lowest bits, the least random ones in this kind of generator. The remaining
        // 24 bits run from 0 to 16777215, so the result lies in [-1, 1) and fits a float exactly.
        return static_cast<float>(static_cast<int>(s_ >> 8) - (1 << 23)) / static_cast<float>(1 << 23);
    }
    // Maps the same draw to [0, 1) and advances the state just as Next() does.
    float Uniform() { return 0.5f + 0.5f * Next(); }

private:
    unsigned s_;
};

enum class Wave { Sine, Square, Saw, Triangle, Pulse25 };

float Osc(Wave w, float phase) {
    const float p = phase - std::floor(phase);
    switch (w) {
    case Wave::Sine: return std::sin(kTwoPi * p);
    case Wave::Square: return p < 0.5f ? 0.7f : -0.7f;
    case Wave::Pulse25: return p < 0.25f ? 0.7f : -0.7f;
    case Wave::Saw: return 2 * p - 1;
    // Runs -1, 0, 1, 0 at p = 0, 0.25, 0.5 and 0.75, so the two halves meet without a jump.
    case Wave::Triangle: return p < 0.5f ? 4 * p - 1 : 3 - 4 * p;
    }
    return 0;
}

// Attack, then exponential decay with the given time constant; 0 after dur.
float Env(float t, float attack, float decay, float dur) {
    if (t < 0 || t >= dur) return 0;
    // A zero attack starts at full level and avoids dividing by zero.
    const float a = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
    // Decay counts from the end of the attack: with attack 0.01 and decay 0.2 the level at t =
    // 0.21 is 1/e, about 0.37. A decay of 0 means no decay, which the sirens and steady noise use
    // to hold their level.
    const float d = decay > 0 ? std::exp(-std::max(0.0f, t - attack) / decay) : 1.0f;
    // Linear fade over the last 5 ms, so a sound still ringing at dur does not end in a click.
    const float release = std::min(1.0f, (dur - t) / 0.005f);
    return a * d * release;
}

// Starts as silence, which matters because Tone and NoiseBurst add to what is already there.
// Whatever they place past this length is dropped.
Buffer Make(float seconds) { return Buffer(static_cast<std::size_t>(seconds * kRate), 0.0f); }

// A tone whose frequency glides exponentially from f0 to f1.
void Tone(Buffer& b, float start, float dur, float f0, float f1, Wave w, float amp, float attack, float decay,
          float vibrato = 0, float vibRate = 6) {
    const int i0 = static_cast<int>(start * kRate), n = static_cast<int>(dur * kRate);
    // The phase is summed sample by sample because the frequency changes on the way; computing it
    // as f * t would bend the pitch wrongly during a glide. Double keeps the rounding error of the
    // long sum small.
    double phase = 0;
    for (int i = 0; i < n && i0 + i < static_cast<int>(b.size()); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Equal times give equal musical intervals: from 200 to 1600 Hz the halfway point is about
        // 566 Hz, not 900. Both frequencies must be above zero, and f0 == f1 gives a steady tone.
        float f = f0 * std::pow(f1 / f0, t / dur);
        // Vibrato is a fraction of the frequency: 0.02 on 2400 Hz swings it by 48 Hz each way,
        // vibRate times a second.
        if (vibrato > 0) f *= 1 + vibrato * std::sin(kTwoPi * vibRate * t);
        phase += f / kRate;
        // Adding rather than assigning lets layers stack up in one buffer. For a negative start
        // the early samples are skipped while the phase still advances.
        if (i0 + i >= 0) b[i0 + i] += amp * Env(t, attack, decay, dur) * Osc(w, static_cast<float>(phase));
    }
}

// Noise through a one-pole low-pass whose cut-off glides from c0 to c1 (Hz); highpass subtracts it.
void NoiseBurst(Buffer& b, float start, float dur, float amp, float c0, float c1, float attack, float decay,
                bool highpass = false, unsigned seed = 1) {
    // The same seed repeats the same noise, so layers that sound together need different seeds;
    // otherwise their samples line up and add as copies instead of blending.
    Noise rng(seed);
    const int i0 = static_cast<int>(start * kRate), n = static_cast<int>(dur * kRate);
    float lp = 0;
    for (int i = 0; i < n && i0 + i < static_cast<int>(b.size()); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float cut = c0 * std::pow(c1 / c0, t / dur);
        // Smoothing factor of the one-pole filter, recomputed per sample because the cut-off
        // moves. At 3500 Hz it is about 0.39, and for a positive cut-off it stays between 0 and 1,
        // which keeps the filter stable.
        const float k = 1 - std::exp(-kTwoPi * cut / kRate);
        const float x = rng.Next();
        lp += k * (x - lp);
        const float y = highpass ? x - lp : lp * std::min(4.0f, 1 + 2000 / std::max(cut, 1.0f) * 0.002f);
        if (i0 + i >= 0) b[i0 + i] += amp * Env(t, attack, decay, dur) * y;
    }
}

// An explosion: a thump, a filtered noise roar and some crackle.
void Boom(Buffer& b, float start, float dur, float size, unsigned seed) {
    // A larger size gives a lower, longer thump. For size 1.2 it starts near 102 Hz, lasts at most
    // 0.86 s and decays with a time constant of about 0.29 s.
    Tone(b, start, std::min(dur, 0.5f + size * 0.3f), 110 / (0.6f + size * 0.4f), 35, Wave::Sine, 0.9f, 0.002f, 0.15f + 0.12f * size);
    // The cut-off sinks to 120 Hz, so the roar starts bright and grows dull; a larger size starts
    // it darker.
    NoiseBurst(b, start, dur, 1.6f, 3500 / (0.7f + size * 0.3f), 120, 0.003f, dur * 0.3f, false, seed);
    // Separate generator for the timing and loudness of the crackles, so that these do not follow
    // the samples of the roar.
    Noise rng(seed + 7);
    // Size sets the number of crackles: 1.2 gives a limit of 14.4 and therefore 15 of them. They
    // start between 0.05 s and 0.05 s plus 60% of dur, and the changing seed makes each one
    // differ.
    for (int k = 0; k < 12 * size; ++k) {
        const float t = start + 0.05f + rng.Uniform() * dur * 0.6f;
        NoiseBurst(b, t, 0.03f, 0.3f * rng.Uniform(), 4000, 1500, 0.001f, 0.008f, true, seed + k);
    }
}

// Rounds the loudest parts off a little, then scales the buffer to peak (1 = full scale).
void Normalise(Buffer& b, float peak) {
    float m = 0;
    for (float v : b) m = std::max(m, std::fabs(v));
    // A silent buffer, such as effect 156, is left as it is; going on would divide by zero.
    if (m <= 0) return;
    // The loudest sample is driven to 1.2 before tanh, and out undoes tanh(1.2), about 0.83, so it
    // lands exactly on peak. Quieter samples are lifted in comparison: one at half the maximum
    // ends at about 64% of peak.
    const float k = 1.2f / m, out = peak / std::tanh(1.2f);
    for (float& v : b) v = std::tanh(v * k) * out;
}

// Decibels to a linear factor: -20 gives 0.1, -9 about 0.355 and 0 gives 1.
float FromDb(float db) { return std::pow(10.0f, db / 20); }

// Peak levels in dBFS. The mixer sums up to thirteen effects, the ambient loop and the music, so
// every sound keeps well below full scale: what sounds many times a second sits lowest, the rare
// big blasts highest. The menus and the report play few sounds at once and sit in between.
constexpr float kMusicPeakDb = -9;
// The ids are the keys used in Effects(). The switch sets the final level, so the amplitudes
// inside a maker only balance its layers against one another.
float EffectPeakDb(int id) {
    switch (id) {
    // shots, hits, ticks and clicks, heard many times a second in a fight
    case 101: case 107: case 109: case 111: case 115: case 116: case 117: case 119: case 122: case 126:
    case 133: case 139: case 154:
        return -15;
    // explosions of ordinary enemies, the player's own actions and short signals
    case 103: case 105: case 124: case 127: case 148:
    case 104: case 110: case 112: case 118: case 123: case 125: case 128: case 129: case 130: case 131:
    case 132: case 138: case 140: case 141: case 142: case 147: case 150: case 153: case 155:
        return -11;
    // the big events: the ship or the boss destroyed, thunder, the boss's beam, the phase alarm
    case 102: case 106: case 108: case 113: case 134: case 135: case 136:
        return -7;
    // the boss warning: a long siren, loud for its peak
    case 137:
        return -12;
    // the ambient loops under the music
    case 145: case 151:
        return -15;
    // the interface: menu, credit, report
    default:
        // An id that is not listed above also lands here, which is louder than every group except
        // the big events. A new fight sound therefore needs its own case.
        return -9;
    }
}

// Crossfades the tail into the head so the buffer loops without a click.
Buffer LoopCrossfade(const Buffer& b, float seconds, float fade) {
    // The input must hold at least the given seconds, since that many samples are copied
    // unchecked, plus fade seconds more to blend from. For 8 s with a 0.6 s fade, 8.6 s are
    // needed.
    const std::size_t n = static_cast<std::size_t>(seconds * kRate), f = static_cast<std::size_t>(fade * kRate);
    Buffer out(b.begin(), b.begin() + static_cast<long>(n));
    for (std::size_t i = 0; i < f && n + i < b.size(); ++i) {
        const float t = static_cast<float>(i) / f;
        // At i = 0 the output is b[n], the sample that followed the last one kept, so the jump
        // from end to start continues the original signal. The weight then moves over to the head
        // until the untouched part takes over.
        out[i] = out[i] * t + b[n + i] * (1 - t);
    }
    return out;
}

// ---- the effects ----

using Maker = std::function<Buffer()>;

// Maps an effect id to a function that synthesises it. Nothing is rendered while the map is built;
// the work happens when MakeSound calls one entry. Makers need not care about overall loudness, as
// MakeSound normalises the result.
std::map<int, Maker> Effects() {
    std::map<int, Maker> m;
    m[101] = [] { // lockon
        Buffer b = Make(0.2f);
        Tone(b, 0, 0.07f, 1200, 1250, Wave::Square, 0.5f, 0.002f, 0.05f);
        Tone(b, 0.08f, 0.11f, 1800, 1850, Wave::Square, 0.5f, 0.002f, 0.06f);
        return b;
    };
    m[102] = [] { // bossdead2
        Buffer b = Make(3.2f);
        Boom(b, 0, 3.2f, 3, 102);
        Tone(b, 0, 3.0f, 60, 25, Wave::Sine, 0.6f, 0.05f, 1.2f);
        // A second, smaller blast 0.7 s after the first. Its own seed keeps the two roars from
        // repeating the same noise.
        Boom(b, 0.7f, 2.0f, 1.5f, 1021);
        return b;
    };
    m[103] = [] { // bomb2
        Buffer b = Make(1.6f);
        Boom(b, 0, 1.6f, 2.2f, 103);
        return b;
    };
    m[104] = [] { // whitenoise
        Buffer b = Make(0.6f);
        NoiseBurst(b, 0, 0.6f, 0.8f, 6000, 6000, 0.01f, 0.5f, true, 104);
        // Low-passed layer under the high-passed one. A different seed matters here, because both
        // halves of the same noise would partly add back up to the unfiltered signal.
        NoiseBurst(b, 0, 0.6f, 0.5f, 9000, 9000, 0.01f, 0.5f, false, 1041);
        return b;
    };
    m[105] = [] { // bomb
        Buffer b = Make(0.9f);
        Boom(b, 0, 0.9f, 1.2f, 105);
        return b;
    };
    m[106] = [] { // boss_dead
        Buffer b = Make(2.6f);
        Boom(b, 0, 2.6f, 2.8f, 106);
        Tone(b, 0, 2.0f, 800, 90, Wave::Saw, 0.25f, 0.01f, 0.8f);
        return b;
    };
    m[107] = [] { // crash
        Buffer b = Make(0.25f);
        NoiseBurst(b, 0, 0.25f, 1.0f, 2500, 800, 0.001f, 0.06f, true, 107);
        Tone(b, 0, 0.1f, 400, 150, Wave::Square, 0.3f, 0.001f, 0.03f);
        return b;
    };
    m[108] = [] { // dead
        Buffer b = Make(1.7f);
        Tone(b, 0, 0.6f, 1400, 80, Wave::Square, 0.4f, 0.002f, 0.3f);
        // The blast sets in while the falling tone is still sounding and ends at 1.65 s, just
        // inside the buffer.
        Boom(b, 0.15f, 1.5f, 2, 108);
        return b;
    };
    m[109] = [] { // enemyshot
        Buffer b = Make(0.13f);
        Tone(b, 0, 0.13f, 900, 380, Wave::Triangle, 0.6f, 0.001f, 0.05f);
        return b;
    };
    m[110] = [] { // ray
        Buffer b = Make(0.55f);
        Tone(b, 0, 0.5f, 300, 1600, Wave::Saw, 0.35f, 0.01f, 0.2f);
        NoiseBurst(b, 0, 0.55f, 0.6f, 500, 6000, 0.05f, 0.2f, true, 110);
        return b;
    };
    m[111] = [] { // solidnite
        Buffer b = Make(0.09f);
        Tone(b, 0, 0.09f, 3100, 3000, Wave::Sine, 0.5f, 0.0005f, 0.02f);
        Tone(b, 0, 0.09f, 4600, 4500, Wave::Sine, 0.3f, 0.0005f, 0.015f);
        NoiseBurst(b, 0, 0.02f, 0.5f, 5000, 5000, 0.0005f, 0.004f, true, 111);
        return b;
    };
    m[112] = [] { // startup
        Buffer b = Make(0.9f);
        Tone(b, 0, 0.9f, 200, 1600, Wave::Saw, 0.3f, 0.05f, 0.5f);
        Tone(b, 0, 0.9f, 300, 2400, Wave::Sine, 0.3f, 0.05f, 0.5f);
        Tone(b, 0.5f, 0.4f, 2400, 2400, Wave::Sine, 0.2f, 0.01f, 0.15f, 0.02f, 18);
        return b;
    };
    m[113] = [] { // es
        Buffer b = Make(0.7f);
        // An A minor chord struck at once, with every note sinking by 2% over its length.
        for (float f : {440.0f, 523.25f, 659.25f, 880.0f}) Tone(b, 0, 0.7f, f, f * 0.98f, Wave::Square, 0.25f, 0.003f, 0.25f);
        NoiseBurst(b, 0, 0.2f, 0.4f, 3000, 500, 0.001f, 0.05f, false, 113);
        return b;
    };
    m[114] = [] { // pi
        Buffer b = Make(0.1f);
        Tone(b, 0, 0.1f, 2000, 2000, Wave::Sine, 0.6f, 0.002f, 0.06f);
        return b;
    };
    m[115] = [] { // playershot
        Buffer b = Make(0.08f);
        Tone(b, 0, 0.08f, 1700, 700, Wave::Square, 0.35f, 0.001f, 0.03f);
        NoiseBurst(b, 0, 0.03f, 0.4f, 6000, 3000, 0.0005f, 0.01f, true, 115);
        return b;
    };
    m[116] = [] { // ray_hit
        Buffer b = Make(0.3f);
        NoiseBurst(b, 0, 0.3f, 0.9f, 4000, 2000, 0.002f, 0.1f, true, 116);
        // Vibrato of 0.3 at 40 Hz swings the pitch by 30% forty times a second, which is heard as
        // roughness rather than as a wavering note.
        Tone(b, 0, 0.3f, 1200, 600, Wave::Square, 0.2f, 0.001f, 0.08f, 0.3f, 40);
        return b;
    };
    m[117] = [] { // reflect
        Buffer b = Make(0.22f);
        Tone(b, 0, 0.22f, 2600, 2200, Wave::Sine, 0.6f, 0.001f, 0.07f);
        Tone(b, 0, 0.22f, 3900, 3300, Wave::Sine, 0.2f, 0.001f, 0.05f);
        return b;
    };
    // Two noise layers whose cut-offs glide in opposite directions. Attack and decay are fractions
    // of dur, so the swell keeps its shape at any length: for 0.26 s the upper layer peaks at
    // about 0.09 s.
    auto swoosh = [](float dur, float f0, float f1, unsigned seed) {
        Buffer b = Make(dur);
        NoiseBurst(b, 0, dur, 1.0f, f0, f1, dur * 0.35f, dur * 0.25f, true, seed);
        NoiseBurst(b, 0, dur, 0.6f, f1, f0, dur * 0.3f, dur * 0.3f, false, seed + 1);
        return b;
    };
    // The helper is captured by value because the stored function is called after Effects() has
    // returned; a reference to the local lambda would dangle by then.
    m[118] = [swoosh] { return swoosh(0.26f, 600, 3200, 118); };
    m[119] = [] { // enemy_machinegun
        Buffer b = Make(0.07f);
        NoiseBurst(b, 0, 0.07f, 0.9f, 3000, 900, 0.0005f, 0.02f, false, 119);
        Tone(b, 0, 0.05f, 320, 180, Wave::Square, 0.4f, 0.0005f, 0.015f);
        return b;
    };
    m[121] = [] { // credit
        Buffer b = Make(0.6f);
        Tone(b, 0, 0.12f, 987.77f, 987.77f, Wave::Sine, 0.5f, 0.002f, 0.08f);
        Tone(b, 0.08f, 0.5f, 1318.5f, 1318.5f, Wave::Sine, 0.5f, 0.002f, 0.18f);
        Tone(b, 0.08f, 0.5f, 2637.0f, 2637.0f, Wave::Sine, 0.15f, 0.002f, 0.1f);
        return b;
    };
    m[122] = [] { // shortlaser
        Buffer b = Make(0.16f);
        Tone(b, 0, 0.16f, 2200, 600, Wave::Saw, 0.4f, 0.001f, 0.06f);
        return b;
    };
    m[123] = [] { // charge
        Buffer b = Make(1.3f);
        // An attack of 1 s with decay 0 makes the tone grow steadily for a second and then hold
        // until the final 5 ms fade.
        Tone(b, 0, 1.3f, 100, 700, Wave::Saw, 0.25f, 1.0f, 0, 0.02f, 9);
        Tone(b, 0, 1.3f, 150, 1050, Wave::Sine, 0.25f, 1.0f, 0, 0.02f, 9);
        NoiseBurst(b, 0, 1.3f, 0.2f, 1000, 8000, 1.1f, 0, true, 123);
        return b;
    };
    m[124] = [] { // bomb3
        Buffer b = Make(1.0f);
        Boom(b, 0, 1.0f, 1.6f, 124);
        return b;
    };
    m[125] = [] { // speciallockbomb
        Buffer b = Make(1.1f);
        Boom(b, 0, 1.1f, 1.8f, 125);
        for (float f : {1800.0f, 2400.0f, 3000.0f}) Tone(b, 0, 0.9f, f, f * 1.02f, Wave::Sine, 0.12f, 0.01f, 0.3f, 0.01f, 23);
        return b;
    };
    m[126] = [] { // noammo
        Buffer b = Make(0.22f);
        Tone(b, 0, 0.22f, 110, 105, Wave::Square, 0.5f, 0.002f, 0.15f);
        Tone(b, 0, 0.22f, 165, 160, Wave::Square, 0.2f, 0.002f, 0.15f);
        return b;
    };
    m[127] = [] { // bomb4
        Buffer b = Make(0.9f);
        Boom(b, 0, 0.9f, 1.3f, 1270);
        Tone(b, 0, 0.3f, 300, 90, Wave::Saw, 0.2f, 0.001f, 0.1f);
        return b;
    };
    m[128] = [swoosh] { return swoosh(0.22f, 400, 1800, 128); };
    m[129] = [swoosh] { return swoosh(0.22f, 900, 4200, 129); };
    m[130] = [] { // tesvane
        Buffer b = Make(0.5f);
        Noise rng(130);
        // Forty sparks of 12 ms at random times and levels. The latest can start just before 0.45
        // s, so all of them fit into the 0.5 s buffer.
        for (int k = 0; k < 40; ++k)
            NoiseBurst(b, rng.Uniform() * 0.45f, 0.012f, 0.6f * rng.Uniform(), 7000, 3000, 0.0005f, 0.004f, true, 130 + k);
        // Vibrato of 0.5 swings the 60 Hz hum between 30 and 90 Hz.
        Tone(b, 0, 0.5f, 60, 60, Wave::Square, 0.15f, 0.01f, 0.2f, 0.5f, 30);
        return b;
    };
    m[131] = [] { // oldray
        Buffer b = Make(0.6f);
        for (int k = 0; k < 3; ++k) Tone(b, k * 0.12f, 0.25f, 2000, 300, Wave::Square, 0.3f, 0.001f, 0.08f);
        return b;
    };
    m[132] = [] { // level3es
        Buffer b = Make(0.9f);
        const float notes[4] = {1046.5f, 1318.5f, 1568.0f, 2093.0f};
        // The notes enter 70 ms apart but ring for 0.6 s, so the C major arpeggio piles up into a
        // chord.
        for (int k = 0; k < 4; ++k) Tone(b, k * 0.07f, 0.6f, notes[k], notes[k], Wave::Triangle, 0.3f, 0.002f, 0.2f);
        return b;
    };
    m[133] = [] { // zakoshoot
        Buffer b = Make(0.1f);
        Tone(b, 0, 0.1f, 650, 200, Wave::Sine, 0.6f, 0.001f, 0.04f);
        return b;
    };
    m[134] = [] { // beam
        Buffer b = Make(1.9f);
        NoiseBurst(b, 0, 1.9f, 1.0f, 900, 600, 0.15f, 1.0f, false, 134);
        Tone(b, 0, 1.9f, 80, 70, Wave::Saw, 0.3f, 0.1f, 1.0f, 0.01f, 11);
        // Slightly detuned against the layer above: 80 and 81.5 Hz beat about 1.5 times a second,
        // slowing to once a second as they glide to 70 and 71 Hz.
        Tone(b, 0, 1.9f, 81.5f, 71, Wave::Saw, 0.3f, 0.1f, 1.0f, 0.01f, 7);
        return b;
    };
    m[135] = [] { // thunder
        Buffer b = Make(2.6f);
        NoiseBurst(b, 0, 0.3f, 1.2f, 8000, 3000, 0.001f, 0.06f, true, 135);
        // The low rumble starts under the tail of the bright crack, and another roll joins it at
        // 0.6 s.
        NoiseBurst(b, 0.05f, 2.5f, 1.6f, 400, 80, 0.05f, 0.8f, false, 1351);
        NoiseBurst(b, 0.6f, 1.8f, 0.9f, 300, 60, 0.1f, 0.6f, false, 1352);
        return b;
    };
    m[136] = [] { // close
        Buffer b = Make(1.1f);
        Tone(b, 0, 0.4f, 70, 40, Wave::Sine, 0.9f, 0.002f, 0.12f);
        NoiseBurst(b, 0, 0.3f, 0.8f, 800, 200, 0.001f, 0.08f, false, 136);
        NoiseBurst(b, 0.15f, 0.9f, 0.4f, 3000, 3000, 0.05f, 0.3f, true, 1361);
        return b;
    };
    m[137] = [] { // caution
        Buffer b = Make(2.0f);
        for (int k = 0; k < 4; ++k) {
            // Each rise lasts 0.45 s of its half second, leaving a 50 ms gap before the next.
            // Decay 0 holds it at full level, and with vibrato 0 the last argument has no effect.
            Tone(b, k * 0.5f, 0.45f, 620, 980, Wave::Square, 0.3f, 0.01f, 0, 0, 6);
            Tone(b, k * 0.5f, 0.45f, 625, 985, Wave::Saw, 0.15f, 0.01f, 0, 0, 6);
        }
        return b;
    };
    // A short high-passed tick plus a quiet square tone tied to the same frequency: for f = 3000
    // it falls from 1000 to 750 Hz. It adds to b, so several clicks can share one buffer.
    auto click = [](float start, Buffer& b, float f, unsigned seed, float amp) {
        NoiseBurst(b, start, 0.03f, amp, f, f, 0.0005f, 0.006f, true, seed);
        Tone(b, start, 0.03f, f / 3, f / 4, Wave::Square, amp * 0.3f, 0.0005f, 0.008f);
    };
    m[138] = [click] { // reload
        Buffer b = Make(0.36f);
        click(0, b, 3000, 138, 0.9f);
        click(0.18f, b, 2200, 1381, 1.0f);
        Tone(b, 0.18f, 0.12f, 180, 120, Wave::Sine, 0.4f, 0.001f, 0.03f);
        return b;
    };
    m[139] = [click] { // dryfire0
        Buffer b = Make(0.08f);
        click(0, b, 2600, 139, 1.0f);
        return b;
    };
    m[154] = [click] { // dryfire1
        Buffer b = Make(0.08f);
        click(0, b, 3400, 154, 1.0f);
        return b;
    };
    m[140] = [] { // purge
        Buffer b = Make(0.65f);
        Tone(b, 0, 0.12f, 160, 80, Wave::Sine, 0.7f, 0.001f, 0.04f);
        NoiseBurst(b, 0.02f, 0.6f, 0.9f, 5000, 2500, 0.01f, 0.2f, true, 140);
        return b;
    };
    m[141] = [] { // reblade
        Buffer b = Make(0.55f);
        Tone(b, 0, 0.55f, 1200, 1800, Wave::Sine, 0.4f, 0.01f, 0.2f, 0.01f, 20);
        Tone(b, 0, 0.55f, 1800, 2700, Wave::Sine, 0.25f, 0.01f, 0.2f, 0.01f, 20);
        return b;
    };
    m[142] = [] { // swordbreak
        Buffer b = Make(0.7f);
        NoiseBurst(b, 0, 0.4f, 0.8f, 6000, 3000, 0.001f, 0.08f, true, 142);
        Noise rng(142);
        // Fourteen ringing splinters between 2500 and 6500 Hz. They start within the first 0.3 s
        // and last 0.35 s, so they end before the 0.7 s buffer does.
        for (int k = 0; k < 14; ++k) {
            const float f = 2500 + 4000 * rng.Uniform(), t = 0.3f * rng.Uniform();
            Tone(b, t, 0.35f, f, f * 0.97f, Wave::Sine, 0.12f, 0.0005f, 0.06f);
        }
        return b;
    };
    m[143] = [] { // select
        Buffer b = Make(0.55f);
        const float notes[3] = {880.0f, 1108.7f, 1318.5f};
        for (int k = 0; k < 3; ++k) Tone(b, k * 0.05f, 0.45f, notes[k], notes[k], Wave::Square, 0.2f, 0.002f, 0.15f);
        return b;
    };
    m[146] = [] { // selectormove
        Buffer b = Make(0.05f);
        Tone(b, 0, 0.05f, 1500, 1400, Wave::Square, 0.35f, 0.0005f, 0.015f);
        return b;
    };
    m[147] = [swoosh] { // dash
        Buffer b = swoosh(0.32f, 200, 1400, 147);
        Tone(b, 0, 0.3f, 90, 180, Wave::Sine, 0.4f, 0.01f, 0.1f);
        return b;
    };
    m[148] = [] { // bomb5
        Buffer b = Make(1.3f);
        Boom(b, 0, 1.3f, 2.0f, 148);
        Tone(b, 0, 0.6f, 70, 30, Wave::Sine, 0.8f, 0.001f, 0.25f);
        return b;
    };
    m[149] = [] { // battlereporttitle
        Buffer b = Make(1.1f);
        for (float f : {392.0f, 493.9f, 587.3f, 784.0f}) {
            Tone(b, 0, 1.1f, f, f, Wave::Saw, 0.15f, 0.03f, 0.5f, 0.004f, 5);
            // A twin 0.3% higher with its own vibrato rate; the pair drifts in and out of phase
            // and sounds wider than a single saw.
            Tone(b, 0, 1.1f, f * 1.003f, f * 1.003f, Wave::Saw, 0.15f, 0.03f, 0.5f, 0.004f, 5.5f);
        }
        NoiseBurst(b, 0, 0.3f, 0.3f, 6000, 2000, 0.001f, 0.1f, true, 149);
        return b;
    };
    m[150] = [] { // flasheye
        Buffer b = Make(0.85f);
        NoiseBurst(b, 0, 0.85f, 0.8f, 2000, 9000, 0.5f, 0.1f, true, 150);
        Tone(b, 0, 0.85f, 400, 2400, Wave::Sine, 0.3f, 0.6f, 0.1f);
        return b;
    };
    m[152] = [] { // battlereport
        Buffer b = Make(0.16f);
        Tone(b, 0, 0.16f, 1568, 1568, Wave::Square, 0.3f, 0.001f, 0.05f);
        Tone(b, 0.04f, 0.12f, 2093, 2093, Wave::Square, 0.2f, 0.001f, 0.04f);
        return b;
    };
    m[153] = [] { // 8lock
        Buffer b = Make(0.7f);
        for (int k = 0; k < 8; ++k) {
            // Splits an octave into eight equal steps, so these are not semitones: the first tone
            // is 880 Hz, the eighth about 1614 Hz.
            const float f = 880 * std::pow(2.0f, k / 8.0f);
            Tone(b, k * 0.045f, 0.3f, f, f, Wave::Square, 0.2f, 0.001f, 0.06f);
        }
        return b;
    };
    m[155] = [click] { // pump
        Buffer b = Make(0.32f);
        Tone(b, 0, 0.08f, 220, 120, Wave::Square, 0.5f, 0.001f, 0.03f);
        NoiseBurst(b, 0, 0.1f, 0.7f, 1500, 600, 0.001f, 0.03f, false, 155);
        click(0.15f, b, 2400, 1551, 0.9f);
        return b;
    };
    // Stays silent: no layer is added and Normalise returns early on an all-zero buffer.
    m[156] = [] { return Make(0.05f); }; // blank
    m[151] = [] { // anbient0: 8 s loop, every partial a whole number of cycles
        Buffer b = Make(8.6f);
        const float len = 8;
        for (int i = 0; i < static_cast<int>(b.size()); ++i) {
            const float t = static_cast<float>(i) / kRate;
            // Two slow swells per loop, between 0.2 and 1.0. The second partial uses 1.6 - lfo, so
            // it grows as the first one fades.
            const float lfo = 0.6f + 0.4f * std::sin(kTwoPi * t * 2 / len);
            // Over 8 s the partials make 440, 660 and 881 cycles. As they repeat exactly, the
            // crossfade mixes equal values and leaves them unchanged.
            b[i] += 0.35f * std::sin(kTwoPi * 55 * t) * lfo + 0.2f * std::sin(kTwoPi * 82.5f * t) * (1.6f - lfo) +
                    0.08f * std::sin(kTwoPi * 110.125f * t);
        }
        // Noise does not repeat, so this layer is what needs the crossfade. With attack and decay
        // 0 it stays level, and its closing 5 ms fade falls where the tail has almost no weight
        // left.
        NoiseBurst(b, 0, 8.6f, 0.5f, 250, 250, 0.0f, 0, false, 151);
        return LoopCrossfade(b, len, 0.6f);
    };
    m[145] = [] { // resonance: 6 s loop of inharmonic bell partials
        Buffer b = Make(6.5f);
        const float len = 6;
        const float partials[5] = {131.0f / len * 6, 347.0f / len * 6 / 1.0f, 566.0f / len * 6, 893.0f / len * 6, 1211.0f / len * 6};
        for (int i = 0; i < static_cast<int>(b.size()); ++i) {
            const float t = static_cast<float>(i) / kRate;
            float v = 0;
            // Rounds each partial to a whole number of cycles per loop, so that it joins up at the
            // seam: the first makes 131 cycles in 6 s, about 21.8 Hz. A different len still gives
            // whole cycles.
            for (int k = 0; k < 5; ++k)
                v += std::sin(kTwoPi * (std::round(partials[k] / 6 * len) / len) * t) * (0.3f / (k + 1)) *
                     (0.6f + 0.4f * std::sin(kTwoPi * t * (k + 1) / len + k));
            b[i] += v;
        }
        return LoopCrossfade(b, len, 0.4f);
    };
    return m;
}

// ---- music ----

float NoteHz(int semitoneFromA4) { return 440.0f * std::pow(2.0f, semitoneFromA4 / 12.0f); }

struct Song {
    float bpm;
    int root;                       // semitones from A4 of the key's tonic
    // Must not be empty, because RenderBars takes the bar number modulo its size.
    std::vector<std::pair<int, bool>> chords; // per bar: degree offset in semitones, minor
    // May be empty, in which case no lead is played. It repeats by itself and its length need not
    // match the bars or the chords.
    std::string melody;             // per sixteenth: '.' rest, '-' hold, digits/letters scale steps
    bool drums;
    Wave lead;
    unsigned seed;
};

class Mixer {
public:
    explicit Mixer(float seconds) : l_(Make(seconds)), r_(Make(seconds)) {}
    // Adds a mono voice with a pan (-1 left .. 1 right); wraps past the end when looping.
    void Add(const Buffer& v, float start, float pan, bool wrap) {
        // Start must not be negative, since only the upper end of the buffer is checked below.
        const int i0 = static_cast<int>(start * kRate);
        // Constant-power panning: the squares of the two gains add up to 1, so a voice keeps its
        // loudness across the stereo field. The centre gives 0.71 on both sides, pan 0.6 gives
        // 0.45 left and 0.89 right.
        const float gl = std::sqrt(0.5f * (1 - pan)), gr = std::sqrt(0.5f * (1 + pan));
        const int n = static_cast<int>(l_.size());
        for (int i = 0; i < static_cast<int>(v.size()); ++i) {
            int k = i0 + i;
            if (k >= n) {
                if (!wrap) break;
                // Notes and echoes that run past the last bar sound on at the beginning, so the
                // loop point does not cut them off. The modulo also copes with a voice longer than
                // the loop.
                k %= n;
            }
            l_[k] += v[i] * gl;
            r_[k] += v[i] * gr;
        }
    }
    std::vector<float> Interleaved(float peak) {
        float m = 0;
        // One maximum for both channels keeps their balance; scaling them separately would shift
        // the stereo image.
        for (std::size_t i = 0; i < l_.size(); ++i) m = std::max({m, std::fabs(l_[i]), std::fabs(r_[i])});
        // Same soft limiting as Normalise, driven a little harder. A silent mix gets k = 0 and
        // stays silent instead of dividing by zero.
        const float k = m > 0 ? 1.3f / m : 0, scale = peak / std::tanh(1.3f);
        std::vector<float> out(l_.size() * 2);
        for (std::size_t i = 0; i < l_.size(); ++i) {
            out[2 * i] = std::tanh(l_[i] * k) * scale;
            out[2 * i + 1] = std::tanh(r_[i] * k) * scale;
        }
        return out;
    }

private:
    Buffer l_, r_;
};

Buffer Voice(float dur, float f, Wave w, float amp, float attack, float decay, float lpCut, float detune = 0) {
    // The extra 50 ms give the low-pass room to ring out after the tone has stopped.
    Buffer b = Make(dur + 0.05f);
    Tone(b, 0, dur, f, f, w, amp, attack, decay, 0, 5);
    if (detune > 0) Tone(b, 0, dur, f * (1 + detune), f * (1 + detune), w, amp, attack, decay, 0, 5);
    if (lpCut > 0) {
        const float k = 1 - std::exp(-kTwoPi * lpCut / kRate);
        float s1 = 0, s2 = 0;
        for (float& v : b) {
            // Two one-pole stages in a row cut twice as steeply as one. A lpCut of 0 skips the
            // filter and leaves the raw waveform.
            s1 += k * (v - s1);
            s2 += k * (s1 - s2);
            v = s2;
        }
    }
    return b;
}

Buffer Kick() {
    Buffer b = Make(0.3f);
    Tone(b, 0, 0.3f, 150, 40, Wave::Sine, 1.0f, 0.001f, 0.09f);
    return b;
}
Buffer Snare(unsigned seed) {
    Buffer b = Make(0.2f);
    NoiseBurst(b, 0, 0.2f, 0.8f, 5000, 2500, 0.001f, 0.05f, true, seed);
    Tone(b, 0, 0.12f, 220, 160, Wave::Triangle, 0.4f, 0.001f, 0.04f);
    return b;
}
Buffer Hat(unsigned seed) {
    Buffer b = Make(0.05f);
    NoiseBurst(b, 0, 0.05f, 0.5f, 8000, 8000, 0.0005f, 0.012f, true, seed);
    return b;
}

// Minor or major scale steps.
int ScaleStep(int step, bool minor) {
    static const int major[7] = {0, 2, 4, 5, 7, 9, 11}, natural[7] = {0, 2, 3, 5, 7, 8, 10};
    // Rounds down for negative steps too, where C++ division would round towards zero and leave a
    // negative index. Step -1 gives octave -1 and s = 6, so -2 semitones in minor; step 9 gives
    // octave 1 and s = 2, so 15.
    const int oct = step >= 0 ? step / 7 : (step - 6) / 7;
    const int s = step - oct * 7;
    return oct * 12 + (minor ? natural[s] : major[s]);
}

// Renders bars [first, first + count) of a song; intensity 0 (sparse) .. 2 (full).
void RenderBars(Mixer& mix, const Song& s, int first, int count, int intensity, bool wrap, float offset) {
    const float beat = 60 / s.bpm, sixteenth = beat / 4, bar = beat * 4;
    // Rendered once and reused, because the kick has no noise seed to vary. Snare and hat are made
    // anew for each hit.
    const Buffer kick = Kick();
    for (int b = 0; b < count; ++b) {
        // The chord list repeats as needed. The first parameter shifts the place in chords and
        // melody, not the place in the mix, which starts at offset.
        const auto [degree, minor] = s.chords[(first + b) % s.chords.size()];
        const float t0 = offset + b * bar;
        const int chordRoot = s.root + degree;
        const int third = minor ? 3 : 4;
        // Pad: the chord, held for the bar.
        for (int n : {0, third, 7, 12})
            mix.Add(Voice(bar, NoteHz(chordRoot + n - 12), Wave::Saw, 0.05f, 0.25f, 0, 1400, 0.004f), t0, n == third ? -0.5f : 0.5f, wrap);
        // Bass: eighth notes on the root.
        if (intensity >= 1)
            for (int e = 0; e < 8; ++e)
                mix.Add(Voice(beat / 2 * 0.9f, NoteHz(chordRoot - 24 + (e % 4 == 3 ? 12 : 0)), Wave::Saw, 0.28f, 0.003f, 0.12f, 700),
                        t0 + e * beat / 2, 0, wrap);
        // Arpeggio: sixteenths through the chord.
        const int arp[4] = {0, third, 7, 12};
        // Climbs the four chord notes once per beat, an octave higher on the second and fourth
        // beats, with notes alternating between right and left.
        for (int q = 0; q < 16; ++q)
            mix.Add(Voice(sixteenth * 0.8f, NoteHz(chordRoot + arp[q % 4] + (q / 4 % 2 ? 12 : 0)), Wave::Pulse25, 0.06f, 0.002f, 0.05f, 3000),
                    t0 + q * sixteenth, (q % 2) ? 0.6f : -0.6f, wrap);
        // Drums.
        if (s.drums && intensity >= 1)
            for (int q = 0; q < 16; ++q) {
                const float t = t0 + q * sixteenth;
                if (q % 4 == 0) mix.Add(kick, t, 0, wrap);
                // Hits q = 4 and 12, the second and fourth beats, against a kick on every beat.
                // The seed changes with bar and position, so no two snares in a pass are
                // identical.
                if (q % 8 == 4) mix.Add(Snare(s.seed + b * 16 + q), t, 0.1f, wrap);
                // Eighth notes at intensity 1, sixteenths at 2.
                if (q % 2 == 0 || intensity >= 2) mix.Add(Hat(s.seed + 999 + q), t, -0.3f, wrap);
            }
        // Lead melody.
        if (intensity >= 2 && !s.melody.empty()) {
            for (int q = 0; q < 16; ++q) {
                // Counts sixteenths from the start of the song, not of the bar, so a melody longer
                // than a bar runs on across bar lines and starts over at its end.
                const std::size_t idx = static_cast<std::size_t>(((first + b) * 16 + q) % s.melody.size());
                const char ch = s.melody[idx];
                // A hold starts nothing itself: the note before it has already counted it into its
                // length.
                if (ch == '.' || ch == '-') continue;
                // Counts the note and the holds after it, wrapping at the end of the melody and
                // stopping at 16, one bar. "4---" gives 4 sixteenths, 0.5 s at 120 bpm.
                int len = 1;
                while (len < 16 && s.melody[(idx + len) % s.melody.size()] == '-') ++len;
                const int step = ch >= 'a' ? ch - 'a' + 7 : ch - '0';
                // The melody is read in the minor scale whatever the current chord is. In "op",
                // step 4 is 7 semitones above A4, about 659 Hz.
                const float f = NoteHz(s.root + ScaleStep(step, true));
                Buffer v = Make(len * sixteenth + 0.1f);
                Tone(v, 0, len * sixteenth, f, f, s.lead, 0.14f, 0.005f, len * sixteenth, 0.006f, 5.5f);
                mix.Add(v, t0 + q * sixteenth, 0.15f, wrap);
                // A quiet echo.
                for (float& x : v) x *= 0.35f;
                mix.Add(v, t0 + q * sixteenth + beat * 0.75f, -0.4f, wrap);
            }
        }
    }
}

// Renders a stretch of a song as interleaved stereo at the music level. A tail leaves room after
// the last bar for notes to fade; it belongs with loop = false, since wrapping happens at the full
// length and a tail would put a gap into the loop.
std::vector<float> RenderSong(const Song& s, int bars, int intensity, bool loop, int firstBar = 0, float tail = 0) {
    const float barLen = 4 * 60 / s.bpm;
    Mixer mix(bars * barLen + tail);
    RenderBars(mix, s, firstBar, bars, intensity, loop, 0);
    return mix.Interleaved(FromDb(kMusicPeakDb));
}

const std::map<std::string, Song>& Songs() {
    // Built on the first call and kept, so the returned reference stays valid. Chord offsets count
    // from the root: in "op", whose root is A, {-4, false} is F major and {-2, false} is G major.
    static const std::map<std::string, Song> songs = {
        // Title: A minor, stately.
        {"op", {120, 0, {{0, true}, {-4, false}, {-7, false}, {-2, false}}, "4---3---2---0---1---2---4---6---7-6-4---3---4-------", true, Wave::Triangle, 9}},
        {"select", {132, 3, {{0, false}, {5, false}, {9, true}, {7, false}}, "", true, Wave::Square, 10}},
        {"bgm1", {140, 0, {{0, true}, {-4, false}, {-2, false}, {-7, false}, {0, true}, {-4, false}, {5, true}, {-5, false}},
                  "4-4-6-7-9---7-6-4---6-7-6-4-2---0-0-2-4-6---4-2-1---2-4-6---4-----", true, Wave::Square, 11}},
        {"bgm2", {150, 5, {{0, true}, {1, false}, {0, true}, {-2, false}, {3, false}, {1, false}, {0, true}, {-5, false}},
                  "0---2-3-4---3-2-0-------4-6-7---6-4-3-2-------", true, Wave::Pulse25, 12}},
        {"bgma", {160, 7, {{0, true}, {0, true}, {-4, false}, {-2, false}, {0, true}, {1, false}, {-4, false}, {-5, false}},
                  "7-7-7-9-a---9-7-6-7-4---4-6-7-6-4-3-4-------", true, Wave::Saw, 13}},
        {"bgmb", {128, 3, {{0, true}, {-4, false}, {-7, false}, {-5, false}}, "0-------2-------4---3---2-------", true, Wave::Triangle, 14}},
    };
    return songs;
}

} // namespace

// Encodes interleaved samples into a complete Ogg Vorbis stream in memory. The data passes from
// the analysis buffer through blocks and packets into pages, which emit appends to out.
std::vector<std::uint8_t> EncodeVorbis(const std::vector<float>& interleaved, int channels, float quality) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, kRate, quality)) throw std::runtime_error("vorbis encoder set-up failed");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "valmorine resgen");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // A fixed serial number keeps the output bytes repeatable; with a single stream in the file
    // there is no other one to tell it apart from.
    ogg_stream_init(&os, 20240101);
    std::vector<std::uint8_t> out;
    // The page points into memory owned by the stream state and is overwritten by later calls, so
    // it is copied at once.
    auto emit = [&](const ogg_page& og) {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    // Vorbis requires the three headers first and in this order. The flush below then closes the
    // page, because audio data has to begin on a new one.
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) emit(og);

    // Samples per channel; a leftover incomplete frame at the end is ignored.
    const std::size_t frames = interleaved.size() / channels;
    std::size_t done = 0;
    bool eos = false;
    while (!eos) {
        const std::size_t chunk = std::min<std::size_t>(4096, frames - done);
        if (chunk == 0) {
            // Writing zero samples tells the encoder that the input is over, so it can finish the
            // last block and mark the final packet. Empty input comes straight here.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            // The encoder wants one array per channel, so the interleaved samples are split up.
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(chunk));
            for (std::size_t i = 0; i < chunk; ++i)
                for (int c = 0; c < channels; ++c) buf[c][i] = interleaved[(done + i) * channels + c];
            vorbis_analysis_wrote(&vd, static_cast<int>(chunk));
            done += chunk;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            // The block goes through the bitrate manager, which hands back the finished packets
            // below; this is why vorbis_analysis gets no packet to fill.
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                // Returns a page once enough data has gathered, so the last packets may stay
                // behind in the stream.
                while (ogg_stream_pageout(&os, &og)) {
                    emit(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        if (chunk == 0 && !eos) {
            while (ogg_stream_flush(&os, &og)) {
                emit(og);
                if (ogg_page_eos(&og)) eos = true;
            }
            // Set even if no page carried the end mark, so the loop ends after the zero-length
            // write in any case.
            eos = true;
        }
    }
    // The block and the analysis state build on vi, so they are released before it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

namespace {

// The largest sample of the decoded stream (1 = full scale); 0 when it does not decode.
float DecodedPeak(const std::vector<std::uint8_t>& ogg) {
    // Read position in the encoded bytes. It only points to them, so the vector must outlive the
    // decoding.
    struct tmemory {
        const std::vector<std::uint8_t>* bytes;
        std::size_t at;
    } memory{&ogg, 0};
    // The unset callbacks stay null: without a seek function the data is read as a plain forward
    // stream, and without a close function ov_clear has nothing to close.
    ov_callbacks io{};
    io.read_func = [](void* to, std::size_t size, std::size_t count, void* source) -> std::size_t {
        auto* m = static_cast<tmemory*>(source);
        // Never copies more than is left. At the end n is 0, which the decoder takes as end of
        // file.
        const std::size_t n = std::min(size * count, m->bytes->size() - m->at);
        std::memcpy(to, m->bytes->data() + m->at, n);
        m->at += n;
        return size ? n / size : 0;
    };
    OggVorbis_File vf;
    if (ov_open_callbacks(&memory, &vf, nullptr, 0, io) != 0) return 0;
    float peak = 0;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        // Zero is the end of the stream and a negative value an error; in both cases the peak
        // found so far is returned.
        if (n <= 0) break;
        const int channels = ov_info(&vf, -1)->channels;
        // The decoder delivers floats without clipping, so peaks above full scale are measured at
        // their true height.
        for (int c = 0; c < channels; ++c)
            for (long i = 0; i < n; ++i) peak = std::max(peak, std::fabs(pcm[c][i]));
    }
    ov_clear(&vf);
    return peak;
}

// Lossy coding moves the peaks of sharp waveforms up by up to 2 dB: the samples are scaled down
// until the decoded sound keeps to the peak it was made for.
std::vector<std::uint8_t> EncodeAtPeak(std::vector<float> pcm, int channels, float quality, float peak) {
    std::vector<std::uint8_t> ogg = EncodeVorbis(pcm, channels, quality);
    for (int pass = 0; pass < 3; ++pass) {
        const float decoded = DecodedPeak(ogg);
        // Accepts up to 2% over, about 0.17 dB. A stream that did not decode reports 0 and stops
        // here too.
        if (decoded <= peak * 1.02f) break;
        const float k = peak / decoded;
        // The scaling builds up over the passes and only ever lowers the level: with peak 0.355
        // and 0.40 decoded, the samples shrink to about 89%. It starts from the samples rather
        // than the encoded data, so coding losses do not pile up.
        for (float& v : pcm) v *= k;
        ogg = EncodeVorbis(pcm, channels, quality);
    }
    return ogg;
}

} // namespace

// Turns a resource entry into encoded bytes: type "SE" looks up an effect, any other type picks
// music by id. An unknown id throws in either case.
std::vector<std::uint8_t> MakeSound(const Entry& e) {
    if (e.type == "SE") {
        // The table of makers is built on the first effect and shared by later calls.
        static const std::map<int, Maker> effects = Effects();
        const auto it = effects.find(e.id);
        if (it == effects.end()) throw std::runtime_error("no sound maker for this id");
        Buffer b = it->second();
        const float peak = FromDb(EffectPeakDb(e.id));
        Normalise(b, peak);
        if (e.size == "stereo") {
            std::vector<float> st(b.size() * 2);
            // Effects are synthesised in mono, so a stereo entry gets the same signal on both
            // sides.
            for (std::size_t i = 0; i < b.size(); ++i) st[2 * i] = st[2 * i + 1] = b[i];
            return EncodeAtPeak(std::move(st), 2, 0.2f, peak);
        }
        return EncodeAtPeak(std::move(b), 1, 0.2f, peak);
    }
    const auto& songs = Songs();
    std::vector<float> pcm;
    // BGM ids: 101/102 chapter 2, 103/104 chapter 8, 105/106 boss, 107/108 chapters B, 109 title, 110 select.
    switch (e.id) {
    // Three rounds of the four chords, 24 s at 120 bpm, then 2 s for the last notes to fade, as
    // this piece does not loop.
    case 109: pcm = RenderSong(songs.at("op"), 12, 2, false, 0, 2.0f); break;
    case 110: pcm = RenderSong(songs.at("select"), 8, 1, true); break;
    case 101: pcm = RenderSong(songs.at("bgm1"), 2, 0, false); break;
    // Eight bars take the chord list through whole rounds, so the loop comes back to the first
    // chord. The same holds for the other looped pieces.
    case 102: pcm = RenderSong(songs.at("bgm1"), 8, 2, true); break;
    case 103: pcm = RenderSong(songs.at("bgm2"), 2, 0, false); break;
    case 104: pcm = RenderSong(songs.at("bgm2"), 8, 2, true); break;
    case 105: pcm = RenderSong(songs.at("bgma"), 2, 1, false); break;
    case 106: pcm = RenderSong(songs.at("bgma"), 8, 2, true); break;
    case 107: pcm = RenderSong(songs.at("bgmb"), 2, 0, false); break;
    case 108: pcm = RenderSong(songs.at("bgmb"), 8, 2, true); break;
    default: throw std::runtime_error("no music for this id");
    }
    // Music is stereo unless the entry says "mono", whereas effects are mono unless it says
    // "stereo".
    if (e.size == "mono") {
        std::vector<float> mono(pcm.size() / 2);
        // The average of both sides cannot exceed the louder one, so the mono version may sit
        // below the target peak; EncodeAtPeak does not raise it again.
        for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (pcm[2 * i] + pcm[2 * i + 1]);
        return EncodeAtPeak(std::move(mono), 1, 0.0f, FromDb(kMusicPeakDb));
    }
    return EncodeAtPeak(std::move(pcm), 2, 0.0f, FromDb(kMusicPeakDb));
}

} // namespace resgen
