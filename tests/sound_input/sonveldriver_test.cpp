/*
 * These tests step a tsonveldriver through its play, fade and delay calls and read the effect from
 * the channels underneath. Two clocks run apart: UpdateSound advances delays, fades and the change
 * from intro to loop, while mixing frames is what makes a sound reach its end. A test that needs
 * both has to advance both, in the order it wants to prove. With 16 channels, 0 to 12 carry
 * effects, 13 the ambient sound, 14 the music or an intro, and 15 the loop that follows an intro.
 * The later tests add LoadSound, which finds a sound as a loose file or a resource and decodes it
 * from Ogg, and finally the decoder by itself.
 */
#include "sound_input/sonveldriver.h"

#include "platform/win32/files.h"
#include "platform/win32/resources.h"
#include "sound_input/oggbinding.h"
#include "soundkit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace soundkit;
using platform::DSBSTATUS_LOOPING;
using platform::DSBSTATUS_PLAYING;

namespace {

class DriverTest : public SonvelFixture {
protected:
    void SetUp() override {
        SonvelFixture::SetUp();
        // A fatal assertion in the base set-up returns from that function alone, so it has to be
        // checked here before sonvel is used.
        if (HasFatalFailure()) return;
        driver = std::make_unique<tsonveldriver>(sonvel.get());
        longSound = Constant(rate * 30, 1000); // outlasts every test
        shortSound = Constant(100, 1000);
    }
    void TearDown() override {
        // The driver was built on a raw pointer to sonvel, so it goes before the base class tears
        // that down.
        driver.reset();
        SonvelFixture::TearDown();
    }
    // Sounds are numbered in the order they are added, and the tests rely on this when they
    // compare a channel's wave with Sound(n).
    void Add(const std::string& key, const std::vector<std::uint8_t>& image) {
        ASSERT_TRUE(driver->AddSound(image.data(), static_cast<std::int32_t>(image.size()), key));
    }
    TSonvelChannel* Ch(int i) { return sonvel->GetChannel(i); }
    // Advances the driver's clock only. No audio is mixed, so a sounding channel does not get any
    // nearer to its end.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) driver->UpdateSound();
    }
    std::unique_ptr<tsonveldriver> driver;
    std::vector<std::uint8_t> longSound, shortSound;
};

} // namespace

// Three of the 16 channels are reserved, which leaves 13 for effects. -1 stands both for no
// delayed start and for an unknown key.
TEST_F(DriverTest, ChannelRolesFollowTheChannelCount) {
    EXPECT_EQ(driver->ChannelTotal(), 16);
    EXPECT_EQ(driver->EffectChannelCount(), 13);
    EXPECT_EQ(driver->DelayedStart(), -1);
    EXPECT_EQ(driver->IndexOfSound("x"), -1);
    Add("crash", longSound);
    Add("Crash", longSound);
    EXPECT_EQ(driver->IndexOfSound("crash"), 0);
    EXPECT_EQ(driver->IndexOfSound("Crash"), 1); // case counts
    EXPECT_FALSE(driver->HasSound("CRASH"));
}

TEST_F(DriverTest, EffectChannelsAreTakenInTurn) {
    // Fifteen sounds are more than the 13 effect channels, so the turn has to wrap and take a
    // channel that is in use.
    for (int i = 0; i < 15; ++i) Add("se" + std::to_string(i), longSound);
    // The same key twice: one channel, restarted.
    driver->PlaySE("se0");
    Mix(50);
    std::uint32_t pos = 0;
    Ch(0)->Buffer()->GetCurrentPosition(&pos, nullptr);
    // 50 frames of 16-bit mono are 100 bytes.
    EXPECT_EQ(pos, 100u);
    driver->PlaySE("se0");
    Ch(0)->Buffer()->GetCurrentPosition(&pos, nullptr);
    EXPECT_EQ(pos, 0u);
    EXPECT_EQ(driver->NextEffectChannel(), 1);
    // Unregistered keys change nothing.
    driver->PlaySE("missing");
    EXPECT_EQ(driver->NextEffectChannel(), 1);
    // Thirteen different keys fill channels 0..12; the fourteenth takes channel 0 again.
    for (int i = 1; i <= 13; ++i) driver->PlaySE("se" + std::to_string(i));
    // se1 to se12 went to channels 1 to 12, after which the turn wrapped and se13 took channel 0
    // from se0. The next channel in turn is 1 again.
    EXPECT_EQ(driver->ChannelKey(12), "se12");
    EXPECT_EQ(driver->ChannelKey(0), "se13");
    EXPECT_EQ(driver->NextEffectChannel(), 1);
    EXPECT_EQ(Ch(0)->Wave(), driver->Sound(13));
    for (int c = 0; c < 13; ++c) EXPECT_EQ(Ch(c)->GetStatus(), DSBSTATUS_PLAYING) << c;
    EXPECT_EQ(Ch(13)->GetStatus(), 0u); // the music channels are never taken
    // se0 lost its channel: it takes the next one in turn (channel 1, which held se1).
    driver->PlaySE("se0");
    EXPECT_EQ(driver->ChannelKey(1), "se0");
    EXPECT_EQ(driver->NextEffectChannel(), 2);
    // A repeated key restarts where it is, at its current volume.
    Ch(1)->SetVolume(-300);
    driver->PlaySE("se0");
    EXPECT_EQ(Ch(1)->Volume(), -300);
    EXPECT_EQ(driver->NextEffectChannel(), 2);
}

// A delay of n starts the music on step n + 1, so 30 starts on step 31 and even 0 waits for one
// step. A delayed start loops, unlike a plain PlayBGM.
TEST_F(DriverTest, DelayedStartTiming) {
    Add("bgm", longSound);
    struct Case {
        int frames;
        int startsAtStep;
    };
    for (Case c : {Case{30, 31}, Case{0, 1}, Case{1, 2}}) {
        SCOPED_TRACE(c.frames);
        // Silences the loop left by the previous case; otherwise the check that nothing sounds yet
        // would fail at once.
        driver->StopMusic();
        driver->PlayBGMDelayed("bgm", c.frames);
        EXPECT_EQ(Ch(14)->GetStatus(), 0u);
        Steps(c.startsAtStep - 1);
        EXPECT_EQ(Ch(14)->GetStatus(), 0u);
        Steps(1);
        EXPECT_EQ(Ch(14)->GetStatus(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
        EXPECT_EQ(driver->DelayedStart(), -1);
    }
}

// A fade lowers the volume by 5 on each step and stops the channel once the value is below -2700.
// From 0, step 540 reaches exactly -2700 and still sounds; step 541 gives -2705 and stops.
TEST_F(DriverTest, FadeTiming) {
    Add("bgm", longSound);
    driver->PlayBGM("bgm");
    driver->FadeOutBGMAfter(420);
    Steps(419);
    EXPECT_EQ(Ch(14)->Volume(), 0);
    EXPECT_FALSE(driver->MusicFading());
    Steps(1); // the 420th step is the first fading one
    EXPECT_TRUE(driver->MusicFading());
    EXPECT_EQ(Ch(14)->Volume(), -5);
    driver->PlayBGM("bgm"); // a new play clears the fade
    EXPECT_FALSE(driver->MusicFading());
    EXPECT_EQ(Ch(14)->Volume(), 0);
    driver->FadeOutBGM();
    Steps(540);
    EXPECT_EQ(Ch(14)->Volume(), -2700);
    EXPECT_EQ(Ch(14)->GetStatus(), DSBSTATUS_PLAYING); // -2700 still sounds
    Steps(1);
    EXPECT_EQ(Ch(14)->Volume(), -2705);
    EXPECT_EQ(Ch(14)->GetStatus(), 0u);
    // The value goes on to -12705, past the platform's lowest volume of -10000, because the
    // channel remembers what was asked for.
    Steps(2000); // the fade stays on; the remembered value keeps falling past the platform's minimum
    EXPECT_EQ(Ch(14)->Volume(), -2705 - 5 * 2000);
    EXPECT_TRUE(driver->MusicFading());
}

// A zero count means no fade at all, not an immediate one. 600 steps are more than the 541 that a
// running fade needs to silence the music.
TEST_F(DriverTest, FadeAfterZeroOrNegativeStartsNothing) {
    Add("bgm", longSound);
    for (int frames : {0, -5}) {
        SCOPED_TRACE(frames);
        driver->PlayBGM("bgm");
        driver->FadeOutBGMAfter(frames);
        Steps(600);
        EXPECT_FALSE(driver->MusicFading());
        EXPECT_EQ(Ch(14)->Volume(), 0);
    }
}

TEST_F(DriverTest, AmbientFadeIsSeparate) {
    Add("amb", longSound);
    Add("bgm", longSound);
    driver->PlayAmbient("amb");
    driver->PlayBGM("bgm");
    EXPECT_EQ(Ch(13)->GetStatus(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    driver->FadeOutAmbient();
    // Ten steps of 5 bring the ambient channel to -50 while the music stays at 0.
    Steps(10);
    EXPECT_EQ(Ch(13)->Volume(), -50);
    EXPECT_EQ(Ch(14)->Volume(), 0);
    driver->PlayAmbient("amb");
    EXPECT_FALSE(driver->AmbientFading());
    driver->FadeOutAmbient();
    driver->PlayBGM("bgm"); // clears both fades
    EXPECT_FALSE(driver->AmbientFading());
}

// The loop is bound to channel 15 at once but stays silent. It is started by the first UpdateSound
// that finds the intro finished, so the end of the intro alone starts nothing.
TEST_F(DriverTest, IntroThenLoop) {
    Add("intro", shortSound);
    Add("loop", longSound);
    driver->PlayBGMWithIntro("intro", "loop");
    EXPECT_EQ(driver->PendingLoopKey(), "loop");
    EXPECT_EQ(Ch(15)->Wave(), driver->Sound(1));
    EXPECT_EQ(Ch(15)->GetStatus(), 0u);
    Steps(1);
    EXPECT_EQ(Ch(15)->GetStatus(), 0u); // the intro still sounds
    // The intro is 100 frames long, so this mix ends it exactly.
    Mix(100);                           // the intro ends
    EXPECT_EQ(Ch(14)->GetStatus(), 0u);
    Steps(1);
    EXPECT_EQ(Ch(15)->GetStatus(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(driver->PendingLoopKey(), "");
}

// The fade is requested while the intro still sounds. The intro then ends as before, but the steps
// that follow must not start the loop.
TEST_F(DriverTest, FadeBeforeTheIntroEndsMeansTheLoopNeverStarts) {
    Add("intro", shortSound);
    Add("loop", longSound);
    driver->PlayBGMWithIntro("intro", "loop");
    driver->FadeOutBGM();
    Mix(100);
    Steps(10);
    EXPECT_EQ(Ch(15)->GetStatus(), 0u);
}

TEST_F(DriverTest, AnUnregisteredLoopKeyStartsNothing) {
    Add("intro", shortSound);
    Add("loop", longSound);
    driver->PlayBGMWithIntro("intro", "loop");
    driver->StopMusic(); // channel 15 still holds "loop"
    // Channel 15 is still bound to the earlier loop, so starting it without checking the new key
    // would play the wrong music.
    driver->PlayBGMWithIntro("intro", "nosuchloop");
    Mix(100);
    Steps(5);
    EXPECT_EQ(Ch(15)->GetStatus(), 0u);
    EXPECT_EQ(driver->PendingLoopKey(), "");
    // An unregistered intro changes nothing at all.
    driver->PlayBGMWithIntro("intro", "loop");
    // The intro is looked up before anything is changed, so a failed call leaves the pending loop
    // of the call before it in place.
    driver->PlayBGMWithIntro("nosuchintro", "other");
    EXPECT_EQ(driver->PendingLoopKey(), "loop");
}

TEST_F(DriverTest, StopMusicKeepsADelayedStartAndPlayBGMKeepsTheCount) {
    Add("a", longSound);
    Add("b", longSound);
    driver->PlayBGMDelayed("a", 5);
    driver->StopMusic();
    // A delay of 5 starts on the sixth step, and stopping the music in between does not cancel it.
    Steps(6);
    EXPECT_EQ(Ch(14)->GetStatus(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);

    driver->PlayBGMDelayed("a", 5);
    driver->PlayBGM("b"); // plays once at once; the count runs on
    EXPECT_EQ(Ch(14)->GetStatus(), DSBSTATUS_PLAYING);
    // Moves the playing sound away from its start, so that position 0 further down can only come
    // from a rewind.
    Mix(1000);
    Steps(6);
    // The delayed start was asked for with a, but it loops whatever the music channel holds when
    // the count runs out, here b.
    EXPECT_EQ(Ch(14)->Wave(), driver->Sound(1));
    EXPECT_EQ(Ch(14)->GetStatus(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    std::uint32_t pos = 1;
    Ch(14)->Buffer()->GetCurrentPosition(&pos, nullptr);
    EXPECT_EQ(pos, 0u); // from its beginning
}

TEST_F(DriverTest, EmptyKeysOnlyStopTheirChannel) {
    Add("bgm", longSound);
    driver->PlayBGM("bgm");
    driver->FadeOutBGM();
    driver->PlayBGM("");
    EXPECT_EQ(Ch(14)->GetStatus(), 0u);
    EXPECT_TRUE(driver->MusicFading()); // untouched
    driver->PlayAmbient("bgm");
    driver->PlayAmbient("");
    EXPECT_EQ(Ch(13)->GetStatus(), 0u);
}

// The 65th sound is refused and its key is not registered either. Freeing the sounds also forgets
// their keys.
TEST_F(DriverTest, TheBankHoldsSixtyFour) {
    for (int i = 0; i < 64; ++i) Add("k" + std::to_string(i), shortSound);
    EXPECT_FALSE(driver->AddSound(shortSound.data(), static_cast<std::int32_t>(shortSound.size()), "k64"));
    EXPECT_EQ(driver->SoundCount(), 64);
    EXPECT_FALSE(driver->HasSound("k64"));
    driver->FreeAllSounds();
    EXPECT_EQ(driver->SoundCount(), 0);
    EXPECT_FALSE(driver->HasSound("k0"));
}

// ---- LoadSound and the decoder ----

namespace {

// LoadSound is not handed a driver, so the fixture points the global SoundDriver at its own and
// loads the decoder. Each test then starts with an empty bank and a folder of its own.
class LoadSoundTest : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        if (HasFatalFailure()) return;
        char dir[] = "/tmp/loadsoundXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        folder = dir;
        platform::SetExeFolder(folder);
        SoundDriver = driver.get();
        LoadOggDecoder();
        // The two tones differ in length alone, so the size of the loaded data tells which source
        // was used.
        toneA = EncodeOgg(Tone(440, 0.25, 22050, 0.5f), 22050);
        toneB = EncodeOgg(Tone(440, 0.5, 22050, 0.5f), 22050);
    }
    // SoundDriver is cleared before the base class destroys the driver it points to. Resources
    // were registered with pointers into memory owned by the fixture or the test, and they are
    // unregistered before the fixture's own vectors go.
    void TearDown() override {
        UnloadOggDecoder();
        SoundDriver = nullptr;
        for (const char* id : {"101", "102", "103", "104"}) platform::UnregisterResource("SE", std::string("#") + id);
        // File, subfolder and folder are removed in this order because rmdir needs an empty
        // directory. Tests that created no file simply let the first two calls fail.
        std::remove((folder + "/SE/101.ogg").c_str());
        rmdir((folder + "/SE").c_str());
        rmdir(folder.c_str());
        platform::SetExeFolder("");
        DriverTest::TearDown();
    }
    std::string folder;
    std::vector<std::uint8_t> toneA, toneB;
    const std::vector<std::uint8_t> garbage = std::vector<std::uint8_t>(300, 0x4F);
};

} // namespace

TEST_F(LoadSoundTest, LooseFileWinsAndKeysLoadOnce) {
    platform::RegisterResource("SE", "#101", toneA.data(), toneA.size());
    // The loose file sits in a folder named after the resource type, and its name is the id
    // without the # sign.
    ASSERT_EQ(mkdir((folder + "/SE").c_str(), 0777), 0);
    {
        // The block closes the stream, so the bytes are written out before LoadSound opens the
        // file.
        std::ofstream f(folder + "/SE/101.ogg", std::ios::binary);
        f.write(reinterpret_cast<const char*>(toneB.data()), static_cast<std::streamsize>(toneB.size()));
    }
    EXPECT_TRUE(LoadSound("SE", "#101", "lockon"));
    ASSERT_EQ(driver->SoundCount(), 1);
    // The file holds half a second at 22050 Hz, 16-bit mono; the resource a quarter.
    EXPECT_EQ(driver->Sound(0)->DataSize(), 22050u * 2 / 2 * 1);
    // A key that is already registered returns false and leaves the bank as it was.
    EXPECT_FALSE(LoadSound("SE", "#101", "lockon"));
    EXPECT_EQ(driver->SoundCount(), 1);
}

TEST_F(LoadSoundTest, Results) {
    platform::RegisterResource("SE", "#102", toneA.data(), toneA.size());
    platform::RegisterResource("SE", "#103", garbage.data(), garbage.size());
    EXPECT_TRUE(LoadSound("SE", "#102", "a"));
    // 22050 / 4 is cut to 5512 samples by integer division, so the data is 11024 bytes.
    EXPECT_EQ(driver->Sound(0)->DataSize(), 22050u / 4 * 2);
    // No file and no resource exists for this id, so it returns false and registers no key. That
    // differs from the stream below, which is found but cannot be decoded.
    EXPECT_FALSE(LoadSound("SE", "#199", "missing"));
    EXPECT_FALSE(driver->HasSound("missing"));
    // A stream that does not decode is registered without data.
    EXPECT_TRUE(LoadSound("SE", "#103", "broken"));
    ASSERT_TRUE(driver->HasSound("broken"));
    EXPECT_EQ(driver->Sound(driver->IndexOfSound("broken"))->Buffer(), nullptr);
    // Without the decoder loaded every sound is registered without data.
    UnloadOggDecoder();
    EXPECT_TRUE(LoadSound("SE", "#102", "undecoded"));
    EXPECT_EQ(driver->Sound(driver->IndexOfSound("undecoded"))->Buffer(), nullptr);
    LoadOggDecoder();
    // Playing a sound without data goes on silently with the form's halt option.
    sonvel->SetDebugOption(svoHaltOnError);
    testing::internal::CaptureStderr();
    driver->PlaySE("broken");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("sound without data"), std::string::npos);
    sonvel->SetDebugOption(0);
    // A full bank refuses.
    for (int i = driver->SoundCount(); i < 64; ++i)
        ASSERT_TRUE(driver->AddSound(shortSound.data(), static_cast<std::int32_t>(shortSound.size()), "f" + std::to_string(i)));
    EXPECT_FALSE(LoadSound("SE", "#102", "one too many"));
    EXPECT_FALSE(driver->HasSound("one too many"));
}

TEST_F(LoadSoundTest, DecodedOggPlaysThroughTheMixer) {
    const int toneRate = 44100;
    const auto ogg = EncodeOgg(Tone(440, 1.0, toneRate, 0.5f), toneRate);
    platform::RegisterResource("SE", "#104", ogg.data(), ogg.size());
    ASSERT_TRUE(LoadSound("SE", "#104", "tone"));
    const TSonvelWaveData* wave = driver->Sound(0);
    ASSERT_NE(wave->Buffer(), nullptr);
    EXPECT_EQ(wave->Format().nChannels, 1);
    EXPECT_EQ(wave->Format().wBitsPerSample, 16);
    EXPECT_EQ(wave->Format().nSamplesPerSec, static_cast<std::uint32_t>(toneRate));
    // One second of 16-bit mono is 44100 * 2 = 88200 bytes.
    EXPECT_EQ(wave->DataSize(), static_cast<std::uint32_t>(toneRate * 2));

    driver->PlaySE("tone");
    const int frames = rate / 2; // half a second of the device
    const auto out = Mix(frames);
    // Skip the encoder's start, then look at a steady stretch of the left side.
    int crossings = 0, peak = 0;
    const int from = rate / 10;
    // The loop reads the frame before i as well, so it must start at frame 1 or later; the skipped
    // tenth of a second sees to that.
    for (int i = from; i < frames; ++i) {
        const int s = out[static_cast<std::size_t>(2 * i)];
        const int prev = out[static_cast<std::size_t>(2 * (i - 1))];
        // Zero counts as positive, so a sample of exactly 0 on the way through is not counted as
        // two crossings.
        if ((prev < 0) != (s < 0)) ++crossings;
        peak = std::max(peak, std::abs(s));
        EXPECT_EQ(out[static_cast<std::size_t>(2 * i + 1)], s); // mono on both sides
    }
    const double seconds = static_cast<double>(frames - from) / rate;
    // A sine crosses zero twice per period, hence the division by 2. Over the 0.4 seconds
    // measured, one crossing more or less moves the result by 1.25 Hz, well inside the tolerance.
    EXPECT_NEAR(crossings / seconds / 2, 440.0, 6.0);
    // Vorbis coding is lossy, so the peak may differ from half of full scale by up to a twentieth
    // of full scale.
    EXPECT_NEAR(peak, 0.5 * 32767, 0.05 * 32767);
    EXPECT_EQ(Ch(0)->GetStatus(), DSBSTATUS_PLAYING);
    Mix(rate); // past its end
    EXPECT_EQ(Ch(0)->GetStatus(), 0u);
}

// The decoder reports through the image, not through its return value: 0 comes back both for a
// good stream and when the decoder is not loaded. Callers have to look at whether the image is
// empty.
TEST(OggDecoder, BuildsAWaveImageOrNothing) {
    const auto ogg = EncodeOgg(Tone(440, 0.1, 8000, 0.5f), 8000);
    // Starts with junk, so the decoder must replace the contents and not append to them.
    std::vector<std::uint8_t> image{1, 2, 3};
    LoadOggDecoder();
    EXPECT_EQ(DecodeOggPointer(ogg.data(), static_cast<std::int32_t>(ogg.size()), image), 0);
    // The header takes 12 + 8 + 16 + 8 = 44 bytes, and 0.1 seconds at 8000 Hz are 800 samples of 2
    // bytes, 1644 in all.
    ASSERT_EQ(image.size(), 44u + 800 * 2);
    EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(image.begin() + 8, image.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(image[16], 16); // fmt of 16 bytes
    // Truncated and empty streams give nothing.
    for (std::size_t cut : {std::size_t(0), std::size_t(20), ogg.size() / 2}) {
        std::unique_ptr<std::uint8_t[]> heap(new std::uint8_t[cut + 1]);
        if (cut) std::memcpy(heap.get(), ogg.data(), cut);
        DecodeOggPointer(heap.get(), static_cast<std::int32_t>(cut), image);
        // Cuts of 0 and 20 bytes must leave the image empty. For half a stream the call only has
        // to return, since its first part may still decode to some audio.
        if (cut < ogg.size() / 2) {
            EXPECT_TRUE(image.empty()) << cut;
        }
    }
    DecodeOggFile("/nonexistent/x.ogg", image);
    EXPECT_TRUE(image.empty());
    UnloadOggDecoder();
    EXPECT_EQ(DecodeOggPointer(ogg.data(), static_cast<std::int32_t>(ogg.size()), image), 0);
    EXPECT_TRUE(image.empty());
}
