/*
 * Checks lookup of resources by type and "#number" name, both for files built into the program and
 * for entries registered at run time. Embedded bytes are compared with the source files, read from
 * disk while the test runs.
 */
#include "platform/win32/resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

using namespace platform;

namespace {
std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
} // namespace

TEST(Resources, EmbeddedFilesAreRegisteredWithTheirExactBytes) {
    for (const char* id : {"7", "8"}) {
        const auto want = ReadFile(std::string(EMBED_DIR) + "/TEST/" + id + ".bin");
        // A file that cannot be opened reads as empty, so this stops a missing original from
        // matching an empty resource.
        ASSERT_FALSE(want.empty());
        const ResourceData got = FindResource("TEST", std::string("#") + id);
        ASSERT_TRUE(got.found) << id;
        EXPECT_EQ(std::vector<std::uint8_t>(got.bytes.begin(), got.bytes.end()), want) << id;
    }
}

TEST(Resources, LookupIgnoresCaseAndReportsMissingEntries) {
    EXPECT_TRUE(FindResource("test", "#7").found);
    EXPECT_FALSE(FindResource("TEST", "#9").found);
    EXPECT_FALSE(FindResource("SPRITE", "#7").found);
    EXPECT_TRUE(FindResource("TEST", "#9").bytes.empty());
}

TEST(Resources, RegisterAndUnregister) {
    static const char bytes[] = "xyz";
    // The array has four bytes; length 3 leaves out the terminating zero.
    RegisterResource("MODEL", ResourceName(101), bytes, 3);
    ResourceData d = FindResource("MODEL", "#101");
    ASSERT_TRUE(d.found);
    EXPECT_EQ(d.bytes.size(), 3u);
    EXPECT_EQ(d.bytes[2], 'z');
    EXPECT_TRUE(UnregisterResource("MODEL", "#101"));
    // The second removal finds nothing and says so.
    EXPECT_FALSE(UnregisterResource("MODEL", "#101"));
    EXPECT_FALSE(FindResource("MODEL", "#101").found);
    EXPECT_EQ(ResourceName(0), "#0");
    EXPECT_EQ(ResourceName(250), "#250");
}
