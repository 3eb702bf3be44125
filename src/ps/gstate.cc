/*
 * Formats changes of colour, line width, rotation and grid cell as PostScript text in w.sink.
 * Percentages are divided by 100, so a gray of 50 becomes 0.50 setgray.
 */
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

void write_colour(PsWriter& w, const Colour& colour) {
  if (colour.rgb)
    write_rgb(w, colour.red, colour.green, colour.blue);
  else
    write_gray(w, colour.gray);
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

// The macro takes x and y from the stack, moves the origin there and strokes a cell going right,
// up and back left. The translation outlasts the macro.
void define_grid_macro(PsWriter& w, float cell_x, float cell_y) {
  Sink& o = w.sink;
  out_str(o, "/g {translate 0 0 moveto ");
  out_size(o, cell_x);
  out_str(o, " 0 rlt 0 ");
  out_size(o, cell_y);
  out_str(o, " rlt ");
  out_size(o, -cell_x);
  out_str(o, " 0 rlt closepath stroke} def\n");
}

void note_prologue_state(PsWriter& w, float cell_x, float cell_y, int16_t rotation) {
  w.prologue_state = PrologueState{cell_x, cell_y, rotation};
}

void write_definitions_since_prologue(PsWriter& w, float cell_x, float cell_y, int16_t rotation) {
  // The noted state is left as it is, so each later page is again compared with the prologue's
  // definitions.
  const PrologueState& p = w.prologue_state;
  if (cell_x != p.fx || cell_y != p.fy) define_grid_macro(w, cell_x, cell_y);
  if (rotation != p.rotate) write_rotation(w, rotation);
}
