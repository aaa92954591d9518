// The picture chain: a PNG as a loose file in "sprite" (or as a resource for the centred widening)
// decoded, widened, converted and put into a slot of the sprite-sheet manager. The first byte picks
// the loader and the key mode. Mutated chunks get their checksums put right.
#include "platform/win32/resources.h"
#include "tests/fuzz/fuzzdisplay.h"

#include <zlib.h>

#include <string>

namespace {

constexpr std::int32_t kId = 9001;

std::uint32_t BigEndian(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Gives every whole chunk after the signature its right checksum, so that mutations reach the
// decoder behind the chunk check.
void FixChunkChecksums(std::uint8_t* data, std::size_t size) {
    std::size_t at = 1 + 8; // the loader byte, the signature
    while (at + 12 <= size) {
        const std::uint32_t length = BigEndian(data + at);
        if (length > size - at - 12) return;
        const std::uint32_t crc = std::uint32_t(crc32(0, data + at + 4, uInt(length) + 4));
        for (int i = 0; i < 4; ++i) data[at + 8 + length + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

} // namespace

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                              unsigned int) {
    const std::size_t n = LLVMFuzzerMutate(data, size, maxSize);
    FixChunkChecksums(data, n);
    return n;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzkit::Setup();
    fuzzdisplay::Display();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tbitmapcontroler manager(fuzzdisplay::Display().lumex.get(), 2, 360, 480, 0);
    static std::int32_t fixed = -1;
    BitmapControler = &manager;
    return fuzzkit::Run([&] {
        fuzzkit::tcursor in({data, size});
        const std::uint8_t choice = in.Byte();
        const fuzzkit::Bytes png = in.Rest();
        const std::uint8_t keyMode = (choice & 0x80) ? 3 : 0;
        const std::string file = fuzzkit::Scratch() + "sprite/" + std::to_string(kId) + ".png";
        fuzzkit::WriteFile(file, png);
        std::int32_t index = -1;
        switch (choice % 5) {
        case 0: index = manager.LoadSprite(kId, "SPRITE", keyMode); break;
        case 1: index = manager.LoadSpritePadLeft(kId, "SPRITE", keyMode); break;
        case 2: index = manager.LoadSurfaceSprite(kId, "SPRITE", keyMode); break;
        case 3:
            platform::RegisterResource("FUZZ", platform::ResourceName(kId), png.data(), png.size());
            index = manager.LoadSpritePadCentred(kId, "FUZZ", keyMode);
            platform::UnregisterResource("FUZZ", platform::ResourceName(kId));
            break;
        default:
            fixed = manager.LoadSpriteFile(fixed, file, keyMode);
            (void)manager.GetWidth(fixed);
            (void)manager.GetHeight(fixed);
            return;
        }
        (void)manager.GetWidth(index);
        (void)manager.GetHeight(index);
        manager.FreeSprite(index);
    });
}
