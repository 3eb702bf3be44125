// Big5 codes and Unicode: the tables of the C library's converters (with
// the ETen extension), compiled in (scripts/make_big5_tables.py makes
// them), for the decoders and for fonts read through a Unicode map.
#pragma once

#include <cstdint>

#include "base/character.h"

// The Unicode code point of the Big5 character lead·trail, or 0 when the
// code has none: the ETen extension's character in C6A1..C8FE (kana,
// Cyrillic, numerals, radicals), else what the C library's converters give
// (BIG5, then CP950 for the codes BIG5 lacks: glibc's CP950 is another name
// of its BIG5, which has the euro sign at A3E1), private-use code points
// left out.
uint32_t big5_to_unicode(uint8_t lead, uint8_t trail);

// The private-use code point of the code, where fonts of the Big5 era keep
// glyphs that Unicode did not have: what the C library gives (C6A1..C8FE
// at U+F6B1..U+F848), or, for the user-defined area FA40..FEFE, Windows'
// U+E000 + 157 x (lead - FA) + the trail's place in its row. 0 for none.
uint32_t big5_private_use(uint8_t lead, uint8_t trail);

// The Big5 code of a code point, as a lead << 8 | trail, or 0 when Big5
// has no code for it: the lowest code whose character or private-use code
// point it is. So text converted from Big5 to Unicode (with iconv, whose
// private-use code points for C6A1..C8FE are taken too) comes back to the
// codes it came from. 0 beyond the BMP: the three ETen characters there
// (C87A, C87C, C8A4) do not come back.
uint16_t unicode_to_big5(uint32_t code_point);

// The code points of a Big5-HKSCS pair (a few pairs give a letter and a
// combining mark): how many (0 when HKSCS has none, and cps[0] 0), in
// cps[0..1]: what the C library's converter gives.
int hkscs_code_points(uint8_t lead, uint8_t trail, uint32_t cps[2]);
