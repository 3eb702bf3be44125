// The typesetting engine's state: the pen, the page and column frame and
// what the line owes; and the page frame operations. The engine decides
// when a text run closes and asks the PostScript writer to close it.
#pragma once

#include <cstdint>
#include <string>

struct Layout {
  float cur_x = 0;
  float cur_y = 0;
  float page_w = 0;
  float page_h = 0;
  float line_left = 0;
  float line_right = 0;
  float page_bottom = 0;
  int32_t page_no = 0;  // 32 bits: a long text has more than 32,767 pages
  int16_t space_pending = 0;  // a space held back in an open English run
  int16_t line_fresh = 1;
  int16_t column = 1;
  // Whether the next page is turned upside down: the setting, turned over
  // at every page start when pages flip.
  int16_t upside_down = 0;
  // How far below the current line inserted pictures reach: the next line
  // feed goes that much further down.
  float insert_drop = 0;
  // Chinese glyphs never drawn: their cell lay wholly off the paper, or
  // (counted in both) they would reach farther than a fill can take.
  uint64_t glyphs_off_paper = 0;
  uint64_t glyphs_too_large = 0;
  // Where the open kerned English run's text ends as the interpreter sets
  // it (the standard fonts' widths), for wrapping and the lost-text count.
  float ink_x = 0;
  // Lines with a character wholly beyond the paper's right edge: the line
  // being set, and those ended.
  bool line_lost = false;
  uint64_t lines_lost = 0;
};

extern Layout layout;

// The line being set ends: counted if it ran off the paper.
inline void end_lost_line() {
  if (layout.line_lost) ++layout.lines_lost;
  layout.line_lost = false;
}

// The lost-text report: how many lines ran off the paper, or "" for none.
std::string lost_text_report();

// Initial layout state.
void layout_start();

// Begins a page, or the second column of a page. A restart repeats the page
// start on the same sheet, without the page background.
void page_start(int16_t restart);

// Ends a page or a column; final ends the last page whatever the column.
void page_end(int16_t final);

// page_end, then page_start: the next column or page.
void new_page();

// Pen to line_left and the first baseline of the page or column.
void cursor_to_top();

// The first baseline of a page or column with the current sizes.
float first_baseline();

// Closes the open text run, if any; a space it held back goes with it.
void end_text_run();
