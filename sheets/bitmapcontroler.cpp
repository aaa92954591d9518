#include "sheets/bitmapcontroler.h"

#include "support/numeric.h"

namespace {
float Single(ext x) { return static_cast<float>(x); }
} // namespace

float ScreenToWorldX(float x) { return Single(static_cast<ext>(x) / WorldMapWidth * 10 - 5); }
float ScreenToWorldY(float y) { return Single(5 - static_cast<ext>(y) / FieldHeight * 10); }
float ScreenToWorldWidth(float w) { return Single(static_cast<ext>(w) / WorldMapWidth * 10); }
float ScreenToWorldSize(float s) { return Single(static_cast<ext>(s) / FieldHeight * 10); }
float ScreenToWorldHeight(float h) { return Single(static_cast<ext>(h) / FieldHeight * 10); }
float ScreenToWorldXSquare(float x) { return Single(static_cast<ext>(x) / FieldWidth * 7.5L - 3.75L); }
float ScreenToWorldYSquare(float y) { return Single(5 - static_cast<ext>(y) / FieldHeight * 10); }
