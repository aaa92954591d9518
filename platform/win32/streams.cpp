/*
 * Builds sizing, exact-length transfers and copying on the virtual Read, Write and Seek, then
 * implements those three over memory. The fixed-block stream clips transfers to size_, while the
 * growing stream overrides Write and refreshes the inherited pointers from its vector after each
 * resize. Both use the same position_, which may lie beyond the end.
 */
#include "platform/win32/streams.h"

#include "platform/win32/exceptions.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform {

std::int64_t TStream::Size() {
    // The size is found by seeking to the end, so the old position is saved here and put back
    // afterwards.
    const std::int64_t here = Seek(0, TSeekOrigin::soCurrent);
    const std::int64_t end = Seek(0, TSeekOrigin::soEnd);
    Seek(here, TSeekOrigin::soBeginning);
    return end;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
    if (count != 0 && Read(buffer, count) != count) throw EReadError("stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
    if (count != 0 && Write(buffer, count) != count) throw EWriteError("stream write error");
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
    if (count == 0) {
        // Size() restores the position, so the copy still starts at 0.
        source.SetPosition(0);
        count = source.Size();
    }
    std::uint8_t chunk[16384];
    std::int64_t left = count;
    while (left > 0) {
        // 40000 bytes go as 16384, 16384 and 7232; a short transfer throws, with earlier chunks
        // already written.
        const std::int64_t n = std::min<std::int64_t>(left, sizeof chunk);
        source.ReadBuffer(chunk, n);
        WriteBuffer(chunk, n);
        left -= n;
    }
    return count;
}

void TCustomMemoryStream::SetPointer(void* block, std::int64_t size) {
    SetPointer(static_cast<const void*>(block), size);
    // Must come after the const overload, which clears writable_; a null or empty block stays
    // unwritable.
    writable_ = data_ ? static_cast<std::uint8_t*>(block) : nullptr;
}

void TCustomMemoryStream::SetPointer(const void* block, std::int64_t size) {
    data_ = block && size > 0 ? static_cast<const std::uint8_t*>(block) : nullptr;
    writable_ = nullptr;
    size_ = data_ ? size : 0;
}

std::int64_t TCustomMemoryStream::Read(void* buffer, std::int64_t count) {
    if (count <= 0 || position_ >= size_) return 0;
    // With size_ 10 and position_ 8, a request for 5 bytes moves 2.
    const std::int64_t n = std::min(count, size_ - position_);
    std::memcpy(buffer, data_ + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

std::int64_t TCustomMemoryStream::Write(const void* buffer, std::int64_t count) {
    if (!writable_ || count <= 0 || position_ >= size_) return 0;
    const std::int64_t n = std::min(count, size_ - position_);
    std::memmove(writable_ + position_, buffer, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

std::int64_t TCustomMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = 0;
    if (origin == TSeekOrigin::soCurrent) base = position_;
    if (origin == TSeekOrigin::soEnd) base = size_;
    // Tested before adding, because signed overflow is undefined; the position saturates at the
    // maximum instead. Negative results become 0, but nothing limits the position to size_.
    if (offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset)
        position_ = std::numeric_limits<std::int64_t>::max();
    else
        position_ = std::max<std::int64_t>(0, base + offset);
    return position_;
}

// Has to follow every change to storage_, since a reallocation would leave data_ and writable_
// dangling.
void TMemoryStream::Adopt() {
    if (storage_.empty()) {
        data_ = nullptr;
        writable_ = nullptr;
        size_ = 0;
    } else {
        data_ = storage_.data();
        writable_ = storage_.data();
        size_ = static_cast<std::int64_t>(storage_.size());
    }
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    if (position_ > std::numeric_limits<std::int64_t>::max() - count) return 0;
    const std::int64_t end = position_ + count;
    if (end > size_) {
        storage_.resize(static_cast<std::size_t>(end)); // a gap before the position reads as zeros
        Adopt();
    }
    std::memmove(writable_ + position_, buffer, static_cast<std::size_t>(count));
    position_ = end;
    return count;
}

void TMemoryStream::SetSize(std::int64_t size) {
    storage_.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, size)));
    Adopt();
    // Shrinking from 10 to 4 bytes with position_ at 8 pulls it back to 4.
    position_ = std::min(position_, size_);
}

void TMemoryStream::Clear() {
    storage_.clear();
    storage_.shrink_to_fit();
    Adopt();
    position_ = 0;
}

} // namespace platform
