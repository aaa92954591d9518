// The Ogg Vorbis binding: the input decoded from memory (as a resource is) and from a loose file,
// to the WAVE image the sound bank reads. Mutated pages get their checksums put right.
#include "sound_input/oggbinding.h"
#include "tests/fuzz/fuzzkit.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// libvorbisfile 1.3.7 loses 8 bytes inside ov_open_callbacks on one kind of stream whose pages all
// have valid checksums (repro/ogg/vorbisfile-open-leak.ogg); a program that opens the stream with the
// library alone loses them too. The library is built without symbols for its inner functions, so the
// narrowest name its stack offers is the entry point that allocates them. The library has no frame
// pointers, so the stacks are taken the slow way to reach that name.
extern "C" const char* __lsan_default_suppressions() { return "leak:ov_open_callbacks\n"; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace {

// The page checksum of the Ogg format: CRC-32, polynomial 0x04C11DB7, not reflected, initial 0.
std::uint32_t PageCrc(const std::uint8_t* p, std::size_t n) {
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= std::uint32_t(p[i]) << 24;
        for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// Gives every whole page its right checksum, so that mutations reach past the page check.
void FixPageChecksums(std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    while (at + 27 <= size) {
        if (std::memcmp(data + at, "OggS", 4) != 0) {
            ++at;
            continue;
        }
        const std::size_t segments = data[at + 26];
        if (at + 27 + segments > size) return;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += data[at + 27 + i];
        const std::size_t length = 27 + segments + body;
        if (at + length > size) return;
        std::memset(data + at + 22, 0, 4);
        const std::uint32_t crc = PageCrc(data + at, length);
        for (int i = 0; i < 4; ++i) data[at + 22 + std::size_t(i)] = std::uint8_t(crc >> (8 * i));
        at += length;
    }
}

} // namespace

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                              unsigned int) {
    const std::size_t n = LLVMFuzzerMutate(data, size, maxSize);
    FixPageChecksums(data, n);
    return n;
}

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
