// Writes the seed corpora of the fuzz targets and the reproducers of faults found before: small
// valid files of every kind, and the smallest of the built-in resources.
//   fuzz_seeds <resource folder> <seed folder> <reproducer folder>
#include "shell/keystroke.h"
#include "sound_input/oggbinding.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Set once in main from the arguments. Seed and Repro build their paths on these, so neither may
// be called earlier.
fs::path seeds, repro;

void Write(const fs::path& path, const Bytes& b) {
    fs::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A file that cannot be opened gives an empty result, not an error.
Bytes Read(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The result is built in a new vector, so a part may be the very variable the result is assigned
// to, as in a = Cat({a, id}).
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Low byte first, as BMP, WAVE and the archive header store numbers: 0x1234 becomes 34 12. Bits
// above the sixteenth are dropped.
void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// High byte first, the order PNG uses for lengths, sizes and checksums.
void PutBE32(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(v >> s));
}

// The smallest files of a folder of the resource set.
std::vector<fs::path> Smallest(const fs::path& folder, std::size_t n) {
    std::vector<fs::path> files;
    // Throws when the folder does not exist; nothing in this program catches it, so a wrong
    // resource folder ends the run.
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) files.push_back(e.path());
    // Equal sizes are ordered by path, because directory order is unspecified and the choice of
    // seeds would otherwise vary between machines.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        const auto sa = fs::file_size(a), sb = fs::file_size(b);
        return sa != sb ? sa < sb : a < b;
    });
    if (files.size() > n) files.resize(n);
    return files;
}

// ---- PNG ----

void Chunk(Bytes& png, const char* type, const Bytes& data) {
    // The length counts the data alone, while the checksum at the end covers the type and the data
    // but not the length.
    PutBE32(png, std::uint32_t(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    PutBE32(png, std::uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// An 8-bit PNG of the colour type (0 grey, 2 RGB, 3 palette); pixel bytes from the row and column.
Bytes Png(std::uint32_t w, std::uint32_t h, int colourType) {
    // Grey and palette pictures take one byte a pixel, RGB three.
    const int channels = colourType == 2 ? 3 : 1;
    Bytes raw;
    for (std::uint32_t y = 0; y < h; ++y) {
        // Every PNG row starts with a filter byte; 0 means the row is stored unfiltered.
        raw.push_back(0);
        for (std::uint32_t x = 0; x < w * std::uint32_t(channels); ++x) raw.push_back(std::uint8_t(x * 7 + y * 13));
    }
    // compressBound gives the worst case, so the buffer cannot be too small. compress2 then puts
    // the real length in packedSize, and the buffer is cut to it so that no slack ends up in IDAT.
    uLongf packedSize = compressBound(uLong(raw.size()));
    Bytes packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9);
    packed.resize(packedSize);
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    PutBE32(ihdr, w);
    PutBE32(ihdr, h);
    // Bit depth 8, the colour type, then compression, filter method and interlace, all 0.
    ihdr.insert(ihdr.end(), {8, std::uint8_t(colourType), 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    // The palette has to stand before IDAT. With all 256 entries present, every pixel byte is a
    // valid index.
    if (colourType == 3) {
        Bytes plte;
        for (int i = 0; i < 256; ++i)
            plte.insert(plte.end(), {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2)});
        Chunk(png, "PLTE", plte);
    }
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", {});
    return png;
}

// An RGB PNG whose header declares w x h over the image data of a 1 x 1 picture.
Bytes PngHeaderOnly(std::uint32_t w, std::uint32_t h) {
    Bytes png = Png(1, 1, 2);
    Bytes fixed(png.begin(), png.begin() + 8);
    Bytes ihdr;
    PutBE32(ihdr, w);
    PutBE32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Chunk(fixed, "IHDR", ihdr);
    // 33 is the 8-byte signature plus the whole IHDR chunk: length 4, type 4, data 13, checksum 4.
    // What follows is copied unchanged, and the new IHDR has a valid checksum, so only the
    // declared size disagrees with the image data. For 8192 x 8192 the header promises 8192 * (1 +
    // 3 * 8192) = 201334784 bytes of rows, where the data unpacks to 4.
    fixed.insert(fixed.end(), png.begin() + 33, png.end());
    return fixed;
}

// ---- BMP ----

Bytes Bmp(int w, int h, int bits) {
    // Rows are padded to a multiple of four bytes. 13 pixels of 24 bits are 312 bits: (312 + 31) /
    // 32 = 10 words, so 40 bytes for 39 of pixels.
    const std::uint32_t stride = std::uint32_t((w * bits + 31) / 32 * 4);
    const std::uint32_t colours = bits == 8 ? 256 : 0;
    // The file header is 14 bytes and the info header 40; an 8-bit picture adds 256 palette
    // entries of 4 bytes, which puts its pixels at 1078.
    const std::uint32_t offset = 54 + 4 * colours;
    Bytes b = {'B', 'M'};
    Put32(b, offset + stride * std::uint32_t(h));
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, std::uint32_t(w));
    // A positive height means that the rows are stored bottom row first.
    Put32(b, std::uint32_t(h));
    Put16(b, 1);
    Put16(b, std::uint32_t(bits));
    Put32(b, 0);
    Put32(b, stride * std::uint32_t(h));
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, colours);
    Put32(b, 0);
    for (std::uint32_t i = 0; i < colours; ++i)
        b.insert(b.end(), {std::uint8_t(i), std::uint8_t(i * 3), std::uint8_t(255 - i), 0});
    // The loop runs over the stride, so padding bytes carry the pattern too and are not zero.
    for (int y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < stride; ++x) b.push_back(std::uint8_t(x * 5 + std::uint32_t(y) * 11));
    return b;
}

// ---- WAVE ----

Bytes Wave(int channels, int bits, int rate, int frames) {
    Bytes fmt;
    // Format tag 1 is plain PCM.
    Put16(fmt, 1);
    Put16(fmt, std::uint32_t(channels));
    Put32(fmt, std::uint32_t(rate));
    Put32(fmt, std::uint32_t(rate * channels * bits / 8));
    Put16(fmt, std::uint32_t(channels * bits / 8));
    Put16(fmt, std::uint32_t(bits));
    Bytes pcm;
    for (int i = 0; i < frames * channels * bits / 8; ++i) pcm.push_back(std::uint8_t(i * 37));
    Bytes w = Text("RIFF");
    // The RIFF size leaves out its own 8-byte header: 300 bytes of samples give 4 + 8 + 16 + 8 +
    // 300 = 336 in a file of 344. No pad byte is written after the samples, so their length should
    // be even, as it is for the seeds below.
    Put32(w, std::uint32_t(4 + 8 + fmt.size() + 8 + pcm.size()));
    w = Cat({w, Text("WAVEfmt ")});
    Put32(w, std::uint32_t(fmt.size()));
    w = Cat({w, fmt, Text("data")});
    Put32(w, std::uint32_t(pcm.size()));
    return Cat({w, pcm});
}

// ---- archives ----

struct tentry {
    std::string id;
    Bytes data;
    // The size written to the directory as the unpacked one. It is not checked against the data,
    // so a caller can declare any value.
    std::int32_t full;
};

// Lays out a 256-byte header, one 268-byte directory record per entry (offset, stored size, full
// size, 256-byte ID), then the data in the same order as the records.
Bytes Archive(std::int32_t packing, const std::vector<tentry>& entries) {
    Bytes a;
    Put32(a, std::uint32_t(packing));
    a = Cat({a, Text("LXA0")});
    Put32(a, std::uint32_t(entries.size()));
    a.resize(256, 0);
    // Offsets count from the start of the archive: with two entries the first data begins at 256 +
    // 2 * 268 = 792.
    std::uint32_t offset = std::uint32_t(256 + 268 * entries.size());
    for (const tentry& e : entries) {
        Put32(a, offset);
        Put32(a, std::uint32_t(e.data.size()));
        Put32(a, std::uint32_t(e.full));
        // The ID is zero-padded to its fixed width; it must not be longer than 256 bytes, since
        // the copy below has no bound.
        Bytes id(256, 0);
        std::copy(e.id.begin(), e.id.end(), id.begin());
        a = Cat({a, id});
        offset += std::uint32_t(e.data.size());
    }
    for (const tentry& e : entries) a = Cat({a, e.data});
    return a;
}

// One packed block: codes 200, 201, ... are the given pairs, every other code a literal.
Bytes Block(const std::vector<std::pair<int, int>>& pairs, const Bytes& packed) {
    // The pair table is run-length coded over the 256 codes. A count byte above 127 skips count -
    // 127 literal codes, and one code is then spelled out; a 0 spells out a single code. With one
    // pair at 200 the table is 255 (skip 0-127), 128 as itself, 198 (skip 129-199), the pair, then
    // 182 (skip 201-255).
    const int first = 200;
    auto isPair = [&](int c) { return c >= first && c < first + int(pairs.size()); };
    Bytes b;
    int c = 0;
    while (c < 256) {
        int run = 0;
        while (c + run < 256 && !isPair(c + run)) ++run;
        if (run > 0) {
            const int n = std::min(run, 128);
            b.push_back(std::uint8_t(127 + n));
            c += n;
            // A run that reaches the end of the table leaves no code to spell out.
            if (c == 256) break;
        } else {
            b.push_back(0);
        }
        if (isPair(c)) {
            b.push_back(std::uint8_t(pairs[std::size_t(c - first)].first));
            b.push_back(std::uint8_t(pairs[std::size_t(c - first)].second));
        } else {
            // After a full run of 128 the next code may still be a literal; it is written as its
            // own value, with no second byte.
            b.push_back(std::uint8_t(c));
        }
        ++c;
    }
    Put32(b, std::uint32_t(packed.size()));
    return Cat({b, packed});
}

// ---- replays ----

Bytes Replay(int frames, std::int32_t scene) {
    tkeystrokes r;
    for (int i = 0; i < frames; ++i) {
        // One button is held in each frame and the stick moves through all three X values before Y
        // changes: frames 0 to 3 are (-1,-1), (0,-1), (1,-1), (-1,0). Neighbouring frames
        // therefore always differ.
        std::array<bool, 16> buttons{};
        buttons[std::size_t(i % 16)] = true;
        r.AddFrame(i % 3 - 1, (i / 3) % 3 - 1, buttons);
    }
    treplayheader h;
    h.Version = tkeystrokes::ReplayVersion;
    h.ExeDigest = std::string(32, 'a');
    h.ScoreName = "PILOT";
    h.GameSeed = 24;
    h.Scene = scene;
    h.Level = 1;
    h.Buttons = {0, 7, 1, 8, 9, 4, 5, 6, 2, 11, 11, 11};
    return r.Serialize(h);
}

Bytes Mesh() {
    Bytes m = Text("Simplified_X00  ");
    // Both counts are 3, matching the three vertices and three indices written after the 256-byte
    // header.
    Put16(m, 3);
    Put16(m, 3);
    m.resize(256, 0);
    const float v[3][10] = {{0, 1, 0, 0, 0, -1, 0, 0, 0, 0},
                            {1, -1, 0, 0, 0, -1, 0, 0, 1, 0},
                            {-1, -1, 0, 0, 0, -1, 0, 0, 0, 1}};
    for (const auto& vertex : v) {
        // A vertex is ten 32-bit words: position, normal, two colours, texture coordinates. The
        // floats are copied bit for bit; the colours are integers, so their zeros in the table are
        // only placeholders.
        for (int i = 0; i < 10; ++i) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &vertex[i], 4);
            if (i == 6) bits = 0xFFFFFFFF; // diffuse
            if (i == 7) bits = 0;          // specular
            Put32(m, bits);
        }
    }
    for (std::uint32_t i : {0u, 1u, 2u}) Put16(m, i);
    return m;
}

void Seed(const std::string& target, const std::string& name, const Bytes& b) { Write(seeds / target / name, b); }
void Repro(const std::string& target, const std::string& name, const Bytes& b) { Write(repro / target / name, b); }

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: fuzz_seeds <resource folder> <seed folder> <reproducer folder>\n");
        return 2;
    }
    const fs::path resources = argv[1];
    seeds = argv[2];
    repro = argv[3];
    // Both output folders are emptied first so that no old seed survives. Anything else in them is
    // lost, and neither may contain the resource folder, which is read later.
    fs::remove_all(seeds);
    fs::remove_all(repro);
    for (const char* target :
         {"settings", "config", "replay", "dropname", "mesh", "archive", "bmp", "png", "wave", "ogg"}) {
        // Each target gets both folders, even one without a reproducer, such as mesh.
        fs::create_directories(seeds / target);
        fs::create_directories(repro / target);
    }

    // Settings and the tool's options.
    Seed("settings", "game", Text("windowmode,0\r\nbitdepth,32\r\nsnapshotcounter,3\r\nname,PILOT\r\n// note\r\n\r\n"
                                  "seed,24\r\nlevel,1\r\ncredit,8\r\nstart,9\r\n"));
    // Bare line feeds, a repeated key, a key without a value, a value that is not a number and an
    // indented comment.
    Seed("settings", "lf", Text("seed,-5\nseed,7\nname\nlevel,x\n  // kept\n"));
    Repro("settings", "counter-at-the-top", Text("snapshotcounter,2147483647\r\n"));
    Seed("config", "show", Text("--show"));
    // The length is passed because the text holds a NUL, at which a plain literal would end; it
    // must be recounted when the text changes (6 + 1 + 5 = 12).
    Seed("config", "name", Text(std::string("--name\0PILOT", 12)));
    Seed("config", "keys", Text(std::string("--bitdepth\00032\0--seed\0-7\0--level\0001\0--credit\00016", 43)));
    // The second NUL makes an empty argument, which ends the argument list in the config target;
    // "ACE" and its line feed become the answer to the name question.
    Seed("config", "ensure", Text(std::string("--ensure-name\0\0ACE\n", 19)));
    // The NUL is written \000 because an octal escape takes up to three digits; a shorter one
    // would swallow the first digits of the number.
    Repro("config", "counter-at-the-top", Text(std::string("--snapshotcounter\0002147483647", 28)));

    // Replays and dropped names.
    const Bytes replay = Replay(6, 8);
    Seed("replay", "course", replay);
    Seed("replay", "chapter-empty", Replay(0, 2));
    Seed("replay", "title", Replay(3, -1));
    // The first byte is the dropname target's bit mask: 1 writes the file under the name as given,
    // 2 under the name with '\' mapped, 4 adds a second dropped name. The {0} is the NUL that ends
    // the name.
    Seed("dropname", "plain", Cat({{1}, Text("run.dat"), {0}, replay}));
    Seed("dropname", "two", Cat({{5}, Text("Run.DAT"), {0}, replay}));
    Seed("dropname", "backslash-both", Cat({{3}, Text("demo\\r.dat"), {0}, replay}));
    // Only the mapped file exists here, so the target aborts if the drop is accepted.
    Repro("dropname", "backslash-mapped-only", Cat({{2}, Text("a\\b.dat"), {0}, replay}));

    // Models.
    Seed("mesh", "triangle", Mesh());
    for (const fs::path& p : Smallest(resources / "MODEL", 1)) Seed("mesh", "model-" + p.stem().string(), Read(p));

    // Archives.
    const Bytes bmp = Bmp(4, 4, 24);
    Seed("archive", "stored", Archive(0, {{"pic", bmp, std::int32_t(bmp.size())}, {"two", Text("ab"), 2}}));
    // In the first block 200 is "ab", 201 is "abc" and 202 is "abcabc", so 202, 'x', 200 unpacks
    // to the 9 bytes "abcabcxab". The second block has no pairs and adds "tail", which makes the
    // 13 declared below.
    const Bytes packed = Cat({Block({{'a', 'b'}, {200, 'c'}, {201, 201}}, {202, 'x', 200}),
                              Block({}, Text("tail"))});
    Seed("archive", "packed", Archive(1, {{"Entry", packed, 13}}));
    std::vector<std::pair<int, int>> bomb;
    // Each code doubles the one before: 200 is 2 bytes, 201 is 4, and so on up to 255.
    for (int c = 200; c < 256; ++c)
        bomb.push_back(c == 200 ? std::pair<int, int>{'a', 'a'} : std::pair<int, int>{c - 1, c - 1});
    // Parentheses matter in Bytes(1, 255): one byte of value 255, where braces would give two
    // bytes.
    const Bytes bombData = Block(bomb, Bytes(1, 255)); // 2^56 bytes
    Repro("archive", "expands-far-past-16-bytes", Archive(1, {{"e", bombData, 16}}));

    // Pictures.
    for (int choice = 0; choice < 5; ++choice)
        for (int bits : {8, 16, 24, 32})
            Seed("bmp", std::to_string(choice) + "-" + std::to_string(bits),
                 Cat({{std::uint8_t(choice)}, Bmp(16, 16, bits)}));
    // In the bmp target 6 % 5 = 1 picks ARGB8888 and 6 / 5 = 1 the 13 x 7 surface, the size of
    // this picture. The choices 0 to 4 above all use 16 x 16, one for each format.
    Seed("bmp", "odd-size", Cat({{6}, Bmp(13, 7, 24)}));
    // Spreads the sprites over the png target's five loaders; a sixth sprite starts again at
    // loader 0.
    int n = 0;
    for (const fs::path& p : Smallest(resources / "SPRITE", 6))
        Seed("png", "sprite-" + p.stem().string(), Cat({{std::uint8_t(n++ % 5)}, Read(p)}));
    Seed("png", "palette-16", Cat({{0}, Png(16, 16, 3)}));
    Seed("png", "grey-8-left", Cat({{1}, Png(8, 4, 0)}));
    Seed("png", "rgb-32-centred", Cat({{3}, Png(32, 8, 2)}));
    Seed("png", "rgb-surface", Cat({{0x82}, Png(20, 10, 2)}));
    Repro("png", "4097-wide", Cat({{0}, Png(4097, 1, 0)}));
    Repro("png", "4097-high-surface", Cat({{2}, Png(1, 4097, 0)}));
    Repro("png", "8192-square-header", Cat({{0}, PngHeaderOnly(8192, 8192)}));

    // Sounds.
    Seed("wave", "mono8", Wave(1, 8, 8000, 300));
    Seed("wave", "stereo16", Wave(2, 16, 22050, 200));
    Seed("wave", "mono16", Wave(1, 16, 44100, 500));
    // Has to come before the DecodeOggPointer calls below; the ogg target also loads the decoder
    // before its first input.
    LoadOggDecoder();
    for (const fs::path& p : Smallest(resources / "SE", 4)) {
        const Bytes ogg = Read(p);
        Seed("ogg", "se-" + p.stem().string(), ogg);
        std::vector<std::uint8_t> image;
        DecodeOggPointer(ogg.data(), std::int32_t(ogg.size()), image);
        // The decoded image doubles as a WAVE seed, unless decoding gave nothing or the image has
        // 200000 bytes or more. The Ogg seed is kept either way.
        if (!image.empty() && image.size() < 200000) Seed("wave", "se-" + p.stem().string(), image);
    }
    return 0;
}
