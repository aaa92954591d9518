#include "display/lxarc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Stores v with the low byte first and grows the buffer when needed, so writing at the current end
// appends. Shifting the unsigned value keeps negative numbers such as -1 well defined.
void PutInt32(Bytes& b, std::size_t at, std::int32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(std::uint32_t(v) >> (8 * i));
}
void AppendInt32(Bytes& b, std::int32_t v) { PutInt32(b, b.size(), v); }

// Both size fields are given by the test and not taken from data, so an entry can claim more, less
// or a negative number of bytes.
struct Entry {
    std::string id;
    Bytes data;            // placed behind the table
    std::int32_t stored;   // as written in the table
    std::int32_t full;
    std::optional<std::int32_t> offset = {}; // default: where the data is placed
};

// An archive: header, table, then every entry's data in table order.
Bytes Archive(std::int32_t packing, const std::vector<Entry>& entries, std::optional<std::int32_t> count = {}) {
    // Header bytes that are not set below keep the filler 0xCC, so a reader that relied on zeros
    // there would be noticed.
    Bytes a(256, 0xCC);
    PutInt32(a, 0, packing);
    a[4] = 'L', a[5] = 'X', a[6] = 'A', a[7] = '0';
    // An overriding count changes this field alone; the table keeps its real number of entries.
    PutInt32(a, 8, count ? *count : std::int32_t(entries.size()));
    const std::size_t tableAt = a.size();
    a.resize(tableAt + entries.size() * 268, 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const std::size_t at = tableAt + i * 268;
        // Must be taken before the data is inserted: the current end is where this entry's data
        // will start. With two entries the first begins at 256 + 2 * 268 = 792.
        PutInt32(a, at, e.offset ? *e.offset : std::int32_t(a.size()));
        PutInt32(a, at + 4, e.stored);
        PutInt32(a, at + 8, e.full);
        // The id field is 256 bytes, 12 to 267 of the entry. A shorter id is followed by the zeros
        // from the resize; one of 256 bytes has no terminator.
        for (std::size_t k = 0; k < e.id.size() && k < 256; ++k) a[at + 12 + k] = std::uint8_t(e.id[k]);
        a.insert(a.end(), e.data.begin(), e.data.end());
    }
    return a;
}

std::unique_ptr<platform::TMemoryStream> StreamOf(const Bytes& b) {
    auto s = std::make_unique<platform::TMemoryStream>();
    s->WriteBuffer(b.data(), std::int64_t(b.size()));
    // Writing leaves the position at the end, where a reader would find nothing.
    s->SetPosition(0);
    return s;
}

// The stream's bytes; it must stand at position 0.
Bytes BytesOf(platform::TStream& s) {
    EXPECT_EQ(s.Position(), 0);
    Bytes b(std::size_t(s.Size()));
    s.ReadBuffer(b.data(), std::int64_t(b.size()));
    return b;
}

Bytes Extract(const Bytes& archive, std::string_view id) {
    auto in = StreamOf(archive);
    in->SetPosition(100); // the reader seeks for itself
    // The temporary result lives until the end of this statement, long enough for BytesOf to copy
    // its bytes.
    return BytesOf(*ExtractEntry(*in, id));
}

Bytes Expand(const Bytes& packed, std::size_t full, std::size_t limit = kLXAMaxEntrySize) {
    auto in = StreamOf(packed);
    return BytesOf(*ExpandBytePairs(*in, full, limit));
}

// Only ELXAError is turned into text. Any other exception passes through and fails the test, so a
// read error cannot be mistaken for a refusal.
std::string ErrorOf(const Bytes& archive, std::string_view id) {
    try {
        Extract(archive, id);
    } catch (const ELXAError& e) {
        return e.what();
    }
    return "(no error)";
}

// Pair table for the given pair codes (all others literal), in the shortest runs the format allows.
Bytes PairTable(const std::map<int, std::pair<int, int>>& pairs) {
    // A count byte above 127 skips (count - 127) literal codes, and one listed code follows unless
    // the table is full. A smaller count lists count + 1 codes; here that is always 0, for one. A
    // listed code is a single byte if it stands for itself, otherwise its left and right halves.
    // With no pairs at all the table is 255, 128, 254: skip 0 to 127, list 128, skip 129 to 255.
    Bytes t;
    int c = 0;
    while (c < 256) {
        int run = 0;
        while (c + run < 256 && !pairs.count(c + run)) ++run;
        if (run > 0) {
            const int n = std::min(run, 128);
            t.push_back(std::uint8_t(127 + n));
            c += n;
            // A skip that reaches 256 ends the table, with no listed code behind it.
            if (c == 256) break;
        } else {
            t.push_back(0);
        }
        if (auto it = pairs.find(c); it != pairs.end()) {
            t.push_back(std::uint8_t(it->second.first));
            t.push_back(std::uint8_t(it->second.second));
        } else {
            // Reached when a run is longer than 128: the code after the skip has to be listed
            // although it is a literal, written as itself with no right half.
            t.push_back(std::uint8_t(c));
        }
        ++c;
    }
    return t;
}

// A block is the pair table, the length of the packed bytes as a 32-bit number, then those bytes.
Bytes Block(const std::map<int, std::pair<int, int>>& pairs, const Bytes& packed) {
    Bytes b = PairTable(pairs);
    AppendInt32(b, std::int32_t(packed.size()));
    b.insert(b.end(), packed.begin(), packed.end());
    return b;
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// 200 = "ab", 201 = "abc", 202 = "abcabc".
const std::map<int, std::pair<int, int>> kNested = {{200, {'a', 'b'}}, {201, {200, 'c'}}, {202, {201, 201}}};

const std::string kNotArchive = "Lumex Archiveの扱えるデータではありません";
// The id appears in the message as the caller wrote it, not in the spelling stored in the table.
std::string NotFound(const std::string& id) {
    return "アーカイブ内には指定されたID '" + id + "' を持つデータが見つかりません";
}

} // namespace

TEST(LXArc, HeaderIsRecognisedByItsMagicOnly) {
    Bytes h(256, 0);
    EXPECT_FALSE(IsArchiveHeader(h));
    h[4] = 'L', h[5] = 'X', h[6] = 'A', h[7] = '0';
    EXPECT_TRUE(IsArchiveHeader(h));
    h[7] = '1';
    EXPECT_FALSE(IsArchiveHeader(h));
    h[4] = 'l', h[7] = '0';
    EXPECT_FALSE(IsArchiveHeader(h));
    // Seven bytes end before the last magic character, so the length has to be checked before the
    // comparison.
    EXPECT_FALSE(IsArchiveHeader(Bytes{0, 0, 0, 0, 'L', 'X', 'A'}));
}

TEST(LXArc, LookupByIdIgnoresCaseAndTakesTheFirstMatch) {
    const std::string longId(256, 'Q'); // fills the field, no zero byte behind it
    const Bytes a = Archive(0, {
        {"Title.bmp", B("first"), 5, 5},
        {"beta", B("second"), 6, 6},
        {"TITLE.BMP", B("third"), 5, 5},
        {"zero", {}, 4, 4, 0},      // data at offset 0: the header
        {"late", B("late!"), 5, 5}, // shadowed by nothing
        {longId, B("long"), 4, 4},
    });
    struct Case { std::string id; std::string want; };
    for (const Case& c : std::vector<Case>{
             {"title.bmp", "first"}, {"TITLE.BMP", "first"}, {"BeTa", "second"}, {"late", "late!"},
             {std::string(256, 'q'), "long"}}) {
        EXPECT_EQ(Extract(a, c.id), B(c.want)) << c.id;
    }
    EXPECT_EQ(ErrorOf(a, "gamma"), NotFound("gamma"));
    EXPECT_EQ(ErrorOf(a, "zero"), NotFound("zero"));
    // Only case is ignored; a trailing space makes it a different id.
    EXPECT_EQ(ErrorOf(a, "beta "), NotFound("beta "));
}

TEST(LXArc, DuplicateAtOffsetZeroHidesTheLaterEntry) {
    // The search stops at the first name that matches, and its offset 0 then counts as not found.
    // The valid data of the second entry is never reached.
    const Bytes a = Archive(0, {{"pic", {}, 3, 3, 0}, {"PIC", B("abc"), 3, 3}});
    EXPECT_EQ(ErrorOf(a, "pic"), NotFound("pic"));
}

TEST(LXArc, StoredEntryIsReadWithItsFullSize) {
    // The stored size field says 1; the full size 5 is what is read.
    const Bytes a = Archive(0, {{"x", B("12345"), 1, 5}, {"y", B("tail"), 99, 4}});
    EXPECT_EQ(Extract(a, "x"), B("12345"));
    EXPECT_EQ(Extract(a, "y"), B("tail"));
}

TEST(LXArc, WrongMagicIsRefusedAndAShortHeaderIsAReadError) {
    Bytes a = Archive(0, {{"x", B("abc"), 3, 3}});
    a[6] = 'B';
    EXPECT_EQ(ErrorOf(a, "x"), kNotArchive);
    Bytes shortHeader = Archive(0, {});
    // One byte short, so the stream's own read error comes through instead of ELXAError.
    shortHeader.resize(255);
    EXPECT_THROW(Extract(shortHeader, "x"), platform::EReadError);
}

TEST(LXArc, PackedEntriesExpandLiteralRunsNestedPairsAndSeveralBlocks) {
    const Bytes block1 = Block(kNested, {202, 'x', 200, 201});  // abcabc x ab abc
    // Every code is a literal again in the next block; 'a' itself is a pair here.
    const Bytes block2 = Block({{'a', {'z', 'z'}}}, {'a', 'q', 200});
    const Bytes packed = Concat(block1, block2);
    const std::string want = "abcabcxababczzq\xC8";

    // The full size is a starting size, not a cap. The text is 16 bytes long: a full size of 20
    // leaves four zeros at the end, while 5 and 0 make the output grow to 16.
    struct Case { std::int32_t full; std::string want; };
    for (const Case& c : std::vector<Case>{
             {std::int32_t(want.size()), want},
             {std::int32_t(want.size()) + 4, want + std::string(4, '\0')}, // short output: zero tail
             {5, want},                                                     // long output grows
             {0, want}}) {
        const Bytes a = Archive(1, {{"p", packed, std::int32_t(packed.size()), c.full}});
        EXPECT_EQ(Extract(a, "P"), B(c.want)) << c.full;
    }
}

TEST(LXArc, ExpansionOfAnEmptyInputIsTheZeroFilledFullSize) {
    EXPECT_EQ(Expand({}, 3), Bytes(3, 0));
    EXPECT_EQ(Expand(Block({}, B("plain")), 5), B("plain"));
    // The deepest nesting 256 codes allow (255 levels) fits the stack exactly.
    std::map<int, std::pair<int, int>> chain;
    // Code c stands for code c - 1 followed by a zero, so 255 unwinds through 255 pairs down to
    // literal 0. That gives 1 + 255 = 256 zeros, all from expansion since the full size passed is
    // 0.
    for (int c = 1; c < 256; ++c) chain[c] = {c - 1, 0};
    EXPECT_EQ(Expand(Block(chain, {255}), 0), Bytes(256, 0));
}

TEST(LXArc, FileFormReadsTheArchiveAndReportsOpenFailures) {
    // The process id in the name keeps test runs going on at the same time from sharing the file.
    const auto path = std::filesystem::temp_directory_path() / ("lxarc_test_" + std::to_string(::getpid()) + ".lxa");
    const Bytes a = Archive(0, {{"entry", B("data"), 4, 4}});
    {
        // The inner scope closes the file, so everything is written out before it is read back.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(a.data()), std::streamsize(a.size()));
    }
    EXPECT_EQ(BytesOf(*ExtractEntry(path.string(), "ENTRY")), B("data"));
    EXPECT_THROW(ExtractEntry(path.string(), "other"), ELXAError);
    std::filesystem::remove(path);
    EXPECT_THROW(ExtractEntry(path.string(), "entry"), platform::EInOutError);
}

// Each malformed archive is refused with ELXAError; none may read or write outside its buffers.
TEST(LXArc, MalformedArchivesAreRefused) {
    const Bytes ok = Block(kNested, {202});
    auto packedArchive = [](const Bytes& data, std::int32_t full = 6) {
        return Archive(1, {{"e", data, std::int32_t(data.size()), full}});
    };
    // Puts any length in front of any tail, with a table of literals only, so the length is the
    // one thing wrong.
    auto withLength = [](std::int32_t length, Bytes tail) {
        Bytes b = PairTable({});
        AppendInt32(b, length);
        return Concat(b, tail);
    };
    // Only a cycle of pairs nests deeper than the stack (a code whose left half is itself is a literal).
    const Bytes cycle = Block({{200, {'a', 202}}, {201, {200, 'b'}}, {202, {201, 'c'}}}, {202});
    const Bytes cycle2 = Block({{200, {201, 'a'}}, {201, {200, 'b'}}}, {'a', 201});
    // The last count byte announces 128 codes from 129, which would run to 256, one past the
    // table. The 127 literals added below are valid by themselves.
    Bytes pairRun = {255, 128, 127}; // c 128, literal 128, then 128 pairs from 129
    for (int c = 129; c < 256; ++c) pairRun.push_back(std::uint8_t(c));
    Bytes hugeCount = Archive(0, {{"e", B("abc"), 3, 3}}, 0x7FFFFFFF);
    // Two entries need 536 bytes behind the header, but only 268 + 3 = 271 are there.
    Bytes tableShort = Archive(0, {{"e", B("abc"), 3, 3}}, 2);

    struct Case { const char* name; Bytes archive; };
    const std::vector<Case> cases = {
        {"negative entry count", Archive(0, {{"e", B("abc"), 3, 3}}, -1)},
        {"entry count beyond the file", hugeCount},
        {"table one entry short", tableShort},
        {"negative offset", Archive(0, {{"e", {}, 3, 3, -256}})},
        {"offset beyond the file", Archive(0, {{"e", {}, 3, 3, 0x7FFFFFF0}})},
        {"full size beyond the file", Archive(0, {{"e", B("abc"), 3, 4}})},
        {"negative full size", Archive(0, {{"e", B("abc"), 3, -3}})},
        {"stored size beyond the file", Archive(1, {{"e", ok, std::int32_t(ok.size()) + 1, 6}})},
        {"negative stored size", Archive(1, {{"e", ok, -1, 6}})},
        {"packed full size too large", packedArchive(ok, 0x7FFFFFFF)},
        {"literal run steps past 256", packedArchive(Bytes{255, 128, 255})}, // c: 128, 129, 257
        {"pair run steps past 256", packedArchive(pairRun)},
        {"pair table cut short", packedArchive(Bytes{255, 0})},
        {"block length missing", packedArchive(PairTable({}))},
        {"block length cut short", packedArchive(Concat(PairTable({}), Bytes{1, 0}))},
        {"negative block length", packedArchive(withLength(-1, B("abc")))},
        {"block length past the data", packedArchive(withLength(4, B("abc")))},
        {"three pairs in a cycle", packedArchive(cycle)},
        {"two pairs that contain each other", packedArchive(cycle2)},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(Extract(c.archive, "e"), ELXAError) << c.name;
    }
    // The same data well formed is accepted.
    EXPECT_EQ(Extract(packedArchive(ok), "e"), B("abcabc"));
}

TEST(LXArc, ExpansionStopsAtItsLimit) {
    // 255 = 254 254, 254 = 253 253, ... doubles per level: far more than the limit.
    std::map<int, std::pair<int, int>> bomb;
    // Each level doubles the output, so 255 would give 2^55 bytes. The limit has to stop the work
    // while it runs, as the full size of 16 gives no warning.
    for (int c = 201; c < 256; ++c) bomb[c] = {c - 1, c - 1};
    const Bytes data = Block(bomb, {255});
    EXPECT_THROW(Expand(data, 16, 4096), ELXAError);
    // The requested size is held to the limit as well, even with no input: 4097 is one too many.
    EXPECT_THROW(Expand({}, 4097, 4096), ELXAError);
    // Within the limit the same kind of tree expands fully.
    std::map<int, std::pair<int, int>> small;
    for (int c = 201; c <= 210; ++c) small[c] = {c - 1, c - 1};
    // Ten doublings of literal 200 give 1024 bytes, under the limit of 4096.
    EXPECT_EQ(Expand(Block(small, {210}), 0, 4096), Bytes(1024, 200));
}

// An entry may expand a little past its declared full size, never far: a few packed bytes that
// double per pair level are refused once the full size and the slack are passed.
TEST(LXArc, ExpansionIsBoundByTheEntrysFullSize) {
    std::map<int, std::pair<int, int>> bomb;
    for (int c = 201; c < 256; ++c) bomb[c] = {c - 1, c - 1};
    const Bytes data = Block(bomb, {255, 255, 255, 255});
    EXPECT_THROW(Extract(Archive(1, {{"e", data, std::int32_t(data.size()), 16}}), "e"), ELXAError);
    EXPECT_THROW(Expand(data, 16), ELXAError);

    const std::size_t full = 16;
    const Bytes most = Block({}, Bytes(full + kLXAExpansionSlack, 'a'));
    EXPECT_EQ(Expand(most, full).size(), full + kLXAExpansionSlack);
    const Bytes past = Block({}, Bytes(full + kLXAExpansionSlack + 1, 'a'));
    EXPECT_THROW(Expand(past, full), ELXAError);
    EXPECT_THROW(Extract(Archive(1, {{"e", past, std::int32_t(past.size()), std::int32_t(full)}}), "e"), ELXAError);
}
