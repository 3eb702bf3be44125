#include "typeset/layout.h"

#include "driver/settings.h"
#include "ttf/glyphs.h"

Layout layout;

void layout_start() {
  layout = Layout{};
  layout.page_bottom = settings.margin_bottom;
  ttf_start();
}
