// What a run is asked to do, in three records: the user's options (the
// switches, control files and the user control file; fixed once they are
// validated), the current style (what control codes change as the text
// asks; every pass over the texts starts from the style the options give),
// and the facts the run derives before the document begins.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The font path when -fp gives none: system directories first, the
// current directory last.
constexpr std::string_view kDefaultFontPath = "/usr/local/share/fonts;/usr/share/fonts/truetype;.";

// The largest side of a paper: 200 inches, the largest page PDF allows.
constexpr float kPaperSideMax = 14400;

// -tc: the English columns a line may be asked to hold.
constexpr int16_t kTextColumnsMin = 20;
constexpr int16_t kTextColumnsMax = 400;

// The largest size or distance in points, a 16-bit size's.
constexpr float kSizeMax = 32767;

// How text files are read: as each file's first bytes suggest, or as the
// switch says for every file.
enum class TextEncoding : uint8_t { detect, big5, utf8, hkscs };

// The document's format: as the name -o gives says (PDF for a name ending
// in .pdf, in any case; else PostScript), or as -of says whatever the name.
enum class OutputFormat : uint8_t { by_name, postscript, pdf };

// One row of the English font table: a family name (at most 49 characters)
// and the suffixes of its four styles (at most 19 characters each).
struct EnglishFontRow {
  std::string family;
  std::array<std::string, 4> style;
};

constexpr int kEnglishFamilyMax = 49;
constexpr int kEnglishStyleMax = 19;
constexpr int kEnglishFontRows = 7;
using EnglishFontTable = std::array<EnglishFontRow, kEnglishFontRows>;

// The Chinese font table: font ids 0..39 name font files (a base name, a
// file name, a path, or a fontconfig family or pattern), and whether the
// user named them (-fc<id>); the others keep their defaults. A name longer
// than kChineseNameMax is looked for whole, then cut to that length.
constexpr int kChineseFontCount = 40;
constexpr int kChineseNameMax = 9;
struct ChineseFontName {
  std::string name;
  bool named = false;
};
using ChineseFontTable = std::array<ChineseFontName, kChineseFontCount>;

// The current style: sizes, spacing, colour, the fonts, the slant and turn
// of glyphs, the page's orientation and columns, the English layout.
// Control codes change it; a switch sets the value a pass starts from.
struct Style {
  // The Chinese cell in points: whole from the switches and codes, to a
  // hundredth where -tc scales it.
  float font_size_x = 12;
  float font_size_y = 12;
  int16_t outlined = 0;
  int16_t italic = 0;
  int16_t italic_x = 20;
  int16_t italic_y = 0;
  int16_t english_font = 2;
  float dist_x = 2;
  float dist_y = 8;
  float dist_z = 8;
  int16_t tab_spaces = 8;
  int16_t gray = 0;
  int16_t red = 0;
  int16_t green = 0;
  int16_t blue = 0;
  int16_t use_rgb = 0;
  float insert_width = 0;
  float insert_length = 0;
  int16_t insert_mode = 0;
  float line_width = 1;
  int16_t rotate_deg = 0;
  int16_t landscape = 0;
  int16_t flip = 0;
  int16_t save_space = 0;
  int16_t two_column = 0;
  int16_t symmetric = 0;
  int16_t relaxed = 0;
  int16_t bold = 0;
  int16_t no_align = 0;
  int16_t kern = 0;
  // -tw: the layout for today's reading: English text wrapped at the
  // column's right limit, the line-breaking rules of punctuation, tab stops
  // and straight ASCII quotes.
  int16_t wrap_layout = 0;
  int16_t chinese_font = 3;  // the current Chinese font id
  // -tv: vertical writing, columns top to bottom from the right; the page is
  // laid out turned, its lines the columns (-tw's rules always on).
  int16_t vertical = 0;
};

// The user's options: every value the switches set, fixed once validated.
struct Options {
  Style style;  // the style every pass starts with
  float margin_left = 36;
  float margin_right = 36;
  float margin_top = 36;
  float margin_bottom = 36;
  float paper_width = 612;
  float paper_length = 792;
  float paper_frame = 0;
  int16_t paper_red = 0;
  int16_t paper_green = 0;
  int16_t paper_blue = 0;
  int16_t paper_gray = 100;
  int16_t paper_rgb = 0;
  unsigned char control_char = '@';
  int16_t control_codes_on = 1;
  int16_t grid = 0;
  int16_t warn_wrap = 0;
  int16_t quiet = 0;         // -tq: no progress marks, no notices
  int32_t line_numbers = 0;  // -ln[N]: every Nth line of a text numbered (0: none)
  // -tc N: N English columns fill the line; the sizes scale to it (0: the
  // sizes as given).
  int16_t text_columns = 0;
  int16_t upside_down = 0;
  int16_t no_showpage = 0;
  int16_t type3_fonts = 0;  // -tp: Chinese glyphs drawn through Type 3 fonts
  // -th and -tb: the running header's and footer's templates, LEFT|CENTRE|
  // RIGHT with %f %d %p %P %% (empty: none).
  std::string header_template;
  std::string footer_template;
  std::string font_path = std::string(kDefaultFontPath);  // entries separated by ';'
  bool font_path_given = false;                           // -fp
  std::vector<std::string> fallback_fonts;                // -ff NAME,NAME...
  bool fallback_auto = false;                             // -ffa
  bool missing_is_error = false;                          // -fm
  TextEncoding text_encoding = TextEncoding::detect;      // -eb, -eu, -eh
  // -o: the file the document is written to; "" or "-" for standard output.
  std::string output_file;
  OutputFormat output_format = OutputFormat::by_name;  // -of pdf, -of ps
  EnglishFontTable english_fonts = default_english_fonts();
  ChineseFontTable chinese_fonts = default_chinese_fonts();

  static EnglishFontTable default_english_fonts();
  static ChineseFontTable default_chinese_fonts();
};

// What the run finds out before the document begins.
struct RunFacts {
  // The time the document says it was made, in seconds since 1970 UTC
  // (SOURCE_DATE_EPOCH where it is set), for -tp's %%CreationDate.
  int64_t creation_time = 0;
  // The document holds text read as Unicode: its English fonts are set in
  // a Latin-1 encoding (decided before the prologue).
  bool unicode_text = false;
  // -ln: the digits of the largest line number of the texts, the width of
  // the numbers' gutter (decided before the first page).
  int16_t line_number_digits = 0;
};

// Half a cell's size: a whole size halves as an integer does (13 gives
// 6), a size -tc made exactly.
inline float half_size(float v) {
  const float half = v / 2;
  return v == std::trunc(v) ? std::trunc(half) : half;
}

// 0 regular, 1 bold, 2 italic, 3 bold italic, from the style's flags.
int english_style_index(const Style& style);

// The PostScript name of the style's English font in the table.
std::string english_font_name(const EnglishFontTable& table, const Style& style);

// A percentage (gray, colours, paper colour) brought into 0..100:
// ((v mod 101) + 101) mod 101 with the truncating remainder.
int32_t wrap_percent(int32_t v);
