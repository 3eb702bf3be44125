// Fonts the end-to-end cases hand to kivo, built by the tests' own writer.
#pragma once

#include <string>

struct TtfFont;

// A small Big5 font: a square at A4 40, a triangle at A4 41, box 0..1000.
std::string e2e_font();

// The same two glyphs (1 the square, 2 the triangle) and box, with no
// character map yet, for tests that map them in other ways.
TtfFont e2e_font_glyphs();
