// Writers of the user-changeable graphics state: gray, RGB colour, line
// width, the rotation of Chinese characters and the grid-cell macro. They
// write what they are given.
#pragma once

#include <cstdint>

#include "ps/writer.h"

// Percentages in 0..100.
void write_gray(PsWriter& w, int16_t percent);
void write_rgb(PsWriter& w, int16_t red, int16_t green, int16_t blue);
// The colour: RGB or gray, as it says.
void write_colour(PsWriter& w, const Colour& colour);
// A width of 0 or more.
void write_line_width(PsWriter& w, float width);
// "/rd {deg} def".
void write_rotation(PsWriter& w, int16_t deg);
// The grid cell of the size.
void define_grid_macro(PsWriter& w, float cell_x, float cell_y);

// Pages that stand alone (-tp): the prologue notes the sizes and rotation
// its /g and /rd were made for; a page's set-up writes them again where
// the codes have changed them since, as its own save will undo them.
void note_prologue_state(PsWriter& w, float cell_x, float cell_y, int16_t rotation);
void write_definitions_since_prologue(PsWriter& w, float cell_x, float cell_y, int16_t rotation);
