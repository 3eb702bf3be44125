// Chinese cells: Big5 characters (line symbols, the ideographic space,
// grid cells, glyphs) and the characters of Unicode that Big5 lacks.
#pragma once

#include <cstdint>

#include "typeset/typesetter.h"

void place_chinese(Typesetter& t, uint8_t lead, uint8_t trail);

// A character Big5 has no code for, in a Chinese cell drawn from the
// Chinese font (or a fallback font). The replacement character of an
// invalid sequence is drawn where the font has it and never counted as
// missing: the invalid input is counted instead.
void place_unicode(Typesetter& t, uint32_t code_point, bool replacement);
constexpr uint32_t kReplacementChar = 0xFFFD;

// Draws the symbol and answers true for the eleven line-drawing codes.
bool draw_line_symbol(Typesetter& t, uint8_t lead, uint8_t trail);
bool is_ideographic_space(uint8_t lead, uint8_t trail);
void draw_line_piece(Typesetter& t, int kind);
void draw_corner_piece(Typesetter& t, int kind);
