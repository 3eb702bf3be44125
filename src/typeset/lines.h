// Moving the pen between characters and lines.
#pragma once

// After every placed character: one Chinese cell, or one English cell.
void advance_pen(bool chinese);

// Ends the line: back to line_left and down one line (or dist_z for an
// empty line in save_space mode), plus what inserted files owe; a baseline
// below page_bottom goes to the next column or page.
void line_feed();

// Before a Chinese cell: wraps the line when the cell would pass line_right.
void check_right_margin();
