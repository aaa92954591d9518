// What a draw hands the renderer: its vertices as the shader takes them, its draw records, and the
// state every draw of one batch shares.
#pragma once
#include "platform/graphics/pixelformat.h"

#include <cstdint>

namespace platform {

// One vertex as the shader takes it.
struct GpuVertex {
    float x, y, z, w;    // pre-transformed: screen x, y, z and rhw; untransformed: position; blit: pixel x, y
    float nx, ny, nz;
    std::uint32_t diffuse; // 0xAARRGGBB
    float u, v;          // blit: source texel coordinates
    std::uint32_t record;  // untransformed: index of the draw record
};

enum : std::uint32_t { kModePretransformed = 0, kModeUntransformed = 1, kModeBlit = 2 };
enum : std::uint32_t { kTriangles = 0, kLines = 1, kPoints = 2 };

// Floats per draw record: world-view rows (4), normal rows (3), diffuse, ambient, emissive, flags.
constexpr int kRecordFloats = 11 * 4;

// Everything a batch shares. Plain 32-bit fields only, compared bytewise.
struct DrawState {
    std::uint32_t mode, primitive;
    std::uint32_t blend, srcBlend, dstBlend;
    std::uint32_t zEnable, zWrite, zFunc;
    std::uint32_t cull, fill, flat;
    std::uint32_t fogOn, fogColour;
    float fogStart, fogEnd;
    std::uint32_t keyOn, keyR, keyG, keyB, keyShiftR, keyShiftG, keyShiftB;
    float keyColour[3]; // the key widened to 0..1, as its texels are uploaded
    std::uint32_t affine; // pre-transformed, every triangle with one rhw
    std::uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
    std::int32_t vpX, vpY, vpW, vpH;
    float minZ, maxZ;
    std::uint32_t lighting, lightOn;
    float lightDir[3], lightDiffuse[3], lightAmbient[3], ambient[3];
    float proj[16];
};
static_assert(sizeof(DrawState) % 4 == 0);

// The key fields of a state for a raw key in the given pixel format.
void SetKey(DrawState& state, PixelKind kind, std::uint32_t key);

} // namespace platform
