// The bit pattern of a single for float-valued render states, and copying a resource into a stream.
#pragma once
#include "platform/win32/streams.h"

#include <cstdint>
#include <string>

std::uint32_t SingleBits(float value);
// Writes resource "#id" of the type at the stream's start (the stream is not truncated);
// a missing resource leaves the stream as it was.
void LoadResourceToStream(platform::TStream& stream, std::int32_t id, const std::string& typeName);
