/*
 * Turns pen positions into stroked and filled rectangles on the page. A first toggle stores the
 * pen as the box's mark in c.boxes, and a second strokes from that mark to the pen; filled boxes
 * keep no state.
 */
#include "codes/boxes.h"

#include <array>
#include <cstddef>

namespace {

// Checks no range: a negative id would become a huge index.
size_t slot(int16_t id) {
  return static_cast<size_t>(id);
}

}  // namespace

void toggle_box(Codes& c, int16_t id) {
  OpenBoxes& boxes = c.boxes;
  const size_t i = slot(id);
  if (boxes.open[i] == 0) {
    boxes.x[i] = c.t.layout.cur_x;
    boxes.y[i] = c.t.layout.cur_y;
    boxes.open[i] = 1;
    return;
  }
  // draw_box neither tests nor clears the open flag, so its callers do.
  draw_box(c, id);
  boxes.open[i] = 0;
}

void draw_box(Codes& c, int16_t id) {
  const size_t i = slot(id);
  const Style& s = c.t.style;
  const Layout& layout = c.t.layout;
  // Half the cell (in whole points for a whole size), with the sizes
  // current now.
  const float hx = half_size(s.font_size_x);
  const float hy = half_size(s.font_size_y);
  const float x1 = c.boxes.x[i] + hx;
  const float y1 = c.boxes.y[i] + hy;
  const float x2 = layout.cur_x + static_cast<float>(hx);
  const float y2 = layout.cur_y + static_cast<float>(hy);
  c.t.page.stroke_rect(x1, y1, x2, y2);
}

void close_all_boxes(Codes& c) {
  // The pen stays here afterwards; cur_x is unchanged, so these boxes share one x at the pen's
  // end.
  c.t.layout.cur_y = c.t.layout.page_bottom;
  for (int16_t id = 0; id < kBoxCount; ++id) {
    if (c.boxes.open[slot(id)] == 0) continue;
    draw_box(c, id);
    c.boxes.open[slot(id)] = 0;
  }
}

bool box_is_open(const OpenBoxes& boxes, int16_t id) {
  return id >= 0 && id < kBoxCount && boxes.open[slot(id)] != 0;
}

void fill_box(Codes& c, int16_t xx, int16_t yy) {
  const Style& s = c.t.style;
  const Layout& layout = c.t.layout;
  const float x = layout.cur_x - s.dist_x / 2.0f;
  float y = layout.cur_y + static_cast<float>(s.font_size_y);
  y = y + s.dist_y / 2.0f;
  y = y + s.dist_y / 2.0f;
  // An English cell is half a full one: xx 4 at size 12, gap 2 gives 28.
  const float w = static_cast<float>(xx) * (static_cast<float>(s.font_size_x) + s.dist_x) / 2.0f;
  const float h = static_cast<float>(yy) * (static_cast<float>(s.font_size_y) + s.dist_y);
  c.t.page.fill_rect(x, y, w, h);
}
