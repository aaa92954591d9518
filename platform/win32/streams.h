// Streams of the form library: the abstract stream, a stream over a given block of memory,
// and a memory stream that owns growing storage.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;
    // Bytes actually moved; never more than count, 0 at the end.
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    // The new position; a position before the start becomes 0.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

    std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
    std::int64_t Size();

    // All or an exception (EReadError, EWriteError).
    void ReadBuffer(void* buffer, std::int64_t count);
    void WriteBuffer(const void* buffer, std::int64_t count);
    // Copies count bytes from the source's position; count 0 copies the whole source from its start.
    std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

// Reads and writes a block it is given; never past the block's end, never growing it.
// A block given as const is read-only: writes move nothing.
class TCustomMemoryStream : public TStream {
public:
    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

    const void* Memory() const { return data_; }

protected:
    void SetPointer(void* block, std::int64_t size);
    void SetPointer(const void* block, std::int64_t size);
    std::uint8_t* WritableData() const { return writable_; }

    const std::uint8_t* data_ = nullptr;
    std::uint8_t* writable_ = nullptr;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
};

// A memory stream with its own storage, which writes extend.
class TMemoryStream : public TCustomMemoryStream {
public:
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    void SetSize(std::int64_t size);
    void Clear();

private:
    void Adopt();
    std::vector<std::uint8_t> storage_;
};

} // namespace platform
