// The resource manifest: one line per resource, fields separated by '|'.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace resgen {

struct Entry {
    std::string type; // SPRITE, SE, BGM, MODEL
    int id = 0;
    std::string size; // WxH for pictures, "mono"/"stereo" for sounds
    int width = 0, height = 0;
    std::string corner;      // TL or BR for pictures
    std::uint32_t key = 0;   // key colour for pictures
    std::string load;        // load mode or sound key
    std::string shows;
    std::string why;
    int line = 0;
};

// Reads and checks the manifest; throws with the line number on a malformed line.
std::vector<Entry> ReadManifest(const std::string& path);

// out/<type>/<id>.<png|ogg|sx>
std::string OutputName(const Entry& e);

} // namespace resgen
