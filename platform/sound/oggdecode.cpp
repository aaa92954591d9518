/*
 * Turns an Ogg Vorbis stream held in memory into one complete WAVE image. The file route loads the
 * bytes under the input limit and hands them to the memory route, so both share one decoder. That
 * decoder reaches the bytes through vorbisfile callbacks over a cursor on the stack, appends PCM
 * behind 44 reserved bytes and fills in the header last, once the data size is known.
 */
#include "platform/sound/oggdecode.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>

namespace platform {
namespace {

// A read cursor over bytes it does not own. pos stays between 0 and size, so ReadMem can subtract
// the two without wrapping.
struct MemorySource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

// Returns whole items, as fread does, not bytes. With 10 bytes left, size 4 and count 5, n becomes
// 2 and 8 bytes are copied. Dividing instead of multiplying keeps a huge count from overflowing.
std::size_t ReadMem(void* out, std::size_t size, std::size_t count, void* source) {
    auto* s = static_cast<MemorySource*>(source);
    if (size == 0) return 0;
    const std::size_t left = s->size - s->pos;
    std::size_t n = count;
    if (n > left / size) n = left / size;
    std::memcpy(out, s->data + s->pos, n * size);
    s->pos += n * size;
    return n;
}

int SeekMem(void* source, ogg_int64_t offset, int whence) {
    auto* s = static_cast<MemorySource*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(s->pos);
    else if (whence == SEEK_END) base = static_cast<ogg_int64_t>(s->size);
    else if (whence != SEEK_SET) return -1;
    const ogg_int64_t to = base + offset;
    // A target equal to size is valid, since vorbisfile seeks to the end to learn the length. A
    // refused seek leaves pos as it was.
    if (to < 0 || to > static_cast<ogg_int64_t>(s->size)) return -1;
    s->pos = static_cast<std::size_t>(to);
    return 0;
}

long TellMem(void* source) { return static_cast<long>(static_cast<MemorySource*>(source)->pos); }

void Put16(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
    v[at] = static_cast<std::uint8_t>(x);
    v[at + 1] = static_cast<std::uint8_t>(x >> 8);
}
void Put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
    Put16(v, at, x & 0xFFFF);
    Put16(v, at + 2, x >> 16);
}

// Decodes an opened stream into a WAVE image; closes the stream. The samples are decoded straight
// after the header's room, so a long piece is held once while it is decoded.
bool DecodeOpened(OggVorbis_File& vf, std::vector<std::uint8_t>& image) {
    constexpr std::size_t kHeader = 44;
    const vorbis_info* info = ov_info(&vf, -1);
    bool ok = info && (info->channels == 1 || info->channels == 2) && info->rate >= 100 && info->rate <= 200000;
    image.assign(kHeader, 0);
    if (ok) {
        const ogg_int64_t total = ov_pcm_total(&vf, -1);
        if (total > 0 && static_cast<std::uint64_t>(total) * info->channels * 2 <= kOggPcmLimit)
            image.reserve(kHeader + static_cast<std::size_t>(total) * info->channels * 2);
        char chunk[8192];
        int section = 0;
        for (;;) {
            // Asks for little-endian, 2-byte, signed samples, the layout of 16-bit PCM in a WAVE
            // file.
            const long n = ov_read(&vf, chunk, sizeof chunk, 0, 2, 1, &section);
            if (n == 0) break;
            // A hole is a gap in the data: decoding goes on behind it, while other negative
            // results fail the whole image.
            if (n == OV_HOLE) continue;
            if (n < 0) { ok = false; break; }
            // A chained stream that changes its layout cannot share one format chunk.
            const vorbis_info* now = ov_info(&vf, section);
            if (!now || now->channels != info->channels || now->rate != info->rate) { ok = false; break; }
            if (image.size() - kHeader + static_cast<std::size_t>(n) > kOggPcmLimit) { ok = false; break; }
            image.insert(image.end(), chunk, chunk + n);
        }
        ok = ok && image.size() > kHeader;
    }
    // Copied out before ov_clear, which frees what info points to.
    const int channels = info ? info->channels : 0;
    const long rate = info ? info->rate : 0;
    ov_clear(&vf);
    if (!ok) {
        image.clear();
        return false;
    }
    // Rounds down to whole sample frames: a stereo frame has 4 bytes, so the mask clears two bits
    // and 10 bytes become 8.
    const std::uint32_t dataSize = static_cast<std::uint32_t>((image.size() - kHeader) & ~std::size_t(channels * 2 - 1));
    image.resize(kHeader + dataSize);
    std::memcpy(image.data(), "RIFF", 4);
    // The RIFF size leaves out its own 8 bytes of id and size, hence 44 - 8 = 36 plus the data.
    Put32(image, 4, 36 + dataSize);
    std::memcpy(image.data() + 8, "WAVEfmt ", 8);
    Put32(image, 16, 16);
    Put16(image, 20, 1);
    Put16(image, 22, static_cast<std::uint32_t>(channels));
    Put32(image, 24, static_cast<std::uint32_t>(rate));
    Put32(image, 28, static_cast<std::uint32_t>(rate) * channels * 2);
    Put16(image, 32, static_cast<std::uint32_t>(channels * 2));
    Put16(image, 34, 16);
    std::memcpy(image.data() + 36, "data", 4);
    Put32(image, 40, dataSize);
    return true;
}

} // namespace

std::int32_t decodeoggpointer(const void* data, std::int32_t size, std::vector<std::uint8_t>& image) {
    image.clear();
    if (!data || size <= 0 || static_cast<std::size_t>(size) > kOggInputLimit) return -1;
    MemorySource source{static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size), 0};
    // There is no close callback because source is a local and the bytes stay the caller's. source
    // must outlive vf, which DecodeOpened clears.
    const ov_callbacks callbacks{ReadMem, SeekMem, nullptr, TellMem};
    OggVorbis_File vf;
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) return -1;
    return DecodeOpened(vf, image) ? 0 : -1;
}

void decodeoggfile(const char* fileName, std::vector<std::uint8_t>& image) {
    image.clear();
    if (!fileName) return;
    std::FILE* f = std::fopen(fileName, "rb");
    if (!f) return;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        // Tested before the append, so the size also fits the signed 32-bit cast below.
        if (bytes.size() + n > kOggInputLimit) {
            std::fclose(f);
            return;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    std::fclose(f);
    if (bytes.empty()) return;
    decodeoggpointer(bytes.data(), static_cast<std::int32_t>(bytes.size()), image);
}

} // namespace platform
