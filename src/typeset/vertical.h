// Vertical writing (-tv): how a character of a Chinese cell stands in its
// column. The page is laid out turned (layout.cc), so a glyph drawn as in
// horizontal text would lie turned a quarter clockwise; upright characters
// are turned a quarter back (glyph_turn). By UAX #50's Vertical_Orientation:
//   U   upright;
//   Tu  the font's vertical form (GSUB vert or vrt2), else the Unicode
//       vertical presentation form where the font has it, else upright;
//   Tr  the same, but turned where the font has neither;
//   R   (a Chinese cell holds only punctuation and signs of this class, and
//       letters of Greek and Cyrillic, which stand upright): as Tr.
// ，。、 and their vertical forms are centred in the cell, as Taiwan sets
// them, where the glyph drawn does not stand there already.
#pragma once

#include <cstdint>

#include "typeset/typesetter.h"

enum class VerticalClass : uint8_t { turned, upright, transformed_upright, transformed_turned };

// The class of a code point (R for any not in the table).
VerticalClass vertical_class(uint32_t code_point);

// The vertical presentation form of a character (︵ for （, ﹁ for 「, ︱
// for —), or 0 where Unicode has none.
uint32_t vertical_presentation_form(uint32_t code_point);

// Draws the character at the pen in the font, standing as the column
// wants it, in a run of Chinese glyphs (which it opens or goes on in);
// false when the font has no glyph for it.
bool draw_vertical(Typesetter& t, int16_t font, const Character& c);

// Two ASCII digits upright side by side in the Chinese cell at the pen
// (their fullwidth forms at half the cell's width, from the Chinese font),
// the pen moved on by the cell. Where the cell is not wholly on the paper
// or the glyphs are slanted, the two fullwidth digits take a cell each.
void place_digit_pair(Typesetter& t, unsigned char first, unsigned char second);
