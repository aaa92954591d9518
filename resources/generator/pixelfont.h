// Bitmap glyphs for the small HUD pictures.
#pragma once

namespace resgen {

// 7 rows of 5 columns ('#' set), or nullptr when the character has no glyph.
const char* const* Glyph5x7(char c);
// 7 rows of 4 columns for the digits 0-9.
const char* const* Digit4x7(char c);

} // namespace resgen
