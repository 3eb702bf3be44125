// Moving the pen between characters and lines.
#pragma once

#include "typeset/typesetter.h"

// After every placed character: one Chinese cell, or one English cell.
void advance_pen(Typesetter& t, bool chinese);

// x after n steps of x = x + a, x = x + b, each sum rounded to float as
// advance_pen rounds it, in a time that does not grow with n: where the
// steps keep to one binade, their increments repeat with the parity of x,
// and runs of them are taken at once.
float pen_after_steps(float x, float a, float b, long n);

// The pen moved by n English cells, as n spaces outside a run move it.
void advance_pen_cells(Typesetter& t, long n);

// Ends the line: back to line_left and down one line (or dist_z for an
// empty line in save_space mode), plus what inserted files owe; a baseline
// below page_bottom goes to the next column or page.
void line_feed(Typesetter& t);

// Before a Chinese cell: wraps the line when the cell would pass line_right.
void check_right_margin(Typesetter& t);
