#include "ps/runs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "driver/settings.h"
#include "ps/out.h"
#include "ps/type3.h"

RunKind run_detail::open_kind = RunKind::none;

namespace {

// Bytes written into the open run's string, escapes included.
size_t string_bytes = 0;

// The English fonts selected so far, each once, in the order met.
std::vector<std::string> fonts_used;

}  // namespace

void open_run(float x, float y) {
  out_str("s ");
  out_f2(x);
  out_char(' ');
  out_f2(y);
  out_str(" b (");
  string_bytes = 0;
  run_detail::open_kind = RunKind::english;
}

void put_string_char(unsigned char ch) {
  if (ch == '(' || ch == ')' || ch == '\\') out_char('\\');
  out_char(static_cast<char>(ch));
}

void put_run_char(unsigned char ch) {
  const size_t need = string_char_bytes(ch);
  if (string_bytes + need > kRunStringMax) {
    // Shown so far, and on from the current point in a string of its own.
    // A stroke ends the path and its current point: the outline's point is
    // taken before it.
    out_str(settings.outlined == 1 ? ") true charpath currentpoint stroke moveto (" : ") c (");
    string_bytes = 0;
  }
  put_string_char(ch);
  string_bytes += need;
}

void put_run_glyph(const char* name) {
  out_str(settings.outlined == 1 ? ") true charpath currentpoint stroke moveto /" : ") c /");
  out_str(name);
  out_str(" glyphshow (");
  string_bytes = 0;
}

void put_run_spaces(long n) {
  if (n <= kRunSpacesWritten) {
    for (long i = 0; i < n; ++i) put_run_char(' ');
    return;
  }
  // Shown so far; then the pen moved as far as n spaces would move it.
  out_str(settings.outlined == 1 ? ") true charpath currentpoint stroke moveto ( ) stringwidth "
                                 : ") c ( ) stringwidth ");
  out_int(n);
  out_str(" mul exch ");
  out_int(n);
  out_str(" mul exch rmoveto (");
  string_bytes = 0;
}

void close_run() {
  switch (run_detail::open_kind) {
    case RunKind::none: return;
    case RunKind::chinese: pdf_close_run(); return;
    case RunKind::english: break;
  }
  out_str(settings.outlined == 1 ? ") co r\n" : ") c r\n");
  run_detail::open_kind = RunKind::none;
}

void runs_reset() {
  run_detail::open_kind = RunKind::none;
  pdf_fonts_reset();
}

void draw_grid_cell(float x, float y) {
  out_str("s ");
  out_f2(x);
  out_char(' ');
  out_f2(y);
  out_str(" g r\n");
}

void draw_segment(float x1, float y1, float x2, float y2) {
  out_f2(x1);
  out_char(' ');
  out_f2(y1);
  out_char(' ');
  out_f2(x2);
  out_char(' ');
  out_f2(y2);
  out_str(" l\n");
}

void draw_polyline(float x1, float y1, float x2, float y2, float x3, float y3) {
  const float v[6] = {x1, y1, x2, y2, x3, y3};
  for (int i = 0; i < 6; ++i) {
    out_f2(v[i]);
    out_char(' ');
  }
  out_str("a\n");
}

void select_english_font() {
  const std::string name = english_font_name();
  if (std::find(fonts_used.begin(), fonts_used.end(), name) == fonts_used.end())
    fonts_used.push_back(name);
  out_char('/');
  out_str(name);
  out_str(settings.unicode_text ? " kl " : " findfont ");
  out_int(settings.font_size_y);
  out_str(" scalefont setfont\n");
}

const std::vector<std::string>& english_fonts_used() { return fonts_used; }

void english_fonts_used_reset() { fonts_used.clear(); }
