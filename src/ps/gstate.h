// Writers of the user-changeable graphics state: gray, RGB colour, line
// width, the rotation of Chinese characters and the grid-cell macro. They
// write what they are given; the settings are the caller's to keep.
#pragma once

#include <cstdint>

// Percentages in 0..100.
void write_gray(int16_t percent);
void write_rgb(int16_t red, int16_t green, int16_t blue);
// The colour the settings hold: RGB or gray, as last chosen.
void write_colour();
// A width of 0 or more.
void write_line_width(float w);
// "/rd {deg} def".
void write_rotation(int16_t deg);
void define_grid_macro();

// Pages that stand alone (-tp): the prologue notes the sizes and rotation
// its /g and /rd were made for; a page's set-up writes them again where
// the codes have changed them since, as its own save will undo them.
void note_prologue_state();
void write_definitions_since_prologue();
