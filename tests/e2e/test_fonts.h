// Fonts the end-to-end cases hand to kivo, built by the tests' own writer.
#pragma once

#include <string>

struct TtfFont;

// A small Big5 font: a square at A4 40, a triangle at A4 41, box 0..1000.
std::string e2e_font();

// The same two glyphs (1 the square, 2 the triangle) and box, with no
// character map yet, for tests that map them in other ways.
TtfFont e2e_font_glyphs();

// The fonts of the golden documents: many characters, each drawn with one
// of eight shapes chosen by its code (squares, triangles, quadratic and
// two-control-point curves, a ring of two contours, a composite glyph), so
// that documents hold real procedures of several kinds.
//
// A Big5 font (format 2 map) of every code of A140..A3BF, A440..C67E,
// C6A1..C8FE and C940..F9FE but those whose code is a multiple of 97 (so
// that texts meet characters without glyphs); `variant` turns the shapes
// round, for a second font that looks different. Without
// `off_curve_pairs`, the glyph of two off-curve points in a row (a cubic
// curve in a Big5 font as KIVO has always drawn them, two quadratic ones
// in the font's own terms, as a PDF viewer draws the embedded font) has an
// on-curve point between them, and one shape either way.
std::string golden_big5_font(int variant, bool off_curve_pairs = true);
// A Unicode font (format 12 map) of the general punctuation, arrows, box
// drawing, CJK symbols, the CJK ideographs and extension A, the fullwidth
// forms, U+FFFD and U+20000..U+2001F, again without the multiples of 97.
std::string golden_unicode_font();
