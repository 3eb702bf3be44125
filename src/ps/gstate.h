// Writers of the user-changeable graphics state: gray, RGB colour, line
// width, the rotation of Chinese characters and the grid-cell macro.
#pragma once

#include <cstdint>

void set_gray(int16_t v);
// A negative component keeps the stored one; the colour is written anyway.
void set_rgb(int16_t r, int16_t g, int16_t b);
// A negative width ends the run with "Negative linewidth".
void set_line_width(float w);
void set_rotation(int16_t v);
void define_grid_macro();
