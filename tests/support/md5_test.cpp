/*
 * Checks MD5String against known digests, then uses it as the yardstick for MD5File, including a
 * file too large for one read and paths that cannot be read as files.
 */
#include "support/md5.h"

#include "scratch.h"

#include <gtest/gtest.h>

TEST(MD5, StringsMatchTheReferenceVectors) {
    // The input is a std::string because the last case holds a zero byte, where a C string would
    // end. MD5 padding adds at least one byte and an eight-byte length, so 55 + 9 just fills 64.
    struct Case { std::string in; const char* digest; } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Padding boundaries: 55 bytes fit one block, 56 need a second, 63 and 64 around a full block.
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string("\0\xff", 2), "d07d34efac6328007ad67c7e0a985e00"},
    };
    for (const Case& c : cases) EXPECT_EQ(MD5String(c.in), c.digest) << c.in.size() << " bytes";
}

TEST(MD5, FilesAreDigestedWholeAndUnreadableOnesGiveTheEmptyDigest) {
    const std::string dir = ScratchFolder();
    WriteFile(dir + "abc", "abc");
    EXPECT_EQ(MD5File(dir + "abc"), MD5String("abc"));
    WriteFile(dir + "empty", "");
    EXPECT_EQ(MD5File(dir + "empty"), "d41d8cd98f00b204e9800998ecf8427e");
    // A missing file gives the same digest as an empty one, so callers cannot tell them apart by
    // the result.
    EXPECT_EQ(MD5File(dir + "missing"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(MD5File(dir), "d41d8cd98f00b204e9800998ecf8427e") << "a folder is not a file";

    // Larger than the read chunk, with a size that is no multiple of it.
    std::string big;
    // The i * 7 part repeats every 256 bytes; the shift adds 1 every 512, so byte 0 is 0 and byte
    // 512 is 1. Neighbouring stretches thus differ, and a chunk read twice or out of place can
    // show.
    for (int i = 0; i < 200000; ++i) big += static_cast<char>(i * 7 + (i >> 9));
    WriteFile(dir + "big", big);
    const std::string digest = MD5File(dir + "big");
    EXPECT_EQ(digest, MD5String(big));
    EXPECT_EQ(digest.size(), 32u);
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
}
