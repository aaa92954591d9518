// The resource registry: (type, "#id") -> bytes embedded in the executable.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Registers bytes that live for the whole run (embedded data, or test data kept alive).
void RegisterResource(std::string_view type, std::string_view name, const void* data, std::size_t size);

// Removes an entry; true when there was one.
bool UnregisterResource(std::string_view type, std::string_view name);

// The bytes of a resource, or an empty span with found=false when it is missing.
struct ResourceData {
    bool found = false;
    std::span<const std::uint8_t> bytes;
};
// Type and name compare without regard to ASCII case, as Windows resources do.
ResourceData FindResource(std::string_view type, std::string_view name);

// "#" followed by the decimal id.
std::string ResourceName(int id);

} // namespace platform
