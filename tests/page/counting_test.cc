// The counting writer of a first pass: it writes nothing, counts the glyphs
// drawn (with their uses and the code point each was first drawn for), the
// English fonts selected and the pages, and answers whether a glyph can be
// drawn as the writer it is made for would.
#include "page/counting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/big5_unicode.h"
#include "support/recording_writer.h"

namespace {

TEST(CountingWriter, CountsWhatTheFinalWriterCanDraw) {
  RecordingWriter final;
  final.drawable = {0xA440, unicode_char(0x20000)};
  CountingWriter counting(final);
  const GlyphStyle style;
  const Character one = big5_character(0xA4, 0x40);
  const Character two = big5_character(0xA4, 0x41);
  const Character far{0x20000, 0};
  EXPECT_TRUE(counting.chinese_glyph(3, one, 0, 0, 14, style));
  EXPECT_TRUE(counting.chinese_glyph(3, one, 14, 0, 14, style));
  EXPECT_FALSE(counting.chinese_glyph(3, two, 28, 0, 14, style));
  EXPECT_TRUE(counting.chinese_glyph(40, far, 42, 0, 14, style));
  EXPECT_TRUE(counting.glyph_drawable(3, one, style));
  EXPECT_FALSE(counting.glyph_drawable(3, two, style));
  const PassRecord& r = counting.record;
  EXPECT_EQ(r.glyphs.count, 2u);
  EXPECT_TRUE(glyph_in(r.glyphs, 3, 0xA440));
  EXPECT_FALSE(glyph_in(r.glyphs, 3, 0xA441));
  EXPECT_TRUE(glyph_in(r.glyphs, 40, unicode_char(0x20000)));
  EXPECT_EQ(r.uses.at(glyph_set_key(3, 0xA440)).uses, 2u);
  EXPECT_EQ(r.uses.at(glyph_set_key(3, 0xA440)).code_point, 0x4E00u);
  EXPECT_EQ(r.uses.at(glyph_set_key(40, unicode_char(0x20000))).code_point, 0x20000u);
  // Nothing reaches the final writer but the questions.
  EXPECT_TRUE(final.calls.empty());
}

// A glyph counted before is asked about again only where its cells' size
// changes (which can make a font's glyphs undrawable).
TEST(CountingWriter, AsksAgainWhereTheSizeChanges) {
  RecordingWriter final;
  CountingWriter counting(final);
  GlyphStyle style;
  const Character one = big5_character(0xA4, 0x40);
  EXPECT_TRUE(counting.chinese_glyph(3, one, 0, 0, 14, style));
  EXPECT_TRUE(counting.chinese_glyph(3, one, 14, 0, 14, style));
  EXPECT_EQ(final.drawable_asked, 1);
  style.cell_y = 1;
  final.drawable = {0xA441};  // the final writer can no longer draw A4 40
  EXPECT_FALSE(counting.chinese_glyph(3, one, 28, 0, 14, style));
  EXPECT_EQ(final.drawable_asked, 2);
  EXPECT_FALSE(counting.chinese_glyph(3, one, 28, 0, 14, style));
  EXPECT_EQ(final.drawable_asked, 3);
  EXPECT_EQ(counting.record.uses.at(glyph_set_key(3, 0xA440)).uses, 2u);
}

TEST(CountingWriter, FontsInTheOrderMetAndThePages) {
  RecordingWriter final;
  CountingWriter counting(final);
  PageStart page;
  page.number = 1;
  page.font = {"Courier", 12};
  counting.begin_page(page);
  counting.set_english_font({"Times-Roman", 10});
  counting.set_english_font({"Courier", 10});
  page.number = 2;
  counting.begin_page(page);
  page.restart = true;
  counting.begin_page(page);
  counting.english_begin(1, 2, false);
  counting.english_byte('a');
  counting.english_end();
  counting.end_page(true);
  EXPECT_EQ(counting.record.english_fonts, (std::vector<std::string>{"Courier", "Times-Roman"}));
  EXPECT_EQ(counting.record.pages, 2);
  EXPECT_TRUE(final.calls.empty());
}

}  // namespace
