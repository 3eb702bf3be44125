#include "ps/gstate.h"

#include "base/sink.h"

void write_gray(PsWriter& w, int16_t percent) {
  out_char(w.sink, '\n');
  out_f2(w.sink, percent / 100.0);
  out_str(w.sink, " setgray\n");
}

void write_rgb(PsWriter& w, int16_t red, int16_t green, int16_t blue) {
  Sink& o = w.sink;
  out_char(o, '\n');
  out_f2(o, red / 100.0);
  out_char(o, ' ');
  out_f2(o, green / 100.0);
  out_char(o, ' ');
  out_f2(o, blue / 100.0);
  out_str(o, " setrgbcolor\n");
}

void write_colour(PsWriter& w) {
  const Style& s = w.style;
  if (s.use_rgb == 1)
    write_rgb(w, s.red, s.green, s.blue);
  else
    write_gray(w, s.gray);
}

void write_line_width(PsWriter& w, float width) {
  out_char(w.sink, '\n');
  out_f2(w.sink, width);
  out_str(w.sink, " setlinewidth\n");
}

void write_rotation(PsWriter& w, int16_t deg) {
  out_str(w.sink, "/rd {");
  out_int(w.sink, deg);
  out_str(w.sink, "} def\n");
}

void define_grid_macro(PsWriter& w) {
  Sink& o = w.sink;
  out_str(o, "/g {translate 0 0 moveto ");
  out_int(o, w.style.font_size_x);
  out_str(o, " 0 rlt 0 ");
  out_int(o, w.style.font_size_y);
  out_str(o, " rlt ");
  out_int(o, -w.style.font_size_x);
  out_str(o, " 0 rlt closepath stroke} def\n");
}

void note_prologue_state(PsWriter& w) {
  w.prologue_state = PrologueState{w.style.font_size_x, w.style.font_size_y, w.style.rotate_deg};
}

void write_definitions_since_prologue(PsWriter& w) {
  const Style& s = w.style;
  const PrologueState& p = w.prologue_state;
  if (s.font_size_x != p.fx || s.font_size_y != p.fy) define_grid_macro(w);
  if (s.rotate_deg != p.rotate) write_rotation(w, s.rotate_deg);
}
