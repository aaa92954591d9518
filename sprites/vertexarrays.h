// Vertex arrays that the start-up builds once and the game objects share.
#pragma once
#include "platform/d3dtypes.h"

#include <array>

// The small homing enemy's box: BuildBoxVertices with the half sizes 1/6 and 0.05.
inline std::array<D3DVERTEX, 24> ZabVertices{};
