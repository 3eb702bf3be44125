#include "ttf/glyphs.h"

#include "ttf/fonts.h"

void ttf_start() {}

void ttf_finish() {
  for (int id = 0; id < kChineseFontCount; ++id)
    if (font_slots[static_cast<size_t>(id)].state != 0) ttf_release_font(static_cast<int16_t>(id));
}
