/*
 * Gates the platform's Ogg decoder behind one file-wide flag; while it is down, both decode calls
 * just empty image.
 */
#include "sound_input/oggbinding.h"

#include "platform/sound/oggdecode.h"

namespace {
// A flag, not a count: one unload undoes several loads.
bool present = false;
}

void LoadOggDecoder() { present = true; }

void UnloadOggDecoder() { present = false; }

bool OggDecoderPresent() { return present; }

void DecodeOggFile(const std::string& fileName, std::vector<std::uint8_t>& image) {
    image.clear();
    if (present) platform::decodeoggfile(fileName.c_str(), image);
}

std::int32_t DecodeOggPointer(const void* data, std::int32_t size, std::vector<std::uint8_t>& image) {
    image.clear();
    if (!present) return 0;
    return platform::decodeoggpointer(data, size, image);
}
