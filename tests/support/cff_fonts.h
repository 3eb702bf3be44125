// OpenType fonts with CFF and CFF2 outlines for the tests, and collections
// of them, written by tests/support/cff_builder.py (see its header for the
// recipe) under Debian's /usr/bin/python3 with fontTools (python3-fonttools);
// and the paths KIVO should make of their glyphs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Why the fonts cannot be made here: no /usr/bin/python3, or no fontTools
// for it; "" when they can.
const std::string& cff_builder_unavailable();

// Skips the test, with the reason, when the fonts cannot be made.
#define SKIP_WITHOUT_CFF_BUILDER()                                                     \
  do {                                                                                 \
    if (!cff_builder_unavailable().empty()) GTEST_SKIP() << cff_builder_unavailable(); \
  } while (0)

// The bytes of the font (or collection) the JSON recipe describes; "" with
// a test failure, and what the script said, when it fails.
std::string cff_font(const std::string& recipe);

// A point of a glyph's contour as the recipe writes it: {x, y} a line (the
// first point of a contour the move), {x1, y1, x2, y2, x3, y3} a cubic.
using CffPoint = std::vector<int>;
using CffContour = std::vector<CffPoint>;

// The glyph as a JSON object of the recipe, mapped from the code point.
std::string cff_glyph(uint32_t unicode, const std::vector<CffContour>& contours);

// The glyphs most tests draw: a square at U+4E00 (Big5 A4 40), a circle of
// four cubic curves at U+4E59 (A4 41), and at U+4E01 (A4 42) a contour of
// two lines and a curve reaching past the em on both sides, then a
// triangle.
struct CffTestGlyph {
  uint32_t unicode;
  uint16_t big5;
  std::vector<CffContour> contours;
};
const std::vector<CffTestGlyph>& cff_test_glyphs();

// Those glyphs as the recipe's "glyphs" member.
std::string cff_test_glyphs_json();

// The path KIVO's writer makes of the contours in a cell of width by
// height whose lower-left corner is at (x, y) of the font, in the notation
// of path_text() (tests/fonts/ttf_fixture.h): the box, each contour moved
// by (-x, -y) with a line back to its start unless it ends there, one
// closepath.
std::string cff_path_text(const std::vector<CffContour>& contours, int x, int y, int width,
                          int height);

// The path of the procedure /NAME {{<numbers>\n<operators>}} def in the
// document, decoded into the notation of path_text(); "" when the document
// has no such procedure.
std::string procedure_path_text(const std::string& document, const std::string& name);
