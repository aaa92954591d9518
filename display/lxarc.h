// Reader of LXArc archives: indexed entries, stored as they are or byte-pair packed.
#pragma once
#include "platform/win32/exceptions.h"
#include "platform/win32/streams.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class ELXAError : public platform::Exception {
public:
    using platform::Exception::Exception;
};

constexpr std::size_t kLXAHeaderSize = 256;
constexpr std::size_t kLXAEntrySize = 268;
constexpr std::size_t kLXAIDSize = 256;
// No entry expands beyond this many bytes (larger than any picture the display loads).
constexpr std::size_t kLXAMaxEntrySize = std::size_t(1) << 28;
// How far an expansion may run past the entry's full size before the entry is refused.
constexpr std::size_t kLXAExpansionSlack = 4096;
// Bytes of pending pair halves during an expansion.
constexpr std::size_t kLXAStackSize = 256;

// True when bytes 4 to 7 of the header are "LXA0".
bool IsArchiveHeader(std::span<const std::uint8_t> header);

// A new stream at position 0 with the full bytes of the first entry whose ID matches (ASCII case
// ignored). The archive starts at position 0 of the stream. Raises ELXAError for a foreign file, a
// missing ID or malformed data; a header cut short raises the stream's read error.
std::unique_ptr<platform::TMemoryStream> ExtractEntry(platform::TStream& archive, std::string_view id);

// The same over a file; a file that cannot be opened raises platform::EInOutError.
std::unique_ptr<platform::TMemoryStream> ExtractEntry(const std::string& fileName, std::string_view id);

// Expands the byte-pair packed blocks from the input's position to its end into a new stream at
// position 0. The output holds at least fullSize bytes (zero behind the expanded ones) and grows
// past it when the blocks give more, by at most kLXAExpansionSlack bytes and up to limit bytes.
std::unique_ptr<platform::TMemoryStream> ExpandBytePairs(platform::TStream& input, std::size_t fullSize,
                                                         std::size_t limit = kLXAMaxEntrySize);
