// The typesetting engine's record: the pen, the page and column frame and
// what the line owes (Layout), the run open on the page writer, the line
// breaking of -tw (Breaks), the running heads, and the parts of the run it
// sets for. One record for each pass over the texts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/character.h"
#include "base/options.h"
#include "base/report.h"
#include "fonts/fonts.h"
#include "page/page_writer.h"

struct Layout {
  float cur_x = 0;
  float cur_y = 0;
  float page_w = 0;
  float page_h = 0;
  float line_left = 0;
  float line_right = 0;
  float page_bottom = 0;
  int32_t page_no = 0;        // 32 bits: a long text has more than 32,767 pages
  int16_t space_pending = 0;  // a space held back in an open English run
  int16_t line_fresh = 1;
  int16_t column = 1;
  // Whether the next page is turned upside down: the setting, turned over
  // at every page start when pages flip.
  int16_t upside_down = 0;
  // How far below the current line inserted pictures reach: the next line
  // feed goes that much further down.
  float insert_drop = 0;
  // Chinese glyphs never drawn: their cell lay wholly off the paper, or
  // (counted in both) they would reach farther than a fill can take.
  uint64_t glyphs_off_paper = 0;
  uint64_t glyphs_too_large = 0;
  // Where the open kerned English run's text ends as the interpreter sets
  // it (the standard fonts' widths), for wrapping and the lost-text count.
  float ink_x = 0;
  // Lines with a character wholly beyond the paper's right edge (in
  // vertical writing, columns beyond its bottom edge): the line being set,
  // and those ended on horizontal pages and on vertical ones.
  bool line_lost = false;
  uint64_t lines_lost = 0;
  uint64_t columns_lost = 0;
  bool page_vertical = false;  // the page being set is set in columns
};

// Unicode's line-breaking classes as far as the rules need them: a mark
// that no line may start with (CL, CP, EX, IS, NS), one that no line may
// end with (OP), or neither.
enum class BreakClass : unsigned char { other, closing, opening };

// A character held by the line breaking: an English byte, or a character
// of a Chinese cell (counted as missing where no font has it, but for the
// replacement of an invalid sequence).
struct BreakItem {
  bool english;
  BreakClass cls;
  bool word;  // an English character other than a blank: words hold together
  bool blank;
  bool counted;
  unsigned char byte;
  Character character;
  // Vertical writing: two digits standing upright side by side in one
  // Chinese cell, `byte` and this one (0: none).
  unsigned char second_digit = 0;
  // Vertical writing: a number of one digit, upright in a Chinese cell.
  bool lone_digit = false;
};

// The line breaking of -tw (breaks.h): the unit held and its advance so
// far; the unit being placed (kept, so that neither allocates once grown).
struct Breaks {
  std::vector<BreakItem> unit;
  std::vector<BreakItem> placed;
  float unit_advance = 0;
  // True while the held characters are being placed: they go straight to
  // the pen, and the right margin is the line breaking's to keep.
  bool placing = false;
  // Blanks after a wrap are dropped: a wrapped line starts at the left limit.
  bool after_wrap = false;
  // The unit held goes on with a word whose start is already placed (a word
  // longer than a line): it continues where that ended.
  bool continues = false;
  // Where the text's line set its first character that is not a blank,
  // from the line's left limit (negative before it): a wrapped line goes on
  // there.
  float indent = -1;
  // Vertical writing: how far the blank placed last moved the pen down the
  // column at line_y (0 when the last item placed was no blank). A number
  // of one digit right after it takes that back, so that the blank and the
  // digit fill one cell down the column as they fill one across (tables
  // whose numbers are padded with blanks keep their columns).
  float blank_back = 0;
  float blank_line_y = 0;
};

// The running heads (heads.h): the name %f stands for and the number of
// pages %P stands for, once a first pass has counted them.
struct Heads {
  std::string text_name;
  int32_t page_total = 0;
};

// The current English font's widths, looked up again when the font does.
struct WidthsKey {
  int16_t font = -1, bold = 0, italic = 0;
  bool latin1 = false, straight = false;
  bool operator==(const WidthsKey&) const = default;
};
struct WidthsCache {
  WidthsKey key;
  const std::array<uint16_t, 256>* table = nullptr;
};

// How far a glyph at the sizes and slant met last can reach from its
// cell's centre.
struct GlyphReach {
  float fx = 0, fy = 0;
  int16_t italic = 0, italic_x = 0, italic_y = 0;
  double reach = 0;
};

// Vertical writing (vertical.h): where the ink of a centred mark's glyph
// stands from its cell's centre, by font and character key.
struct VerticalState {
  std::unordered_map<uint64_t, std::pair<float, float>> ink_offsets;
};

// The run of text open on the page writer, which the typesetter opens and
// ends: English text, Chinese glyphs, or English characters of the grid.
enum class OpenRun : unsigned char { none, english, chinese, grid };

struct Typesetter {
  const Options& options;
  const RunFacts& facts;
  Style& style;
  Fonts& fonts;
  PageWriter& page;
  Reporter& report;

  OpenRun open_run = OpenRun::none;
  // Why the text cannot go on, once placing a character has found it (no
  // Chinese font to draw with): the input loop ends the text there.
  std::string stop;
  Layout layout;
  Breaks breaks;
  Heads heads;
  WidthsCache widths;
  GlyphReach reach;
  VerticalState vertical;

  Typesetter(const Options& options, const RunFacts& facts, Style& style, Fonts& fonts,
             PageWriter& page, Reporter& report)
      : options(options), facts(facts), style(style), fonts(fonts), page(page), report(report) {}
  Typesetter(const Typesetter&) = delete;
  Typesetter& operator=(const Typesetter&) = delete;
};
