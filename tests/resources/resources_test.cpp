// The built-in resource set: every manifest entry is embedded and decodes, and the manifest
// covers every resource the game loads.
#include "platform/win32/resources.h"

#include <gtest/gtest.h>
#include <png.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace platform;

namespace {

// One manifest line. The first eight members stand in the order of the file's columns, because
// Manifest fills them by position; moving one would shift the data silently where the types agree.
// For sounds, load holds the sound key and size tells stereo; for pictures, load holds a loading
// mode. Width and height are filled for SPRITE entries and stay 0 for the rest.
struct Entry {
    std::string type;
    int id = 0;
    std::string size, corner, key, load, shows, why;
    int width = 0, height = 0;
};

// Strips '\r' as well, so a manifest with Windows line ends reads the same. A blank string gives
// an empty one. For " ab " the first kept position is 1 and the last 2, so the length is 2 - 1 + 1
// = 2.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Parsed on the first call and kept for the whole run, so pointers into it, as Find returns them,
// stay valid. A malformed line fails whichever test made that first call and is then skipped. A
// file that cannot be opened gives an empty list, which ManifestIsWellFormed catches.
const std::vector<Entry>& Manifest() {
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> out;
        std::ifstream in(MANIFEST);
        std::string line;
        while (std::getline(in, line)) {
            line = Trim(line);
            if (line.empty() || line[0] == '#') continue;
            std::vector<std::string> f;
            std::size_t start = 0, bar;
            // Each bar closes one field and the text after the last bar is added below, so seven
            // bars make eight fields. Empty fields stay in place as empty strings, which keeps the
            // positions right.
            while ((bar = line.find('|', start)) != std::string::npos) {
                f.push_back(Trim(line.substr(start, bar - start)));
                start = bar + 1;
            }
            f.push_back(Trim(line.substr(start)));
            if (f.size() != 8) {
                ADD_FAILURE() << "malformed manifest line: " << line;
                continue;
            }
            Entry e{f[0], std::stoi(f[1]), f[2], f[3], f[4], f[5], f[6], f[7]};
            if (e.type == "SPRITE") {
                // Splits a size such as "128x64" into 128 and 64.
                const auto x = e.size.find('x');
                e.width = std::stoi(e.size.substr(0, x));
                e.height = std::stoi(e.size.substr(x + 1));
            }
            out.push_back(e);
        }
        return out;
    }();
    return entries;
}

// Gives null when there is no such entry, so callers that go on to read it must check first.
const Entry* Find(const std::string& type, int id) {
    for (const Entry& e : Manifest())
        if (e.type == type && e.id == id) return &e;
    return nullptr;
}

// Powers of two from 16 to 1024; 8 and 2048 do not count.
bool IsTextureSide(int n) { return n == 16 || n == 32 || n == 64 || n == 128 || n == 256 || n == 512 || n == 1024; }

// ---- PNG ----

struct Picture {
    // Set last, after the whole image has been read. Where decoding stops early, error holds the
    // reason.
    bool ok = false;
    std::string error;
    int width = 0, height = 0, colourType = -1, bitDepth = 0, interlace = -1;
    bool hasTrns = false;
    // R, G, B bytes without row padding: pixel (x, y) starts at (y * width + x) * 3.
    std::vector<std::uint8_t> rgb;
};

// The read position for ReadFromSpan. It views the caller's bytes, which must outlive the
// decoding.
struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

void ReadFromSpan(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    // png_error does not return: it jumps to the setjmp in DecodePng, so a truncated file never
    // reaches the copy.
    if (r->at + n > r->bytes.size()) png_error(png, "read past the end");
    std::memcpy(out, r->bytes.data() + r->at, n);
    r->at += n;
}

// Decodes to three bytes per pixel, or says why it cannot. Palette pictures are expanded, while
// grey, alpha and 16-bit ones are refused.
Picture DecodePng(std::span<const std::uint8_t> bytes) {
    Picture p;
    // The length test comes first because png_sig_cmp reads eight bytes. It returns 0 on a match.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8)) {
        p.error = "no PNG signature";
        return p;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Reader reader{bytes};
    std::vector<png_bytep> rows;
    // setjmp gives 0 on the way in. Any later libpng error, including the one ReadFromSpan raises,
    // comes back here with a non-zero value, and the read structs are freed on this path.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        p.ok = false;
        p.error = "libpng error";
        return p;
    }
    png_set_read_fn(png, &reader, ReadFromSpan);
    png_read_info(png, info);
    // These describe the file itself and are taken before the expansion below, so a palette
    // picture still reports the palette type although rgb holds expanded pixels.
    p.width = static_cast<int>(png_get_image_width(png, info));
    p.height = static_cast<int>(png_get_image_height(png, info));
    p.colourType = png_get_color_type(png, info);
    p.bitDepth = png_get_bit_depth(png, info);
    p.interlace = png_get_interlace_type(png, info);
    p.hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Bounds the buffer before it is allocated: 4096 x 4096 x 3 is 48 MiB.
    if (p.width <= 0 || p.height <= 0 || p.width > 4096 || p.height > 4096) {
        png_destroy_read_struct(&png, &info, nullptr);
        p.error = "bad size";
        return p;
    }
    if (p.colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    // Makes libpng recompute the row size with the expansion included; the check below depends on
    // it.
    png_read_update_info(png, info);
    // A 64-pixel row must take 192 bytes. Grey would give 64, RGBA 256 and 16-bit RGB 384.
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(p.width) * 3) {
        png_destroy_read_struct(&png, &info, nullptr);
        p.error = "not 8-bit RGB after expansion";
        return p;
    }
    p.rgb.resize(static_cast<std::size_t>(p.width) * p.height * 3);
    // The row pointers lead into rgb, so they are taken after the resize, which may move the
    // buffer.
    for (int y = 0; y < p.height; ++y) rows.push_back(p.rgb.data() + static_cast<std::size_t>(y) * p.width * 3);
    png_read_image(png, rows.data());
    // Reads the chunks after the pixels too, so damage there also ends in the error path and ok
    // stays false.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    p.ok = true;
    return p;
}

// ---- Ogg ----

struct Memory {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};
// Follows fread: it copies what is left and returns the number of whole items. With 10 bytes left
// and a request for 4096 single bytes it returns 10, and the next call returns 0, which means the
// end. A size of 0 returns 0 without dividing.
size_t MemRead(void* out, size_t size, size_t n, void* src) {
    auto* m = static_cast<Memory*>(src);
    const std::size_t want = size * n, left = m->bytes.size() - m->at, got = std::min(want, left);
    std::memcpy(out, m->bytes.data() + m->at, got);
    m->at += got;
    return size ? got / size : 0;
}
// A position equal to the size is allowed; one outside the data returns -1 and leaves the position
// alone. That keeps the subtraction in MemRead from wrapping. In 100 bytes, offset -10 from the
// end lands on 90.
int MemSeek(void* src, ogg_int64_t offset, int whence) {
    auto* m = static_cast<Memory*>(src);
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->at) : static_cast<ogg_int64_t>(m->bytes.size());
    const ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(m->bytes.size())) return -1;
    m->at = static_cast<std::size_t>(to);
    return 0;
}
// Together with MemSeek this lets vorbisfile find the length of the stream by going to its end and
// asking for the position.
long MemTell(void* src) { return static_cast<long>(static_cast<Memory*>(src)->at); }

struct Sound {
    bool ok = false;
    int channels = 0;
    long rate = 0;
    // Counted per channel, so stereo and mono sounds of equal length have equal counts.
    std::size_t frames = 0;
    // The largest absolute sample on a scale where 1 is full level.
    float peak = 0;
};

// Decodes the whole stream to measure its length and peak. The close callback is null because the
// bytes belong to the caller. If opening fails, the result keeps ok false and zero counts.
Sound DecodeOgg(std::span<const std::uint8_t> bytes) {
    Sound s;
    Memory mem{bytes};
    OggVorbis_File vf;
    const ov_callbacks cb = {MemRead, MemSeek, nullptr, MemTell};
    if (ov_open_callbacks(&mem, &vf, nullptr, 0, cb) != 0) return s;
    const vorbis_info* vi = ov_info(&vf, -1);
    s.channels = vi->channels;
    s.rate = vi->rate;
    char buf[8192];
    int section = 0;
    long n;
    // Asks for little-endian, 16-bit, signed samples. ov_read returns bytes: 4096 of them in
    // stereo are 2048 samples, or 1024 frames.
    while ((n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0) {
        const auto* pcm = reinterpret_cast<const std::int16_t*>(buf);
        // Dividing by 32768 maps a sample of 16384 to 0.5 and the lowest one, -32768, to 1.
        for (long i = 0; i < n / 2; ++i) s.peak = std::max(s.peak, std::fabs(pcm[i] / 32768.0f));
        s.frames += static_cast<std::size_t>(n) / 2 / static_cast<std::size_t>(s.channels);
    }
    // ov_read ends with 0 at the end of the stream and with a negative value on an error, so a
    // damaged file is not ok even if part of it was decoded.
    s.ok = n == 0;
    ov_clear(&vf);
    return s;
}

// Low byte first: 0x34, 0x12 gives 0x1234. Neither this nor F32 checks bounds, so callers test the
// size beforehand.
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }
float F32(std::span<const std::uint8_t> b, std::size_t at) {
    float f;
    // Copied rather than cast, since the offset need not be aligned for a float.
    std::memcpy(&f, b.data() + at, 4);
    return f;
}

} // namespace

TEST(ResourceSet, ManifestIsWellFormed) {
    ASSERT_FALSE(Manifest().empty());
    std::set<std::pair<std::string, int>> seen;
    // Shared by SE and BGM, so an effect and a piece of music may not use the same key either.
    std::set<std::string> keys;
    for (const Entry& e : Manifest()) {
        SCOPED_TRACE(e.type + " #" + std::to_string(e.id));
        EXPECT_TRUE(seen.insert({e.type, e.id}).second) << "duplicate";
        EXPECT_FALSE(e.shows.empty());
        EXPECT_FALSE(e.why.empty());
        if (e.type == "SPRITE") {
            EXPECT_TRUE(e.corner == "TL" || e.corner == "BR");
            EXPECT_EQ(e.key.size(), 6u);
            // The reason names the kind the size gives: texture or plain surface.
            int w = e.width;
            // Padded pictures are judged by the width after padding: an 8x64 picture counts as
            // 64x64, a texture. The height is not changed and must be a texture side by itself.
            if (e.load == "padleft" || e.load == "padcentred") {
                EXPECT_TRUE(w == 8 || w == 16 || w == 32);
                w = 64;
            }
            // The load mode "surface" overrides the size: a 64x64 picture loaded that way is not a
            // texture.
            const bool texture = IsTextureSide(w) && IsTextureSide(e.height) && e.load != "surface";
            // rfind with position 0 tests whether the text starts with the word. Reasons that
            // start with neither word are not judged.
            if (e.why.rfind("tex", 0) == 0) {
                EXPECT_TRUE(texture) << "reason says texture";
            }
            if (e.why.rfind("surf", 0) == 0) {
                EXPECT_FALSE(texture) << "reason says surface";
            }
        } else if (e.type == "SE" || e.type == "BGM") {
            EXPECT_TRUE(keys.insert(e.load).second) << "sound key twice: " << e.load;
        }
    }
    EXPECT_EQ(keys.size(), 64u) << "the sound bank holds exactly 64 sounds";
}

TEST(ResourceSet, EveryPictureIsEmbeddedAndDecodes) {
    int count = 0;
    for (const Entry& e : Manifest()) {
        if (e.type != "SPRITE") continue;
        ++count;
        SCOPED_TRACE("SPRITE #" + std::to_string(e.id));
        const ResourceData r = FindResource("SPRITE", ResourceName(e.id));
        ASSERT_TRUE(r.found);
        const Picture p = DecodePng(r.bytes);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.width, e.width);
        EXPECT_EQ(p.height, e.height);
        EXPECT_TRUE(p.colourType == PNG_COLOR_TYPE_RGB || p.colourType == PNG_COLOR_TYPE_PALETTE);
        EXPECT_EQ(p.bitDepth, 8);
        EXPECT_EQ(p.interlace, PNG_INTERLACE_NONE);
        EXPECT_FALSE(p.hasTrns);
        const std::uint32_t key = static_cast<std::uint32_t>(std::stoul(e.key, nullptr, 16));
        // Byte offset of the corner pixel. In a 4x2 picture the bottom-right one is pixel 7, at
        // byte 21.
        const std::size_t corner = e.corner == "TL" ? 0 : (static_cast<std::size_t>(p.width) * p.height - 1) * 3;
        const std::uint32_t at = (p.rgb[corner] << 16) | (p.rgb[corner + 1] << 8) | p.rgb[corner + 2];
        EXPECT_EQ(at, key) << "keyed corner";
        // No opaque pixel may turn into the (black) key in a 4-bit-per-channel format.
        ASSERT_EQ(key, 0u);
        int holes = 0, keyed = 0;
        for (std::size_t i = 0; i < p.rgb.size(); i += 3) {
            // The brightest channel decides. Dropping to four bits divides by 16, so a pixel such
            // as (12, 9, 3) becomes black and would be cut out as a hole, while (12, 16, 3) keeps
            // some green. Exact black is the key itself and is counted separately.
            const int m = std::max({p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]});
            if (m == 0) ++keyed;
            else if (m < 16) ++holes;
        }
        EXPECT_EQ(holes, 0) << "pixels that would become key colour";
        EXPECT_LT(keyed, p.width * p.height) << "picture is empty";
    }
    // The 159 start-up pictures and 43 scene pictures that ManifestCoversEveryLoadedResource
    // lists.
    EXPECT_EQ(count, 202);
}

TEST(ResourceSet, EverySoundIsEmbeddedAndDecodes) {
    for (const Entry& e : Manifest()) {
        if (e.type != "SE" && e.type != "BGM") continue;
        SCOPED_TRACE(e.type + " #" + std::to_string(e.id) + " " + e.load);
        const ResourceData r = FindResource(e.type, ResourceName(e.id));
        ASSERT_TRUE(r.found);
        const Sound s = DecodeOgg(r.bytes);
        ASSERT_TRUE(s.ok);
        // Any size text other than "stereo" means mono.
        EXPECT_EQ(s.channels, e.size == "stereo" ? 2 : 1);
        EXPECT_EQ(s.rate, 44100);
        EXPECT_GT(s.frames, 1000u);
        // The "blank" sound may be silent, but it still has to pass the other checks.
        if (e.load != "blank") {
            EXPECT_GT(s.peak, 0.1f) << "audible";
        }
        // Headroom for the mix: the loudest effect stays 6 dB below full scale, the music 8 dB.
        if (e.type == "BGM") {
            // 88200 frames are two seconds at the rate checked above.
            EXPECT_GT(s.frames, 44100u * 2) << "music lasts a few seconds";
            EXPECT_LE(s.peak, 0.4f) << "music level";
        } else {
            EXPECT_LE(s.peak, 0.5f) << "effect level";
        }
    }
}

// Layout checked here: a 256-byte header with a 16-character tag and two 16-bit counts, then 40
// bytes per vertex, then 2 bytes per index.
TEST(ResourceSet, EveryModelIsEmbeddedAndConsistent) {
    for (const Entry& e : Manifest()) {
        if (e.type != "MODEL") continue;
        SCOPED_TRACE("MODEL #" + std::to_string(e.id));
        const ResourceData r = FindResource("MODEL", ResourceName(e.id));
        ASSERT_TRUE(r.found);
        const auto b = r.bytes;
        ASSERT_GE(b.size(), 256u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()), 16), "Simplified_X00  ");
        const std::size_t v = U16(b, 16), n = U16(b, 18);
        EXPECT_GT(v, 0u);
        EXPECT_GT(n, 0u);
        // Three indices make a triangle.
        EXPECT_EQ(n % 3, 0u);
        // An exact match, so the loops below stay inside the data. For example, 24 vertices and 36
        // indices need 256 + 960 + 72 = 1288 bytes.
        ASSERT_EQ(b.size(), 256 + 40 * v + 2 * n);
        for (std::size_t i = 0; i < v; ++i) {
            // Covers the first six floats of each vertex. The normal is made of the fourth to
            // sixth, at bytes 12, 16 and 20; the remaining 16 bytes are not looked at.
            for (int k = 0; k < 6; ++k) ASSERT_TRUE(std::isfinite(F32(b, 256 + 40 * i + 4 * k)));
            const float nx = F32(b, 256 + 40 * i + 12), ny = F32(b, 256 + 40 * i + 16), nz = F32(b, 256 + 40 * i + 20);
            // Compares the squared length, which is 1 for a unit vector, so no root is needed.
            EXPECT_NEAR(nx * nx + ny * ny + nz * nz, 1.0f, 1e-3f) << "unit normal";
        }
        // An index equal to the vertex count would already point past the last vertex.
        for (std::size_t i = 0; i < n; ++i) ASSERT_LT(U16(b, 256 + 40 * v + 2 * i), v);
    }
}

// Every resource the game loads, as the start-up tables, the scene tables and the model slots
// name them; sounds with their keys.
TEST(ResourceSet, ManifestCoversEveryLoadedResource) {
    std::vector<int> sprites = {250, 101, 237, 102, 103, 104, 105, 106, 107, 108, 109, 111, 112, 113, 114, 115, 116, 118};
    for (int id = 120; id <= 129; ++id) sprites.push_back(id);
    for (int id = 130; id <= 139; ++id) sprites.push_back(id);
    for (int id = 141; id <= 156; ++id) sprites.push_back(id);
    for (int id : {160, 157, 165, 166, 167, 168, 164, 169, 170}) sprites.push_back(id);
    for (int id = 171; id <= 181; ++id) sprites.push_back(id);
    for (int id : {182, 183, 185, 186, 187, 189, 190, 191, 211, 221, 223, 229, 230, 231, 238, 246, 247, 249, 254,
                   255, 256, 257, 258, 259, 184, 228, 251, 252, 289, 253, 288, 297, 298, 299, 300, 305, 306, 307, 309,
                   310, 308, 311, 312, 292, 293, 239, 240, 245})
        sprites.push_back(id);
    for (int id = 267; id <= 271; ++id) sprites.push_back(id);
    for (int id : {314, 313, 222, 248, 161, 119, 162, 163, 295}) sprites.push_back(id);
    for (int id = 224; id <= 227; ++id) sprites.push_back(id);
    for (int id = 272; id <= 286; ++id) sprites.push_back(id);
    for (int id = 301; id <= 304; ++id) sprites.push_back(id);
    // Guards the list above: a number lost or added while editing shows up here before the scene
    // pictures are appended.
    ASSERT_EQ(sprites.size(), 159u) << "the start-up table";
    // Scene pictures: title, menu, courses, chapters 2 and 8.
    for (int id = 260; id <= 266; ++id) sprites.push_back(id);
    for (int id : {287, 290, 291, 140, 220}) sprites.push_back(id);
    for (int id = 232; id <= 236; ++id) sprites.push_back(id);
    for (int id = 212; id <= 218; ++id) sprites.push_back(id);
    for (int id = 192; id <= 210; ++id) sprites.push_back(id);

    const std::map<int, std::string> se = {
        {101, "lockon"}, {102, "bossdead2"}, {103, "bomb2"}, {104, "whitenoise"}, {105, "bomb"}, {106, "boss_dead"},
        {107, "crash"}, {108, "dead"}, {109, "enemyshot"}, {110, "ray"}, {111, "solidnite"}, {112, "startup"},
        {113, "es"}, {114, "pi"}, {115, "playershot"}, {116, "ray_hit"}, {117, "reflect"}, {118, "sword"},
        {119, "enemy_machinegun"}, {121, "credit"}, {122, "shortlaser"}, {123, "charge"}, {124, "bomb3"},
        {125, "speciallockbomb"}, {126, "noammo"}, {127, "bomb4"}, {128, "blade0"}, {129, "blade1"}, {130, "tesvane"},
        {131, "oldray"}, {132, "level3es"}, {133, "zakoshoot"}, {134, "beam"}, {135, "thunder"}, {136, "close"},
        {137, "caution"}, {138, "reload"}, {139, "dryfire0"}, {140, "purge"}, {141, "reblade"}, {142, "swordbreak"},
        {143, "select"}, {146, "selectormove"}, {147, "dash"}, {148, "bomb5"}, {149, "battlereporttitle"},
        {150, "flasheye"}, {152, "battlereport"}, {153, "8lock"}, {154, "dryfire1"}, {155, "pump"}, {156, "blank"},
        {151, "anbient0"}, {145, "resonance"}};
    const std::map<int, std::string> bgm = {{109, "op"},         {110, "selectbgm"}, {107, "bgmb_intro"}, {108, "bgmb"},
                                            {101, "bgm1_intro"}, {102, "bgm1"},      {105, "bgma_intro"}, {106, "bgma"},
                                            {103, "bgm2_intro"}, {104, "bgm2"}};
    const std::vector<int> models = {101, 102, 103, 104};

    std::set<std::pair<std::string, int>> wanted;
    for (int id : sprites) {
        // insert reports a repeated id, also one that stands in both the start-up and the scene
        // part.
        EXPECT_TRUE(wanted.insert({"SPRITE", id}).second) << "listed twice: SPRITE #" << id;
        EXPECT_NE(Find("SPRITE", id), nullptr) << "SPRITE #" << id;
    }
    for (const auto& [id, key] : se) {
        wanted.insert({"SE", id});
        const Entry* e = Find("SE", id);
        // Must stop the test, because the next line reads through the pointer.
        ASSERT_NE(e, nullptr) << "SE #" << id;
        EXPECT_EQ(e->load, key) << "SE #" << id;
    }
    for (const auto& [id, key] : bgm) {
        wanted.insert({"BGM", id});
        const Entry* e = Find("BGM", id);
        ASSERT_NE(e, nullptr) << "BGM #" << id;
        EXPECT_EQ(e->load, key) << "BGM #" << id;
    }
    for (int id : models) {
        wanted.insert({"MODEL", id});
        EXPECT_NE(Find("MODEL", id), nullptr) << "MODEL #" << id;
    }
    // And nothing beyond it.
    for (const Entry& e : Manifest()) EXPECT_TRUE(wanted.count({e.type, e.id})) << "not loaded: " << e.type << " #" << e.id;
    // 54 effects and 10 pieces of music. std::map drops a repeated id silently, so a slip in the
    // tables above would show as a smaller sum.
    EXPECT_EQ(se.size() + bgm.size(), 64u);
    // SE #120 and #144 are never registered.
    EXPECT_EQ(Find("SE", 120), nullptr);
    EXPECT_EQ(Find("SE", 144), nullptr);
}

// Sizes the drawing code relies on.
TEST(ResourceSet, PictureSizesFitTheirLayout) {
    // Limits for a run of picture ids, both ends included. They apply to the manifest's sizes;
    // EveryPictureIsEmbeddedAndDecodes ties those to the real pixels.
    struct Rule {
        int first, last;       // a run of ids
        int minW, maxW, minH, maxH;
        // False makes no demand: only true is checked.
        bool texture;          // must be a texture (drawn scaled, rotated, in 3D or with alpha)
        const char* why;
    };
    // Many limits follow from the position in the text and the 640x480 screen. A caption at y 456
    // may be 480 - 456 = 24 high, and the menu list from (212, 182) to (352, 456) may be 140 wide
    // and 274 high. Moving something on the screen means working out its limits again. Equal
    // minimum and maximum fix the size exactly.
    const Rule rules[] = {
        {306, 307, 140, 140, 480, 480, false, "side panels cover columns 0..139 and 500..639"},
        {309, 310, 140, 140, 480, 480, false, "side panels"},
        {140, 140, 360, 360, 480, 1024, false, "scroll tile spans the field, at least 480 high"},
        {287, 287, 360, 1024, 476, 1024, true, "seen through a 360x350 window scrolled about 125 px"},
        {312, 312, 360, 360, 480, 480, false, "press-start picture covers the field"},
        {157, 157, 128, 128, 128, 128, true, "ship frames drawn 128x128"},
        {165, 168, 128, 128, 128, 128, true, "ship frames drawn 128x128"},
        {171, 180, 4, 5, 7, 12, false, "digits drawn at a 5 px pitch"},
        {181, 181, 5, 8, 7, 12, false, "per-cent sign"},
        {120, 129, 13, 16, 13, 16, true, "lock-on digits fade, 13 px pitch"},
        {141, 156, 64, 512, 64, 512, true, "explosion cells drawn scaled and additive"},
        {109, 109, 64, 1024, 64, 1024, true, "3D shock wave"},
        {111, 112, 16, 1024, 16, 1024, true, "3D ring and light particle"},
        {115, 116, 64, 1024, 64, 1024, true, "glows drawn scaled"},
        {185, 187, 64, 1024, 64, 1024, true, "ring, bomb disc and shock wave drawn scaled"},
        {239, 239, 64, 1024, 64, 1024, true, "flare drawn scaled"},
        {103, 103, 16, 64, 16, 64, true, "player shot drawn rotated"},
        {211, 211, 16, 128, 16, 128, true, "spear drawn rotated"},
        {252, 252, 16, 32, 16, 32, true, "enemy bullet drawn 8..16 px"},
        {259, 259, 16, 64, 64, 256, true, "blade texture"},
        {305, 305, 16, 64, 64, 512, true, "blade wave texture"},
        {250, 250, 64, 1024, 64, 1024, true, "floor and tunnel texture"},
        {220, 220, 64, 1024, 64, 1024, true, "tunnel texture"},
        {311, 311, 64, 1024, 64, 1024, true, "gradation plane"},
        {228, 228, 16, 304, 16, 264, true, "fades inside 320x280 boxes"},
        {251, 251, 16, 300, 16, 128, true, "logo fades"},
        {162, 163, 16, 344, 16, 400, true, "chapter panels fade"},
        {295, 295, 16, 344, 16, 400, true, "chapter panel fades"},
        {272, 286, 16, 360, 16, 20, true, "captions 20 px apart fade"},
        {292, 293, 1, 112, 1, 240, false, "inside the 128x256 box with 8 px margins"},
        {108, 108, 46, 47, 40, 41, false, "top-left at (X-23, Y-20) of the enemy"},
        {118, 118, 1, 344, 1, 24, false, "caption at y 456"},
        {160, 160, 1, 344, 1, 24, false, "caption at (156, 456)"},
        {308, 308, 1, 344, 1, 64, false, "caption at (156, 416)"},
        {161, 161, 1, 344, 1, 28, false, "corner caption at y 452"},
        {119, 119, 1, 344, 1, 28, false, "corner caption at y 452"},
        {222, 222, 1, 344, 1, 28, false, "corner caption at y 452"},
        {248, 248, 1, 344, 1, 28, false, "corner caption at y 452"},
        {313, 314, 1, 344, 1, 28, false, "corner caption at y 452"},
        {249, 249, 1, 346, 1, 27, false, "warning caption at (14, 314) above the line at 341"},
        {191, 191, 1, 44, 1, 44, false, "three faces from x 8, y 268 before the lock slots at 312"},
        {254, 254, 1, 44, 1, 44, false, "faces"},
        {184, 184, 131, 140, 204, 274, false, "menu list from (212, 182) inside the box to x 352, y 456"},
        {101, 101, 1, 148, 100, 200, false, "score panel at (8, 16); tabs reach behind the shot and ray numbers to x 156"},
        {237, 237, 96, 132, 25, 52, false, "gauge panel above the faces"},
        {170, 170, 1, 360, 1, 24, false, "bottom line at y 456"},
        {169, 169, 1, 384, 1, 432, false, "cut-in at y 48"},
        {260, 265, 1, 344, 1, 448, false, "title captions at (16, 480-h-32)"},
        {212, 218, 1, 344, 1, 328, false, "course captions at (16, 152)"},
        {232, 236, 1, 344, 1, 328, false, "course captions at (16, 152)"},
        {224, 224, 1, 360, 1, 50, false, "report title at y 160, the first label at 210"},
        {225, 227, 1, 360, 1, 26, false, "report labels, their numbers 26 px below"},
        {267, 271, 1, 178, 1, 144, false, "grade letters at (177, 336)"},
    };
    for (const Rule& r : rules)
        for (int id = r.first; id <= r.last; ++id) {
            SCOPED_TRACE("SPRITE #" + std::to_string(id) + ": " + r.why);
            const Entry* e = Find("SPRITE", id);
            ASSERT_NE(e, nullptr);
            EXPECT_GE(e->width, r.minW);
            EXPECT_LE(e->width, r.maxW);
            EXPECT_GE(e->height, r.minH);
            EXPECT_LE(e->height, r.maxH);
            // Takes the width as the manifest gives it, without the widening for padded pictures
            // that ManifestIsWellFormed applies.
            const bool texture = IsTextureSide(e->width) && IsTextureSide(e->height) && e->load != "surface";
            if (r.texture) {
                EXPECT_TRUE(texture);
            }
        }
    // Runs drawn from one index at one size.
    for (auto [first, last] : {std::pair{120, 129}, {130, 139}, {141, 156}, {171, 180}, {267, 271}, {157, 157}})
        for (int id = first; id <= last; ++id) {
            // Each picture is compared with the first of its run, so a change to the first one
            // alone is reported for all the others.
            EXPECT_EQ(Find("SPRITE", id)->width, Find("SPRITE", first)->width) << id;
            EXPECT_EQ(Find("SPRITE", id)->height, Find("SPRITE", first)->height) << id;
        }
    // Captions drawn as picture sprites by their top-left corner must stay plain surfaces.
    for (int id : {118, 119, 161, 222, 248, 249, 253, 288, 289, 297, 298, 299, 300, 313, 314, 224, 225, 226, 227, 260,
                   261, 262, 263, 264, 265, 266}) {
        const Entry* e = Find("SPRITE", id);
        // Only the size counts here, whatever the load mode. One side that is not a texture side
        // is enough: 320x64 passes, 256x64 does not.
        EXPECT_FALSE(IsTextureSide(e->width) && IsTextureSide(e->height)) << "SPRITE #" << id;
    }
}

// Read from disk, not through the resource lookup. A missing file gives no bytes and fails with
// "no PNG signature". DecodePng accepts at most 4096 pixels a side, so each side must lie between
// 1001 and 4096.
TEST(ResourceSet, ContactSheetIsWritten) {
    std::ifstream in(CONTACT_SHEET, std::ios::binary);
    // The extra parentheses keep the line from being read as a function declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Picture p = DecodePng(bytes);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_GT(p.width, 1000);
    EXPECT_GT(p.height, 1000);
}
