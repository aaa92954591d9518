// A picture held as a device-independent bitmap, written out as a complete BMP file image.
#pragma once
#include "sheets/internaldib.h"

#include <cstdint>
#include <memory>

// A BMP file image in a block of its own; the block belongs to whoever holds this.
struct tbmpblock {
    std::unique_ptr<std::uint8_t[]> Data;
    std::int32_t Size = 0;
};

class tbitmapex {
public:
    // An empty picture: a new 1 × 1 bitmap.
    tbitmapex() = default;

    // Takes the picture; an 8-, 4- or 1-bit picture without a colour count gets 2^bits colours.
    void Assign(tinternaldib picture);

    std::int32_t GetWidth() const { return dib_.Width(); }
    std::int32_t GetHeight() const { return dib_.Height(); }
    const tinternaldib& Dib() const { return dib_; }

    // The BMP file image: file header, information header, colours used, pixels as stored.
    // Raises std::range_error when the image would not fit the file header's size field.
    tbmpblock SaveToMemory() const;

private:
    tinternaldib dib_;
};
