// The settings file: its lines as the string list reads them, every key the game and the tool read,
// a write, the save, and a reload that must give the written value back.
#include "support/profiler.h"
#include "support/stringlistex.h"
#include "tests/fuzz/fuzzkit.h"

#include <cstdlib>
#include <string>

namespace {

const char* const kKeys[] = {"windowmode", "bitdepth", "snapshotcounter", "iswireframe", "credit", "start",
                             "shot", "ray", "blade", "leftroll", "rightroll", "reload", "dash", "shotray",
                             "bladeshot", "bladeray", "seed", "neutralcheck", "level", "name", ""};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzkit::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzkit::Run([&] {
        const std::string file = fuzzkit::Scratch() + "valmorine.ini";
        fuzzkit::WriteFile(file, {data, size});
        const std::string text(reinterpret_cast<const char*>(data), size);
        {
            tstringlistex list;
            list.SetText(text);
            tstringlistex again;
            again.SetCommaText(list.GetCommaText());
            again.SetText(again.GetText());
            (void)again.IndexOf("seed,24");
        }
        // The value written is the input's first line (when it is one a setting can hold).
        const std::string value = text.substr(0, text.find_first_of(std::string("\r\n\0", 3)));
        {
            tprofiler settings(file);
            for (const char* key : kKeys) {
                (void)settings.ReadString(key, "-");
                (void)settings.ReadInteger(key, 7);
                (void)settings.ReadBool(key, true);
            }
            settings.WriteInteger("snapshotcounter", settings.ReadInteger("snapshotcounter", 0));
            settings.WriteString("name", value);
        }
        tprofiler reloaded(file);
        if (reloaded.ReadString("name", "(missing)") != value) std::abort();
        (void)reloaded.ReadInteger("snapshotcounter", 0);
    });
}
