// The procedure registry and the drawing of characters: what one Chinese
// character writes the first time and every later time, in each setting.
#include "ps/glyphs.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "fonts/fonts.h"
#include "fonts/outline.h"
#include "fonts/reader.h"
#include "fonts/ttf_fixture.h"
#include "ps/paths.h"
#include "support/test_run.h"
#include "support/ttf_builder.h"
#include "typeset/layout.h"

namespace {

// Compares the PostScript text written for characters with exact expected strings, and the record
// of defined procedures with expected counts. The registry tests call glyph_defined and
// glyph_forget directly: the first both answers and records, so asking is itself a change, and the
// second undoes it. The drawing tests open small built fonts and go through draw_character, or
// through glyph_begin, glyph_draw and glyph_end for one part of the output. A run holds the fonts,
// style, pen and record together, so the order of calls within a test matters, and a new run
// starts with an empty record. The last test hands a whole document to Ghostscript.
const char* const kSquare2048 =
    "/d3a440 {{<9520000EFFECFFEC08140814006400640384006403840384006403840064006"
    "4>\n<000124030A>}} def\n";

// The pen at (72, 700), and the square at A4 40 of a font of the given
// box opened as font id.
void start_with_square(TestRun& run, const TempDir& dir, TtfBox box = TtfBox{0, 0, 2048, 2048},
                       int16_t id = 3) {
  // The font holds one drawable glyph, a square from 100 to 900 mapped to code A440, so another
  // code such as A441 counts as missing. A failed ASSERT here returns from this helper only, not
  // from the test that called it.
  TtfFont f = simple_font({ttf_rect_glyph(100, 100, 900, 900)}, {{0xA440, 1}}, box);
  ASSERT_TRUE(open_font_bytes(run, dir, build_ttf(f), id).result == 1);
  run.layout().cur_x = 72;
  run.layout().cur_y = 700;
}

// The cell transform at the pen, in the run's style.
std::string begin_at_pen(TestRun& run, int16_t font) {
  // glyph_begin is given no style, so the run's style is put into run.ps.glyph first. That is why
  // a test can change run.style between two calls and see the change in the next output.
  run.ps.glyph = glyph_style_of(run.style);
  return capture_output(run,
                        [&] { glyph_begin(run.ps, run.layout().cur_x, run.layout().cur_y, font); });
}

// How many characters the record holds; the list of them agrees.
size_t defined_count(const TestRun& run) {
  // Counting goes through the list and the counter, never through glyph_defined, which would add
  // the very record being counted.
  EXPECT_EQ(glyphs_defined_list(run.ps.defined).size(), run.ps.defined.count);
  return run.ps.defined.count;
}

// ---- The registry ---------------------------------------------------------------------

// Characters are told apart by font and code: codes that once shared a
// hash chain, Big5 codes and Unicode code points of the same value, and
// the ends of the code space.
TEST(TtfRegistry, KeysKeepFontsAndCodesApart) {
  auto run = make_test_run();
  GlyphSet& d = run->ps.defined;
  const std::pair<int16_t, CharCode> keys[] = {
      {3, big5_char(0xA4, 0x40)},  {0, big5_char(0xA4, 0x40)}, {0, big5_char(0xFE, 0xFE)},
      {39, big5_char(0xFF, 0xFF)}, {1, big5_char(0x81, 0x40)}, {3, unicode_char(0xA440)},
      {3, unicode_char(0x10FFFF)}, {3, unicode_char(0)},       {39, unicode_char(0x4E00)}};
  // Asking records the key, so this pass must answer false for each one. A true here would mean
  // that two different keys fell together, such as Big5 A440 and Unicode A440 in font 3.
  for (const auto& [font, code] : keys) EXPECT_FALSE(glyph_defined(d, font, code)) << code;
  for (const auto& [font, code] : keys) EXPECT_TRUE(glyph_defined(d, font, code)) << code;
  // The second pass only met known keys, so the count is still one record per key.
  EXPECT_EQ(defined_count(*run), std::size(keys));
  // U+4E00 was recorded for font 39 alone and A440 never for font 4, so both are new. They come
  // after the count because each ask adds a record.
  EXPECT_FALSE(glyph_defined(d, 3, unicode_char(0x4E00)));
  EXPECT_FALSE(glyph_defined(d, 4, big5_char(0xA4, 0x40)));
}

TEST(TtfRegistry, DefinedAfterTheFirstAsk) {
  auto run = make_test_run();
  EXPECT_FALSE(glyph_defined(run->ps.defined, 3, big5_char(0xA4, 0x40)));
  EXPECT_TRUE(glyph_defined(run->ps.defined, 3, big5_char(0xA4, 0x40)));
  EXPECT_FALSE(glyph_defined(run->ps.defined, 12, big5_char(0xA4, 0x40)));  // keyed by font id too
  EXPECT_FALSE(glyph_defined(run->ps.defined, 3, big5_char(0xA4, 0x41)));
  // Three records from four asks: A440 in font 3, A440 in font 12 and A441 in font 3. The repeated
  // ask added none.
  EXPECT_EQ(defined_count(*run), 3u);
  glyph_forget(run->ps.defined, 3, big5_char(0xA4, 0x41));
  EXPECT_EQ(defined_count(*run), 2u);
  EXPECT_FALSE(glyph_defined(run->ps.defined, 3, big5_char(0xA4, 0x41)));  // asked for again
  // A fresh writer's record holds nothing.
  run = make_test_run();
  // Counted before the next ask, which would make it 1.
  EXPECT_EQ(defined_count(*run), 0u);
  EXPECT_FALSE(glyph_defined(run->ps.defined, 3, big5_char(0xA4, 0x40)));
}

TEST(TtfRegistry, OneTakenBackTheRestStay) {
  auto run = make_test_run();
  GlyphSet& d = run->ps.defined;
  // Trail bytes 0x40 to 0x71, 50 codes in one font.
  for (int trail = 0x40; trail < 0x40 + 50; ++trail)
    EXPECT_FALSE(glyph_defined(d, 0, big5_char(0xA4, static_cast<uint8_t>(trail))));
  EXPECT_EQ(defined_count(*run), 50u);
  glyph_forget(d, 0, big5_char(0xA4, 0x50));
  EXPECT_EQ(defined_count(*run), 49u);
  for (int trail = 0x40; trail < 0x40 + 50; ++trail) {
    // The code taken back is skipped, since asking for it would record it again and the count
    // below would be 50 instead of 49.
    if (trail != 0x50) {
      EXPECT_TRUE(glyph_defined(d, 0, big5_char(0xA4, static_cast<uint8_t>(trail))));
    }
  }
  EXPECT_EQ(defined_count(*run), 49u);
  EXPECT_FALSE(glyph_defined(d, 0, big5_char(0xA4, 0x50)));
  EXPECT_EQ(defined_count(*run), 50u);
}

TEST(TtfRegistry, RecordsTakenBackAreReused) {
  auto run = make_test_run();
  // Each round must find the character unknown again. A record left behind by glyph_forget would
  // turn the second round's answer to true.
  for (int i = 0; i < 1000; ++i) {
    EXPECT_FALSE(glyph_defined(run->ps.defined, 3, big5_char(0xB0, 0x40)));
    glyph_forget(run->ps.defined, 3, big5_char(0xB0, 0x40));
  }
  EXPECT_EQ(defined_count(*run), 0u);
}

TEST(TtfRegistry, TakingBackWhatIsNotDefinedChangesNothing) {
  auto run = make_test_run();
  GlyphSet& d = run->ps.defined;
  EXPECT_FALSE(glyph_defined(d, 3, big5_char(0xA4, 0x41)));
  // First a neighbouring code in a font that has a record, then a font with none. Neither may
  // touch the one record held.
  glyph_forget(d, 3, big5_char(0xA4, 0x40));
  glyph_forget(d, 5, unicode_char(0x4E00));
  EXPECT_EQ(defined_count(*run), 1u);
  EXPECT_TRUE(glyph_defined(d, 3, big5_char(0xA4, 0x41)));
}

// ---- Drawing -------------------------------------------------------------------------

TEST(TtfDrawing, WorkedExampleFirstAndLaterOccurrence) {
  auto run = make_test_run();
  TempDir dir;
  start_with_square(*run, dir);
  const std::string transform =
      "s 72.00 700.00 tr 6.00 6.00 tr rd rt -6.00 -6.00 tr\n"
      "s 0.006 0.006 scale \n";
  // With the size at 12 the centre lies 6.00 from the pen, and the scale is 12 / 2048 = 0.00586,
  // written as 0.006. The definition stands between the transform and the call, so the name exists
  // by the time it is used.
  EXPECT_EQ(draw_character(*run, 3, 0xA4, 0x40), transform + kSquare2048 + "d3a440\n u r\nr ");
  run->layout().cur_x = 86;
  EXPECT_EQ(draw_character(*run, 3, 0xA4, 0x40),
            "s 86.00 700.00 tr 6.00 6.00 tr rd rt -6.00 -6.00 tr\n"
            "s 0.006 0.006 scale \nd3a440\n u r\nr ");
  // Two draws but one outline read: the later one needs only the name. The path buffers must also
  // be empty again, as they belong to the writer and serve the next character.
  EXPECT_EQ(font_glyph_reads(run->fonts), 1u);
  EXPECT_TRUE(run->ps.path.numbers.empty());
  EXPECT_TRUE(run->ps.path.ops.empty());
}

TEST(TtfDrawing, SquareOfTheThousandUnitBox) {
  auto run = make_test_run();
  TempDir dir;
  // The same square in a smaller box: the scale becomes 12 / 1000 = 0.012, and the procedure's
  // numbers differ from those for the 2048 box.
  start_with_square(*run, dir, TtfBox{0, 0, 1000, 1000});
  std::string out = draw_character(*run, 3, 0xA4, 0x40);
  EXPECT_NE(out.find("/d3a440 {{<9520000EFFECFFEC03FC03FC0064006403840064038403840064038400640064"
                     ">\n<000124030A>}} def\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("s 0.012 0.012 scale \n"), std::string::npos);
}

TEST(TtfDrawing, SameCodeInTwoFonts) {
  auto run = make_test_run();
  TempDir dir;
  // Two calls give one run two fonts with the same glyph and code. Only the font id tells them
  // apart, and it shows in the procedure's name: 3 gives d3a440 and 12 gives dca440.
  start_with_square(*run, dir, TtfBox{0, 0, 2048, 2048}, 12);
  start_with_square(*run, dir, TtfBox{0, 0, 2048, 2048}, 3);
  std::string in3 = draw_character(*run, 3, 0xA4, 0x40);
  run->style.chinese_font = 12;
  std::string in12 = draw_character(*run, 12, 0xA4, 0x40);
  EXPECT_NE(in3.find("/d3a440 {{"), std::string::npos);
  EXPECT_NE(in12.find("/dca440 {{"), std::string::npos);
  EXPECT_NE(in12.find("\ndca440\n u r\nr "), std::string::npos);
  EXPECT_EQ(font_glyph_reads(run->fonts), 2u);
  EXPECT_EQ(defined_count(*run), 2u);
}

TEST(TtfDrawing, MissingCharacterWritesNothingAndIsAskedAgain) {
  auto run = make_test_run();
  TempDir dir;
  start_with_square(*run, dir);
  EXPECT_EQ(draw_character(*run, 3, 0xA4, 0x41), "");
  EXPECT_EQ(defined_count(*run), 0u);
  // The record was taken back.
  EXPECT_FALSE(glyph_defined(run->ps.defined, 3, big5_char(0xA4, 0x41)));
  // The ask just above recorded the character, so it is taken back to let the next draw start from
  // an unknown one.
  glyph_forget(run->ps.defined, 3, big5_char(0xA4, 0x41));
  EXPECT_EQ(draw_character(*run, 3, 0xA4, 0x41), "");
  EXPECT_EQ(defined_count(*run), 0u);
}

TEST(TtfDrawing, SizesHalvedAsReals) {
  auto run = make_test_run();
  TempDir dir;
  // A box twice as wide as it is high makes the two scales differ: at size 13, x is 13 / 2048 =
  // 0.006 and y is 13 / 1024 = 0.013. Half of 13 must come out as 6.50, which whole-number
  // division would cut to 6.
  start_with_square(*run, dir, TtfBox{0, 0, 2048, 1024});
  run->style.font_size_x = 13;
  run->style.font_size_y = 13;
  EXPECT_EQ(begin_at_pen(*run, 3),
            "s 72.00 700.00 tr 6.50 6.50 tr rd rt -6.50 -6.50 tr\ns 0.006 0.013 scale \n");
  run->style.font_size_x = 10;
  run->style.font_size_y = 20;
  EXPECT_EQ(begin_at_pen(*run, 3),
            "s 72.00 700.00 tr 5.00 10.00 tr rd rt -5.00 -10.00 tr\ns 0.005 0.020 scale \n");
  // Negative sizes mirror.
  run->style.font_size_x = -12;
  EXPECT_EQ(begin_at_pen(*run, 3),
            "s 72.00 700.00 tr -6.00 10.00 tr rd rt 6.00 -10.00 tr\ns -0.006 0.020 scale \n");
}

TEST(TtfDrawing, PenWithFractions) {
  auto run = make_test_run();
  TempDir dir;
  start_with_square(*run, dir);
  // Both fractions are exact in binary and lie halfway between two hundredths, so they show how
  // ties are rounded: to the even digit, 36.12 down and 743.38 up.
  run->layout().cur_x = 36.125f;
  run->layout().cur_y = 743.375f;
  EXPECT_EQ(begin_at_pen(*run, 3),
            "s 36.12 743.38 tr 6.00 6.00 tr rd rt -6.00 -6.00 tr\ns 0.006 0.006 scale \n");
}

TEST(TtfDrawing, Italic) {
  auto run = make_test_run();
  TempDir dir;
  start_with_square(*run, dir);
  run->style.italic = 1;
  EXPECT_EQ(begin_at_pen(*run, 3),
            "s 72.00 700.00 tr 6.00 6.00 tr rd rt -6.00 -6.00 tr\n"
            "s 0.006 0.006 scale [1 0.00 0.20 1 0 0] concat\n\n");
  // The slants are percentages: 50 becomes 0.50 in the third matrix entry and -25 becomes -0.25 in
  // the second. Without them the output above shows 0.20 and 0.00.
  run->style.italic_x = 50;
  run->style.italic_y = -25;
  EXPECT_EQ(begin_at_pen(*run, 3),
            "s 72.00 700.00 tr 6.00 6.00 tr rd rt -6.00 -6.00 tr\n"
            "s 0.006 0.006 scale [1 -0.25 0.50 1 0 0] concat\n\n");
}

TEST(TtfDrawing, OutlinedStrokes) {
  auto run = make_test_run();
  EXPECT_EQ(capture_output(*run, [&] { glyph_end(run->ps); }), " u r\nr ");
  // Set in the writer's own glyph style, since glyph_end is called here without the step that
  // copies run.style into it.
  run->ps.glyph.outlined = true;
  EXPECT_EQ(capture_output(*run, [&] { glyph_end(run->ps); }), " o r\nr ");
}

TEST(TtfDrawing, BoldChangesNothing) {
  TempDir dir;
  auto run = make_test_run();
  start_with_square(*run, dir);
  std::string plain = draw_character(*run, 3, 0xA4, 0x40);
  // A new run, so that the bold character is also a first occurrence and writes its definition. In
  // the old run it would be a bare call and differ for that reason alone.
  run = make_test_run();
  start_with_square(*run, dir);
  run->style.bold = 1;
  EXPECT_EQ(draw_character(*run, 3, 0xA4, 0x40), plain);
}

TEST(TtfDrawing, NameCall) {
  auto run = make_test_run();
  EXPECT_EQ(capture_output(*run, [&] { glyph_draw(run->ps, 12, big5_char(0xA4, 0x40)); }),
            "dca440\n");
}

TEST(TtfDrawing, TooLargeForOneUserPath) {
  auto run = make_test_run();
  // One contour of n on-curve points whose y alternates between 0 and 1, so neighbouring points
  // never coincide.
  auto row = [](size_t n) {
    TtfGlyph g;
    g.contours.emplace_back();
    for (size_t i = 0; i < n; ++i)
      g.contours[0].push_back({static_cast<int16_t>(i % 1000), static_cast<int16_t>(i % 2), true});
    return g;
  };
  // The two glyphs differ by a single point, 16380 against 16379, which puts the limit exactly
  // between them.
  TtfFont f = simple_font({row(16380), row(16379)}, {{0xA440, 1}, {0xA441, 2}});
  TempDir dir;
  ASSERT_TRUE(open_font_bytes(*run, dir, build_ttf(f)).result == 1);
  EXPECT_EQ(draw_character(*run, 3, 0xA4, 0x40), "");
  // Drawn a second time to show that the refusal is remembered: the message below appears once,
  // and the two reads counted are one for each glyph.
  EXPECT_EQ(draw_character(*run, 3, 0xA4, 0x40), "");
  std::string big = draw_character(*run, 3, 0xA4, 0x41);
  EXPECT_EQ(run->take_messages(),
            "Font no.3 (" + dir.path +
                "/font3.ttf): glyph 1 needs more than one PostScript user path can hold; such "
                "characters are left as empty cells\n");
  EXPECT_NE(big.find("/d3a441 {{<95207FFC"), std::string::npos);  // 32764 values
  EXPECT_EQ(font_glyph_reads(run->fonts), 2u);
  EXPECT_TRUE(run->ps.path.numbers.empty());
}

TEST(TtfDrawing, FinishReleasesEverything) {
  auto run = make_test_run();
  TempDir dir;
  start_with_square(*run, dir);
  draw_character(*run, 3, 0xA4, 0x40);
  EXPECT_EQ(defined_count(*run), 1u);
  fonts_close(run->fonts);
  EXPECT_TRUE(font_slot(run->fonts, 3).glyph_ids.empty());
  EXPECT_EQ(font_slot(run->fonts, 3).file, nullptr);
  EXPECT_EQ(font_slot(run->fonts, 3).state, 1);
  // The record of procedures goes with its writer: the next run's holds
  // nothing.
  run = make_test_run();
  EXPECT_EQ(defined_count(*run), 0u);
}

// ---- Ghostscript accepts the procedures --------------------------------------------------

TEST(TtfGhostscript, UserPathsAreAccepted) {
  auto run = make_test_run();
  std::vector<TtfGlyph> glyphs;
  glyphs.push_back(ttf_rect_glyph(100, 100, 900, 900));  // 1: the square
  // Between neighbouring off-curve points TrueType implies an on-curve one, for example (350, 100)
  // between (300, 100) and (400, 100). The contour also ends off the curve, so its last segment
  // has to close onto the first point.
  TtfGlyph curves;                                       // 2: one, two, three off-curve points
  curves.contours = {{{0, 0, true},
                      {100, 200, false},
                      {200, 0, true},
                      {300, 100, false},
                      {400, 100, false},
                      {500, 0, true},
                      {600, 300, false},
                      {700, 350, false},
                      {800, 300, false},
                      {900, 0, true},
                      {950, 500, false}}};
  glyphs.push_back(curves);
  TtfGlyph outside = ttf_rect_glyph(-400, -300, 1500, 1300);  // 3: past the font box
  glyphs.push_back(outside);
  TtfGlyph long_run;  // 4: 1000 linetos in one run
  long_run.contours.emplace_back();
  for (int i = 0; i < 1000; ++i)
    long_run.contours[0].push_back({static_cast<int16_t>(i), static_cast<int16_t>(i % 7), true});
  glyphs.push_back(long_run);
  // Every on-curve point has to be derived, such as (500, 0) between the first two, including the
  // one the path starts from.
  TtfGlyph round;  // 5: no on-curve point
  round.contours = {{{0, 0, false}, {1000, 0, false}, {1000, 1000, false}, {0, 1000, false}}};
  glyphs.push_back(round);
  // Adding the neighbouring x values gives 20000 + 20000 = 40000, more than a signed 16-bit number
  // holds.
  TtfGlyph wrap;  // 6: 16-bit midpoints far outside the box
  wrap.contours = {
      {{0, 0, true}, {20000, 0, false}, {20000, 600, false}, {10000, 900, false}, {0, 900, true}}};
  glyphs.push_back(wrap);
  TtfFont f = simple_font(
      glyphs, {{0xA440, 1}, {0xA441, 2}, {0xA442, 3}, {0xA443, 4}, {0xA444, 5}, {0xA445, 6}},
      TtfBox{0, 0, 1000, 1000});
  TempDir dir;
  ASSERT_TRUE(open_font_bytes(*run, dir, build_ttf(f)).result == 1);
  // Supplies the short names the drawing output relies on. With rd as 0 the rotation does nothing,
  // and the two s of each character are matched by the two r at its end.
  std::string doc =
      "%!PS-Adobe-3.0 EPSF-2.0\n"
      "/s {gsave} def /r {grestore} def /u {ufill} def /o {ustroke} def\n"
      "/tr {translate} def /rt {rotate} def /rd {0} def\n";
  run->layout().cur_y = 700;
  // The first pass defines and fills all six glyphs; the second, outlined and slanted at y 600,
  // reuses the definitions, so Ghostscript runs each procedure under both ufill and ustroke.
  for (int pass = 0; pass < 2; ++pass) {
    for (uint8_t trail = 0x40; trail <= 0x45; ++trail) {
      run->layout().cur_x = 36 + 14 * (trail - 0x40);
      doc += draw_character(*run, 3, 0xA4, trail);
    }
    run->style.outlined = 1;
    run->style.italic = 1;
    run->layout().cur_y = 600;
  }
  doc += "\nshowpage\n";
  // Twelve draws, six records: the change of style does not make a character new.
  EXPECT_EQ(defined_count(*run), 6u);
  EXPECT_NE(doc.find("/d3a442 {{<9520000EFE70FED4"), std::string::npos);  // widened: -400 -300
  EXPECT_EQ(gs_check(doc), "") << doc.substr(0, 3000);
}

}  // namespace
