/*
 * Holds the run's one settings record and its two font tables as globals, next to the constant
 * defaults they start from and return to. The bold and italic flags give a style index, which
 * picks the suffix that is joined to the current family's name. A reset restores the record and
 * the tables together.
 */
#include "driver/settings.h"

const char* const kDefaultFontPath = "/usr/local/share/fonts;/usr/share/fonts/truetype;.";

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

const std::array<const char*, kChineseFontCount> kDefaultChineseNames = {
    "ntu_mm", "ntu_mb", "ntu_fs_m", "ntu_kai", "ntu_li_m", "ntu_mr", "ntu_br", "ntu_tw",
    "",       "",       "",         "avtmv",   "avmmv",    "avbmv",  "avsmv",  "avssm",
    "avntm",  "avnmm",  "avtbv",    "avmbv",   "avbbv",    "avsbv",  "avssb",  "avtyv",
    "avmyv",  "avbyv",  "avsyv",    "avdyv",   "avkv",     "avbkv",  "avfv",   "avsv",
    "avtlv",  "avlv",   "avhlv",    "aviv",    "avov",     "avynv",  "avbnv",  "",
};

std::array<std::string, kChineseFontCount> default_chinese_names() {
  std::array<std::string, kChineseFontCount> names;
  for (size_t i = 0; i < names.size(); ++i) names[i] = kDefaultChineseNames[i];
  return names;
}

}  // namespace

// Objects in one source file are initialised in the order of their definitions, so the default
// tables must stay above these copies.
std::array<EnglishFontRow, kEnglishFontRows> english_fonts = kDefaultEnglishFonts;
std::array<std::string, kChineseFontCount> chinese_font_names = default_chinese_names();
std::array<bool, kChineseFontCount> chinese_font_named{};

// Only the value 1 counts as set. Italic 1 and bold 1 give 2 * 1 + 1 = 3, which for Times is
// -BoldItalic.
int english_style_index() { return 2 * (settings.italic == 1) + (settings.bold == 1); }

std::string english_font_name() {
  // Validation keeps english_font in 0..6; a code can only store 0..6.
  const EnglishFontRow& row = english_fonts[static_cast<size_t>(settings.english_font)];
  return row.family + row.style[static_cast<size_t>(english_style_index())];
}

// Adding 101 lifts the remainder of a negative value: -1 stays -1, then becomes 100. 101 gives 0
// and 250 gives 48.
int32_t wrap_percent(int32_t v) { return ((v % 101) + 101) % 101; }

void settings_reset() {
  settings = Settings{};
  english_fonts = kDefaultEnglishFonts;
  chinese_font_names = default_chinese_names();
  chinese_font_named = {};
}
