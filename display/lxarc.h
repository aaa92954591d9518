// Reader of LXArc archives: indexed entries, stored as they are or byte-pair packed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <istream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class ELXAError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr std::size_t kLXAHeaderSize = 256;
constexpr std::size_t kLXAEntrySize = 268;
constexpr std::size_t kLXAIDSize = 256;
// No entry expands beyond this many bytes (larger than any picture the display loads).
constexpr std::size_t kLXAMaxEntrySize = std::size_t(1) << 28;
// Bytes of pending pair halves during an expansion.
constexpr std::size_t kLXAStackSize = 256;

// True when bytes 4 to 7 of the header are "LXA0".
bool IsArchiveHeader(std::span<const std::uint8_t> header);

// The full bytes of the first entry whose ID matches (ASCII case ignored). The archive starts at
// position 0 of the stream. Raises ELXAError for a foreign file, a missing ID or malformed data.
std::vector<std::uint8_t> ExtractEntry(std::istream& archive, std::string_view id);

// The same over a file; a file that cannot be opened raises std::system_error.
std::vector<std::uint8_t> ExtractEntry(const std::string& fileName, std::string_view id);

// Expands byte-pair packed blocks. The output holds at least fullSize bytes (zero behind the
// expanded ones) and grows past it when the blocks give more, up to limit bytes.
std::vector<std::uint8_t> ExpandBytePairs(std::span<const std::uint8_t> input, std::size_t fullSize,
                                          std::size_t limit = kLXAMaxEntrySize);
