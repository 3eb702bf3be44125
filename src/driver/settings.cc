#include "driver/settings.h"

Settings settings;

namespace {

const std::array<EnglishFontRow, kEnglishFontRows> kDefaultEnglishFonts = {{
    {"AvantGarde", {"-Book", "-Demi", "-BookOblique", "-DemiOblique"}},
    {"Bookman", {"-Light", "-Demi", "-LightItalic", "-DemiItalic"}},
    {"Courier", {"", "-Bold", "-Oblique", "-BoldOblique"}},
    {"Helvetica", {"", "-Bold", "-Oblique", "-BoldOblique"}},
    {"NewCenturySchlbk", {"-Roman", "-Bold", "-Italic", "-BoldItalic"}},
    {"Palatino", {"-Roman", "-Bold", "-Italic", "-BoldItalic"}},
    {"Times", {"-Roman", "-Bold", "-Italic", "-BoldItalic"}},
}};

}  // namespace

std::array<EnglishFontRow, kEnglishFontRows> english_fonts = kDefaultEnglishFonts;

int english_style_index() { return 2 * (settings.italic == 1) + (settings.bold == 1); }

std::string english_font_name() {
  // Validation keeps english_font in 0..6; a code can only store 0..6.
  const EnglishFontRow& row = english_fonts[static_cast<size_t>(settings.english_font)];
  return row.family + row.style[static_cast<size_t>(english_style_index())];
}

void settings_reset() {
  settings = Settings{};
  english_fonts = kDefaultEnglishFonts;
}
