// The glyph procedure cache and the drawing of one Chinese character.
#pragma once

#include <cstdint>

// Empties the record of glyph procedures written so far.
void ttf_start();
// Releases every font that was asked for and the procedure record.
void ttf_finish();

// True when the document already defines the procedure; when false, the
// record has been added and the caller must define it or take it back.
bool glyph_defined(int16_t font, uint8_t lead, uint8_t trail);
void ttf_make_undefined(int16_t font, uint8_t lead, uint8_t trail);

// Reads the character's outline from the font; false when the font has no
// drawable glyph for the code.
bool glyph_load(int16_t font, uint8_t lead, uint8_t trail);
void glyph_release();

// The cell transform, the procedure definition and call, the fill.
void glyph_begin();
void glyph_define(int16_t font, uint8_t lead, uint8_t trail);
void glyph_draw(int16_t font, uint8_t lead, uint8_t trail);
void glyph_end();
