// The input recorder: one record per frame of the stick signs and virtual buttons 0 to 15, and the
// replay files built from it.
#pragma once
#include "shell/mainformstate.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One frame of input.
class tkeystroke {
public:
    std::int32_t X = 0; // -1 left, 0, 1 right
    std::int32_t Y = 0; // -1 up, 0, 1 down
    std::array<std::uint8_t, 16> ButtonStates{}; // state of virtual button i at index i
};

// The values a replay file's header holds besides its digests.
struct treplayheader {
    std::int32_t Version = 0;
    std::string ExeDigest; // 32 lowercase hexadecimal characters
    std::string ScoreName;
    std::int32_t GameSeed = 0;
    std::int32_t Scene = 0;
    std::int32_t Score = 0;
    std::int32_t Level = 0;
    std::int32_t Kills = 0;
    std::int32_t LaserKills = 0;
    std::int32_t ShotReloads = 0;
    std::int32_t RayReloads = 0;
    std::int32_t Purges = 0;
    std::int32_t PlayTime = 0; // 1/59 s
    std::uint8_t BladeOnly = 0;
    std::uint8_t Cleared = 0;
    ButtonConfig Buttons{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::uint8_t NeutralCheck = 0;
    std::uint8_t AssistMode = 0;
};

class tkeystrokes {
public:
    static constexpr std::int32_t HeaderSize = 183;
    static constexpr std::int32_t FrameSize = 24;
    static constexpr std::int32_t ReplayVersion = 200;

    tkeystrokes() = default;

    // Appends a frame with these values.
    void AddFrame(std::int32_t x, std::int32_t y, const std::array<bool, 16>& buttons);
    void Add(const tkeystroke& frame);
    // The frame at the cursor, which then moves on; past the last frame the blank frame, and the
    // cursor stays.
    const tkeystroke& Next();
    void Rewind() { Cursor = 0; }
    std::int32_t Count() const { return static_cast<std::int32_t>(Frames.size()); }
    void Clear();

    // The file's bytes: the header, then every frame.
    std::vector<std::uint8_t> Serialize(const treplayheader& header) const;
    // The whole file. Written to a temporary file that replaces
    // fileName; false when it cannot be written (fileName is then left as it was).
    bool SaveToFile(const std::string& fileName, const treplayheader& header) const;
    // Reads a replay. On success the out values and the frames are replaced and the result is true;
    // otherwise nothing changes. A version other than expectedVersion shows a message.
    bool LoadFromFile(std::int32_t expectedVersion, const std::string& fileName, std::string& scoreName,
                      std::int32_t& gameSeed, std::int32_t& scene, std::int32_t& level, ButtonConfig& buttons,
                      std::uint8_t& assistMode, std::uint8_t& neutralCheck, std::uint8_t& bladeOnly);

    // The most frames a file may hold (the reader's size cap).
    static std::int32_t MaxFrames();

    std::vector<tkeystroke> Frames;
    tkeystroke BlankFrame;
    std::int32_t Cursor = 0;
};

// The text whose MD5 digest the header keeps: score, kills, the score name in the file's code page,
// laser kills, play time and the blade-only, cleared and assist flags, joined.
std::string ReplayResultText(const treplayheader& header);

// "replay" + level + scene + ".dat" in the executable's folder.
std::string ReplayFileName(std::int32_t level, std::int32_t scene);
