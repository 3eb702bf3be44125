#include "typeset/chinese.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/report.h"
#include "base/sink.h"
#include "fonts/fonts.h"
#include "typeset/breaks.h"
#include "typeset/english.h"
#include "typeset/layout.h"
#include "typeset/lines.h"
#include "typeset/unicode.h"
#include "typeset/vertical.h"

namespace {

// Reference points of the cell at the pen for the line-drawing symbols:
// the centre, and the middles of the gaps to the four neighbouring cells.
struct CellPoints {
  float cx, cy, lx, rx, by, ty;
};

CellPoints cell_points(const Typesetter& t) {
  const Style& s = t.style;
  const float x = t.layout.cur_x;
  const float y = t.layout.cur_y;
  CellPoints p;
  p.cx = x + half_size(s.font_size_x);
  p.cy = y + half_size(s.font_size_y);
  p.lx = x - s.dist_x / 2;
  p.rx = x + static_cast<float>(s.font_size_x) + s.dist_x / 2;
  p.by = y - s.dist_y / 2;
  p.ty = y + static_cast<float>(s.font_size_y) + s.dist_y / 2;
  return p;
}

// Pieces of the eleven symbols A2 71..A2 7D, in drawing order: a positive
// number is a line piece, a negative one a corner piece, 0 ends the list.
struct LineSymbol {
  uint8_t trail;
  int pieces[2];
};

constexpr LineSymbol kLineSymbols[] = {
    {0x71, {6, 3}},  {0x72, {6, 1}},  {0x73, {6, 2}},  {0x74, {3, 4}},
    {0x75, {3, 5}},  {0x77, {6, 0}},  {0x78, {3, 0}},  {0x7A, {-1, 0}},
    {0x7B, {-2, 0}}, {0x7C, {-3, 0}}, {0x7D, {-4, 0}},
};

const LineSymbol* line_symbol_of(uint8_t lead, uint8_t trail) {
  if (lead != 0xA2) return nullptr;
  for (const LineSymbol& symbol : kLineSymbols)
    if (symbol.trail == trail) return &symbol;
  return nullptr;
}

// Draws the character at the pen in the font, in the run of Chinese
// glyphs (which it opens or goes on in); false when the font has no glyph
// for it.
bool draw_in(Typesetter& t, int16_t font, const Character& c) {
  if (t.style.vertical == 1) return draw_vertical(t, font, c);
  const Style& s = t.style;
  const bool drawn =
      t.page.chinese_glyph(font, c, t.layout.cur_x, t.layout.cur_y,
                           static_cast<float>(s.font_size_x) + s.dist_x, glyph_style_of(s));
  if (drawn) t.open_run = OpenRun::chinese;
  return drawn;
}

// How far a glyph at the current size and slant can reach from its cell's
// centre, with room to spare for the rotation and a glyph reaching past
// its cell.
double glyph_reach(Typesetter& t) {
  const Style& s = t.style;
  GlyphReach& r = t.reach;
  if (r.fx != s.font_size_x || r.fy != s.font_size_y || r.italic != s.italic ||
      r.italic_x != s.italic_x || r.italic_y != s.italic_y) {
    r = GlyphReach{s.font_size_x, s.font_size_y, s.italic, s.italic_x, s.italic_y, 0};
    const double fx = std::fabs(static_cast<double>(s.font_size_x));
    const double fy = std::fabs(static_cast<double>(s.font_size_y));
    const double slant = s.italic ? (std::abs(s.italic_x) + std::abs(s.italic_y)) / 100.0 : 0;
    r.reach = (fx + fy) * (1 + slant);
  }
  return r.reach;
}

// Whether the cell at the pen lies wholly off the paper, however far its
// glyph reaches: no part of such a glyph can be seen, and a glyph filled
// millions of points away is more than an interpreter's fill can take.
bool cell_off_paper(const Typesetter& t, double reach) {
  const Style& s = t.style;
  const Layout& layout = t.layout;
  const double cx = static_cast<double>(layout.cur_x) + static_cast<double>(s.font_size_x) / 2;
  const double cy = static_cast<double>(layout.cur_y) + static_cast<double>(s.font_size_y) / 2;
  return cx + reach < 0 || cx - reach > layout.page_w || cy + reach < 0 ||
         cy - reach > layout.page_h || !std::isfinite(cx) || !std::isfinite(cy);
}

// A glyph reaching farther than this from its cell (a slant of hundreds
// at a large size) is more than a printer's fill can take: 100,000 points
// are seven times the largest paper, and well inside what a fill at 2400
// dots an inch can reach.
constexpr double kGlyphReachMax = 100000;

// Counts a glyph that is not drawn, with the message for the first one
// too large to fill.
[[gnu::cold, gnu::noinline]] void count_lost(Typesetter& t, double reach) {
  Layout& layout = t.layout;
  ++layout.glyphs_off_paper;
  if (reach <= kGlyphReachMax || layout.glyphs_too_large++ != 0) return;
  const Style& s = t.style;
  report_message(t.report,
                 "Chinese characters of " + size_text(s.font_size_x) + " by " +
                     size_text(s.font_size_y) + " points slanted " +
                     std::to_string(s.italic_x) + " by " + std::to_string(s.italic_y) +
                     " reach farther than a printer can fill; such characters are left out");
}

// Whether the glyph at the pen is not to be drawn: off the paper, or too
// large to fill. Counted when so.
[[gnu::noinline]] bool glyph_lost_far(Typesetter& t) {
  const double reach = glyph_reach(t);
  if (reach <= kGlyphReachMax && !cell_off_paper(t, reach)) return false;
  count_lost(t, reach);
  return true;
}

inline bool glyph_lost(Typesetter& t) {
  // The common case at once: the pen on the paper (so the cell, whose
  // corner it is, meets it) and no slant (so no size reaches too far).
  const Layout& layout = t.layout;
  const float x = layout.cur_x, y = layout.cur_y;
  if (x >= 0 && x <= layout.page_w && y >= 0 && y <= layout.page_h && t.style.italic == 0)
    return false;
  return glyph_lost_far(t);
}

}  // namespace

void draw_line_piece(Typesetter& t, int kind) {
  const CellPoints p = cell_points(t);
  // From and to of each piece: the centre to the top, to the bottom, the
  // bottom to the top, the left to the centre, the centre to the right,
  // the left to the right.
  const float pieces[6][4] = {{p.cx, p.cy, p.cx, p.ty}, {p.cx, p.cy, p.cx, p.by},
                              {p.cx, p.by, p.cx, p.ty}, {p.lx, p.cy, p.cx, p.cy},
                              {p.cx, p.cy, p.rx, p.cy}, {p.lx, p.cy, p.rx, p.cy}};
  if (kind < 1 || kind > 6) return;
  const float* v = pieces[kind - 1];
  t.page.line(v[0], v[1], v[2], v[3]);
}

void draw_corner_piece(Typesetter& t, int kind) {
  const CellPoints p = cell_points(t);
  // From the bottom or the top through the centre to the right or the left.
  const float corners[4][6] = {{p.cx, p.by, p.cx, p.cy, p.rx, p.cy},
                               {p.cx, p.by, p.cx, p.cy, p.lx, p.cy},
                               {p.cx, p.ty, p.cx, p.cy, p.rx, p.cy},
                               {p.cx, p.ty, p.cx, p.cy, p.lx, p.cy}};
  if (kind < 1 || kind > 4) return;
  const float* v = corners[kind - 1];
  t.page.polyline(v[0], v[1], v[2], v[3], v[4], v[5]);
}

bool draw_line_symbol(Typesetter& t, uint8_t lead, uint8_t trail) {
  const LineSymbol* symbol = line_symbol_of(lead, trail);
  if (symbol == nullptr) return false;
  for (int piece : symbol->pieces) {
    if (piece > 0)
      draw_line_piece(t, piece);
    else if (piece < 0)
      draw_corner_piece(t, -piece);
  }
  return true;
}

bool is_ideographic_space(uint8_t lead, uint8_t trail) {
  return lead == 0xA1 && trail == 0x40;
}

namespace {

// The cell of one character at the pen: a grid cell, or the character
// drawn from the font or a fallback font. A character no font has is left
// empty, and counted for the missing-character report when `counted`.
void place_glyph_cell(Typesetter& t, const Character& c, bool counted) {
  Layout& layout = t.layout;
  check_right_margin(t);
  if (t.options.grid == 1) {
    t.page.grid_cell(layout.cur_x, layout.cur_y);
    layout.line_fresh = 0;
    return;
  }
  if (glyph_lost(t)) {
    layout.line_fresh = 0;
    end_text_run(t);
    return;
  }
  const int16_t font = t.style.chinese_font;
  if (draw_in(t, font, c) ||
      draw_from_fallbacks(t, c, [&](int16_t from) { return draw_in(t, from, c); })) {
    layout.line_fresh = 0;
  } else if (!t.fonts.chinese_absent.empty() && !font_is_open(t.fonts, font)) {
    // No Chinese font on the machine: the text ends at its first Chinese
    // character that no fallback draws.
    t.stop = t.fonts.chinese_absent;
    end_text_run(t);
  } else {
    if (counted) font_count_missing(t.fonts, font, c);
    end_text_run(t);
  }
}

}  // namespace

bool draw_from_fallbacks(Typesetter& t, const Character& c,
                         const std::function<bool(int16_t)>& draw) {
  for (size_t k = 0;; ++k) {
    std::vector<std::string> notes;
    const int16_t fallback = font_fallback(t.fonts, c, k, &notes);
    for (const std::string& note : notes) report_notice(t.report, note);
    if (fallback < 0) return false;
    if (draw(fallback)) return true;
  }
}

void place_character(Typesetter& t, const Character& c, bool counted) {
  if (c.big5 == 0) {
    if (is_zero_width(c.code_point)) return;
    // The letters and signs of Latin-1: an English cell.
    if (c.code_point >= 0xA0 && c.code_point <= 0xFF) {
      place_english(t, static_cast<unsigned char>(c.code_point));
      return;
    }
  }
  if (breaks_take(t)) {
    breaks_character(t, c, counted);
    return;
  }
  const uint8_t lead = static_cast<uint8_t>(c.big5 >> 8), trail = static_cast<uint8_t>(c.big5);
  // A run of Chinese glyphs goes on through the next glyph.
  const bool glyph_run = t.open_run == OpenRun::chinese && t.options.grid == 0 &&
                         (c.big5 == 0 || (!is_ideographic_space(lead, trail) &&
                                          line_symbol_of(lead, trail) == nullptr));
  if (!glyph_run) end_text_run(t);
  // A cell wholly past the paper's right edge, drawn or not, is lost
  // text, as an English cell is (the pen checked after place_glyph_cell,
  // which may first start a new line).
  const auto cell_lost = [&t] {
    if (t.layout.cur_x >= t.layout.page_w) t.layout.line_lost = true;
  };
  if (c.big5 != 0 && draw_line_symbol(t, lead, trail)) {
    cell_lost();
    t.layout.line_fresh = 0;
  } else if (c.big5 == 0 || !is_ideographic_space(lead, trail)) {
    place_glyph_cell(t, c, counted);
    cell_lost();
  } else if (t.options.grid == 0) {
    const Layout& layout = t.layout;
    const Style& s = t.style;
    if (layout.cur_x >= 0 && layout.cur_x <= layout.page_w && layout.cur_y >= 0 &&
        layout.cur_y <= layout.page_h)
      t.page.ideographic_space(s.chinese_font, c, layout.cur_x, layout.cur_y,
                               static_cast<float>(s.font_size_x) + s.dist_x, glyph_style_of(s));
  }
  advance_pen(t, true);
}
