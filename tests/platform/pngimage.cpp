/*
 * Converts test images to and from packed 24-bit RGB with libpng's simplified interface. Both
 * functions report failure by returning false, and ReadPng does not touch the caller's image until
 * decoding has succeeded.
 */
#include "tests/platform/pngimage.h"

#include <png.h>

bool WritePng(const std::string& path, const TestImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(image.pixels.size() * 3);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        rgb[i * 3] = static_cast<std::uint8_t>(image.pixels[i] >> 16);
        rgb[i * 3 + 1] = static_cast<std::uint8_t>(image.pixels[i] >> 8);
        rgb[i * 3 + 2] = static_cast<std::uint8_t>(image.pixels[i]);
    }
    // A row stride of 0 tells libpng that the rows follow each other without gaps.
    return png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

bool ReadPng(const std::string& path, TestImage* image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    // Must stand between the two read calls: the first fills in the file's own format, and both
    // the buffer size and the conversion depend on this choice.
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) return false;
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    image->pixels.resize(static_cast<std::size_t>(image->width) * image->height);
    for (std::size_t i = 0; i < image->pixels.size(); ++i)
        image->pixels[i] = static_cast<std::uint32_t>(rgb[i * 3]) << 16 | static_cast<std::uint32_t>(rgb[i * 3 + 1]) << 8 |
                           rgb[i * 3 + 2];
    return true;
}
