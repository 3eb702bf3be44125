#include "typeset/lines.h"

#include "driver/messages.h"
#include "driver/settings.h"
#include "typeset/layout.h"

void advance_pen(bool chinese) {
  const Settings& s = settings;
  layout.cur_x = layout.cur_x + s.dist_x;
  if (chinese) layout.cur_x = layout.cur_x + static_cast<float>(s.font_size_x);
  else layout.cur_x = layout.cur_x + (static_cast<float>(s.font_size_x) - s.dist_x) / 2;
}

void line_feed() {
  const Settings& s = settings;
  end_text_run();
  layout.cur_x = layout.line_left;
  const float step = (s.save_space == 1 && layout.line_fresh == 1)
                         ? s.dist_z
                         : static_cast<float>(s.font_size_y) + s.dist_y;
  layout.cur_y = layout.cur_y - step;
  layout.cur_y = layout.cur_y - layout.insert_drop;
  layout.insert_drop = 0;
  if (layout.cur_y < layout.page_bottom) new_page();
  layout.line_fresh = 1;
}

void check_right_margin() {
  if (settings.relaxed == 1) return;
  if (layout.cur_x + static_cast<float>(settings.font_size_x) > layout.line_right) {
    if (settings.warn_wrap == 1) print_message("Text exceeds the right margin");
    line_feed();
  }
}
