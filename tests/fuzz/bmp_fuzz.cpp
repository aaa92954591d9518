// The BMP loader of the display's surfaces, in every pixel format the display makes: a plain surface
// (the back buffer's format) and textures in each format the device offers. The first byte picks
// the format and the surface's size; the rest is the BMP file.
#include "display/lumexsurface.h"
#include "display/lumextexture.h"
#include "tests/fuzz/fuzzdisplay.h"

#include <memory>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzkit::Setup();
    fuzzdisplay::Display();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TLumex* lumex = fuzzdisplay::Display().lumex.get();
    return fuzzkit::Run([&] {
        fuzzkit::tcursor in({data, size});
        const std::uint8_t choice = in.Byte();
        const fuzzkit::Bytes bmp = in.Rest();
        static const char* const kFormats[] = {"", "ARGB8888", "RGB565", "ARGB1555", "ARGB4444"};
        static const int kSides[][2] = {{16, 16}, {13, 7}, {64, 32}, {1, 1}};
        const char* format = kFormats[choice % 5];
        const int* side = kSides[(choice / 5) % 4];
        std::unique_ptr<TLumexGenSurface> surface;
        if (*format)
            surface = std::make_unique<TLumexTexture>(lumex, side[0], side[1], 0, format);
        else
            surface = std::make_unique<TLumexSurface>(lumex, side[0], side[1], 0);
        std::istringstream stream(std::string(reinterpret_cast<const char*>(bmp.data()), bmp.size()), std::ios::binary);
        surface->LoadBMP(stream);
        (void)surface->GetPixel(side[0] - 1, side[1] - 1);
    });
}
