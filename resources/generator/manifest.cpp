/*
 * Reads the resource list, a text file with one entry per line and fields parted by bars, and
 * names the output file for an entry. ReadManifest trims and splits each line, checks it by type
 * and stops with an exception at the first bad one, so callers get a fully checked list or none.
 * OutputName relies on those checks for its type and for names that do not clash.
 */
#include "manifest.h"

#include <fstream>
#include <set>
#include <stdexcept>

namespace resgen {
namespace {
std::string Trim(const std::string& s) {
    // Dropping the carriage return lets files with Windows line ends read the same.
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Keeps empty fields, so "a||b" gives three, and a line always gives one field more than it has
// bars.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const auto bar = line.find('|', start);
        out.push_back(Trim(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return out;
}
} // namespace

std::vector<Entry> ReadManifest(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<Entry> entries;
    std::set<std::pair<std::string, int>> seen;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        const auto f = Split(t);
        auto fail = [&](const std::string& why) {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": " + why);
        };
        // The count is exact, so a bar inside the closing text fields is refused too.
        if (f.size() != 8) fail("expected 8 fields");
        Entry e;
        e.line = number;
        e.type = f[0];
        e.id = std::stoi(f[1]);
        e.size = f[2];
        e.corner = f[3];
        e.load = f[5];
        e.shows = f[6];
        e.why = f[7];
        if (e.type == "SPRITE") {
            const auto x = e.size.find('x');
            if (x == std::string::npos) fail("size must be WxH");
            // "64x32" gives a width of 64 and a height of 32.
            e.width = std::stoi(e.size.substr(0, x));
            e.height = std::stoi(e.size.substr(x + 1));
            if (e.width <= 0 || e.height <= 0 || e.width > 1024 || e.height > 1024) fail("bad size");
            if (e.corner != "TL" && e.corner != "BR") fail("key corner must be TL or BR");
            // Read as hexadecimal, and only for SPRITE; other types leave this field unread.
            e.key = static_cast<std::uint32_t>(std::stoul(f[4], nullptr, 16));
            static const std::set<std::string> modes = {"plain", "surface", "padleft", "padcentred", "bright"};
            if (!modes.count(e.load)) fail("unknown load mode " + e.load);
            if ((e.load == "padleft" || e.load == "padcentred") && e.width != 8 && e.width != 16 && e.width != 32)
                fail("padded pictures are 8, 16 or 32 wide");
        } else if (e.type == "SE" || e.type == "BGM") {
            if (e.size != "mono" && e.size != "stereo") fail("sound size must be mono or stereo");
        } else if (e.type != "MODEL") {
            fail("unknown type " + e.type);
        }
        // An id may recur under another type. Within one type it must be unique, or two entries
        // would write the same file.
        if (!seen.insert({e.type, e.id}).second) fail("duplicate id");
        entries.push_back(e);
    }
    return entries;
}

std::string OutputName(const Entry& e) {
    // SE and BGM share the last case. A SPRITE with id 12 becomes "SPRITE/12.png".
    const char* ext = e.type == "SPRITE" ? ".png" : e.type == "MODEL" ? ".sx" : ".ogg";
    return e.type + "/" + std::to_string(e.id) + ext;
}

} // namespace resgen
