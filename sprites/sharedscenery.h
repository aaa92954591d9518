// Start-up data the scenery draws with: the model slot of the background ball and the shared
// vertex arrays, filled once the display and the models are in place.
#pragma once
#include "platform/d3dtypes.h"

#include <array>
#include <cstdint>

// Model slot of MODEL #102; -1 until loaded.
inline std::int32_t Model102 = -1;

// A quad of half size 0.025 facing -z.
inline std::array<D3DVERTEX, 4> QuadVertices{};
// The four side faces of a box of half size 8, four vertices each.
inline std::array<D3DVERTEX, 16> Cube8Vertices{};
// Vertices 4 to 15 of Cube8Vertices.
inline std::array<D3DVERTEX, 12> Cube8SideVertices{};
