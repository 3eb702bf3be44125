// Composite glyphs: components placed by offset, scale and matrix, point
// matching, nesting, and the composites that cannot be drawn.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fonts/fonts.h"
#include "fonts/outline.h"
#include "fonts/reader.h"
#include "fonts/ttf_fixture.h"
#include "ps/glyphs.h"
#include "ps/paths.h"
#include "support/test_run.h"

namespace {

const std::string kBox = "B-20,-20,1020,1020 ";

// Glyph 1: a square 100..300; glyph 2: a triangle at the origin.
TtfGlyph square() {
  return ttf_rect_glyph(100, 100, 300, 300);
}
TtfGlyph triangle() {
  TtfGlyph g;
  g.contours = {{{0, 0, true}, {200, 0, true}, {100, 100, true}}};
  return g;
}

TtfComponent at(uint16_t glyph, int16_t dx, int16_t dy) {
  return TtfComponent{glyph, dx, dy};
}

TtfComponent scaled(uint16_t glyph, int16_t dx, int16_t dy, TtfScaleKind kind, double xx,
                    double yx = 0, double xy = 0, double yy = 0) {
  TtfComponent c{glyph, dx, dy};
  c.scale_kind = kind;
  c.scale_x = xx;
  c.scale01 = yx;
  c.scale10 = xy;
  c.scale_y = kind == TtfScaleKind::uniform ? xx : yy;
  return c;
}

TtfGlyph composite(std::vector<TtfComponent> components) {
  TtfGlyph g;
  g.components = std::move(components);
  return g;
}

// The path of the glyph at A4 40 of a font of glyphs 1 (square), 2
// (triangle) and the given ones from 3 on; A4 40 maps to `shown`.
std::string path_of(std::vector<TtfGlyph> more, uint16_t shown = 3,
                    TtfBox box = TtfBox{0, 0, 1000, 1000}) {
  auto run = make_test_run();
  std::vector<TtfGlyph> glyphs = {square(), triangle()};
  for (TtfGlyph& g : more) glyphs.push_back(std::move(g));
  TempDir dir;
  OpenResult r = open_font_bytes(*run, dir, build_ttf(simple_font(glyphs, {{0xA440, shown}}, box)));
  if (r.result != 1) return "open: " + r.text();
  bool loaded = glyph_load(*run, 3, 0xA4, 0x40);
  std::string err = run->take_messages();
  if (!loaded) return "missing: " + err;
  std::string text = path_text(run->ps.path);
  glyph_release(run->ps);
  return text;
}

struct PathCase {
  const char* name;
  std::function<std::vector<TtfGlyph>()> glyphs;  // glyphs 3 on; A4 40 is glyph 3
  const char* path;
};

class TtfCompositePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(TtfCompositePath, PathText) {
  EXPECT_EQ(path_of(GetParam().glyphs()), kBox + GetParam().path);
}

const PathCase kPaths[] = {
    {"Offset", [] { return std::vector{composite({at(1, 50, -20)})}; },
     "M150,80 L350,80 L350,280 L150,280 L150,80 Z"},
    {"WordOffsets",
     [] {
       TtfComponent c = at(1, 400, 300);  // too large for bytes: written as words
       return std::vector{composite({c})};
     },
     "M500,400 L700,400 L700,600 L500,600 L500,400 Z"},
    {"TwoComponentsInOrder",
     [] {
       return std::vector{composite({at(1, 0, 0), at(2, 510, 110)})};
     },
     "M100,100 L300,100 L300,300 L100,300 L100,100 M510,110 L710,110 L610,210 L510,110 Z"},
    // 101 * 0.5 = 50.5 and 301 * 0.5 = 150.5 round away from zero, as
    // FreeType's FT_MulFix does; the offset is not scaled.
    {"UniformScale",
     [] {
       TtfGlyph g = ttf_rect_glyph(101, 101, 301, 301);
       return std::vector{composite({scaled(4, 10, 20, TtfScaleKind::uniform, 0.5)}), g};
     },
     "M61,71 L161,71 L161,171 L61,171 L61,71 Z"},
    {"NegativeScaleRoundsAwayFromZero",
     [] {
       TtfGlyph g = ttf_rect_glyph(101, 101, 301, 301);
       return std::vector{composite({scaled(4, 300, 300, TtfScaleKind::uniform, -0.5)}), g};
     },
     "M249,249 L149,249 L149,149 L249,149 L249,249 Z"},
    // x by 1.5: 100 -> 150, 301 -> 451.5 -> 452; y by 0.25: 100 -> 25, 301 -> 75.25 -> 75.
    {"XAndYScale",
     [] {
       TtfGlyph g = ttf_rect_glyph(100, 100, 301, 301);
       return std::vector{composite({scaled(4, 0, 0, TtfScaleKind::x_and_y, 1.5, 0, 0, 0.25)}), g};
     },
     "M150,25 L452,25 L452,75 L150,75 L150,25 Z"},
    // A quarter turn: x' = -y, y' = x, then the offset.
    {"TwoByTwo",
     [] {
       TtfGlyph g = ttf_rect_glyph(100, 100, 300, 200);
       return std::vector{composite({scaled(4, 500, 0, TtfScaleKind::two_by_two, 0, 1, -1, 0)}), g};
     },
     "M400,100 L400,300 L300,300 L300,100 L400,100 Z"},
    // A shear: x' = x + 0.5 y.
    {"TwoByTwoShear",
     [] {
       return std::vector{composite({scaled(1, 0, 0, TtfScaleKind::two_by_two, 1, 0, 0.5, 1)})};
     },
     "M150,100 L350,100 L450,300 L250,300 L150,100 Z"},
    // SCALED_COMPONENT_OFFSET: the offset (100, 40) scaled by 0.5 too.
    {"ScaledComponentOffset",
     [] {
       TtfComponent c = scaled(1, 100, 40, TtfScaleKind::uniform, 0.5);
       c.extra_flags = 0x0800;
       return std::vector{composite({c})};
     },
     "M100,70 L200,70 L200,170 L100,170 L100,70 Z"},
    {"UnscaledComponentOffsetWins",
     [] {
       TtfComponent c = scaled(1, 100, 40, TtfScaleKind::uniform, 0.5);
       c.extra_flags = 0x0800 | 0x1000;
       return std::vector{composite({c})};
     },
     "M150,90 L250,90 L250,190 L150,190 L150,90 Z"},
    // ARGS_ARE_XY_VALUES off: point 0 of the triangle goes onto point 2 of
    // the square, (300, 300).
    {"MatchingPoints",
     [] {
       TtfComponent match{2, 2, 0};
       match.args_are_xy = false;
       return std::vector{composite({at(1, 0, 0), match})};
     },
     "M100,100 L300,100 L300,300 L100,300 L100,100 M300,300 L500,300 L400,400 L300,300 Z"},
    // In a nested composite the first point number counts from that
    // composite's own first point: glyph 4's point 0 is (700, 700), and the
    // triangle's point 1, (200, 0), goes there.
    {"MatchingPointsInANestedComposite",
     [] {
       TtfComponent match{2, 0, 1};
       match.args_are_xy = false;
       return std::vector{composite({at(1, 0, 0), at(4, 0, 0)}),
                          composite({at(1, 600, 600), match})};
     },
     "M100,100 L300,100 L300,300 L100,300 L100,100 M700,700 L900,700 L900,900 L700,900 "
     "L700,700 M500,700 L700,700 L600,800 L500,700 Z"},
    // The inner scale first, then the outer quarter turn and offset.
    {"NestedTransforms",
     [] {
       return std::vector{composite({scaled(4, 500, 0, TtfScaleKind::two_by_two, 0, 1, -1, 0)}),
                          composite({scaled(1, 0, 0, TtfScaleKind::uniform, 0.5)})};
     },
     "M450,50 L450,150 L350,150 L350,50 L450,50 Z"},
    {"SameGlyphTwice",
     [] {
       return std::vector{composite({at(1, 0, 0), at(1, 400, 0)})};
     },
     "M100,100 L300,100 L300,300 L100,300 L100,100 M500,100 L700,100 L700,300 L500,300 "
     "L500,100 Z"},
    {"EmptyComponentAddsNothing",
     [] {
       return std::vector{composite({at(4, 0, 0), at(1, 0, 0)}), TtfGlyph{}};
     },
     "M100,100 L300,100 L300,300 L100,300 L100,100 Z"},
    {"CurvesOfComponents",
     [] {
       TtfGlyph arc;
       arc.contours = {{{0, 0, true}, {100, 200, false}, {200, 0, true}}};
       return std::vector{composite({at(4, 100, 100)}), arc};
     },
     "M100,100 C166,233,233,233,300,100 L100,100 Z"},
};

INSTANTIATE_TEST_SUITE_P(Ttf, TtfCompositePath, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TtfComposite, OriginMovesToTheBoxCorner) {
  EXPECT_EQ(path_of({composite({at(1, 0, 0)})}, 3, TtfBox{-100, -200, 900, 800}),
            kBox + "M200,300 L400,300 L400,500 L200,500 L200,300 Z");
}

TEST(TtfComposite, EightLevelsDraw) {
  // Glyph 3 holds 4, ... 10 holds the square: eight composites in a row.
  std::vector<TtfGlyph> chain;
  for (uint16_t g = 3; g <= 10; ++g)
    chain.push_back(composite({at(static_cast<uint16_t>(g == 10 ? 1 : g + 1), 1, 0)}));
  EXPECT_EQ(path_of(chain), kBox + "M108,100 L308,100 L308,300 L108,300 L108,100 Z");
}

TEST(TtfComposite, ReadOnceAndDrawnLikeTheSameSimpleGlyph) {
  auto run = make_test_run();
  TempDir dir;
  TtfFont f =
      simple_font({square(), triangle(), composite({at(1, 0, 0), at(2, 510, 110)})}, {{0xA440, 3}});
  ASSERT_EQ(open_font_bytes(*run, dir, build_ttf(f)).result, 1);
  std::string first = draw_character(*run, 3, 0xA4, 0x40);
  std::string again = draw_character(*run, 3, 0xA4, 0x40);
  EXPECT_EQ(font_glyph_reads(run->fonts), 1u);
  // The same contours as one simple glyph: the same definition.
  TtfGlyph flat;
  flat.contours = {square().contours[0], {{510, 110, true}, {710, 110, true}, {610, 210, true}}};
  run = make_test_run();
  TempDir other;
  ASSERT_EQ(open_font_bytes(*run, other, build_ttf(simple_font({flat}, {{0xA440, 1}}))).result, 1);
  EXPECT_EQ(draw_character(*run, 3, 0xA4, 0x40), first);
  EXPECT_EQ(again.find("{{"), std::string::npos);
}

// ---- Composites that cannot be drawn -------------------------------------------------

struct BadComposite {
  const char* name;
  std::function<std::vector<TtfGlyph>()> glyphs;  // glyphs 3 on; A4 40 is glyph 3
  const char* why;
};

// Composite glyph bytes: the header and then the records as given.
TtfGlyph raw_composite(const std::string& records) {
  std::string g;
  ttf_put_i16(g, -1);                             // numberOfContours: composite
  for (int i = 0; i < 4; ++i) ttf_put_i16(g, 0);  // box
  return raw_glyph(g + records);
}

std::string record(uint16_t flags, uint16_t glyph, const std::string& rest) {
  std::string r;
  ttf_put_u16(r, flags);
  ttf_put_u16(r, glyph);
  return r + rest;
}

// Glyph data is padded to four bytes (long loca): the records below end
// on a multiple of four, so that no padding stands in for what is missing.
const BadComposite kBad[] = {
    {"RefersToItself", [] { return std::vector{composite({at(3, 0, 0)})}; },
     "its components refer back to glyph 3"},
    {"Loop",
     [] {
       return std::vector{composite({at(1, 0, 0), at(4, 0, 0)}), composite({at(3, 0, 0)})};
     },
     "its components refer back to glyph 3"},
    {"NineLevels",
     [] {
       std::vector<TtfGlyph> chain;
       for (uint16_t g = 3; g <= 11; ++g)
         chain.push_back(composite({at(static_cast<uint16_t>(g == 11 ? 1 : g + 1), 0, 0)}));
       return chain;
     },
     "its components nest deeper than 8 levels"},
    {"PastTheGlyphEntries",
     [] {
       return std::vector{composite({at(1, 0, 0), at(40, 0, 0)})};
     },
     "its component glyph 40 lies past the glyph entries"},
    // 10 + 4 + 2 bytes of arguments + 4 of the matrix's 8.
    {"MatrixPastTheData",
     [] { return std::vector{raw_composite(record(0x0082, 1, std::string(6, '\0')))}; },
     "its component records run past its data"},
    {"WordArgumentsPastTheData",
     [] { return std::vector{raw_composite(record(0x0003, 1, std::string(2, '\0')))}; },
     "its component records run past its data"},
    {"ScalePastTheData",
     [] { return std::vector{raw_composite(record(0x000A, 1, std::string(2, '\0')))}; },
     "its component records run past its data"},
    {"MoreComponentsThanThereAre",
     [] { return std::vector{raw_composite(record(0x0022, 1, std::string(2, '\0')))}; },
     "its component records run past its data"},
    {"NoRecords", [] { return std::vector{raw_composite("")}; },
     "its component records run past its data"},
    {"DamagedComponent",
     [] {
       std::string g;
       ttf_put_i16(g, 1);                              // numberOfContours
       for (int i = 0; i < 4; ++i) ttf_put_i16(g, 0);  // box
       ttf_put_u16(g, 3);                              // endPtsOfContours[0]
       ttf_put_u16(g, 0);                              // instructionLength
       g += std::string("\x39\x04", 2);                // flag repeated past the last point
       return std::vector{composite({at(1, 0, 0), at(4, 0, 0)}), raw_glyph(g)};
     },
     "its component glyph 4: a flag repeat runs past its last point"},
    {"DamagedComponentOfANestedComposite",
     [] {
       return std::vector{composite({at(4, 0, 0)}),
                          raw_composite(record(0x0003, 1, std::string(2, '\0')))};
     },
     "its component records run past its data"},
    {"TooManyComponents",
     [] {
       std::vector<TtfComponent> many(kComponentsMax + 1, at(1, 0, 0));
       return std::vector{composite(many)};
     },
     "it has more than 1024 components"},
    {"TooManyPoints",
     [] {
       TtfGlyph big;
       big.contours.emplace_back();
       for (int i = 0; i < 20000; ++i)
         big.contours[0].push_back(
             {static_cast<int16_t>(i % 900), static_cast<int16_t>(i % 2), true});
       return std::vector{composite({at(4, 0, 0), at(4, 0, 0), at(4, 0, 0), at(4, 0, 0)}), big};
     },
     "its components have more points than a glyph can hold"},
    {"PastSixteenBits", [] { return std::vector{composite({at(1, 32767, 0)})}; },
     "its components reach outside 16-bit coordinates"},
    {"MatchingPointBeforeNone",
     [] {
       TtfComponent match{2, 0, 0};
       match.args_are_xy = false;
       return std::vector{composite({match})};
     },
     "its component point numbers lie past the points they match"},
    {"MatchingPointPastTheComponent",
     [] {
       TtfComponent match{2, 1, 3};  // the triangle has points 0..2
       match.args_are_xy = false;
       return std::vector{composite({at(1, 0, 0), match})};
     },
     "its component point numbers lie past the points they match"},
};

class TtfBadComposite : public ::testing::TestWithParam<BadComposite> {};

TEST_P(TtfBadComposite, MissingWithOneMessage) {
  auto run = make_test_run();
  std::vector<TtfGlyph> glyphs = {square(), triangle()};
  for (TtfGlyph& g : GetParam().glyphs()) glyphs.push_back(std::move(g));
  TempDir dir;
  ASSERT_EQ(
      open_font_bytes(*run, dir, build_ttf(simple_font(glyphs, {{0xA440, 3}, {0xA441, 1}}))).result,
      1);
  std::string first = draw_character(*run, 3, 0xA4, 0x40);
  std::string second = draw_character(*run, 3, 0xA4, 0x40);
  std::string good = draw_character(*run, 3, 0xA4, 0x41);
  std::string err = run->take_messages();
  EXPECT_EQ(first, "");
  EXPECT_EQ(second, "");
  EXPECT_NE(good, "");
  EXPECT_EQ(err, "Font no.3 (" + dir.path + "/font3.ttf): glyph 3 is damaged (" + GetParam().why +
                     "); characters with damaged glyphs are left as empty cells\n");
  EXPECT_EQ(font_glyph_reads(run->fonts), 2u);  // the bad glyph once, the square once
  EXPECT_TRUE(run->ps.path.numbers.empty());    // nothing of the bad glyph is left
}

INSTANTIATE_TEST_SUITE_P(Ttf, TtfBadComposite, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TtfComposite, OriginMovePastSixteenBits) {
  // 100 + 32000 fits; moved by the box's xMin of -1000 it does not.
  std::string said = path_of({composite({at(1, 32000, 0)})}, 3, TtfBox{-1000, 0, 1000, 1000});
  EXPECT_EQ(said.rfind("missing: Font no.3 (", 0), 0u) << said;
  EXPECT_NE(said.find("): glyph 3 is damaged (its components reach outside 16-bit coordinates)"),
            std::string::npos)
      << said;
}

}  // namespace
