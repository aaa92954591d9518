// The archive reader: the input is an archive; the first entry's ID is looked up (case changed), and
// a name that is not there.
#include "display/lxarc.h"
#include "platform/win32/streams.h"
#include "tests/fuzz/fuzzkit.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzkit::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string id = "e";
    if (size >= kLXAHeaderSize + kLXAEntrySize) {
        const char* name = reinterpret_cast<const char*>(data + kLXAHeaderSize + 12);
        id.assign(name, ::strnlen(name, kLXAIDSize));
        for (char& c : id)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    for (const std::string& wanted : {id, std::string("missing")}) {
        fuzzkit::Run([&] {
            platform::TMemoryStream archive;
            archive.WriteBuffer(data, std::int64_t(size));
            archive.SetPosition(0);
            const auto entry = ExtractEntry(archive, wanted);
            if (entry->Position() != 0) std::abort();
        });
    }
    return 0;
}
