// Sprite-sheet manager module: screen and play-field sizes, and the conversions from
// play-field pixels to world units.
#pragma once
#include <cstdint>

// Stored values; the main form's creation sets the sizes the game runs with
// (640, 480, 480, 360, 480, 180, 240). The drawing code always reads the current value.
inline std::int32_t ScreenWidth = 800;
inline std::int32_t ScreenHeight = 600;
inline std::int32_t WorldMapWidth = 600;
inline std::int32_t FieldWidth = 600;
inline std::int32_t FieldHeight = 480;
inline std::int32_t FieldCentreX = 300;
inline std::int32_t FieldCentreY = 240;

// Each is computed in extended precision and rounded once to single.
float ScreenToWorldX(float x);
float ScreenToWorldY(float y);
float ScreenToWorldWidth(float w);
float ScreenToWorldSize(float s);
float ScreenToWorldHeight(float h);
float ScreenToWorldXSquare(float x);
float ScreenToWorldYSquare(float y);
