// Builds the resource set from the manifest:
//   valmorine_resgen --manifest FILE --out DIR [--fonts DIR] [--jobs N]
#include "generator.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace resgen;

namespace {
// Writes beside the target and then renames, so the final name does not show a half-written file.
// The inner block closes the stream, flushing its buffer, before the rename. Throws if the
// temporary file cannot be opened or written.
void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    const fs::path tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, path);
}
} // namespace

// Returns 0 on success, 1 if reading, making or writing anything failed, and 2 if the manifest or
// output folder is not given.
int main(int argc, char** argv) {
    std::string manifest, out, fonts;
    unsigned jobs = std::thread::hardware_concurrency();
    // Options come in pairs of name and value. A last name without a value and unknown pairs are
    // passed over.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--manifest") manifest = argv[i + 1];
        else if (a == "--out") out = argv[i + 1];
        else if (a == "--fonts") fonts = argv[i + 1];
        else if (a == "--jobs") jobs = static_cast<unsigned>(std::stoul(argv[i + 1]));
    }
    if (manifest.empty() || out.empty()) {
        std::fprintf(stderr, "usage: %s --manifest FILE --out DIR [--fonts DIR] [--jobs N]\n", argv[0]);
        return 2;
    }
    // Must come before the threads start, as they read the folder without a lock.
    if (!fonts.empty()) SetFontFolder(fonts);
    // hardware_concurrency may return 0 when the number is unknown, and with no threads nothing
    // would be made.
    if (jobs == 0) jobs = 1;
    const auto started = std::chrono::steady_clock::now();
    try {
        const std::vector<Entry> entries = ReadManifest(manifest);
        // The slow ones (music) first, so the threads finish together.
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].type == "BGM") order.push_back(i);
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].type != "BGM") order.push_back(i);

        // Sized up front, so each thread writes its own element and the vector never moves under
        // the others.
        std::vector<std::vector<std::uint8_t>> pixels(entries.size());
        std::atomic<std::size_t> next{0};
        std::mutex errorLock;
        std::string error;
        auto work = [&] {
            // The atomic increment hands out each position once. A thread stops when its number is
            // past the end.
            for (std::size_t k; (k = next++) < order.size();) {
                const Entry& e = entries[order[k]];
                try {
                    std::vector<std::uint8_t> bytes;
                    if (e.type == "SPRITE") {
                        pixels[order[k]] = FinishPicture(e, PaintPicture(e));
                        bytes = EncodePng(e.width, e.height, pixels[order[k]]);
                    } else if (e.type == "MODEL") {
                        bytes = MakeModel(e);
                    } else {
                        bytes = MakeSound(e);
                    }
                    WriteFile(fs::path(out) / OutputName(e), bytes);
                } catch (const std::exception& ex) {
                    // A failed entry is noted and the thread goes on to the next, so one run
                    // reports all of them. An exception leaving the thread function would end the
                    // program.
                    std::lock_guard guard(errorLock);
                    error += e.type + " #" + std::to_string(e.id) + ": " + ex.what() + "\n";
                }
            }
        };
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < jobs; ++t) threads.emplace_back(work);
        // After the joins, error and pixels can be read without the lock.
        for (auto& t : threads) t.join();
        if (!error.empty()) {
            std::fputs(error.c_str(), stderr);
            return 1;
        }
        std::vector<Entry> sprites;
        std::vector<std::vector<std::uint8_t>> sheetPixels;
        // Goes in manifest order, not work order, and fills both lists together so that their
        // indexes match.
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].type == "SPRITE") {
                sprites.push_back(entries[i]);
                sheetPixels.push_back(pixels[i]);
            }
        WriteFile(fs::path(out) / "contact_sheet.png", ContactSheet(sprites, sheetPixels));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("resource set: %zu resources in %.1f s on %u threads\n", entries.size(), seconds, jobs);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s\n", ex.what());
        return 1;
    }
    return 0;
}
