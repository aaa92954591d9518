/*
 * Walks the RIFF chunks of a memory block through a handle that holds a pointer, a size and a
 * position. A caller opens the block, descends into the form and then into its chunks, reads,
 * ascends and closes. Descend, read and ascend share the handle's position and keep it within the
 * block. The timer calls at the end hold no state.
 */
#include "platform/sound/winmm.h"

#include <cstring>
#include <memory>

namespace platform {

struct MMIOFILE {
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    std::uint32_t pos = 0;
};

namespace {
// Builds the little-endian value byte by byte, so p needs no alignment and the host's byte order
// does not matter.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return p[0] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16) |
           (static_cast<std::uint32_t>(p[3]) << 24);
}
} // namespace

HMMIO mmioOpen(const char*, MMIOINFO* info, std::uint32_t) {
    if (!info || info->fccIOProc != FOURCC_MEM || !info->pchBuffer || info->cchBuffer <= 0) return nullptr;
    auto f = std::make_unique<MMIOFILE>();
    f->data = reinterpret_cast<const std::uint8_t*>(info->pchBuffer);
    f->size = static_cast<std::uint32_t>(info->cchBuffer);
    return f.release(); // owned by the caller until mmioClose
}

MMRESULT mmioClose(HMMIO h, std::uint32_t) {
    std::unique_ptr<MMIOFILE> owned(h);
    return MMSYSERR_NOERROR;
}

std::int32_t mmioRead(HMMIO h, char* buffer, std::int32_t count) {
    if (!h || count < 0 || (!buffer && count > 0)) return -1;
    // Cannot wrap, because pos never exceeds size. At the end of the block the result is 0, not an
    // error.
    const std::uint32_t left = h->size - h->pos;
    const std::uint32_t n = static_cast<std::uint32_t>(count) < left ? static_cast<std::uint32_t>(count) : left;
    if (n) std::memcpy(buffer, h->data + h->pos, n);
    h->pos += n;
    return static_cast<std::int32_t>(n);
}

MMRESULT mmioDescend(HMMIO h, MMCKINFO* chunk, const MMCKINFO* parent, std::uint32_t flags) {
    if (!h || !chunk) return MMSYSERR_INVALPARAM;
    // Extent of the search: the parent's data, or the whole block.
    std::uint64_t end = h->size;
    if (parent) {
        // cksize counts from dwDataOffset, which for a form is its type field. A form at offset 0
        // with cksize 100 therefore ends at 108. The sum is 64-bit so that large sizes cannot
        // wrap.
        const std::uint64_t parentEnd = static_cast<std::uint64_t>(parent->dwDataOffset) + parent->cksize;
        if (parentEnd < end) end = parentEnd;
    }
    // chunk is both request and result, so the wanted ids are taken before it is overwritten. A
    // failed search leaves chunk and the position unchanged.
    const FOURCC wantId = chunk->ckid, wantType = chunk->fccType;
    std::uint64_t pos = h->pos;
    while (pos + 8 <= end) {
        const FOURCC id = ReadU32(h->data + pos);
        const std::uint32_t size = ReadU32(h->data + pos + 4);
        const std::uint64_t dataStart = pos + 8;
        if (dataStart + size > end) return MMIOERR_CHUNKNOTFOUND; // declared past the bytes present
        const bool isForm = id == FOURCC_RIFF || id == FOURCC_LIST;
        FOURCC type = 0;
        if (isForm) {
            if (size < 4) return MMIOERR_CHUNKNOTFOUND;
            type = ReadU32(h->data + dataStart);
        }
        bool match;
        if (flags & MMIO_FINDRIFF) match = id == FOURCC_RIFF && type == wantType;
        else if (flags & MMIO_FINDLIST) match = id == FOURCC_LIST && type == wantType;
        else if (flags & MMIO_FINDCHUNK) match = id == wantId;
        else match = true;
        if (match) {
            chunk->ckid = id;
            chunk->cksize = size;
            chunk->fccType = type;
            chunk->dwDataOffset = static_cast<std::uint32_t>(dataStart);
            chunk->dwFlags = 0;
            h->pos = static_cast<std::uint32_t>(dataStart + (isForm ? 4 : 0));
            return MMSYSERR_NOERROR;
        }
        // Chunks start on even offsets: one with 5 bytes of data at 20 is followed by the next at
        // 26.
        pos = dataStart + size + (size & 1);
    }
    return MMIOERR_CHUNKNOTFOUND;
}

MMRESULT mmioAscend(HMMIO h, MMCKINFO* chunk, std::uint32_t) {
    if (!h || !chunk) return MMSYSERR_INVALPARAM;
    std::uint64_t next = static_cast<std::uint64_t>(chunk->dwDataOffset) + chunk->cksize + (chunk->cksize & 1);
    // The last chunk may lack its pad byte, so the position is held at the block's end.
    if (next > h->size) next = h->size;
    h->pos = static_cast<std::uint32_t>(next);
    return MMSYSERR_NOERROR;
}

MMRESULT timeGetDevCaps(TIMECAPS* caps, std::uint32_t size) {
    if (!caps || size < sizeof(TIMECAPS)) return TIMERR_NOCANDO;
    caps->wPeriodMin = 1;
    caps->wPeriodMax = 1000000;
    return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(std::uint32_t) { return TIMERR_NOERROR; }
MMRESULT timeEndPeriod(std::uint32_t) { return TIMERR_NOERROR; }
MMRESULT timeKillEvent(std::uint32_t) { return MMSYSERR_INVALPARAM; }

} // namespace platform
