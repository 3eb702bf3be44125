// Fonts the end-to-end cases hand to kivo, built by the tests' own writer.
#pragma once

#include <string>

// A small Big5 font: a square at A4 40, a triangle at A4 41, box 0..1000.
std::string e2e_font();
