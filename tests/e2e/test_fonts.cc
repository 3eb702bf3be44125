#include "e2e/test_fonts.h"

#include "support/ttf_builder.h"

TtfFont e2e_font_glyphs() {
  TtfFont font;
  font.glyphs.push_back(TtfGlyph{});  // .notdef
  font.glyphs.push_back(ttf_rect_glyph(100, 100, 900, 900));
  TtfGlyph triangle;
  triangle.contours = {{{100, 100, true}, {900, 100, true}, {500, 900, true}}};
  font.glyphs.push_back(triangle);
  font.box = TtfBox{0, 0, 1000, 1000};
  return font;
}

std::string e2e_font() {
  static const std::string bytes = [] {
    TtfFont font = e2e_font_glyphs();
    font.big5 = {{0xA440, 1}, {0xA441, 2}};
    return build_ttf(font);
  }();
  return bytes;
}
