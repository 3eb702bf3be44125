// Debian's Chinese fonts as users name them, on the system's font path
// (no -fp): found by base name, by file name and by fontconfig family, the
// bundled sample and every common hanzi drawn, each document read to its
// end by Ghostscript, and glyphs that fill their cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "fonts/debian_fonts.h"

namespace {

// The document past its header, which names the command line.
std::string body_of(const std::string& document) {
  const size_t at = document.find("%%EndComments");
  return at == std::string::npos ? document : document.substr(at);
}

// True when every line of standard error is page marks ("[1][2.1]...").
bool only_page_marks(const std::string& err) {
  static const std::regex marks(R"((\[[0-9]+(\.[0-9]+)?\])+)");
  for (const std::string& line : split_lines(err))
    if (!std::regex_match(line, marks)) return false;
  return true;
}

// The glyph procedures a document defines for font 3: "/d3a440 {{<...".
std::set<unsigned> defined_codes(const std::string& document) {
  std::set<unsigned> codes;
  for (size_t at = document.find("\n/d3"); at != std::string::npos;
       at = document.find("\n/d3", at + 1)) {
    unsigned code = 0;
    if (std::sscanf(document.c_str() + at + 4, "%4x {{", &code) == 1) codes.insert(code);
  }
  return codes;
}

bool is_trail(int t) {
  return (t >= 0x40 && t <= 0x7E) || (t >= 0xA1 && t <= 0xFE);
}

// The common hanzi of Big5, A440..C67E (5401 characters, Big5 level 1).
std::vector<unsigned> common_hanzi() {
  std::vector<unsigned> codes;
  for (unsigned c = 0xA440; c <= 0xC67E; ++c)
    if (is_trail(static_cast<int>(c & 0xFF))) codes.push_back(c);
  return codes;
}

std::string big5_text(const std::vector<unsigned>& codes, size_t per_line) {
  std::string text;
  for (size_t i = 0; i < codes.size(); ++i) {
    text += static_cast<char>(codes[i] >> 8);
    text += static_cast<char>(codes[i] & 0xFF);
    if (i % per_line == per_line - 1 || i + 1 == codes.size()) text += '\n';
  }
  return text;
}

std::string hex4(unsigned code) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", code);
  return buf;
}

class DebianFontsE2E : public ::testing::TestWithParam<const DebianFont*> {};

// ---- Names -----------------------------------------------------------------------

// Base name, file name and family name find the same face: the sample's
// documents are the same past their headers. Every character of the sample
// has its glyph.
TEST_P(DebianFontsE2E, SampleByBaseFileAndFamilyName) {
  const DebianFont& font = *GetParam();
  if (!font_installed(font)) GTEST_SKIP() << font_absent(font);
  const std::vector<FileEntry> files = {{"sample.txt", read_source("samples/sample.txt")},
                                        {"picture.eps", read_source("samples/picture.eps")}};
  ASSERT_FALSE(files[0].content.empty());
  std::string first_body;
  for (const std::string& name :
       {font_base_of(font), font_file_of(font), std::string(font.family)}) {
    SCOPED_TRACE("-fc3 " + name);
    RunResult r = run_kivo({"-fc3", name, "-fc4", name, "sample.txt"}, files);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(only_page_marks(r.err)) << r.err;
    EXPECT_EQ(r.err.find("has no glyph"), std::string::npos) << r.err;
    EXPECT_EQ(gs_check(r.out), "");
    const std::string body = body_of(r.out);
    EXPECT_TRUE(body.find("\n/d3") != std::string::npos) << "no glyph procedures of font 3";
    EXPECT_TRUE(body.find("\n/d4") != std::string::npos) << "no glyph procedures of font 4";
    if (first_body.empty())
      first_body = body;
    else
      EXPECT_TRUE(body == first_body) << "a document other than by " << font_base_of(font);
  }
}

// ---- A real text -----------------------------------------------------------------

// Every common hanzi, 38 to a line, control codes on (the trail byte 0x40,
// "@", of many is no control character): each has its glyph (a procedure in
// the document), in every font here as installed.
TEST_P(DebianFontsE2E, EveryCommonHanzi) {
  const DebianFont& font = *GetParam();
  if (!font_installed(font)) GTEST_SKIP() << font_absent(font);
  const std::vector<unsigned> hanzi = common_hanzi();
  ASSERT_EQ(hanzi.size(), 5401u);
  RunResult r =
      run_kivo({"-fc3", font_base_of(font), "hanzi.txt"}, {{"hanzi.txt", big5_text(hanzi, 38)}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(gs_check(r.out), "");
  const std::set<unsigned> defined = defined_codes(r.out);
  std::string missing;
  size_t missing_count = 0;
  for (unsigned c : hanzi) {
    if (defined.count(c) != 0) continue;
    ++missing_count;
    missing += " " + hex4(c);
  }
  std::printf("[ hanzi    ] %s: %zu of %zu common hanzi without a glyph%s\n", font.label,
              missing_count, hanzi.size(), missing.c_str());
  RecordProperty("hanzi_missing", static_cast<int>(missing_count));
  // KIVO's own count, the last line of standard error, agrees.
  static const std::regex said(R"(Font no\.3 \(.*\) has no glyph for ([0-9]+) characters?: )");
  std::smatch m;
  const std::vector<std::string> lines = split_lines(r.err);
  ASSERT_FALSE(lines.empty());
  if (std::regex_search(lines.back(), m, said)) {
    EXPECT_EQ(std::stoul(m[1]), missing_count) << lines.back();
  } else {
    EXPECT_EQ(missing_count, 0u) << r.err;
    EXPECT_TRUE(only_page_marks(r.err)) << r.err;
  }
  // Measured: every one of these fonts has all 5401.
  EXPECT_EQ(missing_count, 0u) << "without a glyph:" << missing;
}

// ---- Glyphs fill their cells -----------------------------------------------------

// A font 3 character as the document draws it: its Big5 code and the
// lower-left corner of its cell, in points, from the translation that
// opens its drawing.
struct DrawnCell {
  unsigned code = 0;
  double x = 0, y = 0;
};

std::vector<DrawnCell> drawn_cells(const std::string& document) {
  std::vector<DrawnCell> found;
  std::istringstream lines(document);
  std::string line;
  double x = 0, y = 0;
  while (std::getline(lines, line)) {
    if (line.compare(0, 4, "r s ") == 0) line.erase(0, 2);
    double a, b;
    unsigned code;
    if (std::sscanf(line.c_str(), "s %lf %lf tr", &a, &b) == 2 &&
        line.find("rd rt") != std::string::npos) {
      x = a;
      y = b;
    } else if (line.size() == 6 && line.compare(0, 2, "d3") == 0 &&
               std::sscanf(line.c_str() + 2, "%4x", &code) == 1) {
      found.push_back({code, x, y});
    }
  }
  return found;
}

// The ink's box, as fractions of the cell from its top-left corner (y
// down): 0..1 is the cell.
struct InkBox {
  double left = 0, right = 0, top = 0, bottom = 0;
};

constexpr int kFillSize = 96;  // points
constexpr int kFillDpi = 144;  // 192 pixels to the cell
constexpr int kFillCell = kFillSize * kFillDpi / 72;
constexpr int kFillGap = 48;   // points between cells: 96 pixels
constexpr int kFillLook = 40;  // pixels around the cell searched for ink

// Measured at 192 pixels to the cell, 國 圖 書 together span 82 to 90 % of
// the cell's width and 83 to 92 % of its height in these fonts (the least
// both ways in cwTeX Kai); the narrowest single glyph, 國 in cwTeX Kai,
// spans 65 % of the width. Drawn into the wrong box (the font box of ukai
// instead of its em, 1669 units wide for 1024, say) they would span about
// half. Every glyph stays inside its cell but for a few pixels of
// overshoot: 書 of WenQuanYi Zen Hei reaches 2.1 % of the cell above it,
// the most of the fonts whose cells match their ideographs.
constexpr double kSpanLeast = 0.75;     // the three together, each way
constexpr double kOneSpanLeast = 0.60;  // each glyph, each way
constexpr double kOvershootMost = 0.03;
// WenQuanYi Micro Hei's typo metrics (-492..1567 in an em of 2048) span the
// em, so they make its cell, but its ideographs sit 9.6 % of the em above
// the cell's middle: 書 reaches 4.7 % of the cell above its top. The cell
// is the rule's; the overshoot is the font's.
constexpr double kMicroHeiOvershootMost = 0.05;

TEST_P(DebianFontsE2E, GlyphsFillTheirCells) {
  const DebianFont& font = *GetParam();
  if (!font_installed(font)) GTEST_SKIP() << font_absent(font);
  // 國 圖 書: wide, tall, square characters.
  TempDir dir;
  dir.write({"fill.txt", "\xB0\xEA\xB9\xCF\xAE\xD1\n"});
  RunResult r =
      run_program({KIVO_BINARY, "-fc3", font_base_of(font), "-fs", std::to_string(kFillSize), "-dx",
                   std::to_string(kFillGap), "-dy", std::to_string(kFillGap), "fill.txt"},
                  dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(gs_check(r.out), "");
  dir.write({"fill.ps", r.out});
  RunResult gs = run_program(
      {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw",
       "-r" + std::to_string(kFillDpi), "-dGraphicsAlphaBits=4", "-dDEVICEWIDTHPOINTS=612",
       "-dDEVICEHEIGHTPOINTS=792", "-dFIXEDMEDIA", "-sOutputFile=fill.pgm", "fill.ps"},
      dir.path);
  ASSERT_EQ(gs.status, 0) << gs.err;
  Gray image;
  ASSERT_TRUE(read_pgm(dir.path + "/fill.pgm", &image));
  const std::vector<DrawnCell> cells = drawn_cells(r.out);
  ASSERT_EQ(cells.size(), 3u);
  const double k = kFillDpi / 72.0;
  InkBox all{1, 0, 1, 0};
  for (const DrawnCell& cell : cells) {
    SCOPED_TRACE(hex4(cell.code));
    const int left = static_cast<int>(std::lround(k * cell.x));
    const int top = static_cast<int>(std::lround(image.height - k * (cell.y + kFillSize)));
    ASSERT_TRUE(left >= kFillLook && top >= kFillLook &&
                left + kFillCell + kFillLook <= image.width &&
                top + kFillCell + kFillLook <= image.height);
    // Ink is a pixel at least half covered.
    int x0 = kFillCell + kFillLook, y0 = kFillCell + kFillLook, x1 = -kFillLook, y1 = -kFillLook;
    for (int row = -kFillLook; row < kFillCell + kFillLook; ++row) {
      for (int col = -kFillLook; col < kFillCell + kFillLook; ++col) {
        if (image.pixels[static_cast<size_t>(top + row) * image.width + left + col] >= 128)
          continue;
        x0 = std::min(x0, col);
        x1 = std::max(x1, col + 1);
        y0 = std::min(y0, row);
        y1 = std::max(y1, row + 1);
      }
    }
    ASSERT_LT(x0, x1) << "no ink";
    const double c = kFillCell;
    const InkBox ink{x0 / c, x1 / c, y0 / c, y1 / c};
    char line[160];
    std::snprintf(line, sizeof line, "%s %s: ink x %.3f..%.3f, y %.3f..%.3f of the cell (y down)",
                  font.label, hex4(cell.code).c_str(), ink.left, ink.right, ink.top, ink.bottom);
    std::printf("[ fill     ] %s\n", line);
    EXPECT_GE(ink.right - ink.left, kOneSpanLeast) << line;
    EXPECT_GE(ink.bottom - ink.top, kOneSpanLeast) << line;
    const double overshoot =
        &font == &kWqyMicrohei ? kMicroHeiOvershootMost : kOvershootMost;
    EXPECT_GE(ink.left, -overshoot) << line;
    EXPECT_LE(ink.right, 1 + overshoot) << line;
    EXPECT_GE(ink.top, -overshoot) << line;
    EXPECT_LE(ink.bottom, 1 + overshoot) << line;
    all = {std::min(all.left, ink.left), std::max(all.right, ink.right), std::min(all.top, ink.top),
           std::max(all.bottom, ink.bottom)};
  }
  EXPECT_GE(all.right - all.left, kSpanLeast);
  EXPECT_GE(all.bottom - all.top, kSpanLeast);
}

INSTANTIATE_TEST_SUITE_P(DebianFonts, DebianFontsE2E, ::testing::ValuesIn(kDebianChineseFonts),
                         [](const auto& info) { return std::string(info.param->label); });

}  // namespace
