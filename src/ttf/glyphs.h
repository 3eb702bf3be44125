// The glyph procedure cache and the drawing of one Chinese character.
#pragma once

#include <cstddef>
#include <cstdint>

// Empties the record of glyph procedures written so far.
void ttf_start();
// Releases every font that was asked for and the procedure record.
void ttf_finish();

// True when the document already defines the procedure; when false, the
// record has been added and the caller must define it or take it back.
bool glyph_defined(int16_t font, uint8_t lead, uint8_t trail);
void ttf_make_undefined(int16_t font, uint8_t lead, uint8_t trail);

// Reads the character's outline from the font and builds its path; false
// when the font has no drawable glyph for the code (none in the map, an
// empty or damaged glyph, or a path too large for one user path). Nothing
// has been written either way.
bool glyph_load(int16_t font, uint8_t lead, uint8_t trail);
void glyph_release();

// The cell transform, the procedure definition and call, the fill.
void glyph_begin();
void glyph_define(int16_t font, uint8_t lead, uint8_t trail);
void glyph_draw(int16_t font, uint8_t lead, uint8_t trail);
void glyph_end();

// The registry's shape, for tests: 1023 chains; the chain of a code is
// ((font * lead * trail) mod 65536) mod 1023.
constexpr uint16_t kGlyphChains = 1023;
uint16_t glyph_chain(int16_t font, uint8_t lead, uint8_t trail);
size_t glyph_chain_length(uint16_t chain);
size_t glyph_record_count();
