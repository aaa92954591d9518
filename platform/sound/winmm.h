// Windows multimedia stand-ins: mmio RIFF parsing of WAVE data in memory, and the timer resolution calls.
#pragma once
#include <cstdint>

namespace platform {

using FOURCC = std::uint32_t;
using MMRESULT = std::uint32_t;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
    return static_cast<std::uint8_t>(a) | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24);
}
constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');
constexpr FOURCC FOURCC_MEM = mmioFOURCC('M', 'E', 'M', ' ');

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;
constexpr MMRESULT MMIOERR_CANNOTSEEK = 266;
constexpr MMRESULT MMIOERR_CANNOTREAD = 263;

constexpr std::uint32_t MMIO_READ = 0x0;
constexpr std::uint32_t MMIO_ALLOCBUF = 0x10000;
constexpr std::uint32_t MMIO_FINDCHUNK = 0x10;
constexpr std::uint32_t MMIO_FINDRIFF = 0x20;
constexpr std::uint32_t MMIO_FINDLIST = 0x40;

// Only the members the memory reader uses.
struct MMIOINFO {
    std::uint32_t dwFlags = 0;
    FOURCC fccIOProc = 0;
    std::int32_t cchBuffer = 0;
    const char* pchBuffer = nullptr;
};

struct MMCKINFO {
    FOURCC ckid = 0;
    std::uint32_t cksize = 0;
    FOURCC fccType = 0;
    std::uint32_t dwDataOffset = 0;
    std::uint32_t dwFlags = 0;
};

struct MMIOFILE;
using HMMIO = MMIOFILE*;

// Opens a memory block described by info (fccIOProc "MEM ", pchBuffer, cchBuffer); only reading.
// nullptr when the block is missing or empty. The bytes are read in place and must outlive the handle.
HMMIO mmioOpen(const char* fileName, MMIOINFO* info, std::uint32_t flags);
MMRESULT mmioClose(HMMIO h, std::uint32_t flags);
// Reads up to count bytes at the current position; the number read, or -1.
std::int32_t mmioRead(HMMIO h, char* buffer, std::int32_t count);
// Finds a chunk from the current position, inside parent when given. A chunk whose declared size
// runs past the parent or the end of the block is not found. On success the position is at the
// chunk's data (after the form type for RIFF and LIST).
MMRESULT mmioDescend(HMMIO h, MMCKINFO* chunk, const MMCKINFO* parent, std::uint32_t flags);
// Moves to the end of the chunk (past its pad byte).
MMRESULT mmioAscend(HMMIO h, MMCKINFO* chunk, std::uint32_t flags);

// Timer resolution: the stand-ins succeed and change nothing.
struct TIMECAPS {
    std::uint32_t wPeriodMin;
    std::uint32_t wPeriodMax;
};
constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;
MMRESULT timeGetDevCaps(TIMECAPS* caps, std::uint32_t size);
MMRESULT timeBeginPeriod(std::uint32_t period);
MMRESULT timeEndPeriod(std::uint32_t period);
// No timer event is ever made, so every id is unknown.
MMRESULT timeKillEvent(std::uint32_t id);

} // namespace platform
