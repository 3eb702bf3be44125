// The page frame: pages, columns and the pen's place on them. The engine
// decides when a text run closes and tells the page writer to end it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "typeset/typesetter.h"

// The line being set ends: counted if it ran off the paper.
inline void end_lost_line(Layout& layout) {
  if (layout.line_lost) ++(layout.page_vertical ? layout.columns_lost : layout.lines_lost);
  layout.line_lost = false;
}

// The lost-text report: how many lines ran off the paper's right edge and
// how many columns off its bottom edge, a message for each there were.
std::vector<std::string> lost_text_report(const Layout& layout);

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

// The margins as the page's lines see them. In vertical writing the page
// is laid out turned (page_start: its width the sheet's height), so the
// sheet's top margin is at the lines' left, its right margin above them,
// its bottom at their right and its left below.
struct PageMargins {
  float left = 0, right = 0, top = 0, bottom = 0;
};
PageMargins page_margins(const Options& options, const Style& style);

// The turn of the Chinese glyphs on the page: the style's, and in vertical
// writing a quarter counter-clockwise more, so that on the turned page
// they stand upright.
inline int16_t glyph_turn(const Style& s) {
  return static_cast<int16_t>(s.vertical == 1 ? s.rotate_deg + 90 : s.rotate_deg);
}

// Where English text at the pen stands: on the Chinese cell's baseline,
// and in vertical writing a seventh of the cell higher, so that its
// letters (turned) stand about the middle of the column.
inline float english_y(const Typesetter& t) {
  return t.style.vertical == 1 ? t.layout.cur_y + t.style.font_size_y / 7 : t.layout.cur_y;
}

// What the page writer is told of the style: the English font, the
// colour, and how a Chinese glyph is drawn.
EnglishFont english_font_of(const Typesetter& t);
Colour colour_of(const Style& style);
GlyphStyle glyph_style_of(const Style& style);
