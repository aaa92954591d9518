/*
 * Points the stream at a new block and rewinds it to the start; a block owned from before is freed
 * on each change.
 */
#include "support/gm.h"

void tgmemorystream::SetMemory(void* block, std::int32_t size) {
    owned_.reset();
    SetPointer(block, size);
    position_ = 0;
}

void tgmemorystream::SetMemory(const void* block, std::int32_t size) {
    owned_.reset();
    SetPointer(block, size);
    position_ = 0;
}

void tgmemorystream::SetMemory(std::unique_ptr<std::uint8_t[]> block, std::int32_t size) {
    owned_ = std::move(block);
    SetPointer(static_cast<void*>(owned_.get()), size);
    position_ = 0;
}

void tgmemorystream::ReleaseMemory() {
    // The pointer is cleared before the block goes.
    SetPointer(static_cast<const void*>(nullptr), 0);
    owned_.reset();
    position_ = 0;
}
