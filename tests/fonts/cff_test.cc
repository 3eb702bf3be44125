// Fonts with CFF and CFF2 outlines, read through FreeType: the cell each
// kind of font gets, and the path of every glyph, which must be the font's
// own points (cubic curves kept as curves) moved by the cell's corner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/big5_unicode.h"
#include "fonts/font_slot.h"
#include "fonts/fonts.h"
#include "fonts/ttf_fixture.h"
#include "ps/glyphs.h"
#include "support/cff_fonts.h"
#include "support/test_run.h"

namespace {

struct CellCase {
  const char* name;
  const char* face;  // the recipe's members besides the glyphs
  bool blend;        // a fourth glyph, U+4E03 (A4 43), made with blend
  // The cell: lower-left corner and size.
  int32_t x, y;
  uint16_t width, height;
};

const CellCase kCells[] = {
    {"CffTypoMetrics", R"("typo": [880, -120])", false, 0, -120, 1000, 1000},
    {"Cff2BaseIdeoToIdtp", R"("outlines": "CFF2", "base": [-130, 870], "typo": [800, -200])", false,
     0, -130, 1000, 1000},
    {"CidKeyedBaseIdeoAndTheEm", R"("cid": true, "units_per_em": 2048, "base": [-250, null])",
     false, 0, -250, 2048, 2048},
    {"Cff2VariableTypoWithinTwoPercent",
     R"("outlines": "CFF2", "variable": true, "units_per_em": 2048, "typo": [1567, -492])", true, 0,
     -492, 2048, 2059},
    {"CffFormat12MapNothingButTheEm", R"("cmap": ["12"], "typo": [830, -200])", false, 0, -120,
     1000, 1000},
};

class CffCell : public ::testing::TestWithParam<CellCase> {};

TEST_P(CffCell, GlyphsAreTheFontsPointsFromTheCellsCorner) {
  SKIP_WITHOUT_CFF_BUILDER();
  const CellCase& c = GetParam();
  std::vector<CffTestGlyph> glyphs = cff_test_glyphs();
  std::string glyphs_json = cff_test_glyphs_json();
  if (c.blend) {
    // The default instance of a blended move is its first value.
    glyphs.push_back({0x4E03, 0xA443, {{{150, 100}, {900, 100}, {900, 900}}}});
    glyphs_json.insert(glyphs_json.size() - 1,
                       ", {\"unicode\": 19971, \"blend\": true, \"contours\": "
                       "[[[150, 100], [900, 100], [900, 900]]]}");
  }
  const std::string font = cff_font("{" + std::string(c.face) + ", " + glyphs_json + "}");
  ASSERT_FALSE(font.empty());
  auto run = make_test_run();
  TempDir dir;
  OpenResult r = open_font_bytes(*run, dir, font);
  ASSERT_EQ(r.result, 1) << r.text();
  EXPECT_EQ(r.messages, Messages{});
  const FontSlot& slot = font_slot(run->fonts, 3);
  EXPECT_TRUE(slot.freetype);
  EXPECT_TRUE(slot.em_cell);
  EXPECT_EQ(slot.cell_x, c.x);
  EXPECT_EQ(slot.cell_y, c.y);
  EXPECT_EQ(slot.cell_width, c.width);
  EXPECT_EQ(slot.cell_height, c.height);
  for (const CffTestGlyph& g : glyphs) {
    SCOPED_TRACE(g.unicode);
    const bool loaded = glyph_load(
        run->ps, 3,
        big5_character(static_cast<uint8_t>(g.big5 >> 8), static_cast<uint8_t>(g.big5 & 0xFF)));
    EXPECT_EQ(run->take_messages(), "");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(path_text(run->ps.path), cff_path_text(g.contours, c.x, c.y, c.width, c.height));
    glyph_release(run->ps);
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, CffCell, ::testing::ValuesIn(kCells),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
