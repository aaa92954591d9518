// Direct3D's plain records: vectors, vertices and the 4x4 matrix.
// Field names and layouts are Direct3D's; the renderer reads these bytes as they stand.
#pragma once
#include <cstddef>
#include <cstdint>

// 32-bit colour, A R G B from the high byte down.
using D3DCOLOR = std::uint32_t;

struct D3DVECTOR {
    float x, y, z;
};

// Untransformed vertex: position, normal, one texture pair.
struct D3DVERTEX {
    float x, y, z;
    float nx, ny, nz;
    float tu, tv;
};

// Transformed, lit vertex: screen position, reciprocal w, colours, one texture pair.
struct D3DTLVERTEX {
    float sx, sy, sz, rhw;
    D3DCOLOR color;
    D3DCOLOR specular;
    float tu, tv;
};

// Row-vector convention: v' = v * M, translation in the fourth row.
struct D3DMATRIX {
    float _11, _12, _13, _14;
    float _21, _22, _23, _24;
    float _31, _32, _33, _34;
    float _41, _42, _43, _44;
};

// Flexible vertex format bits.
constexpr std::uint32_t D3DFVF_XYZ = 0x002;
constexpr std::uint32_t D3DFVF_XYZRHW = 0x004;
constexpr std::uint32_t D3DFVF_NORMAL = 0x010;
constexpr std::uint32_t D3DFVF_DIFFUSE = 0x040;
constexpr std::uint32_t D3DFVF_SPECULAR = 0x080;
constexpr std::uint32_t D3DFVF_TEX1 = 0x100;
constexpr std::uint32_t D3DFVF_VERTEX = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
constexpr std::uint32_t D3DFVF_TLVERTEX = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

static_assert(D3DFVF_VERTEX == 0x112);
static_assert(D3DFVF_TLVERTEX == 0x1C4);

static_assert(sizeof(D3DVECTOR) == 12);
static_assert(sizeof(D3DVERTEX) == 32);
static_assert(offsetof(D3DVERTEX, x) == 0 && offsetof(D3DVERTEX, nx) == 12 && offsetof(D3DVERTEX, tu) == 24 &&
              offsetof(D3DVERTEX, tv) == 28);
static_assert(sizeof(D3DTLVERTEX) == 32);
static_assert(offsetof(D3DTLVERTEX, sx) == 0 && offsetof(D3DTLVERTEX, rhw) == 12 &&
              offsetof(D3DTLVERTEX, color) == 16 && offsetof(D3DTLVERTEX, specular) == 20 &&
              offsetof(D3DTLVERTEX, tu) == 24 && offsetof(D3DTLVERTEX, tv) == 28);
static_assert(sizeof(D3DMATRIX) == 64);
static_assert(offsetof(D3DMATRIX, _14) == 12 && offsetof(D3DMATRIX, _21) == 16 && offsetof(D3DMATRIX, _41) == 48 &&
              offsetof(D3DMATRIX, _44) == 60);
