/*
 * Keeps the frame the text is set in: the sheet's size, the limits of the current column and the
 * pen's start in it. A pass resets the record first; then page_start and page_end alternate, with
 * new_page chaining the two at a break. Both work on the shared t.layout, whose column decides
 * whether a break moves to the second half of the open sheet or ends it. The open text run is
 * closed before the page writer is told to end a page.
 */
#include "typeset/layout.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "base/report.h"
#include "typeset/breaks.h"
#include "typeset/english.h"
#include "typeset/heads.h"

// page_no goes back to 0 and column to 1, so the first page_start numbers its page 1.
void layout_start(Typesetter& t) {
  t.layout = Layout{};
  t.breaks = Breaks{};
  t.layout.page_bottom = t.options.margin_bottom;
  t.layout.upside_down = t.options.upside_down;
}

std::vector<std::string> lost_text_report(const Layout& layout) {
  // The line being set counts as ended.
  const uint64_t open = layout.line_lost ? 1 : 0;
  const uint64_t lines_lost = layout.lines_lost + (layout.page_vertical ? 0 : open);
  const uint64_t columns_lost = layout.columns_lost + (layout.page_vertical ? open : 0);
  std::vector<std::string> lines;
  if (const uint64_t n = lines_lost; n > 0)
    lines.push_back(std::to_string(n) + (n == 1 ? " line runs" : " lines run") +
                    " off the right edge of the paper; -tw wraps English text");
  if (const uint64_t n = columns_lost; n > 0)
    lines.push_back(std::to_string(n) + (n == 1 ? " column runs" : " columns run") +
                    " off the bottom edge of the paper");
  return lines;
}

void end_text_run(Typesetter& t) {
  // Flushed before open_run is read, since placing the held characters can itself open a run.
  breaks_flush(t);
  switch (t.open_run) {
    case OpenRun::none:
      break;
    case OpenRun::english:
      t.page.english_end();
      break;
    case OpenRun::chinese:
      t.page.chinese_end();
      break;
    case OpenRun::grid:
      t.page.grid_end();
      break;
  }
  t.open_run = OpenRun::none;
  t.layout.space_pending = 0;
}

EnglishFont english_font_of(const Typesetter& t) {
  return EnglishFont{english_font_name(t.options.english_fonts, t.style), t.style.font_size_y};
}

Colour colour_of(const Style& s) {
  return Colour{s.use_rgb == 1, s.red, s.green, s.blue, s.gray};
}

GlyphStyle glyph_style_of(const Style& s) {
  return GlyphStyle{s.font_size_x, s.font_size_y, s.outlined == 1, s.italic != 0,
                    s.italic_x,    s.italic_y,    glyph_turn(s)};
}

PageMargins page_margins(const Options& o, const Style& s) {
  if (s.vertical == 1)
    return PageMargins{o.margin_top, o.margin_bottom, o.margin_right, o.margin_left};
  return PageMargins{o.margin_left, o.margin_right, o.margin_top, o.margin_bottom};
}

// One character height below the top margin: with page_h 800, a margin of 40 and size 12, the
// baseline is 748.
float first_baseline(const Typesetter& t) {
  return t.layout.page_h - page_margins(t.options, t.style).top -
         static_cast<float>(t.style.font_size_y);
}

namespace {

// With w 600, left 40 and right 20, column 1 of two runs from 40 to 280 and column 2 from 340 to
// 580. Symmetric columns swap the margins in the second, which then runs from 320 to 560.
void set_column_bounds(Typesetter& t) {
  const Options& opts = t.options;
  const Style& s = t.style;
  const PageMargins o = page_margins(opts, s);
  Layout& layout = t.layout;
  const float w = layout.page_w;
  if (s.two_column == 0 || layout.column == 1) {
    layout.line_left = o.left;
    layout.line_right = s.two_column == 0 ? w - o.right : w / 2 - o.right;
  } else if (s.symmetric == 0) {
    layout.line_left = w / 2 + o.left;
    layout.line_right = w - o.right;
  } else {
    layout.line_left = w / 2 + o.right;
    layout.line_right = w - o.left;
  }
  // -ln: the text starts after the gutter of line numbers and a blank.
  if (opts.line_numbers > 0)
    layout.line_left += static_cast<float>(t.facts.line_number_digits + 1) * english_cell(t);
}

void progress_mark(Typesetter& t) {
  if (t.report.notices_off) return;
  const Layout& layout = t.layout;
  // The longest mark, with both numbers at their lowest, takes 20 characters, so len stays below
  // the buffer's size.
  char mark[32];
  int len = t.style.two_column
                ? std::snprintf(mark, sizeof mark, "[%d.%d]", layout.page_no, layout.column)
                : std::snprintf(mark, sizeof mark, "[%d]", layout.page_no);
  report_raw(t.report, std::string_view(mark, static_cast<size_t>(len)));
}

}  // namespace

void page_start(Typesetter& t, int16_t restart) {
  const Options& o = t.options;
  const Style& s = t.style;
  Layout& layout = t.layout;
  layout.page_w = s.landscape ? o.paper_length : o.paper_width;
  layout.page_h = s.landscape ? o.paper_width : o.paper_length;
  if (s.vertical == 1) std::swap(layout.page_w, layout.page_h);
  layout.page_bottom = page_margins(o, s).bottom;
  // Needs page_w as swapped above, and must precede cursor_to_top, which reads line_left.
  set_column_bounds(t);
  cursor_to_top(t);  // the last page's line ends in that page's writing
  layout.page_vertical = s.vertical == 1;
  // The second column shares the open sheet, so it takes no new number and no begin_page.
  if (layout.column == 2) {
    progress_mark(t);
    return;
  }
  layout.page_no = layout.page_no + 1;
  PageStart page;
  page.number = layout.page_no;
  page.restart = restart != 0;
  page.landscape = s.landscape == 1;
  page.upside_down = layout.upside_down == 1;
  page.vertical = s.vertical == 1;
  page.colour = colour_of(s);
  page.font = english_font_of(t);
  page.cell_x = s.font_size_x;
  page.cell_y = s.font_size_y;
  page.rotation = glyph_turn(s);
  t.page.begin_page(page);
  progress_mark(t);
  // Turned over only once begin_page has had the old value, so it counts from the next page start.
  if (s.flip == 1) layout.upside_down = layout.upside_down ? 0 : 1;
}

void page_end(Typesetter& t, int16_t final) {
  end_text_run(t);
  Layout& layout = t.layout;
  // The running heads when the sheet ends: in the orientation it ended in
  // (a page restarted by @tl or @tt turns the sheet).
  const bool sheet_ends = final || !(t.style.two_column && layout.column == 1);
  if (sheet_ends) draw_running_heads(t);
  if (final) {
    t.page.end_page(true);
    return;
  }
  if (sheet_ends) t.page.end_page(true);
  // 1 becomes 2 and 2 becomes 1, ready for the page_start that follows.
  if (t.style.two_column) layout.column = static_cast<int16_t>(layout.column % 2 + 1);
}

void new_page(Typesetter& t) {
  page_end(t, 0);
  page_start(t, 0);
}

void cursor_to_top(Typesetter& t) {
  end_lost_line(t.layout);
  t.layout.cur_x = t.layout.line_left;
  t.layout.cur_y = first_baseline(t);
}
