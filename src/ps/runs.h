// Text runs of English text, grid cells, the stroked-line primitives and
// the English font selection.
#pragma once

void open_run();
// Appends one byte to the open run; '(', ')' and '\' get a backslash.
void put_run_char(unsigned char ch);
void close_run();
void draw_grid_cell();
void draw_segment(float x1, float y1, float x2, float y2);
void draw_polyline(float x1, float y1, float x2, float y2, float x3, float y3);
void select_english_font();
