// Shared pieces of the fuzz targets: a headless environment, a scratch folder as the executable's
// folder, halts turned into a caught error, and the run of one input.
#pragma once
#include "platform/win32/dialogs.h"
#include "platform/win32/files.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include <unistd.h>

namespace fuzzkit {

using Bytes = std::span<const std::uint8_t>;

// A folder of this process, the executable's folder for the code under test.
inline const std::string& Scratch() {
    static const std::string folder = [] {
        auto dir = std::filesystem::temp_directory_path() / ("valmorine_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir.string() + "/";
    }();
    return folder;
}

inline void RemoveScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(Scratch(), ignored);
}

// Offscreen video, dummy audio, no message boxes; a halt throws platform::EHalt.
inline void Setup() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("VALMORINE_HEADLESS", "1", 0);
    platform::SetHaltThrows(true);
    platform::SetExeFolder(Scratch());
    std::atexit(RemoveScratch);
}

inline void WriteFile(const std::string& path, Bytes bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs one input. A halt and an exception the code raises to its caller are outcomes the program
// knows; anything else (a sanitizer report, a crash, a hang) is a finding.
template <class F>
int Run(F&& body) {
    try {
        body();
    } catch (const platform::EHalt&) {
    } catch (const std::exception&) {
    }
    return 0;
}

// Reads the input a byte at a time; past the end it gives zeros.
class tcursor {
public:
    explicit tcursor(Bytes bytes) : bytes_(bytes) {}
    std::uint8_t Byte() { return pos_ < bytes_.size() ? bytes_[pos_++] : 0; }
    Bytes Rest() const { return bytes_.subspan(pos_ < bytes_.size() ? pos_ : bytes_.size()); }

private:
    Bytes bytes_;
    std::size_t pos_ = 0;
};

} // namespace fuzzkit
