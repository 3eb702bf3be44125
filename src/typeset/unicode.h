// Characters of a text read as Unicode (UTF-8, or Big5-HKSCS through its
// code points): each takes the cell it would take in Big5 text.
#pragma once

#include <cstdint>

#include "typeset/typesetter.h"

// Places one code point of U+0080 and above:
// - a character Big5 has goes as its Big5 code (the lowest, where two
//   codes give it), exactly as in Big5 text: line symbols, the
//   ideographic space and glyphs alike;
// - a zero-width character (combining marks, variation selectors, the
//   zero-width space and joiners, a byte-order mark) takes no cell;
// - the letters and signs of Latin-1 (U+00A0..U+00FF) take an English
//   cell, in the English font's Latin-1 encoding;
// - anything else takes a Chinese cell, drawn from the Chinese font.
void place_code_point(Typesetter& t, uint32_t code_point);

// Whether the code point takes no cell.
bool is_zero_width(uint32_t code_point);
