// Finding a font file among the fonts the system knows (fontconfig), when
// the font path does not hold it.
#pragma once

#include <string>

// The full name of a font file known to the system whose file name is
// base + ".ttf" or base + ".ttc" (the .ttf form first), or "" when there is
// none. The system's list is read once per run.
std::string system_font_file(const std::string& base);
