// A fresh scratch folder per test, and small file helpers.
#pragma once
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// mkdtemp overwrites the X's in place and so needs a writable array. The returned path ends in a
// slash, so callers append names directly.
inline std::string ScratchFolder() {
    char tmpl[] = "/tmp/valmorine_support_XXXXXX";
    const char* dir = mkdtemp(tmpl);
    return dir ? std::string(dir) + "/" : std::string("/tmp/");
}

// Binary mode keeps line ends as given; the temporary stream closes within this statement, so the
// file can be read straight away.
inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
