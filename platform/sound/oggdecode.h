// The Ogg Vorbis decoder library's two entry points, linked in (vorbisfile): each turns an Ogg
// Vorbis stream into a RIFF WAVE image of 16-bit PCM ("fmt " of 16 bytes, then "data").
// On failure the image is left empty.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Largest Ogg input and largest PCM output accepted.
constexpr std::size_t kOggInputLimit = 64u << 20;
constexpr std::size_t kOggPcmLimit = 256u << 20;

void decodeoggfile(const char* fileName, std::vector<std::uint8_t>& image);
// 0 on success, -1 on failure.
std::int32_t decodeoggpointer(const void* data, std::int32_t size, std::vector<std::uint8_t>& image);

} // namespace platform
