/*
 * Input is hashed as it arrives: Update collects it into 64-byte blocks and passes each full one
 * to Transform, which mixes it into four state words. Finish pads the message, appends its length
 * and prints the state, so a Digest serves one message only. MD5String feeds it a string in one
 * call, MD5File a file in chunks.
 */
#include "support/md5.h"

#include "platform/win32/files.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr std::uint32_t K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int S[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                       5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                       4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                       6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// The count c must be 1 to 31, since a shift by 32 is undefined; the values in S run from 4 to 23.
std::uint32_t Rotl(std::uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

class Digest {
public:
    void Update(const std::uint8_t* data, std::size_t size) {
        length_ += size;
        while (size > 0) {
            // With 60 bytes held and 10 arriving, 4 complete the block and are transformed, and
            // the other 6 start the next one.
            const std::size_t n = std::min(size, sizeof block_ - used_);
            std::memcpy(block_ + used_, data, n);
            used_ += n;
            data += n;
            size -= n;
            if (used_ == sizeof block_) {
                Transform(block_);
                used_ = 0;
            }
        }
    }

    std::string Finish() {
        // Taken before the padding, because Update adds the padding bytes to length_ as well.
        const std::uint64_t bits = length_ * 8;
        const std::uint8_t pad = 0x80;
        Update(&pad, 1);
        // Zeros run up to byte 56, leaving eight for the length. A 3-byte message gets 52 zeros; a
        // 56-byte one has no room left, so 7 zeros finish its block and 56 more begin another.
        const std::uint8_t zero = 0;
        while (used_ != 56) Update(&zero, 1);
        std::uint8_t tail[8];
        for (int i = 0; i < 8; ++i) tail[i] = static_cast<std::uint8_t>(bits >> (8 * i));
        // These eight bytes, lowest first, fill the block exactly, so this call also runs the last
        // Transform.
        Update(tail, 8);
        static const char hex[] = "0123456789abcdef";
        std::string out;
        for (std::uint32_t word : state_)
            for (int i = 0; i < 4; ++i) {
                // Bytes are printed lowest first: a word 0x67452301 would read 01234567.
                const unsigned byte = (word >> (8 * i)) & 0xFFu;
                out += hex[byte >> 4];
                out += hex[byte & 15u];
            }
        return out;
    }

private:
    void Transform(const std::uint8_t* p) {
        // Words are assembled byte by byte, lowest first, so the result does not depend on the
        // host's byte order.
        std::uint32_t m[16];
        for (int i = 0; i < 16; ++i)
            m[i] = std::uint32_t{p[4 * i]} | std::uint32_t{p[4 * i + 1]} << 8 | std::uint32_t{p[4 * i + 2]} << 16 |
                   std::uint32_t{p[4 * i + 3]} << 24;
        std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
        // Each group of 16 steps has its own mixing function and its own order g of visiting the
        // message words; step 17, for example, uses word (5 * 17 + 1) % 16 = 6.
        for (int i = 0; i < 64; ++i) {
            std::uint32_t f;
            int g;
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            const std::uint32_t next = b + Rotl(a + f + K[i] + m[g], S[i]);
            a = d;
            d = c;
            c = b;
            b = next;
        }
        // The block's result is added to the previous state, modulo 2^32, so every digest depends
        // on all blocks before it.
        state_[0] += a;
        state_[1] += b;
        state_[2] += c;
        state_[3] += d;
    }

    std::array<std::uint32_t, 4> state_ = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    std::uint8_t block_[64] = {};
    std::size_t used_ = 0;
    std::uint64_t length_ = 0;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
} // namespace

std::string MD5String(const std::string& s) {
    Digest d;
    d.Update(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    return d.Finish();
}

std::string MD5File(const std::string& fileName) {
    // Read in chunks: a file changed meanwhile cannot fault the reader.
    if (!platform::FileExists(fileName)) return MD5String({});
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(platform::MapPath(fileName).c_str(), "rb"));
    if (!f) return MD5String({});
    Digest d;
    std::uint8_t buf[65536];
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, f.get());
        d.Update(buf, n);
        // A short read means end or error. A file of exactly 65536 bytes takes a second read of 0
        // bytes, which Update accepts.
        if (n < sizeof buf) break;
    }
    // Tested after the loop because a failed read also ends it; the partial digest is then
    // dropped.
    if (std::ferror(f.get())) return MD5String({});
    return d.Finish();
}
