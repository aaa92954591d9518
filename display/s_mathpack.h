// The math pack: its own 4096-step sine tables and a few 3-vector routines.
#pragma once
#include "display/geometry.h"

#include <cstdint>

// A copy of SinTable4096 / CosTable4096, filled by this unit at start.
extern const float (&MathSinTable)[4096];
extern const float (&MathCosTable)[4096];

TVec3 Vector3(float x, float y, float z);
// Turns about Z the opposite way to RotateVector4096.
TVec3 RotateZ4096(TVec3 v, std::int16_t angle);
// Each square rounded to single before the sum.
float Vector3Length(TVec3 v);
// (0, 0, 0) for a vector of length 0.
TVec3 SetVector3Length(TVec3 v, float length);
