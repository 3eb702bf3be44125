// End-to-end cases of Chinese text: glyph procedures, line symbols, the
// ideographic space, grid cells, the right-margin wrap, and what the
// interpreter draws from them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "e2e/harness.h"
#include "e2e/test_fonts.h"

namespace {

// The options come by value because the input's name is appended after them. The test font is laid
// beside the document as ntu_kai.ttf; no case here passes a font option, so that file name is what
// ties the font to the run.
RunResult typeset(std::vector<std::string> args, const std::string& text) {
  args.push_back("doc.txt");
  return run_kivo(args, {{"doc.txt", text}, {"ntu_kai.ttf", e2e_font()}});
}

const char* const kSquare = "\xA4\x40";    // the square glyph of the test font
const char* const kMissing = "\xA4\x42";   // a code the test font does not map

// Whole lines are compared, trailing spaces included: counting "d3a440" does not count the line
// that begins "/d3a440 {{<".
size_t count_lines(const std::string& out, const std::string& line) {
  size_t n = 0;
  for (const std::string& l : split_lines(out)) n += l == line;
  return n;
}

TEST(ChineseE2E, FirstUseDefinesLaterUsesCall) {
  // Three uses on two pages: two cells side by side, then one after the form feed. The definition
  // must come once, before the first call, and still serve page 2.
  RunResult r = typeset({}, std::string(kSquare) + kSquare + "\f" + kSquare);
  ASSERT_EQ(r.status, 0) << r.err;
  // Cells are 14 points apart (36.00, then 50.00). Each cell moves to its corner, then to its
  // centre 6.00 further, turns there and moves back, so a rotation leaves the centre in place. The
  // cell's last "r" is written at the head of whatever follows: the next cell or "ft".
  EXPECT_EQ(lines_in_order(r.out, {
                "s 36.00 744.00 tr 6.00 6.00 tr rd rt -6.00 -6.00 tr",
                "s 0.012 0.012 scale ",
                "/d3a440 {{<9520000EFFECFFEC03FC03FC006400640384006403840384006403840064"
                "0064>",
                "<000124030A>}} def",
                "d3a440",
                " u r",
                "r s 50.00 744.00 tr 6.00 6.00 tr rd rt -6.00 -6.00 tr",
                "s 0.012 0.012 scale ",
                "d3a440",
                " u r",
                "r ft",
                "%%Page: 2 2",
                "s 36.00 744.00 tr 6.00 6.00 tr rd rt -6.00 -6.00 tr",
                "s 0.012 0.012 scale ",
                "d3a440",
                " u r",
                "r ft",
            }),
            "");
  // The ordered search above would not notice a second definition later in the document; this
  // count does.
  EXPECT_EQ(count_lines(r.out, "<000124030A>}} def"), 1u);
  EXPECT_EQ(gs_check(r.out), "");
}

TEST(ChineseE2E, StylesOfTheCell) {
  // Width and height differ so that a mix-up of the two shows: the centre is (5.00, 10.00) and the
  // scale 0.010 by 0.020, each size over 1000. The cell's top stays at 756, as with 12-point
  // cells: 736 + 20 = 744 + 12.
  RunResult r = typeset({"-fi", "-fo", "-fsx", "10", "-fsy", "20", "-fb"}, kSquare);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_in_order(r.out, {"s 36.00 736.00 tr 5.00 10.00 tr rd rt -5.00 -10.00 tr",
                                   "s 0.010 0.020 scale [1 0.00 0.20 1 0 0] concat", "",
                                   "d3a440", " o r"}),
            "");
  EXPECT_EQ(gs_check(r.out), "");
  // An odd size: half of 13 is kept as 6.50 for the turning centre, and the corner drops to 756 -
  // 13 = 743.
  RunResult odd = typeset({"-fs", "13", "-fr", "30"}, kSquare);
  EXPECT_EQ(lines_in_order(odd.out, {"/rd {30} def",
                                     "s 36.00 743.00 tr 6.50 6.50 tr rd rt -6.50 -6.50 tr",
                                     "s 0.013 0.013 scale "}),
            "");
  EXPECT_EQ(gs_check(odd.out), "");
}

TEST(ChineseE2E, MissingCharacterLeavesAnEmptyCell) {
  // One missing character before the "x" and one after it, so that both a gap in the line and a
  // gap at its end are covered.
  RunResult r = typeset({}, std::string(kMissing) + "x" + kMissing);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> body;
  bool after = false;
  for (const std::string& l : split_lines(r.out)) {
    // What follows the line that sets the font is the page's body. If that line never came, the
    // body would stay empty and the comparison fail.
    if (l == "/Courier findfont 12 scalefont setfont") after = true;
    else if (after) body.push_back(l);
  }
  // The whole rest of the document is compared, so anything drawn for a missing character would
  // show. The "x" stands at 50.00, not 36.00: the empty cell still takes its 14 points.
  EXPECT_EQ(body, (std::vector<std::string>{"s 50.00 744.00 b (x) c r", "ft", "r", "%%Trailer",
                                            "%%Pages: 1", "%%EOF"}));
}

// The cell's corner is (36, 744) and its centre (42, 750). Rules reach past the 12-point cell to
// half the distance to its neighbours: 7 points to each side (35 to 49) and 10 up and down (740 to
// 760), so that symbols in adjoining cells meet. At size 13 the centre's x is still 42.00, half
// the size being cut to 6 here, unlike the 6.50 of a glyph's turning centre. Under -tg the rule is
// drawn as without it.
TEST(ChineseE2E, LineSymbols) {
  const struct {
    std::vector<std::string> args;
    std::string code;
    std::vector<std::string> lines;
  } cases[] = {
      {{}, "\xA2\x77", {"35.00 750.00 49.00 750.00 l"}},
      {{}, "\xA2\x78", {"42.00 740.00 42.00 760.00 l"}},
      {{}, "\xA2\x7A", {"42.00 740.00 42.00 750.00 49.00 750.00 a"}},
      {{}, "\xA2\x7B", {"42.00 740.00 42.00 750.00 35.00 750.00 a"}},
      {{}, "\xA2\x7C", {"42.00 760.00 42.00 750.00 49.00 750.00 a"}},
      {{}, "\xA2\x7D", {"42.00 760.00 42.00 750.00 35.00 750.00 a"}},
      {{}, "\xA2\x71", {"35.00 750.00 49.00 750.00 l", "42.00 740.00 42.00 760.00 l"}},
      {{}, "\xA2\x72", {"35.00 750.00 49.00 750.00 l", "42.00 750.00 42.00 760.00 l"}},
      {{}, "\xA2\x73", {"35.00 750.00 49.00 750.00 l", "42.00 750.00 42.00 740.00 l"}},
      {{}, "\xA2\x74", {"42.00 740.00 42.00 760.00 l", "35.00 750.00 42.00 750.00 l"}},
      {{}, "\xA2\x75", {"42.00 740.00 42.00 760.00 l", "42.00 750.00 49.00 750.00 l"}},
      {{"-fs", "13"}, "\xA2\x78", {"42.00 739.00 42.00 760.00 l"}},
      {{"-tg"}, "\xA2\x77", {"35.00 750.00 49.00 750.00 l"}},
  };
  // The "x" after each symbol shows how far the symbol moved the position.
  for (const auto& c : cases) {
    RunResult r = typeset(c.args, c.code + "x");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> wanted = c.lines;
    // Only the first option is looked at, so a case that changes the size must put -fs first. At
    // size 13 the "x" stands at 36 + 13 + 2 = 51.
    wanted.push_back(c.args.empty() || c.args[0] != "-fs" ? "s 50.00 744.00 b (x) c r"
                                                          : "s 51.00 743.00 b (x) c r");
    EXPECT_EQ(lines_in_order(r.out, wanted), "") << c.code;
    EXPECT_EQ(gs_check(r.out), "");
  }
  // A2 76 and A2 79 are no line symbols: they go to the font (missing here).
  RunResult other = typeset({}, "\xA2\x76\xA2\x79x");
  // Two empty cells of 14 points put the "x" at 36 + 28 = 64.
  EXPECT_EQ(lines_in_order(other.out, {"s 64.00 744.00 b (x) c r"}), "");
  EXPECT_EQ(other.out.find(" l\n"), std::string::npos);
}

TEST(ChineseE2E, GridCellsForEveryCharacter) {
  // A missing character gets a grid cell like a mapped one. The A1 40 between them is the third
  // cell, at 64.00: no line is expected for it, but the cell after it stands at 78.00, so it takes
  // its width.
  RunResult r = typeset({"-tg"}, std::string(kSquare) + kMissing + "\xA1\x40" + kSquare);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(lines_in_order(r.out, {"s 36.00 744.00 g r", "s 50.00 744.00 g r",
                                   "s 78.00 744.00 g r"}),
            "");
  // With the grid alone drawn, the glyph's procedure is neither defined nor called.
  EXPECT_EQ(r.out.find("d3a440"), std::string::npos);
  EXPECT_EQ(gs_check(r.out), "");
}

TEST(ChineseE2E, RightMarginWrap) {
  std::string line;
  // 39 characters are one more than fit: the 38th starts at 36 + 37 x 14 = 554, and the 39th would
  // start at 568 and end at 580.
  for (int i = 0; i < 39; ++i) line += kSquare;
  RunResult r = typeset({}, line);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(lines_in_order(r.out, {"r s 554.00 744.00 tr 6.00 6.00 tr rd rt -6.00 -6.00 tr",
                                   "r s 36.00 724.00 tr 6.00 6.00 tr rd rt -6.00 -6.00 tr"}),
            "");
  EXPECT_EQ(r.err, "[1]\n");

  // 78 characters fill lines of 38, 38 and 2: two wraps, hence two warnings.
  RunResult warned = typeset({"-ww"}, line + line);
  EXPECT_EQ(warned.err, "[1]\nText exceeds the right margin\nText exceeds the right margin\n\n");

  // With -tr the 39th character stays on the line, at 568.00.
  RunResult relaxed = typeset({"-tr"}, line);
  EXPECT_EQ(lines_in_order(relaxed.out,
                           {"r s 568.00 744.00 tr 6.00 6.00 tr rd rt -6.00 -6.00 tr"}),
            "");

  // A line symbol at the margin does not wrap; a character after it does.
  std::string symbols;
  // The 39th symbol has its cell at 568, so its rule runs from 567 to 581; the square after it
  // goes to the next line.
  for (int i = 0; i < 39; ++i) symbols += "\xA2\x77";
  RunResult rules = typeset({}, symbols + kSquare);
  EXPECT_EQ(lines_in_order(rules.out, {"567.00 750.00 581.00 750.00 l",
                                       "s 36.00 724.00 tr 6.00 6.00 tr rd rt -6.00 -6.00 tr"}),
            "");

  // An open kerned run is closed once, also when the character wraps.
  std::string text = "ab";
  // The squares start at 50 after "ab", so the 38th would start at 50 + 37 x 14 = 568 and wraps.
  for (int i = 0; i < 38; ++i) text += kSquare;
  RunResult kern = typeset({"-tk"}, text);
  EXPECT_EQ(count_lines(kern.out, "s 36.00 744.00 b (ab) c r"), 1u);
  EXPECT_EQ(lines_in_order(kern.out, {"s 36.00 744.00 b (ab) c r",
                                      "s 50.00 744.00 tr 6.00 6.00 tr rd rt -6.00 -6.00 tr",
                                      "r s 36.00 724.00 tr 6.00 6.00 tr rd rt -6.00 -6.00 tr"}),
            "");
  EXPECT_EQ(gs_check(kern.out), "");
}

// Renders a document at 720 dpi on a small page and returns the bitmap
// rows as '#' (ink) and '.'.
std::vector<std::string> render(const std::string& doc, int width_pt, int height_pt) {
  // The page is 10 pixels to a point. The run's status is not looked at: a failed run shows as a
  // wrong number of rows below.
  TempDir dir;
  dir.write({"doc.ps", doc});
  RunResult gs = run_program({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pbmraw",
                              "-r720", "-dDEVICEWIDTHPOINTS=" + std::to_string(width_pt),
                              "-dDEVICEHEIGHTPOINTS=" + std::to_string(height_pt),
                              "-dFIXEDMEDIA", "-sOutputFile=page.pbm", "doc.ps"},
                             dir.path);
  std::ifstream in(dir.path + "/page.pbm", std::ios::binary);
  std::string magic;
  int w = 0, h = 0;
  in >> magic;
  in >> std::ws;
  while (in.peek() == '#') {  // Ghostscript writes a comment line
    std::string comment;
    std::getline(in, comment);
  }
  in >> w >> h;
  // Exactly one byte separates the header from the bitmap. Skipping white space here could swallow
  // bitmap bytes that happen to have such values.
  in.get();
  std::vector<std::string> rows;
  // Each row is padded to whole bytes, its leftmost pixel in the highest bit; a set bit is ink.
  const int stride = (w + 7) / 8;
  std::string bytes(static_cast<size_t>(stride), '\0');
  for (int y = 0; y < h && in.read(bytes.data(), stride); ++y) {
    std::string row(static_cast<size_t>(w), '.');
    for (int x = 0; x < w; ++x)
      if (static_cast<unsigned char>(bytes[static_cast<size_t>(x / 8)]) & (0x80 >> (x % 8)))
        row[static_cast<size_t>(x)] = '#';
    rows.push_back(row);
  }
  EXPECT_EQ(rows.size(), static_cast<size_t>(height_pt * 10)) << "no bitmap from Ghostscript";
  // A blank page of the expected size stands in after a failure, so that callers can index the
  // rows without going out of range.
  if (rows.size() != static_cast<size_t>(height_pt * 10))
    rows.assign(static_cast<size_t>(height_pt * 10), std::string(static_cast<size_t>(width_pt * 10), '.'));
  return rows;
}

// Both ends are inclusive, so a width is x1 - x0 + 1. The starting values are inside out: the
// first ink pixel replaces them all, and a page without ink keeps them and fails the position
// checks.
struct InkBox {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};

InkBox ink_box(const std::vector<std::string>& rows) {
  InkBox b;
  for (int y = 0; y < static_cast<int>(rows.size()); ++y)
    for (int x = 0; x < static_cast<int>(rows[static_cast<size_t>(y)].size()); ++x)
      if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#') {
        b.x0 = std::min(b.x0, x);
        b.x1 = std::max(b.x1, x);
        b.y0 = std::min(b.y0, y);
        b.y1 = std::max(b.y1, y);
      }
  return b;
}

TEST(ChineseRender, SquareGlyphLandsWhereTheCellTransformPutsIt) {
  // Page 100 by 100 points, margins 10: the cell's corner is (10, 78). The
  // square runs from 100 to 900 font units, scaled by 0.012 (12 / 1000):
  // x 11.2 .. 20.8, y 79.2 .. 88.8 points, that is 112 .. 208 pixels
  // across and, from the top, 100 - 88.8 = 11.2 .. 20.8 points.
  RunResult r = typeset({"-pw", "100", "-pl", "100", "-m", "10"}, kSquare);
  ASSERT_EQ(r.status, 0) << r.err;
  InkBox b = ink_box(render(r.out, 100, 100));
  EXPECT_NEAR(b.x0, 112, 1);
  // The last ink pixel is 207, since the edge at 20.8 points is where pixel 208 begins.
  EXPECT_NEAR(b.x1, 207, 1);
  EXPECT_NEAR(b.y0, 112, 1);
  EXPECT_NEAR(b.y1, 207, 1);

  // The "%.3f" scale is what is drawn: 13-point cells give 0.013.
  RunResult big = typeset({"-pw", "100", "-pl", "100", "-m", "10", "-fs", "13"}, kSquare);
  InkBox c = ink_box(render(big.out, 100, 100));
  EXPECT_NEAR(c.x0, 100 + 13, 1);          // 10 + 100 x 0.013 = 11.3 points
  EXPECT_NEAR(c.x1 - c.x0 + 1, 104, 1);   // 800 x 0.013 = 10.4 points
}

TEST(ChineseRender, LineSymbolsJoinIntoRules) {
  // ┌─┐ over └─┘: the top rule runs unbroken from the first cell's centre to
  // the last one's, and the left rule from the top line to the bottom line.
  std::string text = "\xA2\x7A\xA2\x77\xA2\x7B\n\xA2\x7C\xA2\x77\xA2\x7D";
  RunResult r = typeset({"-pw", "100", "-pl", "100", "-m", "10"}, text);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(gs_check(r.out), "");
  std::vector<std::string> rows = render(r.out, 100, 100);
  // Centre of the first cell: x = 16 pt, top line y = 84 pt (row 160),
  // bottom line y = 64 pt (row 360); the last cell's centre x = 44 pt.
  auto ink_run = [&](int row, int from, int to) {
    for (int x = from; x <= to; ++x)
      if (rows[static_cast<size_t>(row)][static_cast<size_t>(x)] != '#') return false;
    return true;
  };
  auto column_run = [&](int col, int from, int to) {
    for (int y = from; y <= to; ++y)
      if (rows[static_cast<size_t>(y)][static_cast<size_t>(col)] != '#') return false;
    return true;
  };
  // A rule centred on y = 84 lies on the border of rows 159 and 160, so either may hold the
  // unbroken run. The ends stay 5 pixels clear of the corners at 160 and 440, which are not what
  // is tested.
  bool top = ink_run(159, 165, 435) || ink_run(160, 165, 435);
  bool bottom = ink_run(359, 165, 435) || ink_run(360, 165, 435);
  bool left = column_run(159, 165, 355) || column_run(160, 165, 355);
  bool right = column_run(439, 165, 355) || column_run(440, 165, 355);
  EXPECT_TRUE(top);
  EXPECT_TRUE(bottom);
  EXPECT_TRUE(left);
  EXPECT_TRUE(right);
}

}  // namespace
