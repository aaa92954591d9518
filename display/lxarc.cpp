/*
 * Pulls one entry out of an archive and hands it back as a memory stream. ExtractEntry checks the
 * 256-byte header, looks the ID up in the entry table behind it, bounds the entry against the
 * archive's size and reads its bytes; when the header's packing word is 1, the bytes then go
 * through Expand. Sizes and offsets from the archive are checked before they size a buffer or
 * address data, and a failed check raises ELXAError. ExpandBytePairs runs the same Expand on a
 * bare packed stream that has no header or table.
 */
#include "display/lxarc.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Little-endian whatever the host: the bytes 00 01 00 00 give 256. The result is signed, so a set
// top bit comes out negative, and callers must refuse that before using it as a size or offset.
std::int32_t ReadInt32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                     std::uint32_t(p[3]) << 24);
}

// Only A to Z change, whatever the locale; other bytes pass as they are.
std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return out;
}

// An archive file read through the stream interface.
class tarchivefile : public platform::TStream {
public:
    explicit tarchivefile(std::FILE* f) : file_(f) {}
    // The object owns the handle, so the file is closed also when an extraction throws.
    ~tarchivefile() override { std::fclose(file_); }
    std::int64_t Read(void* buffer, std::int64_t count) override {
        // A negative count would turn into a huge size_t, so it reads nothing.
        return count > 0 ? std::int64_t(std::fread(buffer, 1, std::size_t(count), file_)) : 0;
    }
    std::int64_t Write(const void*, std::int64_t) override { return 0; }
    std::int64_t Seek(std::int64_t offset, platform::TSeekOrigin origin) override {
        const int whence = origin == platform::TSeekOrigin::soBeginning ? SEEK_SET
                           : origin == platform::TSeekOrigin::soCurrent ? SEEK_CUR
                                                                       : SEEK_END;
        // A refused absolute seek goes to the start of the file; the position then differs from
        // the one asked for, which is how ReadAt notices it.
        if (::fseeko(file_, off_t(offset), whence) != 0 && origin == platform::TSeekOrigin::soBeginning)
            ::fseeko(file_, 0, SEEK_SET);
        return std::int64_t(::ftello(file_));
    }

private:
    std::FILE* file_;
};

void ReadAt(platform::TStream& in, std::uint64_t pos, std::uint8_t* dst, std::size_t n) {
    in.SetPosition(std::int64_t(pos));
    if (in.Position() != std::int64_t(pos)) throw ELXAError("archive ends early");
    if (in.Read(dst, std::int64_t(n)) != std::int64_t(n)) throw ELXAError("archive ends early");
}

std::unique_ptr<platform::TMemoryStream> ToStream(const std::vector<std::uint8_t>& bytes) {
    auto out = std::make_unique<platform::TMemoryStream>();
    out->WriteBuffer(bytes.data(), std::int64_t(bytes.size()));
    out->SetPosition(0);
    return out;
}

// Bounded reader over the packed bytes of one entry.
class tpackedreader {
public:
    // Holds a view only: the packed bytes must outlive the reader.
    explicit tpackedreader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    // pos_ never passes the size, so the subtraction cannot wrap.
    std::size_t Remaining() const { return bytes_.size() - pos_; }
    std::uint8_t Byte() {
        if (AtEnd()) throw ELXAError("packed data ends inside a block");
        return bytes_[pos_++];
    }
    std::int32_t Int32() {
        if (Remaining() < 4) throw ELXAError("packed data ends inside a block length");
        const std::int32_t v = ReadInt32(bytes_.data() + pos_);
        pos_ += 4;
        return v;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

} // namespace

bool IsArchiveHeader(std::span<const std::uint8_t> header) {
    return header.size() >= 8 && header[4] == 'L' && header[5] == 'X' && header[6] == 'A' && header[7] == '0';
}

namespace {

// Each block brings its own pair table, then a length and that many codes. A code that stands for
// itself is output; another is replaced by its left and right halves until plain bytes remain.
std::vector<std::uint8_t> Expand(std::span<const std::uint8_t> input, std::size_t fullSize, std::size_t limit) {
    if (fullSize > limit) throw ELXAError("entry is larger than the reader accepts");
    // Blocks may give a little more than the entry declares, never much more.
    const std::size_t bound = std::min(limit, fullSize + kLXAExpansionSlack);
    // Starting at the full size leaves zeros behind an expansion that gives fewer bytes.
    std::vector<std::uint8_t> out(fullSize, 0);
    std::size_t outPos = 0;
    auto put = [&](std::uint8_t b) {
        if (outPos < out.size()) {
            out[outPos] = b;
        } else {
            // With a full size of 100 and the default limit, 4196 bytes are accepted and the next
            // one is refused. This also stops a pair whose right half leads back to itself, which
            // would give output without end.
            if (out.size() >= bound) throw ELXAError("entry expands beyond its full size");
            out.push_back(b);
        }
        ++outPos;
    };

    tpackedreader in(input);
    std::array<std::uint8_t, 256> left{};
    std::array<std::uint8_t, 256> right{};
    std::array<std::uint8_t, kLXAStackSize> stack{};

    while (!in.AtEnd()) {
        // left[i] == i marks a plain byte. right needs no reset, because it is read only for codes
        // whose pair this block has set.
        for (int i = 0; i < 256; ++i) left[i] = static_cast<std::uint8_t>(i);

        // Pair table.
        unsigned c = 0;
        for (;;) {
            // Up to 127, the byte announces count + 1 table entries. Above that it skips count -
            // 127 codes, which stay plain, and one entry follows unless code 256 is reached. The
            // bytes 255, 128, 254 make a table without pairs: skip to 128, where the entry equals
            // its own code and so has no right byte, then skip 127 codes from 129 to 256.
            unsigned count = in.Byte();
            if (count > 127) {
                c += count - 127;
                count = 0;
                if (c > 256) throw ELXAError("pair table runs past code 255");
            }
            if (c == 256) break;
            for (unsigned i = 0; i <= count; ++i, ++c) {
                if (c >= 256) throw ELXAError("pair table runs past code 255");
                const std::uint8_t l = in.Byte();
                left[c] = l;
                if (l != c) right[c] = in.Byte();
            }
            if (c == 256) break;
        }

        // Block length and its bytes.
        const std::int32_t length = in.Int32();
        if (length < 0 || static_cast<std::size_t>(length) > in.Remaining())
            throw ELXAError("block length does not fit the packed data");
        std::size_t left_in_block = static_cast<std::size_t>(length);
        std::size_t depth = 0;
        for (;;) {
            std::uint8_t code;
            if (depth > 0) {
                code = stack[--depth];
            } else {
                if (left_in_block == 0) break;
                --left_in_block;
                code = in.Byte();
            }
            if (left[code] == code) {
                put(code);
            } else {
                // Pairs whose left halves lead back to each other grow the stack by one at each
                // step and end here.
                if (depth + 2 > stack.size()) throw ELXAError("pairs nest deeper than the expansion stack");
                // The right half goes in first so that the left comes out first: the pair (a, b)
                // gives a, then b.
                stack[depth++] = right[code];
                stack[depth++] = left[code];
            }
        }
    }
    return out;
}

} // namespace

std::unique_ptr<platform::TMemoryStream> ExpandBytePairs(platform::TStream& input, std::size_t fullSize,
                                                         std::size_t limit) {
    if (fullSize > limit) throw ELXAError("entry is larger than the reader accepts");
    const std::int64_t start = input.Position();
    const std::int64_t end = input.Size();
    if (end - start > std::int64_t(limit)) throw ELXAError("packed data is larger than the reader accepts");
    // An input already at its end gives no blocks, and so a result of fullSize zero bytes.
    std::vector<std::uint8_t> packed(std::size_t(end > start ? end - start : 0));
    input.SetPosition(start);
    input.ReadBuffer(packed.data(), std::int64_t(packed.size()));
    return ToStream(Expand(packed, fullSize, limit));
}

std::unique_ptr<platform::TMemoryStream> ExtractEntry(platform::TStream& archive, std::string_view id) {
    const std::int64_t streamSize = archive.Size();
    const std::uint64_t size = streamSize > 0 ? std::uint64_t(streamSize) : 0;

    std::array<std::uint8_t, kLXAHeaderSize> header{};
    archive.SetPosition(0);
    archive.ReadBuffer(header.data(), std::int64_t(header.size()));
    if (!IsArchiveHeader(header)) throw ELXAError("Lumex Archiveの扱えるデータではありません");

    const std::int32_t packing = ReadInt32(&header[0]);
    const std::int32_t count = ReadInt32(&header[8]);
    if (count < 0) throw ELXAError("negative entry count");
    const std::uint64_t tableBytes = std::uint64_t(count) * kLXAEntrySize;
    // The whole header has been read by now, so size is at least 256 and the subtraction cannot
    // wrap. Three entries, for example, need 804 bytes and end at offset 1060.
    if (tableBytes > size - kLXAHeaderSize) throw ELXAError("entry table runs past the end of the archive");

    std::vector<std::uint8_t> table(static_cast<std::size_t>(tableBytes));
    if (!table.empty()) ReadAt(archive, kLXAHeaderSize, table.data(), table.size());

    const std::string wanted = LowerAscii(id);
    // 0 stands for not found: the header lies at offset 0, so no entry can start there.
    std::int64_t position = 0;
    std::int32_t stored = 0;
    std::int32_t full = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t* e = table.data() + std::size_t(i) * kLXAEntrySize;
        const char* name = reinterpret_cast<const char*>(e + 12);
        // An ID that fills its 256 bytes has no terminator, so the length must be bounded.
        const std::size_t len = ::strnlen(name, kLXAIDSize);
        if (LowerAscii(std::string_view(name, len)) == wanted) {
            position = ReadInt32(e);
            stored = ReadInt32(e + 4);
            full = ReadInt32(e + 8);
            break;
        }
    }
    table.clear();
    table.shrink_to_fit();
    archive.SetPosition(0);

    if (position == 0)
        throw ELXAError("アーカイブ内には指定されたID '" + std::string(id) + "' を持つデータが見つかりません");
    if (position < 0) throw ELXAError("entry offset is negative");
    if (full < 0 || stored < 0) throw ELXAError("entry size is negative");

    // Packed entries read their stored size, the others their full size.
    const std::uint64_t readSize = packing == 1 ? std::uint64_t(stored) : std::uint64_t(full);
    // position is compared first so that the subtraction cannot wrap. The check also keeps the
    // buffer below no larger than the archive; the full size of a packed entry is bounded later,
    // in Expand.
    if (std::uint64_t(position) > size || readSize > size - std::uint64_t(position))
        throw ELXAError("entry data runs past the end of the archive");

    std::vector<std::uint8_t> data(static_cast<std::size_t>(readSize));
    if (!data.empty()) ReadAt(archive, std::uint64_t(position), data.data(), data.size());
    if (packing != 1) return ToStream(data);
    return ToStream(Expand(data, static_cast<std::size_t>(full), kLXAMaxEntrySize));
}

std::unique_ptr<platform::TMemoryStream> ExtractEntry(const std::string& fileName, std::string_view id) {
    std::FILE* f = std::fopen(fileName.c_str(), "rb");
    if (!f) throw platform::EInOutError("Cannot open file \"" + fileName + "\"", errno);
    tarchivefile file(f);
    return ExtractEntry(file, id);
}
