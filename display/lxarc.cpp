#include "display/lxarc.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace {

std::int32_t ReadInt32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                     std::uint32_t(p[3]) << 24);
}

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return out;
}

// Size of the stream from position 0, or an error when it cannot seek.
std::uint64_t StreamSize(std::istream& in) {
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (!in || end < 0) throw ELXAError("archive stream cannot be measured");
    return static_cast<std::uint64_t>(end);
}

void ReadAt(std::istream& in, std::uint64_t pos, std::uint8_t* dst, std::size_t n) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(pos), std::ios::beg);
    in.read(reinterpret_cast<char*>(dst), static_cast<std::streamsize>(n));
    if (!in || static_cast<std::size_t>(in.gcount()) != n) throw ELXAError("archive ends early");
}

// Bounded reader over the packed bytes of one entry.
class tpackedreader {
public:
    explicit tpackedreader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool AtEnd() const { return pos_ >= bytes_.size(); }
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

std::vector<std::uint8_t> ExpandBytePairs(std::span<const std::uint8_t> input, std::size_t fullSize,
                                          std::size_t limit) {
    if (fullSize > limit) throw ELXAError("entry is larger than the reader accepts");
    std::vector<std::uint8_t> out(fullSize, 0);
    std::size_t outPos = 0;
    auto put = [&](std::uint8_t b) {
        if (outPos < out.size()) {
            out[outPos] = b;
        } else {
            if (out.size() >= limit) throw ELXAError("entry expands beyond the size the reader accepts");
            out.push_back(b);
        }
        ++outPos;
    };

    tpackedreader in(input);
    std::array<std::uint8_t, 256> left{};
    std::array<std::uint8_t, 256> right{};
    std::array<std::uint8_t, kLXAStackSize> stack{};

    while (!in.AtEnd()) {
        for (int i = 0; i < 256; ++i) left[i] = static_cast<std::uint8_t>(i);

        // Pair table.
        unsigned c = 0;
        for (;;) {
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
                if (depth + 2 > stack.size()) throw ELXAError("pairs nest deeper than the expansion stack");
                stack[depth++] = right[code];
                stack[depth++] = left[code];
            }
        }
    }
    return out;
}

std::vector<std::uint8_t> ExtractEntry(std::istream& archive, std::string_view id) {
    const std::uint64_t size = StreamSize(archive);

    std::array<std::uint8_t, kLXAHeaderSize> header{};
    ReadAt(archive, 0, header.data(), header.size());
    if (!IsArchiveHeader(header)) throw ELXAError("Lumex Archiveの扱えるデータではありません");

    const std::int32_t packing = ReadInt32(&header[0]);
    const std::int32_t count = ReadInt32(&header[8]);
    if (count < 0) throw ELXAError("negative entry count");
    const std::uint64_t tableBytes = std::uint64_t(count) * kLXAEntrySize;
    if (tableBytes > size - kLXAHeaderSize) throw ELXAError("entry table runs past the end of the archive");

    std::vector<std::uint8_t> table(static_cast<std::size_t>(tableBytes));
    if (!table.empty()) ReadAt(archive, kLXAHeaderSize, table.data(), table.size());

    const std::string wanted = LowerAscii(id);
    std::int64_t position = 0;
    std::int32_t stored = 0;
    std::int32_t full = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t* e = table.data() + std::size_t(i) * kLXAEntrySize;
        const char* name = reinterpret_cast<const char*>(e + 12);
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

    if (position == 0)
        throw ELXAError("アーカイブ内には指定されたID '" + std::string(id) + "' を持つデータが見つかりません");
    if (position < 0) throw ELXAError("entry offset is negative");
    if (full < 0 || stored < 0) throw ELXAError("entry size is negative");

    // Packed entries read their stored size, the others their full size.
    const std::uint64_t readSize = packing == 1 ? std::uint64_t(stored) : std::uint64_t(full);
    if (std::uint64_t(position) > size || readSize > size - std::uint64_t(position))
        throw ELXAError("entry data runs past the end of the archive");

    std::vector<std::uint8_t> data(static_cast<std::size_t>(readSize));
    if (!data.empty()) ReadAt(archive, std::uint64_t(position), data.data(), data.size());
    if (packing != 1) return data;
    return ExpandBytePairs(data, static_cast<std::size_t>(full));
}

std::vector<std::uint8_t> ExtractEntry(const std::string& fileName, std::string_view id) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) throw std::system_error(errno, std::generic_category(), "Cannot open file \"" + fileName + "\"");
    return ExtractEntry(file, id);
}
