// Pieces of the replay tests: a scratch folder as the executable's folder, file bytes, and
// little-endian fields.
#pragma once
#include "platform/win32/files.h"
#include "shell/keystroke.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace replaykit {

using Bytes = std::vector<std::uint8_t>;

// The folder is made once per process, on the first call, because the static is initialised a
// single time. The process id in its name keeps test programs running side by side apart, and the
// closing slash lets callers append a bare file name.
inline std::string Scratch() {
    static const std::string folder = [] {
        auto dir = std::filesystem::temp_directory_path() / ("replay_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir.string() + "/";
    }();
    return folder;
}

// A path that can't be opened gives an empty vector rather than an error, so a caller can't tell a
// missing file from an empty one.
inline Bytes ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more never shifts
// into a sign bit: FE FF FF FF gives 0xFFFFFFFE, read as -2. All four bytes must lie inside the
// vector.
inline std::int32_t Int(const Bytes& b, std::size_t at) {
    return static_cast<std::int32_t>(std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 |
                                     std::uint32_t(b[at + 2]) << 16 | std::uint32_t(b[at + 3]) << 24);
}

// Overwrites four existing bytes and never grows the vector. Int at the same offset reads the
// value back.
inline void SetInt(Bytes& b, std::size_t at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(u >> (8 * i));
}

inline std::string Text(const Bytes& b, std::size_t at, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(&b[at]), size);
}

// A header with a distinct value in every field.
inline treplayheader SampleHeader() {
    treplayheader h;
    h.Version = 200;
    h.ExeDigest = "0123456789abcdef0123456789abcdef";
    h.ScoreName = "PILOT";
    h.GameSeed = 24;
    h.Scene = 8;
    h.Score = 1234567;
    h.Level = 1;
    h.Kills = 321;
    h.LaserKills = 45;
    h.ShotReloads = 6;
    h.RayReloads = 7;
    h.Purges = 3;
    h.PlayTime = 35400;
    h.BladeOnly = 1;
    h.Cleared = 0;
    h.Buttons = {0, 1, 2, 8, 9, 3, 4, 5, 6, 10, 11, 12};
    h.NeutralCheck = 1;
    h.AssistMode = 1;
    return h;
}

// A recorder with n frames whose values vary with the frame number.
inline tkeystrokes SampleFrames(int n) {
    tkeystrokes r;
    for (int i = 0; i < n; ++i) {
        std::array<bool, 16> b{};
        // Frame 0 holds buttons 0, 3, 6 up to 15, and frame 1 holds 2, 5, 8, 11 and 14.
        for (int k = 0; k < 16; ++k) b[static_cast<std::size_t>(k)] = (i + k) % 3 == 0;
        // The two directions run through all nine pairs of -1, 0 and 1 every nine frames; frame 5
        // gives 1 and 0.
        r.AddFrame(i % 3 - 1, (i / 3) % 3 - 1, b);
    }
    return r;
}

} // namespace replaykit
