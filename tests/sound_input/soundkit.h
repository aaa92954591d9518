// Helpers for the sound tests: WAVE images, a paused sound component driven by hand, Ogg encoding.
#pragma once
#include "sound_input/sonvel.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace soundkit {

// The low byte goes first, the little-endian order of RIFF, and the casts drop whatever lies above
// 16 bits. A sample of -2 arrives here as 0xFFFE and is stored as FE FF.
inline void Put16(std::vector<std::uint8_t>& v, std::uint32_t x) {
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
}
// The low half comes first so that all four bytes end up little-endian: 0x00010002 is stored as 02
// 00 01 00.
inline void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}
// Byte by byte: g++ 12 warns falsely about vector::insert of byte ranges.
inline void Append(std::vector<std::uint8_t>& v, const std::vector<std::uint8_t>& more) {
    for (std::uint8_t b : more) v.push_back(b);
}
// Reads four characters without looking for an end, so a shorter name must be padded, as "fmt "
// is.
inline void PutId(std::vector<std::uint8_t>& v, const char* id) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(id[i]));
}

// A PCM WAVE image; pcm holds the raw sample bytes.
inline std::vector<std::uint8_t> Wave(int channels, int bits, int rate, const std::vector<std::uint8_t>& pcm,
                                      int fmtSize = 16) {
    // The format chunk is built apart because its final size is needed for the RIFF size before
    // any of its bytes go out.
    std::vector<std::uint8_t> fmt;
    Put16(fmt, 1);
    Put16(fmt, static_cast<std::uint32_t>(channels));
    Put32(fmt, static_cast<std::uint32_t>(rate));
    // Bytes per second: 44100 x 1 x 16 / 8 = 88200. Dividing last keeps the bit count whole until
    // the end.
    Put32(fmt, static_cast<std::uint32_t>(rate * channels * bits / 8));
    Put16(fmt, static_cast<std::uint32_t>(channels * bits / 8));
    Put16(fmt, static_cast<std::uint32_t>(bits));
    // The fields above fill 16 bytes. A larger fmtSize adds zeros after them, a smaller one cuts
    // fields off the end: 14 loses the bit depth.
    fmt.resize(static_cast<std::size_t>(fmtSize), 0);
    std::vector<std::uint8_t> v;
    PutId(v, "RIFF");
    // Counts what follows this field: 4 for "WAVE", 8 for each chunk header, then the contents. A
    // 16-byte format and 4 sample bytes give 40.
    Put32(v, static_cast<std::uint32_t>(4 + 8 + fmt.size() + (fmt.size() & 1) + 8 + pcm.size()));
    PutId(v, "WAVE");
    PutId(v, "fmt ");
    Put32(v, static_cast<std::uint32_t>(fmt.size()));
    Append(v, fmt);
    // Chunks start at even offsets. The pad byte is counted in the RIFF size above but not in the
    // chunk's own size.
    if (fmt.size() & 1) v.push_back(0);
    PutId(v, "data");
    Put32(v, static_cast<std::uint32_t>(pcm.size()));
    Append(v, pcm);
    return v;
}

// 16-bit mono samples as bytes.
inline std::vector<std::uint8_t> Pcm16(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> v;
    for (std::int16_t s : samples) Put16(v, static_cast<std::uint16_t>(s));
    return v;
}

// A 16-bit mono image of frames samples of one value.
inline std::vector<std::uint8_t> Constant(int frames, std::int16_t value, int rate = 44100) {
    return Wave(1, 16, rate, Pcm16(std::vector<std::int16_t>(static_cast<std::size_t>(frames), value)));
}

// A sound component on the dummy device with the device's callback paused, so the test alone
// moves playback on with Mix.
class SonvelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        sonvel = std::make_unique<TSonvel>(nullptr);
        sonvel->SetChannelCount(16);
        sonvel->SetDebugOption(0); // a failed check returns to the caller
        // The ASSERT leaves SetUp at once, so the device is not touched after a failed start.
        ASSERT_TRUE(sonvel->Initialize()) << "the dummy audio device is missing";
        sonvel->DirectSound()->PauseDevice(true);
        rate = sonvel->DirectSound()->DeviceRate();
    }
    // GoogleTest calls this even when SetUp failed, and resetting an empty pointer does no harm.
    void TearDown() override {
        sonvel.reset();
        TSonvel restore(nullptr); // the module switches back to the default
    }
    // Two values are returned per frame, so 100 frames give 200 samples.
    std::vector<std::int16_t> Mix(int frames) {
        std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
        sonvel->DirectSound()->Mix(out.data(), frames);
        return out;
    }
    std::unique_ptr<TSonvel> sonvel;
    int rate = 0;
};

// Encodes mono float samples as Ogg Vorbis.
inline std::vector<std::uint8_t> EncodeOgg(const std::vector<float>& samples, int rate) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    EXPECT_EQ(vorbis_encode_init_vbr(&vi, 1, rate, 0.6f), 0);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    std::vector<std::uint8_t> out;
    // The page points into memory owned by the ogg stream, which later calls reuse, so header and
    // body are copied out at once.
    auto pageOut = [&](ogg_page& og) {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    ogg_packet h1, h2, h3;
    vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3);
    ogg_stream_packetin(&os, &h1);
    ogg_stream_packetin(&os, &h2);
    ogg_stream_packetin(&os, &h3);
    // Flushing here closes the header pages, because Vorbis audio has to begin on a fresh page.
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) pageOut(og);
    std::size_t pos = 0;
    bool eos = false;
    while (!eos) {
        // pos moves on by n at most, so the difference cannot wrap below zero. 2500 samples go in
        // as 1024, 1024, 452 and then 0.
        const std::size_t n = std::min<std::size_t>(1024, samples.size() - pos);
        if (n == 0) {
            // A count of zero tells the encoder that the input is over, so it can mark its last
            // packet as the end of the stream.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            std::memcpy(buf[0], samples.data() + pos, n * sizeof(float));
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            pos += n;
        }
        // One write may complete no block or several, so blocks are drawn until none is ready.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                // A page comes out once enough data has gathered. Until then the packets wait in
                // the stream state.
                while (ogg_stream_pageout(&os, &og)) {
                    pageOut(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        // If the input is over and no end page has appeared, the remainder is flushed and the loop
        // ended here, or it would go on writing zero-length input.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &og)) pageOut(og);
            eos = true;
        }
    }
    // Cleared in reverse order of set-up, with vorbis_info last because the encoder state refers
    // to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// The length is cut to whole samples: 0.5 s at 44100 gives 22050. Each phase is worked out in
// double from the index, so rounding errors do not add up along the tone.
inline std::vector<float> Tone(double hz, double seconds, int rate, float amplitude) {
    std::vector<float> s(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
    return s;
}

} // namespace soundkit
