// PLACEHOLDER so that the tree links while the glyph engine is being
// written: delete this file when the glyph_* functions are implemented.
#include "ttf/glyphs.h"

bool glyph_defined(int16_t, uint8_t, uint8_t) { return false; }
void ttf_make_undefined(int16_t, uint8_t, uint8_t) {}
bool glyph_load(int16_t, uint8_t, uint8_t) { return false; }
void glyph_release() {}
void glyph_begin() {}
void glyph_define(int16_t, uint8_t, uint8_t) {}
void glyph_draw(int16_t, uint8_t, uint8_t) {}
void glyph_end() {}
