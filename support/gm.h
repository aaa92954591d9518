// A memory stream over a block it is given: it never reads or writes past the block,
// and frees the block only when it was handed over with it.
#pragma once
#include "platform/win32/streams.h"

#include <cstdint>
#include <memory>

class tgmemorystream : public platform::TCustomMemoryStream {
public:
    tgmemorystream() = default;
    tgmemorystream(const tgmemorystream&) = delete;
    tgmemorystream& operator=(const tgmemorystream&) = delete;

    // Borrowed blocks: the stream never frees them (a const block is read-only).
    void SetMemory(void* block, std::int32_t size);
    void SetMemory(const void* block, std::int32_t size);
    // An owned block, freed by ReleaseMemory (or with the stream).
    void SetMemory(std::unique_ptr<std::uint8_t[]> block, std::int32_t size);
    // Frees the block when the stream owns it; the stream is then empty.
    void ReleaseMemory();

    const void* Block() const { return Memory(); }

private:
    std::unique_ptr<std::uint8_t[]> owned_;
};
