// Big5 characters: line symbols, the ideographic space, grid cells, glyphs.
#pragma once

#include <cstdint>

void place_chinese(uint8_t lead, uint8_t trail);

// Draws the symbol and answers true for the eleven line-drawing codes.
bool draw_line_symbol(uint8_t lead, uint8_t trail);
bool is_ideographic_space(uint8_t lead, uint8_t trail);
void draw_line_piece(int kind);
void draw_corner_piece(int kind);
