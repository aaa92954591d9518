/*
 * These tests build WAVE images in memory, hand them to TSonvelWaveData or TSonvelWave3D objects,
 * bind those to channels, and judge the result by channel status or by the samples that come out.
 * In nearly all of them audio time moves only when the test asks for frames, so positions and
 * endings can be checked to the exact frame. Mixed output is interleaved stereo, which is why the
 * left sample of frame f is read at index 2 * f. The output stage tests also take the float sum
 * from before the limiter and compare the two streams index by index. The debug options decide
 * whether a bad call is logged, throws or ends the process, so a test sets the option before it
 * provokes the call.
 */
#include "sound_input/sonvel.h"

#include "platform/win32/clock.h"
#include "platform/win32/files.h"
#include "soundkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace soundkit;
using platform::DSBSTATUS_LOOPING;
using platform::DSBSTATUS_PLAYING;

namespace {

using SonvelTest = SonvelFixture;

// The declared size is written as given and never compared with the body, so a case can claim more
// bytes than it supplies, such as 100000 for a body of a few hundred.
std::vector<std::uint8_t> Riff(const std::vector<std::uint8_t>& body, std::uint32_t declared) {
    std::vector<std::uint8_t> v;
    PutId(v, "RIFF");
    Put32(v, declared);
    Append(v, body);
    return v;
}

// Like the RIFF size, the declared size may disagree with the data. No pad byte is added after odd
// data; a caller that needs one appends it.
std::vector<std::uint8_t> Chunk(const char* id, const std::vector<std::uint8_t>& data, std::uint32_t declared) {
    std::vector<std::uint8_t> v;
    PutId(v, id);
    Put32(v, declared);
    Append(v, data);
    return v;
}

// The six fields take 2+2+4+4+2+2 = 16 bytes, and the resize then sets the final length: 18 or 40
// adds zeros, while 14 cuts off the bit depth. For 2 channels, 8 bits and 8000 Hz the byte rate is
// 16000 and the frame size 2.
std::vector<std::uint8_t> Fmt(int channels, int bits, int rate, int size = 16) {
    std::vector<std::uint8_t> f;
    Put16(f, 1);
    Put16(f, static_cast<std::uint32_t>(channels));
    Put32(f, static_cast<std::uint32_t>(rate));
    Put32(f, static_cast<std::uint32_t>(rate * channels * bits / 8));
    Put16(f, static_cast<std::uint32_t>(channels * bits / 8));
    Put16(f, static_cast<std::uint32_t>(bits));
    f.resize(static_cast<std::size_t>(size), 0);
    return f;
}

std::vector<std::uint8_t> Cat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> v;
    for (const auto& p : parts) Append(v, p);
    return v;
}

// The form id belongs to the body, so its four bytes count towards the RIFF size.
std::vector<std::uint8_t> WaveBody(std::vector<std::uint8_t> chunks) {
    std::vector<std::uint8_t> v;
    PutId(v, "WAVE");
    Append(v, chunks);
    return v;
}

// Just the outer RIFF size is made right here; the chunks are taken as they come and may be
// malformed. An empty second vector leaves that chunk out. With the 24-byte fmt chunk and the
// 408-byte data chunk below, the RIFF size is 4 + 24 + 408 = 436.
std::vector<std::uint8_t> Wellformed(const std::vector<std::uint8_t>& fmtChunk, const std::vector<std::uint8_t>& dataChunk) {
    const auto body = WaveBody(Cat({fmtChunk, dataChunk}));
    return Riff(body, static_cast<std::uint32_t>(body.size()));
}

} // namespace

// Every image is parsed from a heap copy of exactly its size, so the sanitizer build sees any read
// past the bytes present.
TEST_F(SonvelTest, WaveParserAcceptsGoodImagesAndRefusesMalformedOnes) {
    // 400 bytes make 200 whole frames both as 16-bit mono and as 8-bit stereo, so one data chunk
    // serves both accepted layouts.
    const std::vector<std::uint8_t> pcm(400, 0x11);
    const auto fmt16 = Chunk("fmt ", Fmt(1, 16, 22050), 16);
    const auto data = Chunk("data", pcm, 400);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image;
        bool playable;
        std::uint32_t dataSize;
    };
    // The chunk declares 5 bytes but occupies 8 + 5 + 1 = 14. A parser that steps by the declared
    // size alone would land on the pad byte and miss the fmt chunk behind it.
    std::vector<std::uint8_t> padded = Chunk("LIST", {'I', 'N', 'F', 'O', 'x'}, 5);
    padded.push_back(0); // pad byte of an odd chunk
    // Each refused row is meant to break one rule. The 24-bit row carries 399 bytes, 133 whole
    // frames of 3, so its length is no reason to refuse it. The huge data size tests for
    // wraparound: the payload starts at offset 44, and 44 + 0xFFFFFFF0 in 32 bits is 28, which
    // would look like an end inside the image.
    const std::vector<Case> cases = {
        {"fmt of 16 bytes", Wellformed(fmt16, data), true, 400},
        {"fmt of 18 bytes", Wellformed(Chunk("fmt ", Fmt(2, 8, 8000, 18), 18), data), true, 400},
        {"odd chunk before fmt", Wellformed(Cat({padded, fmt16}), data), true, 400},
        {"data before fmt (searched forward only)", Wellformed(data, fmt16), false, 0},
        {"fmt of 40 bytes", Wellformed(Chunk("fmt ", Fmt(1, 16, 22050, 40), 40), data), false, 0},
        {"fmt of 14 bytes", Wellformed(Chunk("fmt ", Fmt(1, 16, 22050, 14), 14), data), false, 0},
        {"no data chunk", Wellformed(fmt16, {}), false, 0},
        {"no fmt chunk", Wellformed(data, {}), false, 0},
        {"not RIFF", [&] { auto v = Wellformed(fmt16, data); v[0] = 'X'; return v; }(), false, 0},
        {"not WAVE", [&] { auto v = Wellformed(fmt16, data); v[8] = 'A'; return v; }(), false, 0},
        {"data size beyond the image", Wellformed(fmt16, Chunk("data", pcm, 401)), false, 0},
        {"data size huge", Wellformed(fmt16, Chunk("data", pcm, 0xFFFFFFF0u)), false, 0},
        {"fmt size beyond the image", Riff(WaveBody(Chunk("fmt ", Fmt(1, 16, 22050), 0x7FFFFFFF)), 0x7FFFFFFF), false, 0},
        {"RIFF size beyond the image", Riff(WaveBody(Cat({fmt16, data})), 100000), false, 0},
        {"truncated chunk header", Riff(WaveBody({'f', 'm', 't'}), 7), false, 0},
        {"only the RIFF header", Riff({}, 0), false, 0},
        {"empty data", Wellformed(fmt16, Chunk("data", {}, 0)), false, 0},
        {"data shorter than a frame", Wellformed(Chunk("fmt ", Fmt(2, 16, 22050), 16), Chunk("data", {1, 2, 3}, 3)), false, 0},
        {"six channels", Wellformed(Chunk("fmt ", Fmt(6, 16, 22050), 16), data), false, 0},
        {"24 bits", Wellformed(Chunk("fmt ", Fmt(1, 24, 22050), 16), Chunk("data", std::vector<std::uint8_t>(399), 399)), false, 0},
        {"rate 0", Wellformed(Chunk("fmt ", Fmt(1, 16, 0), 16), data), false, 0},
        {"compressed tag", [&] { auto f = Fmt(1, 16, 22050); f[0] = 2; return Wellformed(Chunk("fmt ", f, 16), data); }(), false, 0},
        {"empty image", {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<std::uint8_t[]> heap(new std::uint8_t[c.image.size() + (c.image.empty() ? 1 : 0)]);
        // The data pointer of an empty vector may be null, which memcpy must not be given even for
        // zero bytes, so the copy is skipped.
        if (!c.image.empty()) std::memcpy(heap.get(), c.image.data(), c.image.size());
        // The empty image goes in as a null pointer with size 0, not as a pointer to the spare
        // byte allocated above.
        TSonvelWaveData wave(sonvel.get(), c.image.empty() ? nullptr : heap.get(), static_cast<std::int32_t>(c.image.size()));
        // Refusal does not throw: the object is still constructed, and a null buffer is what marks
        // it as unplayable.
        EXPECT_EQ(wave.Buffer() != nullptr, c.playable);
        // The size is compared for playable images alone; the 0 in the refused rows is a filler
        // and is not checked.
        if (c.playable) {
            EXPECT_EQ(wave.DataSize(), c.dataSize);
        }
    }
    EXPECT_EQ(sonvel::Log().Counter(), 0); // no message for an unreadable image
}

TEST_F(SonvelTest, GetChannelChecksTheRange) {
    // mkdtemp overwrites the six X characters in place, so the template has to be a writable
    // array.
    char dir[] = "/tmp/sonvelXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // The log is looked for in the exe folder, so the folder is redirected before the first
    // message is provoked.
    platform::SetExeFolder(dir);
    sonvel->SetDebugOption(svoDebugMessage);
    // 0 and 15 are the two ends of the valid range; 16 and -1 are their nearest invalid
    // neighbours.
    EXPECT_NE(sonvel->GetChannel(0), nullptr);
    EXPECT_NE(sonvel->GetChannel(15), nullptr);
    EXPECT_EQ(sonvel->GetChannel(16), nullptr);
    EXPECT_EQ(sonvel->GetChannel(-1), nullptr);
    std::ifstream in(std::string(dir) + "/sonvel.debug");
    std::stringstream text;
    text << in.rdbuf();
    // The whole file is compared, which also proves that the two valid calls wrote nothing and
    // that message numbers start at 1 and rise by one.
    EXPECT_EQ(text.str(),
              "debug#00001 ... チャンネル番号16は無効です、0～15の範囲で指定してください\n"
              "debug#00002 ... チャンネル番号-1は無効です、0～15の範囲で指定してください\n");
    // rmdir removes empty directories only, so the log has to go first.
    std::remove((std::string(dir) + "/sonvel.debug").c_str());
    rmdir(dir);
    platform::SetExeFolder("");
}

// In the threadsafe style the child process runs this test again from its start, fixture included,
// and then executes the statement. It must exit with code 1 and have the message on stderr.
TEST_F(SonvelTest, GetChannelOutOfRangeHaltsWithTheFormsOption) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the audio device runs a thread
    sonvel->SetDebugOption(svoHaltOnError);
    EXPECT_EXIT(sonvel->GetChannel(16), ::testing::ExitedWithCode(1), "チャンネル番号16は無効です");
}

// With both options set the exception wins. If the halt came first, the process would end and
// nothing could be caught.
TEST_F(SonvelTest, ExceptOptionRaisesESonvel) {
    sonvel->SetDebugOption(svoExceptOnError | svoHaltOnError);
    EXPECT_THROW(sonvel->GetChannel(99), ESonvel);
}

// Binding one wave to two channels gives each channel a buffer of its own, distinct from the
// wave's, so stopping or looping one leaves the other alone.
TEST_F(SonvelTest, DuplicatesOnTwoChannelsPlayIndependently) {
    const auto image = Constant(rate, 8000); // one second
    TSonvelWaveData wave(sonvel.get(), image.data(), static_cast<std::int32_t>(image.size()));
    TSonvelChannel* a = sonvel->GetChannel(0);
    TSonvelChannel* b = sonvel->GetChannel(1);
    a->setWaveData(&wave);
    b->setWaveData(&wave);
    ASSERT_NE(a->Buffer(), nullptr);
    ASSERT_NE(a->Buffer(), b->Buffer());
    ASSERT_NE(a->Buffer(), wave.Buffer());
    a->Play();
    b->PlayLoop();
    EXPECT_EQ(a->GetStatus(), DSBSTATUS_PLAYING);
    EXPECT_EQ(b->GetStatus(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    auto both = Mix(10);
    // Two voices of 8000 add up to 16000, about half of full scale, which the output stage passes
    // unchanged.
    EXPECT_NEAR(both[0], 16000, 2);
    a->Stop();
    EXPECT_EQ(a->GetStatus(), 0u);
    EXPECT_EQ(b->GetStatus(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    auto one = Mix(10);
    EXPECT_NEAR(one[0], 8000, 2);
    // Positions are separate: a stopped at 10 frames, b at 20.
    std::uint32_t pa = 0, pb = 0;
    // Positions are counted in bytes. A 16-bit mono frame has two, so 10 frames read as 20 and 20
    // frames as 40.
    a->Buffer()->GetCurrentPosition(&pa, nullptr);
    b->Buffer()->GetCurrentPosition(&pb, nullptr);
    EXPECT_EQ(pa, 20u);
    EXPECT_EQ(pb, 40u);
}

TEST_F(SonvelTest, PlayRestartsFromTheBeginningAndStatusFollowsPlayback) {
    // Each sample is its own frame number times 100, so an output value tells which frame was
    // played: 5000 is frame 50.
    std::vector<std::int16_t> ramp(100);
    for (int i = 0; i < 100; ++i) ramp[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i * 100);
    const auto image = Wave(1, 16, rate, Pcm16(ramp));
    TSonvelWaveData wave(sonvel.get(), image.data(), static_cast<std::int32_t>(image.size()));
    TSonvelChannel* c = sonvel->GetChannel(3);
    c->setWaveData(&wave);
    c->Play();
    auto first = Mix(60);
    EXPECT_EQ(first[2 * 50], 5000);
    // The first play stands at frame 60 here. The next output begins at 0, so a second Play
    // rewinds and does not carry on.
    c->Play(); // while sounding
    auto again = Mix(30);
    EXPECT_EQ(again[0], 0);
    EXPECT_EQ(again[2 * 29], 2900);
    EXPECT_EQ(c->GetStatus(), DSBSTATUS_PLAYING);
    // 30 + 70 frames use up the 100-frame sound exactly, and the status has to drop to 0 without a
    // further mix.
    Mix(70);
    EXPECT_EQ(c->GetStatus(), 0u); // ran out
    auto after = Mix(10);
    EXPECT_EQ(after[0], 0);
    c->PlayLoop();
    Mix(250);
    EXPECT_EQ(c->GetStatus(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    auto wrapped = Mix(1);
    EXPECT_EQ(wrapped[0], 5000); // 250 frames into a loop of 100
}

// The channel keeps the volume it was asked for, while the platform buffer keeps the last value it
// accepted. The two agree down to -10000 and part below it.
TEST_F(SonvelTest, VolumeIsRememberedWhileThePlatformClampsIt) {
    const auto image = Constant(1000, 20000);
    TSonvelWaveData wave(sonvel.get(), image.data(), static_cast<std::int32_t>(image.size()));
    TSonvelChannel* c = sonvel->GetChannel(2);
    c->SetVolume(-500);
    EXPECT_EQ(c->Volume(), 0); // no buffer yet: unchanged
    c->setWaveData(&wave);
    c->PlayLoop();
    c->SetVolume(-600); // -6 dB
    // Volumes are hundredths of a decibel, so the factor is 10^(volume / 2000). At -600 it is
    // about 0.501, which turns 20000 into about 10024.
    EXPECT_NEAR(Mix(1)[0], 20000 * std::pow(10.0, -600 / 2000.0), 2);
    // -10000 is the lowest volume the platform takes, and it comes out as complete silence.
    c->SetVolume(-10000);
    EXPECT_EQ(Mix(1)[0], 0);
    c->SetVolume(-12000);
    EXPECT_EQ(c->Volume(), -12000);
    // Seeded with a value the check would reject, so a call that wrote nothing could not pass.
    std::int32_t platformVolume = 1;
    c->Buffer()->GetVolume(&platformVolume);
    EXPECT_EQ(platformVolume, -10000); // refused, the last accepted value stays
    EXPECT_EQ(Mix(1)[0], 0);
}

TEST_F(SonvelTest, FormatsAndRatesAreConvertedToTheDevice) {
    // 8-bit mono at half the device rate: each sample lasts two device frames.
    {
        // 8-bit samples are unsigned with silence at 0x80. An offset of 64 is half of full scale,
        // or 64 * 256 = 16384 in 16 bits. The frame between +16384 and -16384 is interpolated to
        // 0.
        const auto image = Wave(1, 8, rate / 2, {0x80 + 64, 0x80 - 64, 0x80 + 64, 0x80 - 64});
        TSonvelWaveData wave(sonvel.get(), image.data(), static_cast<std::int32_t>(image.size()));
        TSonvelChannel* c = sonvel->GetChannel(0);
        c->setWaveData(&wave);
        EXPECT_EQ(c->Frequency(), static_cast<std::uint32_t>(rate / 2));
        c->Play();
        auto out = Mix(8);
        EXPECT_NEAR(out[0], 16384, 2);  // left
        EXPECT_NEAR(out[1], 16384, 2);  // mono on both sides
        EXPECT_NEAR(out[2], 0, 2);      // half way to the next sample
        EXPECT_NEAR(out[4], -16384, 2);
        c->setWaveData(nullptr);
    }
    // 16-bit stereo keeps its sides.
    {
        // The sides differ in both size and sign, so swapped or blended channels would show at
        // once.
        const auto image = Wave(2, 16, rate, Pcm16({1000, -2000, 1000, -2000}));
        TSonvelWaveData wave(sonvel.get(), image.data(), static_cast<std::int32_t>(image.size()));
        TSonvelChannel* c = sonvel->GetChannel(1);
        c->setWaveData(&wave);
        c->Play();
        auto out = Mix(2);
        EXPECT_EQ(out[0], 1000);
        EXPECT_EQ(out[1], -2000);
        c->setWaveData(nullptr);
    }
    // Twice the device rate: every other sample.
    {
        // The image rate is capped at 200000 Hz, so the two-to-one step holds for device rates up
        // to 100000. Output frames 1 and 2 then fall on samples 2 and 4, which are 200 and 400.
        const auto image = Wave(1, 16, rate * 2 <= 200000 ? rate * 2 : 200000, Pcm16({0, 100, 200, 300, 400, 500}));
        TSonvelWaveData wave(sonvel.get(), image.data(), static_cast<std::int32_t>(image.size()));
        TSonvelChannel* c = sonvel->GetChannel(2);
        c->setWaveData(&wave);
        c->Play();
        auto out = Mix(3);
        EXPECT_EQ(out[2], 200);
        EXPECT_EQ(out[4], 400);
        // Three output frames have used all six samples; one more frame is mixed before the status
        // is expected to be 0.
        Mix(1);
        EXPECT_EQ(c->GetStatus(), 0u);
    }
}

// ---- the output stage ----

namespace {

// A 16-bit mono image of a sine of amplitude amp (1 = full scale) lasting frames.
std::vector<std::uint8_t> Sine(int rate, double hz, double amp, int frames) {
    std::vector<std::int16_t> v(static_cast<std::size_t>(frames));
    // Values are scaled by 32767 and rounded, so an amplitude of up to 1 stays within 16 bits.
    for (int i = 0; i < frames; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lrint(amp * 32767 * std::sin(6.283185307179586 * hz * i / rate)));
    return Wave(1, 16, rate, Pcm16(v));
}

// Both vectors hold two entries per frame, and the same index means the same sample in each. The
// sum is a float with 1 as full scale, so it has to be multiplied by 32767 before it is compared
// with the output.
struct tmixed {
    std::vector<std::int16_t> out;
    std::vector<float> sum; // before the output stage
};

// The largest 16-bit sample. The ceiling below is expressed in the same units, so outputs compare
// with it directly.
constexpr double kRail = 32767;
const double kCeiling = platform::IDirectSound::kLimiterCeiling * 32767.0;

class OutputStage : public SonvelFixture {
protected:
    // Asks the device object itself for the mix, because its third argument receives the sum
    // before limiting. Both buffers are sized to two samples per frame before the call.
    tmixed MixWithSum(int frames) {
        tmixed m;
        m.out.resize(static_cast<std::size_t>(frames) * 2);
        m.sum.resize(m.out.size());
        sonvel->DirectSound()->Mix(m.out.data(), frames, m.sum.data());
        return m;
    }
    void Start(int channel, TSonvelWaveData& wave, bool loop) {
        TSonvelChannel* c = sonvel->GetChannel(channel);
        c->setWaveData(&wave);
        if (loop) c->PlayLoop();
        else c->Play();
    }
};

} // namespace

// Three voices of 30000 sum to 90000 / 32767, about 2.75. Every output sample must equal the
// first, so the gain has to be settled from the very first frame, with no fade into it.
TEST_F(OutputStage, ASumPastFullScaleComesOutSteadyBelowTheRail) {
    const auto image = Constant(1000, 30000);
    TSonvelWaveData wave(sonvel.get(), image.data(), static_cast<std::int32_t>(image.size()));
    for (int i = 0; i < 3; ++i) Start(i, wave, false); // 2.75 times full scale
    // 500 frames is half of each 1000-frame voice, so no voice ends and changes the sum during the
    // mix.
    const tmixed m = MixWithSum(500);
    ASSERT_GT(m.sum[0], 2.7f);
    for (std::size_t i = 0; i < m.out.size(); ++i) {
        EXPECT_EQ(m.out[i], m.out[0]) << i; // one gain, no wobble
    }
    EXPECT_LT(m.out[0], kCeiling);
    EXPECT_GT(m.out[0], 0.9 * kCeiling); // still loud
}

TEST_F(OutputStage, ALoudToneKeepsItsShape) {
    // Two voices of a 110 Hz sine at 0.9: the sum peaks 5 dB past full scale, where a clamp would
    // cut every crest flat.
    const auto image = Sine(rate, 110, 0.9, rate);
    TSonvelWaveData wave(sonvel.get(), image.data(), static_cast<std::int32_t>(image.size()));
    Start(0, wave, true);
    Start(1, wave, true);
    const tmixed m = MixWithSum(rate / 2);
    double outPeak = 0, sumPeak = 0;
    for (std::size_t i = 0; i < m.out.size(); ++i) {
        ASSERT_LT(std::abs(m.out[i]), kCeiling) << i;
        outPeak = std::max(outPeak, std::fabs(static_cast<double>(m.out[i])));
        sumPeak = std::max(sumPeak, std::fabs(static_cast<double>(m.sum[i])));
    }
    // Makes sure that the two voices really overlap in phase: 0.9 + 0.9 peaks near 1.8. Without a
    // real overload the shape check below would prove little.
    EXPECT_GT(sumPeak, 1.75);
    // Past the first crest the output is the sum times one gain, to the rounding of the samples.
    const double gain = outPeak / (sumPeak * kRail);
    int off = 0;
    // rate / 100 frames are 10 ms and one 110 Hz period is about 9.1 ms, so the first crest, where
    // the gain is still being found, lies in the skipped part. The factor 2 turns frames into
    // sample indices.
    for (std::size_t i = static_cast<std::size_t>(rate / 100) * 2; i < m.out.size(); ++i)
        if (std::fabs(m.out[i] - gain * m.sum[i] * kRail) > 2) ++off;
    EXPECT_EQ(off, 0);
    EXPECT_GT(outPeak, 0.9 * kCeiling);
}

TEST_F(OutputStage, QuietSumsPassUnchangedAndTheGainRecoversSmoothlyAfterABurst) {
    // Two tones that peak at 0.6 together, below the knee.
    const auto quiet = Sine(rate, 440, 0.3, rate);
    // The quiet sound lasts one second, and the three mixes below take 0.2 + 0.1 + 0.5 = 0.8
    // seconds, so its loop seam is never reached.
    TSonvelWaveData quietWave(sonvel.get(), quiet.data(), static_cast<std::int32_t>(quiet.size()));
    Start(0, quietWave, true);
    Start(1, quietWave, true);
    // Counts the samples that are not simply the rounded sum, that is, those where the gain was
    // not 1. The start is a sample index, twice the frame number.
    const auto exact = [](const tmixed& m, std::size_t from) {
        int differ = 0;
        for (std::size_t i = from; i < m.out.size(); ++i)
            if (m.out[i] != static_cast<std::int16_t>(std::lrint(m.sum[i] * 32767.0f))) ++differ;
        return differ;
    };
    const tmixed before = MixWithSum(rate / 5);
    EXPECT_EQ(exact(before, 0), 0);

    // A tenth of a second of a loud low tone on top, then the quiet tones alone again.
    const auto loud = Sine(rate, 110, 0.9, rate / 10);
    TSonvelWaveData loudWave(sonvel.get(), loud.data(), static_cast<std::int32_t>(loud.size()));
    // Played once, and exactly as long as the burst mix, so the mix after it has just the two
    // quiet tones in its sum.
    Start(2, loudWave, false);
    const tmixed burst = MixWithSum(rate / 10);
    const tmixed after = MixWithSum(rate / 2);
    for (const tmixed* m : {&burst, &after})
        for (std::int16_t s : m->out) ASSERT_LT(std::abs(s), kCeiling);
    // The gain of each 5 ms block climbs back in small steps, and the quiet tones pass unchanged
    // again within 200 ms.
    const std::size_t block = static_cast<std::size_t>(rate / 200) * 2;
    double last = 0;
    // A last block that is not complete is left out.
    for (std::size_t b = 0; b + block <= after.out.size(); b += block) {
        // The gain is a ratio of summed magnitudes over the block. Single samples would not do,
        // since near a zero crossing both values are close to 0 and rounding would swamp the
        // quotient.
        double out = 0, in = 0;
        for (std::size_t i = b; i < b + block; ++i) {
            out += std::fabs(static_cast<double>(after.out[i]));
            in += std::fabs(static_cast<double>(after.sum[i])) * kRail;
        }
        const double gain = out / in;
        if (b > 0) {
            EXPECT_LT(std::fabs(gain - last), 0.05) << "block " << b / block;
        }
        // The small allowance covers rounding of the output; the stage must never make a block
        // louder than its sum.
        EXPECT_LE(gain, 1.0 + 1e-3);
        last = gain;
    }
    EXPECT_EQ(exact(after, static_cast<std::size_t>(rate / 5) * 2), 0);
}

// Here the device pulls the samples in real time, so the end of the sound cannot be placed at a
// known frame and has to be polled for.
TEST_F(SonvelTest, StatusFollowsRealPlaybackOnTheDevice) {
    sonvel->DirectSound()->PauseDevice(false);
    const auto image = Constant(rate / 20, 1000); // 50 ms
    TSonvelWaveData wave(sonvel.get(), image.data(), static_cast<std::int32_t>(image.size()));
    TSonvelChannel* c = sonvel->GetChannel(0);
    c->setWaveData(&wave);
    c->Play();
    int waited = 0;
    // A 50 ms sound should end within a few rounds. The limit of 5000 ms of requested sleep keeps
    // a stalled device from hanging the run.
    while (c->GetStatus() != 0 && waited < 5000) {
        platform::Sleep(10);
        waited += 10;
    }
    EXPECT_EQ(c->GetStatus(), 0u) << "the device callback never finished the sound";
}

// With the halt option on, anything treated as an error would end the process, so reaching the
// last line shows that a sound without data counts as a notice.
TEST_F(SonvelTest, BindingASoundWithoutDataKeepsTheProgramRunning) {
    sonvel->SetDebugOption(svoHaltOnError); // the form's option
    TSonvelWaveData empty(sonvel.get(), nullptr, 0);
    ASSERT_EQ(empty.Buffer(), nullptr);
    TSonvelChannel* c = sonvel->GetChannel(0);
    testing::internal::CaptureStderr();
    c->setWaveData(&empty);
    c->setWaveData(&empty);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("sound without data"), std::string::npos);
    EXPECT_EQ(err.find("sound without data"), err.rfind("sound without data")); // said once
    EXPECT_EQ(c->Buffer(), nullptr);
    // The channel has no buffer at this point, so these calls must do nothing rather than reach
    // through a null pointer.
    c->Play();
    c->SetVolume(-100);
    EXPECT_EQ(c->GetStatus(), 0u);
    sonvel->SetDebugOption(0);
}

TEST(SonvelNoDevice, EveryCallIsSilent) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    {
        // The object lives in a block of its own, so it is destroyed while the driver name is
        // still the unusable one. The variable is restored after that.
        TSonvel sonvel(nullptr);
        sonvel.SetChannelCount(16);
        sonvel.Loaded();
        EXPECT_FALSE(sonvel.Available());
        EXPECT_EQ(sonvel.DirectSound(), nullptr);
        const auto image = Constant(100, 1000);
        TSonvelWaveData wave(&sonvel, image.data(), static_cast<std::int32_t>(image.size()));
        EXPECT_EQ(wave.Buffer(), nullptr);
        TSonvelChannel* c = sonvel.GetChannel(15);
        ASSERT_NE(c, nullptr);
        // Neither the wave nor the channel has a buffer without a device, yet the channel object
        // itself exists and takes every call. Its volume stays 0 because a volume is not
        // remembered until a buffer is bound.
        c->setWaveData(&wave);
        c->Play();
        c->PlayLoop();
        c->SetVolume(-100);
        c->Stop();
        EXPECT_EQ(c->GetStatus(), 0u);
        EXPECT_EQ(c->Volume(), 0);
    }
    // A variable that was unset is removed again, which is not the same as setting it to nothing.
    if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
}

TEST_F(SonvelTest, Use3DMakesAListenerAnd3DVoices) {
    // The fixture's object was set up without 3D, so it is replaced. Resetting first destroys it
    // before the new one is constructed; assigning alone would have both alive for a moment.
    sonvel.reset();
    sonvel = std::make_unique<TSonvel>(nullptr);
    sonvel->SetDebugOption(0);
    // Has to be set before Initialize, which is where the listener is made.
    sonvel->Use3D = true;
    ASSERT_TRUE(sonvel->Initialize());
    sonvel->DirectSound()->PauseDevice(true);
    ASSERT_NE(sonvel->Listener3D(), nullptr);
    platform::DS3DLISTENER l;
    sonvel->Listener3D()->GetAllParameters(&l);
    EXPECT_EQ(l.flDopplerFactor, 1.0f);
    EXPECT_EQ(l.vOrientTop.y, 1.0f);
    const auto image = Constant(100, 1000);
    TSonvelWave3D wave(sonvel.get(), image.data(), static_cast<std::int32_t>(image.size()));
    // Changed before the wave is bound, since binding carries the wave's 3D parameters over to the
    // channel's buffer. The 42 read back below shows this; the 5 is the default that was left
    // alone.
    wave.Params3D().Params.flMaxDistance = 42.0f;
    TSonvelChannel* c = sonvel->GetChannel(0);
    c->setWaveData(&wave);
    EXPECT_TRUE(c->Is3D());
    ASSERT_NE(c->Buffer3D(), nullptr);
    platform::DS3DBUFFER b;
    c->Buffer3D()->GetAllParameters(&b);
    EXPECT_EQ(b.flMaxDistance, 42.0f);
    EXPECT_EQ(b.flMinDistance, 5.0f);
    sonvel->SetDebugOption(svoHaltOnError); // rebinding releases cleanly, nothing halts
    c->setWaveData(nullptr);
    EXPECT_EQ(c->Buffer3D(), nullptr);
    sonvel->SetDebugOption(0);
}
