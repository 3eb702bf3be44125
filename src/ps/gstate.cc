#include "ps/gstate.h"

#include "driver/settings.h"
#include "ps/out.h"

namespace {

// The sizes and rotation the prologue's /g and /rd were made for.
struct PrologueState {
  int16_t fx = 12, fy = 12, rotate = 0;
};
PrologueState prologue_state;

}  // namespace

void write_gray(int16_t percent) {
  out_char('\n');
  out_f2(percent / 100.0);
  out_str(" setgray\n");
}

void write_rgb(int16_t red, int16_t green, int16_t blue) {
  out_char('\n');
  out_f2(red / 100.0);
  out_char(' ');
  out_f2(green / 100.0);
  out_char(' ');
  out_f2(blue / 100.0);
  out_str(" setrgbcolor\n");
}

void write_colour() {
  const Settings& s = settings;
  if (s.use_rgb == 1) write_rgb(s.red, s.green, s.blue);
  else write_gray(s.gray);
}

void write_line_width(float w) {
  out_char('\n');
  out_f2(w);
  out_str(" setlinewidth\n");
}

void write_rotation(int16_t deg) {
  out_str("/rd {");
  out_int(deg);
  out_str("} def\n");
}

void define_grid_macro() {
  out_str("/g {translate 0 0 moveto ");
  out_int(settings.font_size_x);
  out_str(" 0 rlt 0 ");
  out_int(settings.font_size_y);
  out_str(" rlt ");
  out_int(-settings.font_size_x);
  out_str(" 0 rlt closepath stroke} def\n");
}

void note_prologue_state() {
  prologue_state = PrologueState{settings.font_size_x, settings.font_size_y, settings.rotate_deg};
}

void write_definitions_since_prologue() {
  const Settings& s = settings;
  if (s.font_size_x != prologue_state.fx || s.font_size_y != prologue_state.fy) define_grid_macro();
  if (s.rotate_deg != prologue_state.rotate) write_rotation(s.rotate_deg);
}
