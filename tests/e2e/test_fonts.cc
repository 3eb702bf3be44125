/*
 * Builds TrueType fonts in memory for the end-to-end tests: outlines go into a TtfFont, a
 * character map is filled in, and build_ttf turns it into the bytes of a font file. A glyph's
 * number is its place in the glyph vector, so the order of the push_back calls, the maps and the
 * composite's component number must agree. The golden fonts draw on one set of outlines and one
 * rule from code to glyph.
 */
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
  // Built on the first call only; later calls return a copy of the same bytes.
  static const std::string bytes = [] {
    TtfFont font = e2e_font_glyphs();
    font.big5 = {{0xA440, 1}, {0xA441, 2}};
    return build_ttf(font);
  }();
  return bytes;
}

namespace {

// The eight shapes of the golden fonts, glyphs 1..8 of a font (9 is the
// component the composite glyph 8 is made of).
std::vector<TtfGlyph> golden_glyphs(int variant, bool off_curve_pairs) {
  std::vector<TtfGlyph> glyphs(1);  // .notdef
  // Any variant but 0 gives a quarter turn anticlockwise about (500, 500): the triangle's top
  // (500, 900) goes to (100, 500).
  const auto turn = [variant](int16_t x, int16_t y) {
    return variant == 0 ? TtfPoint{x, y, true} : TtfPoint{static_cast<int16_t>(1000 - y), x, true};
  };
  const auto off = [&](int16_t x, int16_t y) {
    TtfPoint p = turn(x, y);
    p.on = false;
    return p;
  };
  glyphs.push_back(ttf_rect_glyph(100, 100, 900, 900));
  TtfGlyph triangle;
  triangle.contours = {{turn(100, 100), turn(900, 100), turn(500, 900)}};
  glyphs.push_back(triangle);
  // A circle of quadratic curves (on-curve points between the off-curve
  // ones are implied).
  TtfGlyph circle;
  // With no on-curve point at all, the curve passes through the midpoints, such as (700, 900)
  // between the first two.
  circle.contours = {{off(500, 900), off(900, 900), off(900, 500), off(900, 100), off(500, 100),
                      off(100, 100), off(100, 500), off(100, 900)}};
  glyphs.push_back(circle);
  // A ring: an outer square and an inner one the other way round.
  TtfGlyph ring;
  // The opposite directions cancel under the nonzero winding rule, which leaves the middle empty.
  ring.contours = {{turn(100, 100), turn(900, 100), turn(900, 900), turn(100, 900)},
                   {turn(300, 300), turn(300, 700), turn(700, 700), turn(700, 300)}};
  glyphs.push_back(ring);
  // Two off-curve points in a row: one cubic curve in a Big5 font.
  TtfGlyph bowl;
  bowl.contours = {{turn(100, 800), off(100, 0), off(900, 0), turn(900, 800), turn(500, 500)}};
  // (500, 0) is the midpoint of (100, 0) and (900, 0), the point TrueType implies there, so the
  // quadratic outline stays the same.
  if (!off_curve_pairs)
    bowl.contours = {
        {turn(100, 800), off(100, 0), turn(500, 0), off(900, 0), turn(900, 800), turn(500, 500)}};
  glyphs.push_back(bowl);
  TtfGlyph diamond;
  diamond.contours = {{turn(500, 50), turn(950, 500), turn(500, 950), turn(50, 500)}};
  glyphs.push_back(diamond);
  TtfGlyph bars;
  bars.contours = {{turn(100, 100), turn(300, 100), turn(300, 900), turn(100, 900)},
                   {turn(400, 100), turn(600, 100), turn(600, 900), turn(400, 900)},
                   {turn(700, 100), turn(900, 100), turn(900, 900), turn(700, 900)}};
  glyphs.push_back(bars);
  // A composite glyph: the small square below, twice, the second scaled.
  TtfGlyph composite;
  TtfComponent first;
  // Glyph 9 is the square pushed last, after this composite; a shape inserted before it would
  // shift that number.
  first.glyph = 9;
  first.dx = 100;
  first.dy = 100;
  TtfComponent second = first;
  second.dx = 500;
  second.dy = 450;
  second.scale_kind = TtfScaleKind::uniform;
  second.scale_x = second.scale_y = 0.5;
  composite.components = {first, second};
  glyphs.push_back(composite);
  glyphs.push_back(ttf_rect_glyph(0, 0, 400, 400));
  return glyphs;
}

// The result stays within 1..8, so neither .notdef nor component 9 is mapped directly: A440 gives
// 1, A441 gives 2.
uint16_t golden_glyph_of(uint32_t code) { return static_cast<uint16_t>(1 + code % 8); }

}  // namespace

std::string golden_big5_font(int variant, bool off_curve_pairs) {
  TtfFont font;
  font.glyphs = golden_glyphs(variant, off_curve_pairs);
  font.box = TtfBox{0, 0, 1000, 1000};
  const auto add_range = [&font](uint16_t first, uint16_t last) {
    for (uint32_t code = first; code <= last; ++code) {
      const uint32_t trail = code & 0xFF;
      // Only Big5 trail bytes pass: after A47E the next code mapped is A4A1.
      if (!((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE))) continue;
      // A472 is 97 * 434, for example, and stays without a glyph.
      if (code % 97 == 0) continue;
      font.big5[static_cast<uint16_t>(code)] = golden_glyph_of(code);
    }
  };
  add_range(0xA140, 0xA3BF);
  add_range(0xA440, 0xC67E);
  add_range(0xC6A1, 0xC8FE);
  add_range(0xC940, 0xF9FE);
  font.full_name = variant == 0 ? "KIVO Golden Kai" : "KIVO Golden Ming";
  return build_ttf(font);
}

std::string golden_unicode_font() {
  TtfFont font;
  font.glyphs = golden_glyphs(0, true);
  font.box = TtfBox{0, -120, 1000, 880};
  // U+20000 does not fit the 16-bit codes of format 2; format 12 holds 32-bit ones.
  font.write_format2 = false;
  font.write_format12 = true;
  const auto add_range = [&font](uint32_t first, uint32_t last) {
    for (uint32_t code = first; code <= last; ++code)
      if (code % 97 != 0) font.unicode[code] = golden_glyph_of(code);
  };
  add_range(0x2000, 0x206F);
  add_range(0x2190, 0x21FF);
  add_range(0x2500, 0x257F);
  add_range(0x3000, 0x303F);
  add_range(0x3400, 0x4DBF);
  add_range(0x4E00, 0x9FFF);
  add_range(0xFF00, 0xFFEF);
  add_range(0xFFFD, 0xFFFD);
  add_range(0x20000, 0x2001F);
  font.full_name = "KIVO Golden Unicode";
  return build_ttf(font);
}
