// Outlines to paths: the walk over on- and off-curve points, the curve
// arithmetic, the box, and the encoded user path written for a glyph.
#include "ps/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/outline.h"
#include "fonts/reader.h"
#include "fonts/ttf_fixture.h"
#include "support/test_run.h"

namespace {

// One writer for every case: its path buffer is left empty by each
// definition, as it must be between glyphs.
TestRun& run() {
  static const std::unique_ptr<TestRun> the_run = make_test_run();
  return *the_run;
}
PathBuffer& glyph_path() {
  return run().ps.path;
}

// The walk of the contours (outline_from_contours) and path_build with the
// box, into the writer's path buffer.
void build_path(const std::vector<Contour>& contours, uint16_t width = 1000, uint16_t height = 1000,
                bool two_as_cubic = true) {
  set_outline(contours);
  Outline outline;
  outline_from_contours(glyph_outline, outline, two_as_cubic);
  path_build(glyph_path(), outline, width, height);
}

// The definition glyph_write_procedure writes for the contours, as font 3,
// Big5 A4 40, from the writer's own path buffer.
std::string writer_definition(const std::vector<Contour>& contours, uint16_t width = 1000,
                              uint16_t height = 1000) {
  build_path(contours, width, height);
  return capture_output(
      run(), [] { glyph_write_procedure(run().sink, glyph_path(), 3, big5_char(0xA4, 0x40)); });
}

constexpr bool on = true;
constexpr bool off = false;

const Contour kSquare = {{100, 100, on}, {900, 100, on}, {900, 900, on}, {100, 900, on}};

// A contour of n on-curve points along a zigzag.
Contour zigzag(size_t n) {
  Contour c;
  for (size_t i = 0; i < n; ++i)
    c.push_back({static_cast<int16_t>(i % 1000), static_cast<int16_t>(i % 2 * 10), on});
  return c;
}

// The operator string of a definition, between its second pair of angle
// brackets.
std::string op_string(const std::string& def) {
  size_t open = def.find("\n<");
  size_t close = def.find(">}}");
  if (open == std::string::npos || close == std::string::npos) return "?";
  return def.substr(open + 2, close - open - 2);
}

// ---- The walk -------------------------------------------------------------------

struct WalkCase {
  const char* name;
  std::vector<Contour> contours;
  const char* path;
};

class TtfOutlineWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(TtfOutlineWalk, PathText) {
  const WalkCase& c = GetParam();
  EXPECT_EQ(walk(c.contours), c.path) << c.name;
}

// As TrueType means them (the fonts read through Unicode maps), two
// off-curve points are two quadratic pieces meeting at their midpoint, as
// one point or three are: the Big5 fonts keep the single cubic above.
TEST(TtfOutlineWalk, TwoOffCurvePointsAsTrueTypeMeansThem) {
  const struct {
    std::vector<Contour> contours;
    const char* path;
  } cases[] = {
      {{{{0, 0, on}, {0, 100, off}, {100, 100, off}, {100, 0, on}}},
       "B-20,-20,1020,1020 M0,0 C0,66,16,100,50,100 C83,100,100,66,100,0 L0,0 Z"},
      {{{{0, 0, on}, {100, 0, on}, {100, 100, off}, {0, 100, off}}},
       "B-20,-20,1020,1020 M0,0 L100,0 C100,66,83,100,50,100 C16,100,0,66,0,0 Z"},
      // One and three points are walked as before.
      {{{{0, 0, on}, {100, 200, off}, {200, 0, on}}},
       "B-20,-20,1020,1020 M0,0 C66,133,133,133,200,0 L0,0 Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(walk(c.contours, 1000, 1000, false), c.path);
}

const WalkCase kWalkCases[] = {
    {"SquareOfFourOnCurvePoints",
     {kSquare},
     "B-20,-20,1020,1020 M100,100 L900,100 L900,900 L100,900 L100,100 Z"},
    // C1 = (2 P1 + P0) / 3 = (66.7, 133.3), C2 = (2 P1 + P2) / 3 = (133.3, 133.3).
    {"OneOffCurvePoint",
     {{{0, 0, on}, {100, 200, off}, {200, 0, on}}},
     "B-20,-20,1020,1020 M0,0 C66,133,133,133,200,0 L0,0 Z"},
    // Two off-curve points are the cubic's own controls.
    {"TwoOffCurvePoints",
     {{{0, 0, on}, {0, 100, off}, {100, 100, off}, {100, 0, on}}},
     "B-20,-20,1020,1020 M0,0 C0,100,100,100,100,0 L0,0 Z"},
    // Three pieces meeting at the midpoints (30, 105) and (90, 105).
    {"ThreeOffCurvePoints",
     {{{0, 0, on}, {0, 90, off}, {60, 120, off}, {120, 90, off}, {120, 0, on}}},
     "B-20,-20,1020,1020 M0,0 C0,60,10,95,30,105 C50,115,70,115,90,105 "
     "C110,95,120,60,120,0 L0,0 Z"},
    // x 101 and 104: the first piece ends at 102 (102.5 truncated); the
    // second starts from 102.5: C1 = (2 * 104 + 102.5) / 3 = 103.5.
    {"OddMidpoint",
     {{{0, 0, on}, {101, 300, off}, {104, 300, off}, {200, 0, off}, {300, 0, on}}},
     "B-20,-20,1020,1020 M0,0 C67,200,101,300,102,300 C103,300,120,250,152,150 "
     "C184,50,233,0,300,0 L0,0 Z"},
    // C1x = (2 * -5 + -1) / 3 = -3.67, truncated toward zero to -3.
    {"NegativeTruncatesTowardZero",
     {{{-1, 0, on}, {-5, 100, off}, {10, 0, on}}},
     "B-20,-20,1020,1020 M-1,0 C-3,66,0,66,10,0 L-1,0 Z"},
    {"TwoContours",
     {kSquare, {{100, 100, on}, {900, 100, on}, {500, 900, on}}},
     "B-20,-20,1020,1020 M100,100 L900,100 L900,900 L100,900 L100,100 "
     "M100,100 L900,100 L500,900 L100,100 Z"},
    {"OnePointContour", {{{5, 5, on}}}, "B-20,-20,1020,1020 M5,5 L5,5 Z"},
    {"TwoPointContour", {{{5, 5, on}, {50, 5, on}}}, "B-20,-20,1020,1020 M5,5 L50,5 L5,5 Z"},
    // A run pending at the end closes the contour with its curves.
    {"EndsWithOneOffCurvePoint",
     {{{0, 0, on}, {100, 0, on}, {100, 100, off}}},
     "B-20,-20,1020,1020 M0,0 L100,0 C100,66,66,66,0,0 Z"},
    {"EndsWithTwoOffCurvePoints",
     {{{0, 0, on}, {100, 0, on}, {100, 100, off}, {0, 100, off}}},
     "B-20,-20,1020,1020 M0,0 L100,0 C100,100,0,100,0,0 Z"},
    {"EndsWithThreeOffCurvePoints",
     {{{0, 0, on}, {300, 0, on}, {300, 300, off}, {150, 450, off}, {0, 300, off}}},
     "B-20,-20,1020,1020 M0,0 L300,0 C300,200,275,325,225,375 C175,425,125,425,75,375 "
     "C25,325,0,200,0,0 Z"},
    // Walked from its first on-curve point, (100, 0), and closed by the
    // curve through (0, 0).
    {"StartsOffCurve",
     {{{0, 0, off}, {100, 0, on}, {100, 100, on}, {0, 100, on}}},
     "B-20,-20,1020,1020 M100,0 L100,100 L0,100 C0,33,33,0,100,0 Z"},
    {"StartsAndEndsOffCurve",
     {{{0, 0, off}, {100, 0, on}, {100, 100, on}, {0, 100, off}}},
     "B-20,-20,1020,1020 M100,0 L100,100 C0,100,0,0,100,0 Z"},
    {"SecondContourStartsOffCurve",
     {kSquare, {{0, 0, off}, {100, 0, on}, {100, 100, on}, {0, 100, on}}},
     "B-20,-20,1020,1020 M100,100 L900,100 L900,900 L100,900 L100,100 "
     "M100,0 L100,100 L0,100 C0,33,33,0,100,0 Z"},
    // No on-curve point: from the midpoint of the first two points, round
    // through every point and back.
    {"NoOnCurvePoint",
     {{{0, 0, off}, {100, 0, off}, {100, 100, off}, {0, 100, off}}},
     "B-20,-20,1020,1020 M50,0 C83,0,100,16,100,50 C100,83,83,100,50,100 "
     "C16,100,0,83,0,50 C0,16,16,0,50,0 Z"},
    // The start (50.5, 0) is written truncated, used exactly.
    {"NoOnCurvePointOddStart",
     {{{0, 0, off}, {101, 0, off}, {101, 101, off}, {0, 101, off}}},
     "B-20,-20,1020,1020 M50,0 C84,0,101,16,101,50 C101,84,84,101,50,101 "
     "C16,101,0,84,0,50 C0,16,16,0,50,0 Z"},
    {"NoOnCurvePointTwoPoints",
     {{{0, 0, off}, {100, 100, off}}},
     "B-20,-20,1020,1020 M50,50 C100,100,0,0,50,50 Z"},
    {"NoOnCurvePointOnePoint", {{{10, 20, off}}}, "B-20,-20,1020,1020 M10,20 C10,20,10,20,10,20 Z"},
    {"NoContours", {}, "B-20,-20,1020,1020 Z"},
    // The box grows to hold every coordinate the path writes.
    {"WidenedBox",
     {{{100, 100, on}, {900, 100, on}, {900, 1100, on}, {-50, 900, on}}},
     "B-50,-20,1020,1100 M100,100 L900,100 L900,1100 L-50,900 L100,100 Z"},
    {"WidenedByControlPoint",
     {{{0, 0, on}, {500, -300, off}, {1000, 0, on}}},
     "B-20,-200,1020,1020 M0,0 C333,-200,666,-200,1000,0 L0,0 Z"},
};

INSTANTIATE_TEST_SUITE_P(Ttf, TtfOutlineWalk, ::testing::ValuesIn(kWalkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TtfOutline, SixteenBitMidpointsWidenTheBox) {
  // 20000 + 20000 wraps to -25536 in 16 bits: the midpoint is -12768, far
  // outside the font box, and the box follows it.
  Contour c = {{0, 0, on}, {20000, 0, off}, {20000, 600, off}, {10000, 900, off}, {0, 900, on}};
  EXPECT_EQ(walk({c}, 30000, 1000),
            "B-12768,-20,30020,1020 M0,0 C13333,0,9077,100,-12768,300 "
            "C9077,500,18333,650,15000,750 C11666,850,6666,900,0,900 L0,0 Z");
}

TEST(TtfOutline, BoxFollowsTheFontBox) {
  EXPECT_EQ(walk({{{1, 2, on}}}, 2048, 1024), "B-20,-20,2068,1044 M1,2 L1,2 Z");
  EXPECT_EQ(walk({{{1, 2, on}}}, 32747, 32747), "B-20,-20,32767,32767 M1,2 L1,2 Z");
}

TEST(TtfOutline, BufferEmptyAfterEachDefinition) {
  EXPECT_EQ(writer_definition({kSquare}), definition({kSquare}));
  EXPECT_TRUE(glyph_path().numbers.empty());
  EXPECT_TRUE(glyph_path().ops.empty());
  // The next glyph starts from nothing.
  build_path({{{5, 5, on}}});
  EXPECT_EQ(path_text(glyph_path()), "B-20,-20,1020,1020 M5,5 L5,5 Z");
  path_clear(glyph_path());
}

// ---- The encoded user path -----------------------------------------------------

TEST(TtfEncoding, WorkedExampleSquare) {
  EXPECT_EQ(definition({kSquare}),
            "/d3a440 {{<9520000E"
            "FFECFFEC03FC03FC"  // setbbox -20 -20 1020 1020
            "00640064"          // moveto 100 100
            "03840064"          // lineto 900 100
            "03840384"          // lineto 900 900
            "00640384"          // lineto 100 900
            "00640064"          // lineto 100 100, back to the start
            ">\n<"
            "00"    // setbbox
            "01"    // moveto
            "2403"  // 4 + 32: the next code four times; lineto
            "0A"    // closepath
            ">}} def\n");
}

TEST(TtfEncoding, NegativeNumbersInTwosComplement) {
  std::string def = definition({{{-1, 0, on}, {-5, 100, off}, {10, 0, on}}});
  // moveto -1 0, then C1 = (-3, 66).
  EXPECT_NE(def.find("FFFF0000FFFD0042"), std::string::npos) << def;
  EXPECT_EQ(op_string(def), "000105030A");
}

TEST(TtfEncoding, CountIsTheNumberOfValues) {
  // 300 on-curve points: 4 + 2 + 2 * 300 = 606 values, hex 025E.
  std::string def = definition({zigzag(300)});
  EXPECT_EQ(def.substr(0, 15), "/d3a440 {{<9520");
  EXPECT_EQ(def.substr(15, 4), "025E");
  EXPECT_EQ(def.find('\n'), 19 + 4 * 606 + 1);
}

struct RunCase {
  const char* name;
  std::vector<Contour> contours;
  const char* ops;
};

class TtfEncodingRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(TtfEncodingRuns, OperatorString) {
  EXPECT_EQ(op_string(definition(GetParam().contours)), GetParam().ops);
}

const RunCase kRunCases[] = {
    {"RunOfOneLineto", {zigzag(1)}, "0001030A"},
    {"RunOfTwoLinetos", {zigzag(2)}, "000122030A"},
    {"FourLinetos", {kSquare}, "000124030A"},
    {"RunOf223", {zigzag(223)}, "0001FF030A"},
    {"RunOf224SplitsIntoACountAndOne", {zigzag(224)}, "0001FF03030A"},
    {"RunOf300", {zigzag(300)}, "0001FF036D030A"},
    {"RunOf447", {zigzag(447)}, "0001FF03FF03030A"},
    {"CounterNeverRunsAcrossAMoveto",
     {kSquare, {{100, 100, on}, {900, 100, on}, {500, 900, on}}},
     "000124030123030A"},
    {"ThreeCurvetosThenALineto",
     {{{0, 0, on}, {0, 90, off}, {60, 120, off}, {120, 90, off}, {120, 0, on}}},
     "00012305030A"},
};

INSTANTIATE_TEST_SUITE_P(Ttf, TtfEncodingRuns, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TtfEncoding, OpBytesCountTheRuns) {
  build_path({zigzag(300)});
  EXPECT_EQ(path_op_bytes(glyph_path()), 7u);  // 00 01 FF 03 6D 03 0A
  path_clear(glyph_path());
}

TEST(TtfEncoding, SizeLimitOfOneUserPath) {
  // 6 + 2n values for one contour of n on-curve points.
  build_path({zigzag(16379)});
  EXPECT_EQ(glyph_path().numbers.size(), 32764u);
  EXPECT_TRUE(path_fits(glyph_path()));
  build_path({zigzag(16380)});
  EXPECT_EQ(glyph_path().numbers.size(), 32766u);
  EXPECT_FALSE(path_fits(glyph_path()));
  // Operator bytes: alternating codes cannot be counted in runs.
  path_clear(glyph_path());
  for (size_t i = 0; i < 65536; ++i) glyph_path().ops.push_back(i % 2 ? kOpLineto : kOpMoveto);
  EXPECT_EQ(path_op_bytes(glyph_path()), 65536u);
  EXPECT_FALSE(path_fits(glyph_path()));
  glyph_path().ops.pop_back();
  EXPECT_TRUE(path_fits(glyph_path()));
  path_clear(glyph_path());
}

TEST(TtfEncoding, ProcedureNames) {
  EXPECT_EQ(glyph_name(3, big5_char(0xA4, 0x40)), "d3a440");
  EXPECT_EQ(glyph_name(12, big5_char(0xA4, 0x40)), "dca440");
  EXPECT_EQ(glyph_name(0, big5_char(0x81, 0x05)), "d08105");
  // Two digits for every trail byte keep the names apart.
  EXPECT_NE(glyph_name(26, big5_char(0xA4, 0x05)), glyph_name(1, big5_char(0xAA, 0x45)));
  EXPECT_EQ(glyph_name(39, big5_char(0xFE, 0xFE)), "d27fefe");
  EXPECT_EQ(glyph_name(16, big5_char(0xA1, 0x00)), "d10a100");
}

}  // namespace
