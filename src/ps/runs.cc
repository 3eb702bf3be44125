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

// The open grid run: the first cell's left edge and the pitch in
// hundredths of a point, the line, the characters so far and their string.
struct GridRun {
  long x0 = 0;
  long pitch = 0;
  long count = 0;
  float y = 0;
  bool outlined = false;
  std::string text;
};
GridRun grid;

// v in hundredths, as "%.2f" writes it; false where that is no whole
// number the interpreter's integers hold exactly (far off the paper), or
// "-0.00", whose sign the form of the default mode would keep.
bool hundredths_of(float v, long* h) {
  if (!(v > -1e6f && v < 1e6f)) return false;
  char buf[kFixedBufferSize];
  const size_t len = format_fixed(buf, v, 2);
  size_t i = 0;
  const bool negative = buf[0] == '-';
  if (negative) ++i;
  long n = 0;
  for (; i < len; ++i) {
    if (buf[i] == '.') continue;
    n = n * 10 + (buf[i] - '0');
  }
  if (negative && n == 0) return false;
  *h = negative ? -n : n;
  return true;
}

void close_grid_run() {
  // Blanks at the end draw nothing (a run never begins with one).
  while (!grid.text.empty() && grid.text.back() == ' ') grid.text.pop_back();
  out_int(grid.x0);
  out_char(' ');
  out_int(grid.pitch);
  out_char(' ');
  out_f2(grid.y);
  out_str(" (");
  out_str(grid.text);
  out_str(grid.outlined ? ") kO\n" : ") kE\n");
  run_detail::open_kind = RunKind::none;
}

// Ends the open run's string and shows it (its outlines, when outlined,
// keeping the current point the stroke would end), so that the run can go
// on from where it ended.
void out_shown_so_far() {
  out_str(settings.outlined == 1 ? ") true charpath currentpoint stroke moveto " : ") c ");
}

void append_escaped(std::string& text, unsigned char ch) {
  if (ch == '(' || ch == ')' || ch == '\\') text += '\\';
  text += static_cast<char>(ch);
}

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
    out_shown_so_far();
    out_char('(');
    string_bytes = 0;
  }
  put_string_char(ch);
  string_bytes += need;
}

void put_run_glyph(const char* name) {
  out_shown_so_far();
  out_char('/');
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
  out_shown_so_far();
  out_str("( ) stringwidth ");
  out_int(n);
  out_str(" mul exch ");
  out_int(n);
  out_str(" mul exch rmoveto (");
  string_bytes = 0;
}

void put_grid_char(float x, float y, unsigned char ch) {
  if (out_muted()) return;
  long h = 0;
  const bool placed = hundredths_of(x, &h);
  const bool goes_on = run_detail::open_kind == RunKind::grid && placed && y == grid.y &&
                       (grid.count == 1 || h == grid.x0 + grid.count * grid.pitch) &&
                       grid.text.size() + string_char_bytes(ch) <= kRunStringMax;
  if (goes_on) {
    if (grid.count == 1) grid.pitch = h - grid.x0;
  } else {
    close_run();
    if (ch == ' ') return;
    if (!placed) {
      // The form of the default mode, which takes any number.
      open_run(x, y);
      put_run_char(ch);
      close_run();
      return;
    }
    grid.x0 = h;
    grid.pitch = 0;
    grid.count = 0;
    grid.y = y;
    grid.outlined = settings.outlined == 1;
    grid.text.clear();
    run_detail::open_kind = RunKind::grid;
  }
  append_escaped(grid.text, ch);
  ++grid.count;
}

void write_grid_run_prologue() {
  // X0 PITCH Y string kE: character i at the left edge of its cell,
  // (X0 + i PITCH) / 100 (X0 and PITCH in hundredths of a point), raised
  // as b raises it; kO strokes the outlines, each character's alone.
  // The kshow procedure keeps PITCH, Y and the cell's X on the stack; the
  // positions are whole hundredths until they are divided, so none drifts
  // (show's own advances, as xshow's, add up in device space and move
  // characters by a pixel here and there).
  const double raise = settings.font_size_y / 12.0;
  out_str("/kE {4 1 roll ");
  out_f2(raise);
  out_str(" add 3 -1 roll dup 100 div 2 index moveto 4 -1 roll\n"
          "{pop pop 2 index add dup 100 div 2 index moveto} exch kshow pop pop pop} bind def\n"
          "/kO {/keq exch def ");
  out_f2(raise);
  out_str(" add /key exch def /kep exch def /kex exch def\n"
          "0 1 keq length 1 sub {dup kep mul kex add 100 div key moveto\n"
          "keq exch 1 getinterval true charpath stroke} for} bind def\n");
}

void close_run() {
  switch (run_detail::open_kind) {
    case RunKind::none: return;
    case RunKind::chinese: pdf_close_run(); return;
    case RunKind::grid: close_grid_run(); return;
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
