/*
 * Reinterprets a single as its 32 bits without converting it, so 1.0 gives 0x3F800000, and copies
 * a resource into a stream through a memory stream laid over its bytes.
 */
#include "support/windowsex.h"

#include "platform/win32/resources.h"
#include "support/gm.h"

#include <bit>
#include <limits>

std::uint32_t SingleBits(float value) { return std::bit_cast<std::uint32_t>(value); }

void LoadResourceToStream(platform::TStream& stream, std::int32_t id, const std::string& typeName) {
    const platform::ResourceData res = platform::FindResource(typeName, platform::ResourceName(id));
    if (!res.found) return;
    // SetMemory is given a 32-bit size, so a larger resource leaves the stream untouched.
    if (res.bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return;
    tgmemorystream wrapper; // borrows the executable's memory; never released
    wrapper.SetMemory(static_cast<const void*>(res.bytes.data()), static_cast<std::int32_t>(res.bytes.size()));
    stream.SetPosition(0);
    if (!res.bytes.empty()) stream.CopyFrom(wrapper, static_cast<std::int64_t>(res.bytes.size()));
}
