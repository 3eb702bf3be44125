// The cell a font's glyphs are scaled into: the font box for a font read
// through its Big5 map, the ideographic em box for one read through a
// Unicode map, from BASE, OS/2 or the em itself.
#include "fonts/cell.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fonts/font_slot.h"
#include "fonts/ttf_fixture.h"
#include "ps/glyphs.h"
#include "ps/paths.h"
#include "support/test_run.h"
#include "typeset/layout.h"

namespace {

struct CellCase {
  const char* name;
  bool unicode = true;  // read through a Unicode map (else Big5)
  uint16_t em = 1000;   // head unitsPerEm
  TtfBox box = TtfBox{-50, -300, 1200, 950};
  std::optional<std::pair<int16_t, int16_t>> typo;  // OS/2 ascender, descender
  std::optional<int16_t> ideo, idtp;                // BASE
  const char* script = "hani";
  // The cell: lower-left corner and size, and whether it is the em box.
  int32_t x, y;
  uint16_t width, height;
  bool em_cell;
};

// clang-format off
const CellCase kCells[] = {
    {"Big5MapKeepsTheFontBox", false, 1000, {-50, -300, 1200, 950}, {{880, -120}}, {-120}, {},
     "hani", -50, -300, 1250, 1250, false},
    {"BaseIdeoToIdtp", true, 1000, {-50, -300, 1200, 950}, {{900, -100}}, {-130}, {870}, "hani",
     0, -130, 1000, 1000, true},
    {"BaseIdeoAndTheEm", true, 1000, {-50, -300, 1200, 950}, {}, {-120}, {}, "hani", 0, -120, 1000,
     880 + 120, true},
    {"BaseOfAnotherScript", true, 1000, {-50, -300, 1200, 950}, {}, {-110}, {}, "kana", 0, -110,
     1000, 1000, true},
    {"TypoSpanningTheEm", true, 1024, {-50, -300, 1200, 950}, {{900, -124}}, {}, {}, "hani", 0,
     -124, 1024, 1024, true},
    {"TypoWithinTwoPercent", true, 2048, {-50, -300, 1200, 950}, {{1567, -492}}, {}, {}, "hani",
     0, -492, 2048, 2059, true},
    {"TypoPastTwoPercent", true, 1000, {-50, -300, 1200, 950}, {{830, -200}}, {}, {}, "hani", 0,
     -120, 1000, 1000, true},
    {"NothingButTheEm", true, 2048, {-50, -300, 1200, 950}, {}, {}, {}, "hani", 0, -246, 2048,
     2048, true},
    {"EmOutOfRangeKeepsTheFontBox", true, 8, {-50, -300, 1200, 950}, {{880, -120}}, {}, {},
     "hani", -50, -300, 1250, 1250, false},
    {"HugeFontBoxIsNoMatterForAnEmCell", true, 1000, {-20000, -300, 20000, 950}, {}, {}, {},
     "hani", 0, -120, 1000, 1000, true},
};
// clang-format on

class FontCell : public ::testing::TestWithParam<CellCase> {};

TEST_P(FontCell, Chosen) {
  const CellCase& c = GetParam();
  auto run = make_test_run();
  TtfFont f = simple_font({ttf_rect_glyph(100, 100, 900, 900)}, {{0xA440, 1}}, c.box);
  f.units_per_em = c.em;
  if (c.unicode) {
    f.write_format2 = false;
    f.write_format4 = true;
    f.unicode = {{0x4E00, 1}};
  }
  if (c.typo) f.extra_tables["OS/2"] = build_os2(c.typo->first, c.typo->second);
  if (c.ideo) f.extra_tables["BASE"] = build_base(*c.ideo, c.idtp, c.script);
  TempDir dir;
  OpenResult r = open_font_bytes(*run, dir, build_ttf(f));
  ASSERT_EQ(r.result, 1) << r.text();
  const FontSlot& slot = font_slot(run->fonts, 3);
  EXPECT_EQ(slot.cell_x, c.x);
  EXPECT_EQ(slot.cell_y, c.y);
  EXPECT_EQ(slot.cell_width, c.width);
  EXPECT_EQ(slot.cell_height, c.height);
  EXPECT_EQ(slot.em_cell, c.em_cell);
  // The outline's origin is the cell's corner: the square's corner at
  // (100, 100) of the font lands at (100 - x, 100 - y) in the procedure.
  ASSERT_TRUE(glyph_load(*run, 3, 0xA4, 0x40));
  EXPECT_EQ(run->ps.path.numbers[4], 100 - c.x);
  EXPECT_EQ(run->ps.path.numbers[5], 100 - c.y);
  glyph_release(run->ps);
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontCell, ::testing::ValuesIn(kCells),
                         [](const auto& info) { return std::string(info.param.name); });

// In an em cell a glyph sits at its left side bearing, as rasterizers put
// TrueType glyphs: moved by hmtx's lsb less its xMin. A composite moves by
// its own bearing, or by that of its last component marked USE_MY_METRICS.
// A font read through its Big5 map keeps its glyphs where they are.
TEST(FontCell, GlyphsAtTheirSideBearings) {
  TtfGlyph plain = ttf_rect_glyph(100, 100, 900, 900);
  plain.lsb = 130;  // 30 right
  TtfGlyph inner = ttf_rect_glyph(200, 200, 400, 400);
  inner.lsb = 190;  // 10 left
  TtfGlyph own;     // the composite's own bearing: xMin 100 (the plain glyph), lsb 150
  own.components = {TtfComponent{1, 0, 0}};
  own.lsb = 150;
  TtfGlyph mine;  // USE_MY_METRICS on its second component: inner's -10
  TtfComponent first{1, 0, 0};
  first.extra_flags = 0x0200;  // USE_MY_METRICS
  TtfComponent second{2, 0, 0};
  second.extra_flags = 0x0200;
  mine.components = {first, second};
  mine.lsb = 500;
  const struct {
    uint16_t code;
    int16_t first_x;  // the first point's x in the procedure
  } cases[] = {{0xA440, 130}, {0xA441, 190}, {0xA442, 150}, {0xA443, 90}};
  for (bool unicode : {true, false}) {
    auto run = make_test_run();
    TtfFont f = simple_font({plain, inner, own, mine},
                            {{0xA440, 1}, {0xA441, 2}, {0xA442, 3}, {0xA443, 4}});
    if (unicode) {
      f.write_format2 = false;
      f.write_format4 = true;
      f.unicode = {{0x4E00, 1}, {0x4E59, 2}, {0x4E01, 3}, {0x4E03, 4}};
      f.extra_tables["OS/2"] = build_os2(1000, 0);
    }
    TempDir dir;
    ASSERT_EQ(open_font_bytes(*run, dir, build_ttf(f)).result, 1);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.code) + (unicode ? " unicode" : " big5"));
      ASSERT_TRUE(
          glyph_load(*run, 3, static_cast<uint8_t>(c.code >> 8), static_cast<uint8_t>(c.code)));
      const int16_t unmoved = c.code == 0xA441 ? 200 : 100;
      EXPECT_EQ(run->ps.path.numbers[4], unicode ? c.first_x : unmoved);
      glyph_release(run->ps);
    }
  }
}

// The scale of an em cell keeps six significant digits: "%.3f" would make a
// 2048-unit em 2.4 % too large. A font box keeps "%.3f" as it always had.
TEST(FontCellScale, SixSignificantDigitsForAnEm) {
  struct Case {
    bool unicode;
    uint16_t em;
    TtfBox box;
    const char* scale;
  };
  const Case cases[] = {
      {true, 2048, {0, 0, 1000, 1000}, "s 0.00585938 0.00585938 scale \n"},
      {true, 1000, {0, 0, 1000, 1000}, "s 0.012 0.012 scale \n"},
      {true, 1024, {0, 0, 1000, 1000}, "s 0.0117188 0.0117188 scale \n"},
      {false, 2048, {0, 0, 2048, 2048}, "s 0.006 0.006 scale \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    auto run = make_test_run();
    TtfFont f = simple_font({ttf_rect_glyph(100, 100, 900, 900)}, {{0xA440, 1}}, c.box);
    f.units_per_em = c.em;
    if (c.unicode) {
      f.write_format2 = false;
      f.write_format4 = true;
      f.unicode = {{0x4E00, 1}};
    }
    TempDir dir;
    ASSERT_EQ(open_font_bytes(*run, dir, build_ttf(f)).result, 1);
    run->layout().cur_x = 72;
    run->layout().cur_y = 700;
    const std::string out = draw_character(*run, 3, 0xA4, 0x40);
    EXPECT_NE(out.find(c.scale), std::string::npos) << out;
  }
}

}  // namespace
