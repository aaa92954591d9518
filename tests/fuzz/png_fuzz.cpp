// The picture chain: a PNG as a loose file in "sprite" (or as a resource for the centred widening)
// decoded, widened, converted and put into a slot of the sprite-sheet manager. The first byte picks
// the loader and the key mode.
#include "platform/resources.h"
#include "tests/fuzz/fuzzdisplay.h"

#include <string>

namespace {
constexpr std::int32_t kId = 9001;
} // namespace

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
