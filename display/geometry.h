// Float records, Direct3D vertex builders, the 2D angle system with its sine tables,
// vector length rules, 2D rotation and 3D pose matrices.
//
// Game movement runs through these routines and must repeat bit for bit: every
// expression is evaluated in extended precision (ext) and rounded to single only
// where it is stored into a float.
#pragma once
#include "platform/graphics/d3dtypes.h"

#include <cstddef>
#include <cstdint>
#include <span>

struct TFloatPoint {
    float X, Y;
};

// Field order X1, X2, Y1, Y2: not the order of the integer rectangle.
struct TFloatRect {
    float X1, X2, Y1, Y2;
};

// A rectangle in world units at depth Z.
struct TFloatRectZ {
    float X1, X2, Y1, Y2, Z;
};

// Channels 0..1, alpha first.
struct TFloatColor {
    float A, R, G, B;
};

struct TVec3 {
    float X, Y, Z;
};

struct TVec4 {
    float X, Y, Z, W;
};

// The integer rectangle of the hit test.
struct TRect {
    std::int32_t Left, Top, Right, Bottom;
};

static_assert(sizeof(TFloatPoint) == 8 && offsetof(TFloatPoint, Y) == 4);
static_assert(sizeof(TFloatRect) == 16 && offsetof(TFloatRect, X2) == 4 && offsetof(TFloatRect, Y1) == 8 &&
              offsetof(TFloatRect, Y2) == 12);
static_assert(sizeof(TFloatRectZ) == 20 && offsetof(TFloatRectZ, Z) == 16);
static_assert(sizeof(TFloatColor) == 16 && offsetof(TFloatColor, R) == 4 && offsetof(TFloatColor, B) == 12);
static_assert(sizeof(TVec3) == 12 && offsetof(TVec3, Z) == 8);
static_assert(sizeof(TVec4) == 16 && offsetof(TVec4, W) == 12);
static_assert(sizeof(TRect) == 16 && offsetof(TRect, Top) == 4 && offsetof(TRect, Right) == 8 &&
              offsetof(TRect, Bottom) == 12);

// Directions: step a of 1024 (or 4096) is (cos, sin) of a * 2pi / 1024; y grows downwards,
// so a growing angle turns clockwise on the screen. Lookups take the low 10 (12) bits.
extern const float (&SinTable1024)[1024];
extern const float (&CosTable1024)[1024];
extern const float (&SinTable4096)[4096];
extern const float (&CosTable4096)[4096];

inline constexpr TFloatPoint ZeroVector{0.0f, 0.0f};
inline constexpr TFloatPoint UpVector{0.0f, -1.0f}; // straight up on the screen

// Play-field offset in world units, added by EulerMatrixOffset; (0, 0) until start-up sets it.
extern TFloatPoint WorldOffset;

// Builders.
TFloatPoint FloatPoint(float x, float y);
TFloatPoint FloatVector(float x, float y);
TFloatRect FloatRect(float left, float top, float right, float bottom);
TFloatColor FloatColor(float a, float r, float g, float b);
TVec3 Vec3(float x, float y, float z);
TVec4 Vec4(float x, float y, float z, float w);
D3DVERTEX MakeVertex(float x, float y, float z, float nx, float ny, float nz, float tu, float tv);
D3DTLVERTEX MakeTLVertex(float sx, float sy, float sz, float rhw, D3DCOLOR color, D3DCOLOR specular, float tu,
                         float tv);

// True when the rectangles share some area; touching edges or corners do not overlap.
bool RectsOverlap(const TRect& a, const TRect& b);

TFloatPoint AddVectors(TFloatPoint a, TFloatPoint b);
float VectorLength(TFloatPoint v);
float Distance(TFloatPoint a, TFloatPoint b);
// (0, 0) for a vector of length 0.
TFloatPoint Normalize(TFloatPoint v);
// ZeroVector for a vector of length 0.
TFloatPoint ScaleToLength(TFloatPoint v, float length);
// A vector whose squared length is below 1e-5 becomes (length, 0).
TFloatPoint SetVectorLength(TFloatPoint v, float length);
TFloatPoint RotateVector1024(TFloatPoint v, std::int16_t angle);
TFloatPoint RotateVector4096(TFloatPoint v, std::int16_t angle);
// 0..1023 (0..4095); the zero vector gives 255 (1023).
std::int16_t VectorAngle1024(TFloatPoint v);
std::int16_t VectorAngle4096(TFloatPoint v);

// Pose: turned about Z, then X, then Y (radians), then moved to (x, y, z).
D3DMATRIX EulerMatrix(float ax, float ay, float az, float x, float y, float z);
// As EulerMatrix, with WorldOffset added to x and y.
D3DMATRIX EulerMatrixOffset(float ax, float ay, float az, float x, float y, float z);
// (X, Y, Z, 0) * m: the translation row contributes nothing.
TVec4 Vec3TimesMatrix(TVec3 v, const D3DMATRIX& m);
TVec4 Vec4TimesMatrix(TVec4 v, const D3DMATRIX& m);
// a * b, each element summed in extended precision and rounded once.
D3DMATRIX MatrixMultiply(const D3DMATRIX& a, const D3DMATRIX& b);

// Four vertices of r turned about its centre by m, in triangle-strip order; the normal
// is (0, 0, -2) turned by m (length 2).
void MakeQuadVertices(std::span<D3DVERTEX, 4> vertices, const TFloatRectZ& r, const D3DMATRIX& m);
// Screen quad, strip order, texture shifted by half a pixel of the drawn size. A zero
// width or height gives infinite texture coordinates.
void MakeQuadTL(std::span<D3DTLVERTEX, 4> vertices, const TFloatRect& r, D3DCOLOR color);
// Screen quad with the texture mirrored left to right.
void MakeMirroredQuadTL(std::span<D3DTLVERTEX, 4> vertices, const TFloatRect& r, D3DCOLOR color);
// Line strip around r; the fifth vertex closes one pixel above the first.
void MakeOutlineTL(std::span<D3DTLVERTEX, 5> vertices, const TFloatRect& r, D3DCOLOR color);
