// Start-up data the scenery draws with: the model slots and the shared vertex arrays, filled once
// the display and the models are in place.
#pragma once
#include "platform/graphics/d3dtypes.h"

#include <array>
#include <cstdint>

// Model slots of MODEL #101 (the boss), #102 (the background ball), #103 and #104 (the slot
// backgrounds); -1 until loaded.
inline std::int32_t Model101 = -1;
inline std::int32_t Model102 = -1;
inline std::int32_t Model103 = -1;
inline std::int32_t Model104 = -1;

// The 24 vertices of the small enemies' box.
inline std::array<D3DVERTEX, 24> ZabVertices{};
// A quad of half size 0.025 facing -z.
inline std::array<D3DVERTEX, 4> QuadVertices{};
// The four side faces of a box of half size 8, four vertices each.
inline std::array<D3DVERTEX, 16> Cube8Vertices{};
// The same faces at half size 16.
inline std::array<D3DVERTEX, 16> Cube16Vertices{};
// Vertices 4 to 15 of Cube8Vertices.
inline std::array<D3DVERTEX, 12> Cube8SideVertices{};
