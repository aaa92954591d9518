// The configuration tool's options: the input is its argument list (arguments end at each NUL),
// and the answer to the name question after the first empty argument. The settings it writes are
// read back by the game's store.
#include "support/profiler.h"
#include "tests/fuzz/fuzzkit.h"
#include "tools/config.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzkit::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzkit::Run([&] {
        std::error_code ignored;
        std::filesystem::remove(fuzzkit::Scratch() + "valmorine.ini", ignored); // each input starts afresh
        const std::string text(reinterpret_cast<const char*>(data), size);
        std::vector<std::string> args;
        std::string answer;
        std::size_t at = 0;
        while (at <= text.size()) {
            const std::size_t end = std::min(text.find('\0', at), text.size());
            std::string arg = text.substr(at, end - at);
            at = end + 1;
            if (arg.empty()) {
                answer = at <= text.size() ? text.substr(at) : std::string();
                break;
            }
            args.push_back(std::move(arg));
        }
        std::istringstream in(answer);
        std::ostringstream out, err;
        RunConfig(args, in, out, err);
        tprofiler settings(fuzzkit::Scratch() + "valmorine.ini");
        (void)settings.ReadInteger("snapshotcounter", 0);
        (void)settings.ReadString("name", "");
    });
}
