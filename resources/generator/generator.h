// Makers of the individual resources.
#pragma once
#include "canvas.h"
#include "manifest.h"

#include <cstdint>
#include <vector>

namespace resgen {

// Paints the picture of a SPRITE entry at the manifest's size.
Canvas PaintPicture(const Entry& e);
// Final 8-bit pixels: near-black snapped to the key, the keyed corner set to the key colour.
std::vector<std::uint8_t> FinishPicture(const Entry& e, const Canvas& c);
// One PNG of every picture with its id.
std::vector<std::uint8_t> ContactSheet(const std::vector<Entry>& sprites,
                                       const std::vector<std::vector<std::uint8_t>>& pixels);

// Ogg Vorbis bytes of an SE or BGM entry.
std::vector<std::uint8_t> MakeSound(const Entry& e);
// Encodes interleaved float samples (-1..1) at 44100 Hz.
std::vector<std::uint8_t> EncodeVorbis(const std::vector<float>& interleaved, int channels, float quality);

// Mesh file bytes of a MODEL entry.
std::vector<std::uint8_t> MakeModel(const Entry& e);

} // namespace resgen
