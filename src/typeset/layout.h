// The page frame: pages, columns and the pen's place on them. The engine
// decides when a text run closes and tells the page writer to end it.
#pragma once

#include <cstdint>
#include <string>

#include "typeset/typesetter.h"

// The line being set ends: counted if it ran off the paper.
inline void end_lost_line(Layout& layout) {
  if (layout.line_lost) ++layout.lines_lost;
  layout.line_lost = false;
}

// The lost-text report: how many lines ran off the paper, or "" for none.
std::string lost_text_report(const Layout& layout);

// The state a pass starts with.
void layout_start(Typesetter& t);

// Begins a page, or the second column of a page. A restart repeats the page
// start on the same sheet, without the page background.
void page_start(Typesetter& t, int16_t restart);

// Ends a page or a column; final ends the last page whatever the column.
void page_end(Typesetter& t, int16_t final);

// page_end, then page_start: the next column or page.
void new_page(Typesetter& t);

// Pen to line_left and the first baseline of the page or column.
void cursor_to_top(Typesetter& t);

// The first baseline of a page or column with the current sizes.
float first_baseline(const Typesetter& t);

// Closes the open text run, if any; a space it held back goes with it.
void end_text_run(Typesetter& t);

// What the page writer is told of the style: the English font, the
// colour, and how a Chinese glyph is drawn.
EnglishFont english_font_of(const Typesetter& t);
Colour colour_of(const Style& style);
GlyphStyle glyph_style_of(const Style& style);
