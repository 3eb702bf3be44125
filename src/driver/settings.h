// Every value a user can choose, in one record for the whole run, with the
// English and Chinese font tables that belong to it. Switches and control
// files set it before the document begins; control codes change it as the
// text asks.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The font path when -fp gives none: system directories first, the
// current directory last.
extern const char* const kDefaultFontPath;

// The largest side of a paper: 200 inches, the largest page PDF allows.
constexpr float kPaperSideMax = 14400;

// How text files are read: as each file's first bytes suggest, or as the
// switch says for every file.
enum class TextEncoding : uint8_t { detect, big5, utf8, hkscs };

struct Settings {
  int16_t font_size_x = 12;
  int16_t font_size_y = 12;
  int16_t outlined = 0;
  int16_t italic = 0;
  int16_t grid = 0;
  int16_t italic_x = 20;
  int16_t italic_y = 0;
  float margin_left = 36;
  float margin_right = 36;
  float margin_top = 36;
  float margin_bottom = 36;
  int16_t english_font = 2;
  float dist_x = 2;
  float dist_y = 8;
  float dist_z = 8;
  int16_t tab_spaces = 8;
  float paper_width = 612;
  float paper_length = 792;
  float paper_frame = 0;
  int16_t gray = 0;
  int16_t red = 0;
  int16_t green = 0;
  int16_t blue = 0;
  int16_t use_rgb = 0;
  float insert_width = 0;
  float insert_length = 0;
  int16_t insert_mode = 0;
  int16_t paper_red = 0;
  int16_t paper_green = 0;
  int16_t paper_blue = 0;
  int16_t paper_gray = 100;
  int16_t paper_rgb = 0;
  unsigned char control_char = '@';
  int16_t control_codes_on = 1;
  float line_width = 1;
  int16_t rotate_deg = 0;
  int16_t warn_wrap = 0;
  int16_t landscape = 0;
  int16_t upside_down = 0;
  int16_t flip = 0;
  int16_t save_space = 0;
  int16_t two_column = 0;
  int16_t symmetric = 0;
  int16_t relaxed = 0;
  int16_t no_showpage = 0;
  int16_t bold = 0;
  int16_t no_align = 0;
  int16_t kern = 0;
  int16_t pdf_fonts = 0;  // -tp: Chinese glyphs drawn through fonts
  // -tw: the layout for today's reading: English text wrapped at the
  // column's right limit, the line-breaking rules of punctuation, tab stops
  // and straight ASCII quotes.
  int16_t wrap_layout = 0;
  // -th and -tb: the running header's and footer's templates, LEFT|CENTRE|
  // RIGHT with %f %d %p %P %% (empty: none).
  std::string header_template;
  std::string footer_template;
  // The time the document says it was made, in seconds since 1970 UTC
  // (SOURCE_DATE_EPOCH where it is set), for -tp's %%CreationDate.
  int64_t creation_time = 0;
  int16_t chinese_font = 3;  // the current Chinese font id
  std::string font_path = kDefaultFontPath;  // entries separated by ';'
  bool font_path_given = false;              // -fp
  std::vector<std::string> fallback_fonts;   // -ff NAME,NAME...
  bool fallback_auto = false;                // -ffa
  bool missing_is_error = false;             // -fm
  TextEncoding text_encoding = TextEncoding::detect;  // -eb, -eu, -eh
  // The document holds text read as Unicode: its English fonts are set in
  // a Latin-1 encoding (the run decides it before the prologue).
  bool unicode_text = false;
};

extern Settings settings;

// One row of the English font table: a family name (at most 49 characters)
// and the suffixes of its four styles (at most 19 characters each).
struct EnglishFontRow {
  std::string family;
  std::array<std::string, 4> style;
};

constexpr int kEnglishFamilyMax = 49;
constexpr int kEnglishStyleMax = 19;
constexpr int kEnglishFontRows = 7;

extern std::array<EnglishFontRow, kEnglishFontRows> english_fonts;

// The Chinese font table: font ids 0..39 name font files (a base name, a
// file name, a path, or a fontconfig family or pattern). A name longer
// than kChineseNameMax is looked for whole, then cut to that length.
constexpr int kChineseFontCount = 40;
constexpr int kChineseNameMax = 9;

extern std::array<std::string, kChineseFontCount> chinese_font_names;
// Which of them the user named (-fc<id>); the others keep their defaults.
extern std::array<bool, kChineseFontCount> chinese_font_named;


// 0 regular, 1 bold, 2 italic, 3 bold italic, from the current flags.
int english_style_index();

// The PostScript name of the current English font.
std::string english_font_name();

// A percentage (gray, colours, paper colour) brought into 0..100:
// ((v mod 101) + 101) mod 101 with the truncating remainder.
int32_t wrap_percent(int32_t v);

// Puts the record and both font tables back to their defaults.
void settings_reset();
