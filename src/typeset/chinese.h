// Chinese cells: characters with a Big5 code (line symbols, the
// ideographic space, grid cells, glyphs) and the characters of Unicode
// that Big5 lacks.
#pragma once

#include <cstdint>
#include <functional>

#include "typeset/typesetter.h"

// Places one character of the text (a Big5 pair or a code point of
// U+0080 and above):
// - a character with a Big5 code takes a Chinese cell as its Big5 code
//   does: line symbols, the ideographic space and glyphs alike;
// - a zero-width character (combining marks, variation selectors, the
//   zero-width space and joiners, a byte-order mark) takes no cell;
// - the letters and signs of Latin-1 (U+00A0..U+00FF) take an English
//   cell, in the English font's Latin-1 encoding;
// - anything else takes a Chinese cell, drawn from the Chinese font.
// A character no font has a glyph for is left as an empty cell and counted
// for the missing-glyph report when `counted` (the replacement character
// of an invalid sequence is not: the invalid input is counted instead).
void place_character(Typesetter& t, const Character& c, bool counted = true);

// Draws c with draw(font) from each fallback font in turn (their notes
// reported), once the style's Chinese font has not drawn it; false when
// none does. Off the common path: the main font draws most characters.
[[gnu::cold]] bool draw_from_fallbacks(Typesetter& t, const Character& c,
                                       const std::function<bool(int16_t)>& draw);

// Draws the symbol and answers true for the eleven line-drawing codes.
bool draw_line_symbol(Typesetter& t, uint8_t lead, uint8_t trail);
bool is_ideographic_space(uint8_t lead, uint8_t trail);
void draw_line_piece(Typesetter& t, int kind);
void draw_corner_piece(Typesetter& t, int kind);
