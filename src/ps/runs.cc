#include "ps/runs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/sink.h"
#include "ps/type3.h"

namespace {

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

void close_grid_run(PsWriter& w) {
  GridRun& grid = w.grid;
  // Blanks at the end draw nothing (a run never begins with one).
  while (!grid.text.empty() && grid.text.back() == ' ') grid.text.pop_back();
  out_int(w.sink, grid.x0);
  out_char(w.sink, ' ');
  out_int(w.sink, grid.pitch);
  out_char(w.sink, ' ');
  out_f2(w.sink, grid.y);
  out_str(w.sink, " (");
  out_str(w.sink, grid.text);
  out_str(w.sink, grid.outlined ? ") kO\n" : ") kE\n");
  w.open_kind = RunKind::none;
}

// Ends the open run's string and shows it (its outlines, when outlined,
// keeping the current point the stroke would end), so that the run can go
// on from where it ended.
void out_shown_so_far(PsWriter& w) {
  out_str(w.sink, w.english_outlined ? ") true charpath currentpoint stroke moveto " : ") c ");
}

void append_escaped(std::string& text, unsigned char ch) {
  if (ch == '(' || ch == ')' || ch == '\\') text += '\\';
  text += static_cast<char>(ch);
}

}  // namespace

void open_run(PsWriter& w, float x, float y) {
  out_str(w.sink, "s ");
  out_f2(w.sink, x);
  out_char(w.sink, ' ');
  out_f2(w.sink, y);
  out_str(w.sink, " b (");
  w.string_bytes = 0;
  w.open_kind = RunKind::english;
}

void put_string_char(Sink& out, unsigned char ch) {
  if (ch == '(' || ch == ')' || ch == '\\') out_char(out, '\\');
  out_char(out, static_cast<char>(ch));
}

void put_run_char(PsWriter& w, unsigned char ch) {
  const size_t need = string_char_bytes(ch);
  if (w.string_bytes + need > kRunStringMax) {
    // Shown so far, and on from the current point in a string of its own.
    // A stroke ends the path and its current point: the outline's point is
    // taken before it.
    out_shown_so_far(w);
    out_char(w.sink, '(');
    w.string_bytes = 0;
  }
  put_string_char(w.sink, ch);
  w.string_bytes += need;
}

void put_run_glyph(PsWriter& w, const char* name) {
  out_shown_so_far(w);
  out_char(w.sink, '/');
  out_str(w.sink, name);
  out_str(w.sink, " glyphshow (");
  w.string_bytes = 0;
}

void put_run_spaces(PsWriter& w, long n) {
  if (n <= kRunSpacesWritten) {
    for (long i = 0; i < n; ++i) put_run_char(w, ' ');
    return;
  }
  // Shown so far; then the pen moved as far as n spaces would move it.
  out_shown_so_far(w);
  out_str(w.sink, "( ) stringwidth ");
  out_int(w.sink, n);
  out_str(w.sink, " mul exch ");
  out_int(w.sink, n);
  out_str(w.sink, " mul exch rmoveto (");
  w.string_bytes = 0;
}

void put_grid_char(PsWriter& w, float x, float y, unsigned char ch, bool outlined) {
  GridRun& grid = w.grid;
  long h = 0;
  const bool placed = hundredths_of(x, &h);
  const bool goes_on = w.open_kind == RunKind::grid && placed && y == grid.y &&
                       (grid.count == 1 || h == grid.x0 + grid.count * grid.pitch) &&
                       grid.text.size() + string_char_bytes(ch) <= kRunStringMax;
  if (goes_on) {
    if (grid.count == 1) grid.pitch = h - grid.x0;
  } else {
    close_run(w);
    if (ch == ' ') return;
    if (!placed) {
      // The form of the default mode, which takes any number.
      w.english_outlined = outlined;
      open_run(w, x, y);
      put_run_char(w, ch);
      close_run(w);
      return;
    }
    grid.x0 = h;
    grid.pitch = 0;
    grid.count = 0;
    grid.y = y;
    grid.outlined = outlined;
    grid.text.clear();
    w.open_kind = RunKind::grid;
  }
  append_escaped(grid.text, ch);
  ++grid.count;
}

void write_grid_run_prologue(PsWriter& w) {
  // X0 PITCH Y string kE: character i at the left edge of its cell,
  // (X0 + i PITCH) / 100 (X0 and PITCH in hundredths of a point), raised
  // as b raises it; kO strokes the outlines, each character's alone.
  // The kshow procedure keeps PITCH, Y and the cell's X on the stack; the
  // positions are whole hundredths until they are divided, so none drifts
  // (show's own advances, as xshow's, add up in device space and move
  // characters by a pixel here and there).
  const double raise = w.options.style.font_size_y / 12.0;
  out_str(w.sink, "/kE {4 1 roll ");
  out_f2(w.sink, raise);
  out_str(w.sink,
          " add 3 -1 roll dup 100 div 2 index moveto 4 -1 roll\n"
          "{pop pop 2 index add dup 100 div 2 index moveto} exch kshow pop pop pop} bind def\n"
          "/kO {/keq exch def ");
  out_f2(w.sink, raise);
  out_str(w.sink,
          " add /key exch def /kep exch def /kex exch def\n"
          "0 1 keq length 1 sub {dup kep mul kex add 100 div key moveto\n"
          "keq exch 1 getinterval true charpath stroke} for} bind def\n");
}

void close_run(PsWriter& w) {
  switch (w.open_kind) {
    case RunKind::none:
      return;
    case RunKind::chinese:
      type3_close_run(w);
      return;
    case RunKind::grid:
      close_grid_run(w);
      return;
    case RunKind::english:
      break;
  }
  out_str(w.sink, w.english_outlined ? ") co r\n" : ") c r\n");
  w.open_kind = RunKind::none;
}

void draw_grid_cell(PsWriter& w, float x, float y) {
  out_str(w.sink, "s ");
  out_f2(w.sink, x);
  out_char(w.sink, ' ');
  out_f2(w.sink, y);
  out_str(w.sink, " g r\n");
}

void draw_segment(PsWriter& w, float x1, float y1, float x2, float y2) {
  out_f2(w.sink, x1);
  out_char(w.sink, ' ');
  out_f2(w.sink, y1);
  out_char(w.sink, ' ');
  out_f2(w.sink, x2);
  out_char(w.sink, ' ');
  out_f2(w.sink, y2);
  out_str(w.sink, " l\n");
}

void draw_polyline(PsWriter& w, float x1, float y1, float x2, float y2, float x3, float y3) {
  const float v[6] = {x1, y1, x2, y2, x3, y3};
  for (int i = 0; i < 6; ++i) {
    out_f2(w.sink, v[i]);
    out_char(w.sink, ' ');
  }
  out_str(w.sink, "a\n");
}

void select_english_font(PsWriter& w, const EnglishFont& font) {
  const std::string& name = font.name;
  std::vector<std::string>& used = w.english_fonts_used;
  if (std::find(used.begin(), used.end(), name) == used.end()) used.push_back(name);
  out_char(w.sink, '/');
  out_str(w.sink, name);
  out_str(w.sink, w.facts.unicode_text ? " kl " : " findfont ");
  out_size(w.sink, font.size);
  out_str(w.sink, " scalefont setfont\n");
}
