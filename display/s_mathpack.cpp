/*
 * Fills the 4096-step sine and cosine tables at program start and offers small vector routines
 * over them. The routines calculate in ext and round through Single at fixed places, so moving a
 * rounding step can change the results.
 */
#include "display/s_mathpack.h"

#include "support/numeric.h"

#include <cmath>

namespace {

constexpr ext Pi = 3.14159265358979323846264338327950288L;

float mathSin[4096], mathCos[4096];


// Same rule and source (sinl, cosl) as the geometry unit's 4096-step tables.
[[gnu::constructor(101)]] void FillTables() {
    // Constructor priority 101 runs this before ordinary static initialisers, so those can read
    // the tables. Step 1024 is a quarter turn.
    for (int i = 0; i < 4096; ++i) {
        const ext angle = static_cast<ext>(i) / 2048 * Pi;
        mathSin[i] = Single(std::sin(angle));
        mathCos[i] = Single(std::cos(angle));
    }
}

} // namespace

const float (&MathSinTable)[4096] = mathSin;
const float (&MathCosTable)[4096] = mathCos;

TVec3 Vector3(float x, float y, float z) { return {x, y, z}; }

TVec3 RotateZ4096(TVec3 v, std::int16_t angle) {
    // The mask wraps negative angles too: -1 becomes 4095, one step short of a full turn.
    const ext c = MathCosTable[angle & 4095];
    const ext s = MathSinTable[angle & 4095];
    return {Single(v.X * c + v.Y * s), Single(-v.X * s + v.Y * c), v.Z};
}

float Vector3Length(TVec3 v) {
    const float xx = Single(static_cast<ext>(v.X) * v.X);
    const float yy = Single(static_cast<ext>(v.Y) * v.Y);
    const float zz = Single(static_cast<ext>(v.Z) * v.Z);
    return Single(std::sqrt(static_cast<ext>(xx) + yy + zz));
}

TVec3 SetVector3Length(TVec3 v, float length) {
    const float l = Vector3Length(v);
    if (l == 0) return {0.0f, 0.0f, 0.0f};
    return {Single(static_cast<ext>(v.X) * length / l), Single(static_cast<ext>(v.Y) * length / l),
            Single(static_cast<ext>(v.Z) * length / l)};
}
