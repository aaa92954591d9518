// The WAVE parser behind the sound bank: the input is a WAVE image, registered in the game's sound
// driver, played as an effect, as music and as the ambient loop, and mixed for a few blocks.
#include "sound_input/sonvel.h"
#include "sound_input/sonveldriver.h"
#include "tests/fuzz/fuzzkit.h"

#include <memory>
#include <vector>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libSDL2\n"; // the audio subsystem's own blocks
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzkit::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TSonvel* sonvel = [] {
        auto* s = new TSonvel(nullptr);
        s->SetChannelCount(16);
        s->SetDebugOption(svoHaltOnError); // as the game runs it
        if (!s->Initialize()) std::abort();
        s->DirectSound()->PauseDevice(true); // the target alone moves playback on
        return s;
    }();
    static tsonveldriver driver(sonvel);
    return fuzzkit::Run([&] {
        std::vector<std::uint8_t> image(data, data + size);
        driver.FreeAllSounds();
        if (!driver.AddSound(image.empty() ? nullptr : image.data(), static_cast<std::int32_t>(image.size()), "x"))
            return;
        std::vector<std::int16_t> out(2 * 512);
        driver.PlaySE("x");
        sonvel->DirectSound()->Mix(out.data(), 512);
        driver.PlayBGM("x");
        driver.PlayAmbient("x");
        for (int i = 0; i < 4; ++i) {
            driver.UpdateSound();
            sonvel->DirectSound()->Mix(out.data(), 512);
        }
        driver.FadeOutBGM();
        driver.UpdateSound();
        sonvel->DirectSound()->Mix(out.data(), 512);
        driver.StopMusic();
        driver.FreeAllSounds();
    });
}
