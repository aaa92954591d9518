/*
 * Keeps one process-wide table from upper-cased (type, name) pairs to byte spans. Registering,
 * removing and finding lock the same mutex and fold their keys the same way, so an entry is met
 * whatever case the caller used. The spans only point at the registered bytes.
 */
#include "platform/win32/resources.h"

#include <cctype>
#include <map>
#include <mutex>

namespace platform {
namespace {
std::string Upper(std::string_view s) {
    std::string out(s);
    // toupper is undefined for negative values other than EOF, so each char goes through unsigned
    // char first.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

struct Registry {
    std::mutex lock;
    std::map<std::pair<std::string, std::string>, std::span<const std::uint8_t>> entries;
};

Registry& TheRegistry() {
    static Registry registry; // built on first use, so static registrars may run in any order
    return registry;
}
} // namespace

void RegisterResource(std::string_view type, std::string_view name, const void* data, std::size_t size) {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    // A second registration under the same key replaces the first; the bytes themselves are not
    // copied.
    r.entries[{Upper(type), Upper(name)}] = {static_cast<const std::uint8_t*>(data), size};
}

bool UnregisterResource(std::string_view type, std::string_view name) {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    return r.entries.erase({Upper(type), Upper(name)}) > 0;
}

ResourceData FindResource(std::string_view type, std::string_view name) {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    auto it = r.entries.find({Upper(type), Upper(name)});
    if (it == r.entries.end()) return {};
    return {true, it->second};
}

std::string ResourceName(int id) { return "#" + std::to_string(id); }

} // namespace platform
