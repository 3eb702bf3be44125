#include "typeset/layout.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "driver/messages.h"
#include "driver/settings.h"
#include "ps/gstate.h"
#include "ps/out.h"
#include "typeset/breaks.h"
#include "typeset/heads.h"
#include "ps/runs.h"
#include "ps/type3.h"

Layout layout;

void layout_start() {
  layout = Layout{};
  breaks_reset();
  layout.page_bottom = settings.margin_bottom;
  layout.upside_down = settings.upside_down;
}

std::string lost_text_report() {
  const uint64_t n = layout.lines_lost + (layout.line_lost ? 1 : 0);
  if (n == 0) return "";
  return std::to_string(n) + (n == 1 ? " line runs" : " lines run") +
         " off the right edge of the paper; -tw wraps English text";
}

void end_text_run() {
  breaks_flush();
  close_run();
  layout.space_pending = 0;
}

float first_baseline() {
  return layout.page_h - settings.margin_top - static_cast<float>(settings.font_size_y);
}

namespace {

void set_column_bounds() {
  const Settings& s = settings;
  const float w = layout.page_w;
  if (s.two_column == 0 || layout.column == 1) {
    layout.line_left = s.margin_left;
    layout.line_right = s.two_column == 0 ? w - s.margin_right : w / 2 - s.margin_right;
  } else if (s.symmetric == 0) {
    layout.line_left = w / 2 + s.margin_left;
    layout.line_right = w - s.margin_right;
  } else {
    layout.line_left = w / 2 + s.margin_right;
    layout.line_right = w - s.margin_left;
  }
}

void progress_mark() {
  char mark[32];
  int len = settings.two_column
                ? std::snprintf(mark, sizeof mark, "[%d.%d]", layout.page_no, layout.column)
                : std::snprintf(mark, sizeof mark, "[%d]", layout.page_no);
  print_raw(std::string_view(mark, static_cast<size_t>(len)));
}

}  // namespace

void page_start(int16_t restart) {
  const Settings& s = settings;
  layout.page_w = s.landscape ? s.paper_length : s.paper_width;
  layout.page_h = s.landscape ? s.paper_width : s.paper_length;
  set_column_bounds();
  cursor_to_top();
  if (layout.column == 2) {
    progress_mark();
    return;
  }
  layout.page_no = layout.page_no + 1;
  // Pages that stand alone (-tp): a restart of the page (@tl, @tt) is no
  // new sheet and writes no page comment; a sheet is a save of its own,
  // whose set-up writes all it relies on that the prolog does not hold.
  const bool standalone = s.pdf_fonts != 0;
  const bool sheet = !(standalone && restart);
  if (sheet) {
    out_str("%%Page: ");
    out_int(layout.page_no);
    out_char(' ');
    out_int(layout.page_no);
    out_char('\n');
  }
  if (standalone && sheet) out_str("%%BeginPageSetup\n/kps save def\n");
  progress_mark();
  if (!restart) out_str("pb\n");
  if (layout.upside_down == 1 && s.landscape == 1) out_str("hdlu\n");
  else if (layout.upside_down == 1) out_str("hdpu\n");
  else if (s.landscape == 1) out_str("hdl\n");
  else out_str("hdp\n");
  if (s.flip == 1) layout.upside_down = layout.upside_down ? 0 : 1;
  write_colour();
  select_english_font();
  if (standalone) {
    if (sheet) write_definitions_since_prologue();
    pdf_page_start();
    if (sheet) out_str("%%EndPageSetup\n");
  }
}

void page_end(int16_t final) {
  end_text_run();
  const char* const sheet_end = settings.pdf_fonts ? "ft\nkps restore\n" : "ft\n";
  // The running heads when the sheet ends: in the orientation it ended in
  // (a page restarted by @tl or @tt turns the sheet).
  const bool sheet_ends = final || !(settings.two_column && layout.column == 1);
  if (sheet_ends) draw_running_heads();
  if (final) {
    out_str(sheet_end);
    return;
  }
  if (sheet_ends) out_str(sheet_end);
  if (settings.two_column) layout.column = static_cast<int16_t>(layout.column % 2 + 1);
}

void new_page() {
  page_end(0);
  page_start(0);
}

void cursor_to_top() {
  end_lost_line();
  layout.cur_x = layout.line_left;
  layout.cur_y = first_baseline();
}
