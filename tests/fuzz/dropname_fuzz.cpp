// Dropped names: the input's first byte says which files exist (the name as given, the name with
// '\' read as a folder separator, both or none), then the name up to a NUL, then the file's bytes.
// Whatever the name, the file that is checked is the file that is read.
#include "shell/keystroke.h"
#include "shell/mainformstate.h"
#include "shell/replay.h"
#include "tests/fuzz/fuzzkit.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A name inside the scratch folder: no '/', no empty name, no "." or "..".
std::string Inside(std::string name) {
    for (char& c : name)
        if (c == '/') c = '_';
    if (name.empty() || name == "." || name == "..") name = "x" + name;
    return name;
}

// True when the name, with '\' read as '/', stays inside its folder.
bool StaysInside(const std::string& mapped) {
    for (const auto& part : std::filesystem::path(mapped))
        if (part == "..") return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzkit::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzkit::Run([&] {
        const std::string folder = fuzzkit::Scratch() + "drop/";
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::create_directories(folder);

        fuzzkit::tcursor in({data, size});
        const std::uint8_t which = in.Byte();
        const fuzzkit::Bytes rest = in.Rest();
        std::size_t nul = 0;
        while (nul < rest.size() && rest[nul] != 0) ++nul;
        const std::string name = Inside(std::string(reinterpret_cast<const char*>(rest.data()), nul));
        const fuzzkit::Bytes content = rest.subspan(nul < rest.size() ? nul + 1 : nul);

        const std::string raw = folder + name;
        const std::string mapped = platform::MapPath(raw);
        if (which & 1) fuzzkit::WriteFile(raw, content);
        if ((which & 2) && mapped != raw && mapped.back() != '/' && StaysInside(platform::MapPath(name))) {
            std::filesystem::create_directories(std::filesystem::path(mapped).parent_path(), ignored);
            if (!ignored) fuzzkit::WriteFile(mapped, content);
        }

        Tmainformstate form;
        tkeystrokes recorder;
        form.Recorder = &recorder;
        form.Scene = 2;
        Level = 0;
        std::vector<std::string> files{raw};
        if (which & 4) files.push_back(folder + "second.dat");
        // Only the file under the name as given can be played.
        if (DropFiles(form, files) && !(which & 1)) std::abort();
    });
}
