// Damaged fonts of every kind at once: a collection whose faces hold
// Unicode maps and composite glyphs, with bytes overwritten at random.
// Whatever the bytes, opening the font and drawing its characters must
// refuse or leave cells empty, never read outside the file (run under the
// sanitizer build to see that).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fonts/fonts.h"
#include "fonts/reader.h"
#include "fonts/ttf_fixture.h"
#include "ps/glyphs.h"
#include "support/test_run.h"

namespace {

TtfFont rich_face(bool format12, const std::string& full_name) {
  TtfGlyph arc;
  arc.contours = {{{0, 0, true}, {100, 200, false}, {200, 0, true}, {150, -50, false}}};
  TtfGlyph scaled;
  TtfComponent half{1, 10, 20};
  half.scale_kind = TtfScaleKind::uniform;
  half.scale_x = half.scale_y = 0.5;
  TtfComponent turned{2, 300, 0};
  turned.scale_kind = TtfScaleKind::two_by_two;
  turned.scale_x = 0;
  turned.scale01 = 1;
  turned.scale10 = -1;
  turned.scale_y = 0;
  scaled.components = {half, turned};
  TtfGlyph matched;
  TtfComponent match{2, 2, 1};
  match.args_are_xy = false;
  matched.components = {TtfComponent{1, 0, 0}, match};
  TtfGlyph nested;
  TtfComponent wide{3, 100, 100};
  wide.scale_kind = TtfScaleKind::x_and_y;
  wide.scale_x = 1.5;
  wide.scale_y = 0.75;
  nested.components = {wide, TtfComponent{4, 0, 0}};
  TtfFont f = simple_font({ttf_rect_glyph(100, 100, 900, 900), arc, scaled, matched, nested}, {});
  f.write_format2 = false;
  (format12 ? f.write_format12 : f.write_format4) = true;
  f.unicode = {{0x4E00, 1}, {0x4E59, 2}, {0x4E01, 3}, {0x4E03, 4},
               {0x4E43, 5}, {0x4E5D, 1}, {0x4E2D, 3}};
  f.full_name = full_name;
  return f;
}

TEST(TtfMutatedFont, NeverReadsOutsideTheFile) {
  const std::string clean =
      build_ttc({rich_face(false, "Rich CN"), rich_face(true, "Rich TW")}, false);
  const uint8_t trails[] = {0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0xA4};
  std::mt19937 random(20240611);
  TempDir dir;
  size_t opened = 0, drawn = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = clean;
    const int changes = 1 + static_cast<int>(random() % 8);
    for (int c = 0; c < changes; ++c) {
      const size_t at = random() % bytes.size();
      // Mostly small numbers and all-ones, which make lengths and counts
      // interesting; sometimes any byte.
      const uint32_t kind = random() % 4;
      bytes[at] = static_cast<char>(kind == 0 ? 0xFF : kind == 1 ? random() % 4 : random());
    }
    if (round % 7 == 0) bytes.resize(random() % bytes.size());
    auto run = make_test_run();
    OpenResult r = open_font_bytes(*run, dir, bytes);  // what it says is returned there
    if (r.result == 1) {
      ++opened;
      for (uint8_t trail : trails) drawn += !draw_character(*run, 3, 0xA4, trail).empty();
    }
    fonts_close(run->fonts);
  }
  // Most changes leave the font usable somewhere.
  EXPECT_GT(opened, 300u);
  EXPECT_GT(drawn, 300u);
}

}  // namespace
