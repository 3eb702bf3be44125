#include "codes/boxes.h"

#include <array>
#include <cstddef>

#include "driver/settings.h"
#include "ps/out.h"
#include "typeset/layout.h"

namespace {

// Where each open box was opened (the pen then).
struct OpenBoxes {
  std::array<int16_t, kBoxCount> open{};
  std::array<float, kBoxCount> x{};
  std::array<float, kBoxCount> y{};
};
OpenBoxes boxes;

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
  if (boxes.open[i] == 0) {
    boxes.x[i] = layout.cur_x;
    boxes.y[i] = layout.cur_y;
    boxes.open[i] = 1;
    return;
  }
  draw_box(id);
  boxes.open[i] = 0;
}

void draw_box(int16_t id) {
  const size_t i = slot(id);
  // Half the cell, in whole points, with the sizes current now.
  const int hx = settings.font_size_x / 2;
  const int hy = settings.font_size_y / 2;
  const float x1 = boxes.x[i] + static_cast<float>(hx);
  const float y1 = boxes.y[i] + static_cast<float>(hy);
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
  for (int16_t id = 0; id < kBoxCount; ++id) {
    if (boxes.open[slot(id)] == 0) continue;
    draw_box(id);
    boxes.open[slot(id)] = 0;
  }
}

bool box_is_open(int16_t id) {
  return id >= 0 && id < kBoxCount && boxes.open[slot(id)] != 0;
}

void boxes_reset() { boxes = OpenBoxes{}; }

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
