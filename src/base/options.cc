/*
 * Supplies the font tables a new Options starts with and turns a Style into an English font name.
 * The defaults are constants copied into strings that each table owns, so a caller may change its
 * copy. Font names depend on the suffix order matching the index formula.
 */
#include "base/options.h"

namespace {

struct EnglishFamily {
  std::string_view family;
  std::array<std::string_view, 4> style;
};

constexpr std::array<EnglishFamily, kEnglishFontRows> kDefaultEnglishFonts = {{
    {"AvantGarde", {"-Book", "-Demi", "-BookOblique", "-DemiOblique"}},
    {"Bookman", {"-Light", "-Demi", "-LightItalic", "-DemiItalic"}},
    {"Courier", {"", "-Bold", "-Oblique", "-BoldOblique"}},
    {"Helvetica", {"", "-Bold", "-Oblique", "-BoldOblique"}},
    {"NewCenturySchlbk", {"-Roman", "-Bold", "-Italic", "-BoldItalic"}},
    {"Palatino", {"-Roman", "-Bold", "-Italic", "-BoldItalic"}},
    {"Times", {"-Roman", "-Bold", "-Italic", "-BoldItalic"}},
}};

// An entry's position is its font id, so the order must hold: id 3, a new Style's font, is
// ntu_kai.
constexpr std::array<std::string_view, kChineseFontCount> kDefaultChineseNames = {
    "ntu_mm", "ntu_mb", "ntu_fs_m", "ntu_kai", "ntu_li_m", "ntu_mr", "ntu_br", "ntu_tw",
    "",       "",       "",         "avtmv",   "avmmv",    "avbmv",  "avsmv",  "avssm",
    "avntm",  "avnmm",  "avtbv",    "avmbv",   "avbbv",    "avsbv",  "avssb",  "avtyv",
    "avmyv",  "avbyv",  "avsyv",    "avdyv",   "avkv",     "avbkv",  "avfv",   "avsv",
    "avtlv",  "avlv",   "avhlv",    "aviv",    "avov",     "avynv",  "avbnv",  "",
};

}  // namespace

EnglishFontTable Options::default_english_fonts() {
  EnglishFontTable table;
  for (size_t i = 0; i < table.size(); ++i) {
    table[i].family = kDefaultEnglishFonts[i].family;
    for (size_t k = 0; k < 4; ++k) table[i].style[k] = kDefaultEnglishFonts[i].style[k];
  }
  return table;
}

ChineseFontTable Options::default_chinese_fonts() {
  ChineseFontTable table;
  for (size_t i = 0; i < table.size(); ++i) table[i].name = kDefaultChineseNames[i];
  return table;
}

// Only a flag equal to 1 counts. Bold and italic give 2 + 1 = 3, so Times becomes
// Times-BoldItalic.
int english_style_index(const Style& style) {
  return 2 * (style.italic == 1) + (style.bold == 1);
}

std::string english_font_name(const EnglishFontTable& table, const Style& style) {
  // Validation keeps english_font in 0..6; a code can only store 0..6.
  const EnglishFontRow& row = table[static_cast<size_t>(style.english_font)];
  return row.family + row.style[static_cast<size_t>(english_style_index(style))];
}

// Adding 101 lifts a negative remainder: -1 gives 100, while 101 gives 0 and 150 gives 49.
int32_t wrap_percent(int32_t v) {
  return ((v % 101) + 101) % 101;
}
