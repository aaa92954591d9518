// Shared pieces of the display component's tests: a scratch executable folder, the log's lines,
// a form with its component, and BMP images built in memory.
#pragma once
#include "display/lumex.h"
#include "platform/win32/files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace lumexkit {

// A folder of this test process, removed when the process ends.
inline std::string ScratchFolder() {
    struct Folder {
        std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("lumex_test_" + std::to_string(static_cast<long>(::getpid())));
        long pid = static_cast<long>(::getpid());
        Folder() { std::filesystem::create_directories(dir); }
        ~Folder() {
            std::error_code ignored;
            if (static_cast<long>(::getpid()) == pid) std::filesystem::remove_all(dir, ignored); // not a forked child
        }
    };
    static const Folder folder;
    return folder.dir.string() + "/";
}

// Log switches on (halt off) for the test's life; the previous ones come back afterwards.
class LogScope {
public:
    explicit LogScope(bool detailed = true, bool halt = false) {
        tcomponentlog& log = LumexLog();
        halt_ = log.Halt;
        log_ = log.Log;
        detailed_ = log.Detailed;
        log.Halt = halt;
        log.Log = true;
        log.Detailed = detailed;
        start_ = log.Counter();
    }
    ~LogScope() {
        tcomponentlog& log = LumexLog();
        log.Halt = halt_;
        log.Log = log_;
        log.Detailed = detailed_;
    }
    // The messages written since the scope began, without their "debug#nnnnn ... " heads.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        std::ifstream file(platform::ExeFolder() + "lumex.debug", std::ios::binary);
        std::string line;
        while (std::getline(file, line)) {
            int number = 0;
            char rest = 0;
            if (std::sscanf(line.c_str(), "debug#%5d ...%c", &number, &rest) != 2) continue;
            if (number <= start_) continue;
            out.push_back(line.substr(line.find(" ... ") + 5));
        }
        return out;
    }
    bool Has(const std::string& text) const {
        for (const std::string& l : Lines())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string& l : Lines())
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }
    void Restart() { start_ = LumexLog().Counter(); }

private:
    bool halt_, log_, detailed_;
    int start_;
};

// A form with a display component on it; the component goes before the form.
class LumexFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetExeFolder(ScratchFolder());
        platform::Application().Initialize();
        form = std::make_unique<platform::TForm>();
        form->SetClientSize(640, 480);
    }
    void TearDown() override {
        if (lumex) { // the handlers may hold the test's locals
            lumex->OnInit = nullptr;
            lumex->OnRestore = lumex->OnChangeDisplayMode = lumex->OnCleanUp = nullptr;
            lumex->OnEnterMenuLoop = lumex->OnExitMenuLoop = lumex->OnDestroy = nullptr;
        }
        lumex.reset();
        form.reset();
        platform::SetExeFolder("");
    }
    // Makes the component as the game's form sets it: 3D, a Z buffer, halting left to the scope.
    template <class T = TLumex>
    T* Make(bool use3D = true) {
        auto made = std::make_unique<T>(form.get());
        T* raw = made.get();
        raw->Use3D = use3D;
        raw->SetAutoDisplayModeInitialize(false);
        raw->VsyncAtWindowed = false;
        // Loaded applies the option: keep the switches the test's log scope has set.
        const tcomponentlog& log = LumexLog();
        raw->SetDebugOption((log.Halt ? lxoHaltOnError : 0u) | (log.Log ? lxoDebugMessage : 0u) |
                            (log.Detailed ? lxoDetailedLog : 0u));
        lumex = std::move(made);
        return raw;
    }
    // Runs the form's creation: Loaded of the component, then the creation hook.
    void Create() { form->DoCreate(); }
    std::unique_ptr<platform::TForm> form;
    std::unique_ptr<TLumex> lumex;
};

// ---- BMP images in memory ----

inline void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline std::uint16_t Get16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// A BMP of the given depth; pixel(x, row) gives the file's raw pixel bytes (row 0 = the file's first
// row, the bottom of the picture). The colour table, when asked for, holds `table` entries.
template <class Pixel>
std::vector<std::uint8_t> MakeBMP(int width, int height, int bits, Pixel pixel, int tableEntries = 0,
                                  const std::vector<std::uint8_t>& table = {}) {
    const int bytes = bits / 8;
    const int rows = height < 0 ? -height : height;
    const std::size_t rowSize = (static_cast<std::size_t>(width) * bytes + 3) & ~std::size_t(3);
    const std::size_t offset = 54 + static_cast<std::size_t>(tableEntries) * 4;
    std::vector<std::uint8_t> b(offset + rowSize * static_cast<std::size_t>(rows), 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, 10, static_cast<std::uint32_t>(offset));
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<std::uint32_t>(width));
    Put32(b, 22, static_cast<std::uint32_t>(height));
    Put16(b, 26, 1);
    Put16(b, 28, static_cast<std::uint32_t>(bits));
    for (std::size_t i = 0; i < table.size() && 54 + i < offset; ++i) b[54 + i] = table[i];
    for (int r = 0; r < rows; ++r)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = pixel(x, r);
            for (int k = 0; k < bytes; ++k)
                b[offset + static_cast<std::size_t>(r) * rowSize + static_cast<std::size_t>(x * bytes + k)] =
                    static_cast<std::uint8_t>(v >> (8 * k));
        }
    return b;
}

inline std::istringstream AsStream(const std::vector<std::uint8_t>& bytes) {
    return std::istringstream(std::string(bytes.begin(), bytes.end()), std::ios::binary);
}

inline std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace lumexkit
