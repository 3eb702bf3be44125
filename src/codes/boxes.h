// Outlined boxes between two marks in the text (ten ids, open at the same
// time if need be) and filled boxes measured in character cells and lines.
#pragma once

#include <cstdint>

#include "codes/codes.h"

// Opens box id (0..9) at the pen, or draws it to the pen and closes it if
// it is open.
void toggle_box(Codes& c, int16_t id);

// Strokes box id between the cell centres of its mark and of the pen.
void draw_box(Codes& c, int16_t id);

// Moves the pen down to page_bottom and draws every open box there, ids in
// ascending order.
void close_all_boxes(Codes& c);

// True while box id has been opened and not yet drawn.
bool box_is_open(const OpenBoxes& boxes, int16_t id);

// Fills xx English cells by yy lines, from half a character gap left of
// the pen and one line gap above the top of the current cells.
void fill_box(Codes& c, int16_t xx, int16_t yy);
