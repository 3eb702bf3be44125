#include "ps/gstate.h"

#include "driver/args.h"
#include "driver/messages.h"
#include "driver/settings.h"
#include "ps/out.h"

void set_gray(int16_t v) {
  settings.gray = static_cast<int16_t>(wrap_percent(v));
  out_char('\n');
  out_f2(settings.gray / 100.0);
  out_str(" setgray\n");
  settings.use_rgb = 0;
}

void set_rgb(int16_t r, int16_t g, int16_t b) {
  if (r >= 0) settings.red = static_cast<int16_t>(wrap_percent(r));
  if (g >= 0) settings.green = static_cast<int16_t>(wrap_percent(g));
  if (b >= 0) settings.blue = static_cast<int16_t>(wrap_percent(b));
  out_char('\n');
  out_f2(settings.red / 100.0);
  out_char(' ');
  out_f2(settings.green / 100.0);
  out_char(' ');
  out_f2(settings.blue / 100.0);
  out_str(" setrgbcolor\n");
  settings.use_rgb = 1;
}

void set_line_width(float w) {
  if (w < 0) fatal_error("Negative linewidth");
  settings.line_width = w;
  out_char('\n');
  out_f2(w);
  out_str(" setlinewidth\n");
}

void set_rotation(int16_t v) {
  settings.rotate_deg = static_cast<int16_t>(v % 360);
  out_str("/rd {");
  out_int(settings.rotate_deg);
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
