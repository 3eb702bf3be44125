#include "typeset/layout.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "base/report.h"
#include "base/sink.h"
#include "ps/gstate.h"
#include "ps/runs.h"
#include "ps/type3.h"
#include "typeset/breaks.h"
#include "typeset/heads.h"

void layout_start(Typesetter& t) {
  t.layout = Layout{};
  t.breaks = Breaks{};
  t.layout.page_bottom = t.options.margin_bottom;
  t.layout.upside_down = t.options.upside_down;
}

std::string lost_text_report(const Layout& layout) {
  const uint64_t n = layout.lines_lost + (layout.line_lost ? 1 : 0);
  if (n == 0) return "";
  return std::to_string(n) + (n == 1 ? " line runs" : " lines run") +
         " off the right edge of the paper; -tw wraps English text";
}

void end_text_run(Typesetter& t) {
  breaks_flush(t);
  close_run(t.ps);
  t.layout.space_pending = 0;
}

float first_baseline(const Typesetter& t) {
  return t.layout.page_h - t.options.margin_top - static_cast<float>(t.style.font_size_y);
}

namespace {

void set_column_bounds(Typesetter& t) {
  const Options& o = t.options;
  const Style& s = t.style;
  Layout& layout = t.layout;
  const float w = layout.page_w;
  if (s.two_column == 0 || layout.column == 1) {
    layout.line_left = o.margin_left;
    layout.line_right = s.two_column == 0 ? w - o.margin_right : w / 2 - o.margin_right;
  } else if (s.symmetric == 0) {
    layout.line_left = w / 2 + o.margin_left;
    layout.line_right = w - o.margin_right;
  } else {
    layout.line_left = w / 2 + o.margin_right;
    layout.line_right = w - o.margin_left;
  }
}

void progress_mark(Typesetter& t) {
  const Layout& layout = t.layout;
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
  Sink& out = t.ps.sink;
  layout.page_w = s.landscape ? o.paper_length : o.paper_width;
  layout.page_h = s.landscape ? o.paper_width : o.paper_length;
  set_column_bounds(t);
  cursor_to_top(t);
  if (layout.column == 2) {
    progress_mark(t);
    return;
  }
  layout.page_no = layout.page_no + 1;
  // Pages that stand alone (-tp): a restart of the page (@tl, @tt) is no
  // new sheet and writes no page comment; a sheet is a save of its own,
  // whose set-up writes all it relies on that the prolog does not hold.
  const bool standalone = o.type3_fonts != 0;
  const bool sheet = !(standalone && restart);
  if (sheet) {
    out_str(out, "%%Page: ");
    out_int(out, layout.page_no);
    out_char(out, ' ');
    out_int(out, layout.page_no);
    out_char(out, '\n');
  }
  if (standalone && sheet) out_str(out, "%%BeginPageSetup\n/kps save def\n");
  progress_mark(t);
  if (!restart) out_str(out, "pb\n");
  if (layout.upside_down == 1 && s.landscape == 1)
    out_str(out, "hdlu\n");
  else if (layout.upside_down == 1)
    out_str(out, "hdpu\n");
  else if (s.landscape == 1)
    out_str(out, "hdl\n");
  else
    out_str(out, "hdp\n");
  if (s.flip == 1) layout.upside_down = layout.upside_down ? 0 : 1;
  write_colour(t.ps);
  select_english_font(t.ps);
  if (standalone) {
    if (sheet) write_definitions_since_prologue(t.ps);
    type3_page_start(t.ps);
    if (sheet) out_str(out, "%%EndPageSetup\n");
  }
}

void page_end(Typesetter& t, int16_t final) {
  end_text_run(t);
  Sink& out = t.ps.sink;
  Layout& layout = t.layout;
  const char* const sheet_end = t.options.type3_fonts ? "ft\nkps restore\n" : "ft\n";
  // The running heads when the sheet ends: in the orientation it ended in
  // (a page restarted by @tl or @tt turns the sheet).
  const bool sheet_ends = final || !(t.style.two_column && layout.column == 1);
  if (sheet_ends) draw_running_heads(t);
  if (final) {
    out_str(out, sheet_end);
    return;
  }
  if (sheet_ends) out_str(out, sheet_end);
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
