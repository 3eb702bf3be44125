#include "codes/boxes.h"

#include <cstddef>

#include "driver/settings.h"
#include "ps/out.h"
#include "typeset/layout.h"

namespace {

void out_point(float x, float y, const char* op) {
  out_f2(x);
  out_char(' ');
  out_f2(y);
  out_char(' ');
  out_str(op);
}

size_t slot(int16_t id) {
  return static_cast<size_t>(id);
}

}  // namespace

void toggle_box(int16_t id) {
  const size_t i = slot(id);
  if (layout.box_open[i] == 0) {
    layout.box_x[i] = layout.cur_x;
    layout.box_y[i] = layout.cur_y;
    layout.box_open[i] = 1;
    return;
  }
  draw_box(id);
  layout.box_open[i] = 0;
}

void draw_box(int16_t id) {
  const size_t i = slot(id);
  // Half the cell, in whole points, with the sizes current now.
  const int hx = settings.font_size_x / 2;
  const int hy = settings.font_size_y / 2;
  const float x1 = layout.box_x[i] + static_cast<float>(hx);
  const float y1 = layout.box_y[i] + static_cast<float>(hy);
  const float x2 = layout.cur_x + static_cast<float>(hx);
  const float y2 = layout.cur_y + static_cast<float>(hy);
  out_point(x1, y1, "moveto ");
  out_point(x1, y2, "lto ");
  out_point(x2, y2, "lto ");
  out_point(x2, y1, "lto ");
  out_str("closepath stroke\n");
}

void close_all_boxes() {
  layout.cur_y = layout.page_bottom;
  for (int16_t id = 0; id < 10; ++id) {
    if (layout.box_open[slot(id)] == 0) continue;
    draw_box(id);
    layout.box_open[slot(id)] = 0;
  }
}

void fill_box(int16_t xx, int16_t yy) {
  const Settings& s = settings;
  const float x = layout.cur_x - s.dist_x / 2.0f;
  float y = layout.cur_y + static_cast<float>(s.font_size_y);
  y = y + s.dist_y / 2.0f;
  y = y + s.dist_y / 2.0f;
  const float w = static_cast<float>(xx) * (static_cast<float>(s.font_size_x) + s.dist_x) / 2.0f;
  const float h = static_cast<float>(yy) * (static_cast<float>(s.font_size_y) + s.dist_y);
  out_point(x, y, "moveto\n");
  out_f2(w);
  out_str(" 0 rlt 0 ");
  out_f2(-h);
  out_str(" rlt ");
  out_f2(-w);
  out_str(" 0 rlt closepath fill\n");
}
