/*
 * Tests memory streams over borrowed, read-only, handed-over and self-grown storage, and the
 * loading of a resource into such a stream. The stream cases centre on the edges of the block, on
 * who frees it, and on where size and position end up. A short last test checks the bit patterns
 * of floats and the layered-window lookup.
 */
#include "support/gm.h"

#include "platform/win32/exceptions.h"
#include "platform/win32/resources.h"
#include "platform/win32/streams.h"
#include "support/ulw.h"
#include "support/windowsex.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

TEST(MemoryStream, NeverReadsOrWritesPastItsBlock) {
    // The block sits inside a larger buffer whose guard bytes must stay untouched.
    std::array<std::uint8_t, 16> buffer{};
    buffer.fill(0xEE);
    // The block is bytes 4 to 11 of 16, leaving four guard bytes on either side.
    std::uint8_t* block = buffer.data() + 4;
    for (int i = 0; i < 8; ++i) block[i] = static_cast<std::uint8_t>(i);

    tgmemorystream s;
    // The cast selects the writable overload; the const void* one used further down makes the
    // stream read-only.
    s.SetMemory(static_cast<void*>(block), 8);
    EXPECT_EQ(s.Size(), 8);
    EXPECT_EQ(s.Block(), block);
    std::uint8_t out[32] = {};
    // Three of the eight bytes lie beyond position 5, so a request for 32 is cut to 3.
    s.SetPosition(5);
    EXPECT_EQ(s.Read(out, 32), 3);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(s.Read(out, 32), 0);
    // A position past the end is accepted; reads and writes there just transfer nothing.
    s.SetPosition(100);
    EXPECT_EQ(s.Read(out, 4), 0);

    const std::uint8_t fill[32] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    s.SetPosition(6);
    EXPECT_EQ(s.Write(fill, 10), 2) << "a write stops at the block's end";
    EXPECT_EQ(block[6], 0xAA);
    EXPECT_EQ(block[7], 0xAA);
    s.SetPosition(100);
    EXPECT_EQ(s.Write(fill, 1), 0);
    // 100 - 50 gives 50, still past the end. The next seek, 8 - 500, would be negative and is held
    // at 0.
    EXPECT_EQ(s.Seek(-50, platform::TSeekOrigin::soCurrent), 50);
    EXPECT_EQ(s.Seek(-500, platform::TSeekOrigin::soEnd), 0);
    // Read and Write return a short count, but the Buffer forms throw when they can't transfer
    // everything: 9 bytes do not fit in 8.
    EXPECT_THROW(s.WriteBuffer(fill, 9), platform::EWriteError);
    s.SetPosition(0);
    EXPECT_THROW(s.ReadBuffer(out, 9), platform::EReadError);
    for (int i : {0, 1, 2, 3, 12, 13, 14, 15}) EXPECT_EQ(buffer[i], 0xEE) << "guard byte " << i;

    const std::uint8_t constant[3] = {1, 2, 3};
    s.SetMemory(static_cast<const void*>(constant), 3);
    EXPECT_EQ(s.Write(fill, 1), 0) << "a const block is read-only";
    EXPECT_EQ(s.Read(out, 3), 3);
    EXPECT_EQ(out[2], 3);

    s.SetMemory(static_cast<void*>(block), -4);
    EXPECT_EQ(s.Size(), 0) << "a negative size is an empty block";
}

TEST(MemoryStream, ReleaseFreesOnlyWhatWasHandedOver) {
    std::uint8_t borrowed[4] = {9, 9, 9, 9};
    tgmemorystream s;
    s.SetMemory(static_cast<void*>(borrowed), 4);
    s.ReleaseMemory(); // borrowed: left alone (the sanitizer build would catch a free)
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Block(), nullptr);
    s.ReleaseMemory(); // twice is harmless

    // Passing a unique_ptr hands the array over, so ReleaseMemory or the stream's destructor must
    // free it.
    auto owned = std::make_unique<std::uint8_t[]>(6);
    owned[0] = 42;
    s.SetMemory(std::move(owned), 6);
    std::uint8_t b = 0;
    EXPECT_EQ(s.Read(&b, 1), 1);
    EXPECT_EQ(b, 42);
    s.ReleaseMemory();
    EXPECT_EQ(s.Size(), 0);
    s.SetMemory(std::make_unique<std::uint8_t[]>(3), 3); // freed with the stream
}

TEST(MemoryStream, OwnedStorageGrowsOnWrite) {
    platform::TMemoryStream m;
    // Writing two bytes at position 3 of an empty stream gives size 5, with bytes 0 to 2 as the
    // gap.
    m.SetPosition(3);
    m.WriteBuffer("ab", 2);
    EXPECT_EQ(m.Size(), 5);
    const auto* p = static_cast<const std::uint8_t*>(m.Memory());
    EXPECT_EQ(p[0], 0) << "the gap reads as zeros";
    EXPECT_EQ(p[4], 'b');
    // Position was 5, so shrinking to 2 has to pull it back to the new end.
    m.SetSize(2);
    EXPECT_EQ(m.Position(), 2);
    m.Clear();
    EXPECT_EQ(m.Size(), 0);
}

TEST(ResourceStream, LoadResourceToStreamOverwritesFromTheStart) {
    std::vector<std::uint8_t> res(60);
    for (int i = 0; i < 60; ++i) res[i] = static_cast<std::uint8_t>(i + 1);
    platform::RegisterResource("MODEL", "#901", res.data(), res.size());

    platform::TMemoryStream dest;
    std::vector<std::uint8_t> old(100, 0xCD);
    // Leaves the position at 100, so the load below must return to the start by itself.
    dest.WriteBuffer(old.data(), 100);
    LoadResourceToStream(dest, 901, "model"); // the type compares without case
    ASSERT_EQ(dest.Size(), 100) << "not truncated";
    EXPECT_EQ(dest.Position(), 60);
    const auto* p = static_cast<const std::uint8_t*>(dest.Memory());
    EXPECT_EQ(std::memcmp(p, res.data(), 60), 0);
    for (int i = 60; i < 100; ++i) EXPECT_EQ(p[i], 0xCD) << i;

    // Position 7 is neither the start nor the end, so a rewind before the failed lookup would
    // show.
    dest.SetPosition(7);
    LoadResourceToStream(dest, 902, "MODEL"); // missing: nothing changes
    EXPECT_EQ(dest.Position(), 7);
    EXPECT_EQ(dest.Size(), 100);
    EXPECT_EQ(p[0], 1);

    platform::TMemoryStream fresh;
    LoadResourceToStream(fresh, 901, "MODEL");
    EXPECT_EQ(fresh.Size(), 60);
    // The lookup needs no handle to the registration, so the entry is removed to keep later tests
    // from finding it.
    platform::UnregisterResource("MODEL", "#901");
}

TEST(ResourceStream, SingleBitsAndLayeredWindows) {
    // 0.0f and -0.0f compare equal as floats but differ in the sign bit. 100 is 1.5625 * 2^6:
    // exponent 127 + 6 = 133 gives 0x42800000, and the fraction adds 0x00480000.
    struct Case { float v; std::uint32_t bits; } cases[] = {
        {1.0f, 0x3F800000u}, {0.0f, 0u}, {-0.0f, 0x80000000u}, {0.5f, 0x3F000000u}, {100.0f, 0x42C80000u},
    };
    for (const Case& c : cases) EXPECT_EQ(SingleBits(c.v), c.bits) << c.v;
    LoadLayeredWindowFunctions();
    EXPECT_FALSE(LayeredWindowAvailable());
}
