#include "ps/runs.h"

#include "driver/settings.h"
#include "ps/out.h"
#include "ps/type3.h"

namespace {
bool english_open = false;
}  // namespace

RunKind open_run_kind() {
  if (english_open) return RunKind::english;
  return pdf_run_open() ? RunKind::chinese : RunKind::none;
}

void open_run(float x, float y) {
  out_str("s ");
  out_f2(x);
  out_char(' ');
  out_f2(y);
  out_str(" b (");
  english_open = true;
}

void put_run_char(unsigned char ch) {
  if (ch == '(' || ch == ')' || ch == '\\') out_char('\\');
  out_char(static_cast<char>(ch));
}

void close_run() {
  if (pdf_run_open()) {
    pdf_close_run();
    return;
  }
  if (!english_open) return;
  out_str(settings.outlined == 1 ? ") co r\n" : ") c r\n");
  english_open = false;
}

void runs_reset() { english_open = false; }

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
  out_char('/');
  out_str(english_font_name());
  out_str(" findfont ");
  out_int(settings.font_size_y);
  out_str(" scalefont setfont\n");
}
