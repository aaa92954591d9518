// The Ogg Vorbis binding: the input decoded from memory (as a resource is) and from a loose file,
// to the WAVE image the sound bank reads.
#include "sound_input/oggbinding.h"
#include "tests/fuzz/fuzzkit.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzkit::Setup();
    LoadOggDecoder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzkit::Run([&] {
        std::vector<std::uint8_t> fromMemory, fromFile;
        DecodeOggPointer(size ? data : nullptr, static_cast<std::int32_t>(size), fromMemory);
        const std::string file = fuzzkit::Scratch() + "SE/1.ogg";
        fuzzkit::WriteFile(file, {data, size});
        DecodeOggFile(file, fromFile);
        if (fromMemory != fromFile) std::abort();
    });
}
