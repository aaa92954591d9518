// Binding of the Ogg Vorbis decoder. The decoder is linked into the program, so loading it always
// succeeds; the present flag still follows the load and unload calls around each batch of loads.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

void LoadOggDecoder();
void UnloadOggDecoder();
bool OggDecoderPresent();

// Each empties image first; when the decoder is present it holds the WAVE image on success and
// stays empty on failure. The caller owns the image.
void DecodeOggFile(const std::string& fileName, std::vector<std::uint8_t>& image);
std::int32_t DecodeOggPointer(const void* data, std::int32_t size, std::vector<std::uint8_t>& image);
