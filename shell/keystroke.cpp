/*
 * Turns recorded input frames and their header values into the bytes of a replay file and back.
 * Serialize and LoadFromFile share one fixed layout, a 183-byte header followed by 24 bytes per
 * frame, so an offset changed in one must change in the other. Saving goes through a temporary
 * file, while loading parses into locals and touches the recorder only after the last check has
 * passed. Text crosses between UTF-8 in memory and code page 932 in the file.
 */
#include "shell/keystroke.h"

#include "platform/win32/files.h"
#include "support/md5.h"
#include "support/sysutilsex.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Larger files are refused unread: about thirteen hours of frames.
constexpr std::uintmax_t kMaxFileSize = 64u * 1024u * 1024u;
constexpr std::size_t kNameBytes = 16;

// ---- text in the file's code page ----

// Converts with iconv; a sequence that does not convert becomes '?' and the conversion goes on
// after one input byte (after a whole UTF-8 character when the input is UTF-8).
std::string Convert(const std::string& text, const char* to, const char* from, bool fromUtf8) {
    // When the converter cannot be opened the text comes back unconverted instead of empty.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    std::string out;
    char buffer[256];
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    while (inLeft > 0) {
        char* o = buffer;
        std::size_t oLeft = sizeof buffer;
        const std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer, static_cast<std::size_t>(o - buffer));
        if (r != static_cast<std::size_t>(-1)) break;
        // E2BIG only means that the 256-byte buffer is full; iconv has already moved in and
        // inLeft, so the loop goes on with the rest.
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: skip the bad character.
        out.push_back('?');
        std::size_t skip = 1;
        // Stepping over the 10xxxxxx bytes gives a three-byte character without a CP932 form one
        // '?' instead of three.
        if (fromUtf8) {
            while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
        }
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

std::string ToFileText(const std::string& utf8) { return Convert(utf8, "CP932", "UTF-8", true); }
std::string FromFileText(const std::string& bytes) { return Convert(bytes, "UTF-8", "CP932", false); }

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// At most n bytes of Shift-JIS text, never ending in half a double-byte character.
std::string CutBytes(const std::string& s, std::size_t n) {
    // With n = 16, fifteen single bytes and then a double-byte character stop at i = 15, since 15
    // + 2 > 16; PutText then fills the last byte with a blank. A lead byte that ends s counts as
    // one byte.
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t len = IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
        if (i + len > n) break;
        i += len;
    }
    return s.substr(0, i);
}

// Blanks and control characters off both ends.
std::string Trim(const std::string& s) {
    // Bytes are compared as unsigned, else Shift-JIS bytes from 0x80 up could turn negative and
    // count as blanks. A text of blanks alone gives an empty string.
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
    return s.substr(b, e - b);
}

// ---- little-endian fields ----

void PutInt(std::vector<std::uint8_t>& out, std::size_t at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(u >> (8 * i));
}

void PutText(std::vector<std::uint8_t>& out, std::size_t at, const std::string& s, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) out[at + i] = i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0x20;
}

// Does no bounds check of its own: the caller makes sure that four bytes are present from at on.
std::int32_t GetInt(const std::vector<std::uint8_t>& in, std::size_t at) {
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i) u = (u << 8) | in[at + static_cast<std::size_t>(i)];
    return static_cast<std::int32_t>(u);
}

// The order of this table is the order of the twelve button fields in the file, so reordering it
// would mix up the buttons of existing replays. Field i sits at byte 126 + 4 * i: reload, i = 7,
// is at 154. i must be 0 to 11.
std::int32_t* ButtonSlot(ButtonConfig& b, int i) {
    std::int32_t* slots[12] = {&b.shot,     &b.blade,     &b.ray,    &b.credit, &b.start,    &b.leftroll,
                               &b.rightroll, &b.reload,   &b.dash,   &b.shotray, &b.bladeshot, &b.bladeray};
    return slots[i];
}

std::int32_t ButtonAt(const ButtonConfig& b, int i) { return *ButtonSlot(const_cast<ButtonConfig&>(b), i); }

bool IsReplayableScene(std::int32_t scene) {
    switch (scene) {
    case -2: case -1: case 1: case 2: case 4: case 6: case 8: case 9: case 10: return true;
    default: return false;
    }
}

bool Refuse(const std::string& fileName, const char* reason) {
    std::fprintf(stderr, "replay file refused: %s: %s\n", fileName.c_str(), reason);
    return false;
}

const char* Flag(std::uint8_t b) { return b ? "1" : "0"; }

} // namespace

void tkeystrokes::AddFrame(std::int32_t x, std::int32_t y, const std::array<bool, 16>& buttons) {
    tkeystroke frame;
    frame.X = x;
    frame.Y = y;
    for (std::size_t i = 0; i < 16; ++i) frame.ButtonStates[i] = buttons[i] ? 1 : 0;
    Frames.push_back(frame);
}

void tkeystrokes::Add(const tkeystroke& frame) { Frames.push_back(frame); }

// The reference can point into Frames, so adding, clearing or loading frames can make it invalid.
const tkeystroke& tkeystrokes::Next() {
    if (Cursor >= 0 && Cursor <= Count() - 1) return Frames[static_cast<std::size_t>(Cursor++)];
    return BlankFrame;
}

void tkeystrokes::Clear() {
    Frames.clear();
    Frames.shrink_to_fit();
}

// (67108864 - 183) / 24 gives 2796195 frames, rounded down, so a file of that many frames still
// passes the size check.
std::int32_t tkeystrokes::MaxFrames() {
    return static_cast<std::int32_t>((kMaxFileSize - HeaderSize) / FrameSize);
}

// Example: score 1200, 35 kills, name AB, 4 laser kills, time 590, not blade-only, cleared and no
// assist give 120035AB4590010.
std::string ReplayResultText(const treplayheader& h) {
    return std::to_string(h.Score) + std::to_string(h.Kills) + ToFileText(h.ScoreName) +
           std::to_string(h.LaserKills) + std::to_string(h.PlayTime) + Flag(h.BladeOnly) + Flag(h.Cleared) +
           Flag(h.AssistMode);
}

std::vector<std::uint8_t> tkeystrokes::Serialize(const treplayheader& h) const {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(HeaderSize) + Frames.size() * FrameSize, 0);
    PutInt(out, 0, h.Version);
    PutText(out, 4, h.ExeDigest, 32);
    PutText(out, 36, MD5String(ReplayResultText(h)), 32);
    // Cut first, because PutText cuts at a plain byte count and could leave half a character.
    PutText(out, 68, CutBytes(ToFileText(h.ScoreName), kNameBytes), kNameBytes);
    PutInt(out, 84, h.GameSeed);
    PutInt(out, 88, h.Scene);
    PutInt(out, 92, h.Score);
    PutInt(out, 96, h.Level);
    PutInt(out, 100, h.Kills);
    PutInt(out, 104, h.LaserKills);
    PutInt(out, 108, h.ShotReloads);
    PutInt(out, 112, h.RayReloads);
    PutInt(out, 116, h.Purges);
    PutInt(out, 120, h.PlayTime);
    out[124] = h.BladeOnly ? 1 : 0;
    out[125] = h.Cleared ? 1 : 0;
    for (int i = 0; i < 12; ++i) PutInt(out, 126 + 4 * static_cast<std::size_t>(i), ButtonAt(h.Buttons, i));
    // Four bytes wide, unlike the one-byte flags, which is why AssistMode starts at 178.
    PutInt(out, 174, h.NeutralCheck ? 1 : 0);
    out[178] = h.AssistMode ? 1 : 0;
    PutInt(out, 179, Count());
    std::size_t at = HeaderSize;
    for (const tkeystroke& f : Frames) {
        PutInt(out, at, f.X);
        PutInt(out, at + 4, f.Y);
        std::memcpy(&out[at + 8], f.ButtonStates.data(), 16);
        at += FrameSize;
    }
    return out;
}

bool tkeystrokes::SaveToFile(const std::string& fileName, const treplayheader& header) const {
    const std::vector<std::uint8_t> bytes = Serialize(header);
    const std::string temporary = fileName + ".tmp";
    {
        std::ofstream f(temporary, std::ios::binary | std::ios::trunc);
        if (f) f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing before the test makes a failed final flush count as a failed write too.
        f.close();
        if (!f) {
            platform::DeleteFile(temporary);
            std::fprintf(stderr, "replay file not written: %s\n", fileName.c_str());
            return false;
        }
    }
    if (!platform::RenameFile(temporary, fileName)) {
        platform::DeleteFile(temporary);
        std::fprintf(stderr, "replay file not written: %s\n", fileName.c_str());
        return false;
    }
    return true;
}

bool tkeystrokes::LoadFromFile(std::int32_t expectedVersion, const std::string& fileName, std::string& scoreName,
                               std::int32_t& gameSeed, std::int32_t& scene, std::int32_t& level,
                               ButtonConfig& buttons, std::uint8_t& assistMode, std::uint8_t& neutralCheck,
                               std::uint8_t& bladeOnly) {
    // One name for the check and the read: the name as the system gave it (a drop, a listing).
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec)) return false;
    const std::uintmax_t size = std::filesystem::file_size(fileName, ec);
    if (ec) return Refuse(fileName, "unreadable");
    if (size > kMaxFileSize) return Refuse(fileName, "too large");

    std::vector<std::uint8_t> in(static_cast<std::size_t>(size));
    {
        std::ifstream f(fileName, std::ios::binary);
        if (!f) return Refuse(fileName, "unreadable");
        f.read(reinterpret_cast<char*>(in.data()), static_cast<std::streamsize>(in.size()));
        if (static_cast<std::size_t>(f.gcount()) != in.size()) return Refuse(fileName, "unreadable");
    }

    // The version is tested before the header length, so a file of another version gets the
    // message even if its header is shorter. With fewer than 4 bytes there is no version to read,
    // and the length check refuses the file.
    if (in.size() >= 4 && GetInt(in, 0) != expectedVersion) {
        InfoBox("リプレイデータ バージョン不一致");
        return false;
    }
    if (in.size() < static_cast<std::size_t>(HeaderSize)) return Refuse(fileName, "shorter than its header");

    const std::int32_t fileScene = GetInt(in, 88);
    if (!IsReplayableScene(fileScene)) return Refuse(fileName, "not a course or chapter");
    ButtonConfig fileButtons{};
    for (int i = 0; i < 12; ++i) {
        const std::int32_t b = GetInt(in, 126 + 4 * static_cast<std::size_t>(i));
        if (b < 0 || b > 15) return Refuse(fileName, "button number outside 0..15");
        *ButtonSlot(fileButtons, i) = b;
    }
    const std::int32_t count = GetInt(in, 179);
    // Whole frames only: 50 bytes after the header make 50 / 24 = 2, so a count of 3 is refused,
    // while a count of 2 leaves the rest unread. The header length check above keeps the
    // subtraction from wrapping.
    const std::size_t present = (in.size() - HeaderSize) / FrameSize;
    if (count < 0 || static_cast<std::size_t>(count) > present) return Refuse(fileName, "frame count beyond the data");

    std::vector<tkeystroke> frames(static_cast<std::size_t>(count));
    std::size_t at = HeaderSize;
    for (tkeystroke& f : frames) {
        f.X = GetInt(in, at);
        f.Y = GetInt(in, at + 4);
        if (f.X < -1 || f.X > 1 || f.Y < -1 || f.Y > 1) return Refuse(fileName, "stick value outside -1..1");
        std::memcpy(f.ButtonStates.data(), &in[at + 8], 16);
        at += FrameSize;
    }

    // Accepted: the out values and the frames change together.
    scoreName = FromFileText(Trim(std::string(reinterpret_cast<const char*>(&in[68]), kNameBytes)));
    gameSeed = GetInt(in, 84);
    scene = fileScene;
    const std::int32_t fileLevel = GetInt(in, 96);
    // A level other than 0 or 1 is read as 0 instead of refusing the file.
    level = fileLevel == 0 || fileLevel == 1 ? fileLevel : 0;
    bladeOnly = in[124] ? 1 : 0;
    buttons = fileButtons;
    neutralCheck = GetInt(in, 174) == 1 ? 1 : 0;
    assistMode = in[178] ? 1 : 0;
    // Cursor is not touched here; playback from the first frame needs Rewind.
    Frames = std::move(frames);
    return true;
}

// Level 1 and scene 4 give replay14.dat; level 0 and scene -1 give replay0-1.dat.
std::string ReplayFileName(std::int32_t level, std::int32_t scene) {
    return ExeFolder() + "replay" + std::to_string(level) + std::to_string(scene) + ".dat";
}
