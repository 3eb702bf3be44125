#include "typeset/chinese.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "driver/messages.h"
#include "driver/settings.h"
#include "fonts/fonts.h"
#include "ps/glyphs.h"
#include "ps/runs.h"
#include "ps/type3.h"
#include "typeset/breaks.h"
#include "typeset/layout.h"
#include "typeset/lines.h"

namespace {

// Reference points of the cell at the pen for the line-drawing symbols:
// the centre, and the middles of the gaps to the four neighbouring cells.
struct CellPoints {
  float cx, cy, lx, rx, by, ty;
};

CellPoints cell_points() {
  const Settings& s = settings;
  const float x = layout.cur_x;
  const float y = layout.cur_y;
  CellPoints p;
  p.cx = x + static_cast<float>(s.font_size_x / 2);
  p.cy = y + static_cast<float>(s.font_size_y / 2);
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

// Draws the character at the pen in the font, as a procedure or into the
// run of Chinese glyphs (-tp); false when the font has no glyph for it.
bool draw_in(int16_t font, CharCode c) {
  const Settings& s = settings;
  if (s.pdf_fonts == 1)
    return pdf_place_glyph(font, c, layout.cur_x, layout.cur_y,
                           static_cast<float>(s.font_size_x) + s.dist_x);
  return draw_glyph(font, c, layout.cur_x, layout.cur_y);
}

// How far a glyph at the current size and slant can reach from its cell's
// centre, with room to spare for the rotation and a glyph reaching past
// its cell.
struct Reach {
  int16_t fx = 0, fy = 0, italic = 0, italic_x = 0, italic_y = 0;
  double reach = 0;
};
Reach reach_known;  // for the sizes and slant met last

double glyph_reach() {
  const Settings& s = settings;
  Reach& r = reach_known;
  if (r.fx != s.font_size_x || r.fy != s.font_size_y || r.italic != s.italic ||
      r.italic_x != s.italic_x || r.italic_y != s.italic_y) {
    r = Reach{s.font_size_x, s.font_size_y, s.italic, s.italic_x, s.italic_y, 0};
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
bool cell_off_paper(double reach) {
  const Settings& s = settings;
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
[[gnu::cold, gnu::noinline]] void count_lost(double reach) {
  ++layout.glyphs_off_paper;
  if (reach <= kGlyphReachMax || layout.glyphs_too_large++ != 0) return;
  const Settings& s = settings;
  print_message("Chinese characters of " + std::to_string(s.font_size_x) + " by " +
                std::to_string(s.font_size_y) + " points slanted " + std::to_string(s.italic_x) +
                " by " + std::to_string(s.italic_y) +
                " reach farther than a printer can fill; such characters are left out");
}

// Whether the glyph at the pen is not to be drawn: off the paper, or too
// large to fill. Counted when so.
[[gnu::noinline]] bool glyph_lost_far() {
  const double reach = glyph_reach();
  if (reach <= kGlyphReachMax && !cell_off_paper(reach)) return false;
  count_lost(reach);
  return true;
}

inline bool glyph_lost() {
  // The common case at once: the pen on the paper (so the cell, whose
  // corner it is, meets it) and no slant (so no size reaches too far).
  const float x = layout.cur_x, y = layout.cur_y;
  if (x >= 0 && x <= layout.page_w && y >= 0 && y <= layout.page_h && settings.italic == 0)
    return false;
  return glyph_lost_far();
}

}  // namespace

void draw_line_piece(int kind) {
  const CellPoints p = cell_points();
  switch (kind) {
    case 1: draw_segment(p.cx, p.cy, p.cx, p.ty); break;
    case 2: draw_segment(p.cx, p.cy, p.cx, p.by); break;
    case 3: draw_segment(p.cx, p.by, p.cx, p.ty); break;
    case 4: draw_segment(p.lx, p.cy, p.cx, p.cy); break;
    case 5: draw_segment(p.cx, p.cy, p.rx, p.cy); break;
    case 6: draw_segment(p.lx, p.cy, p.rx, p.cy); break;
    default: break;
  }
}

void draw_corner_piece(int kind) {
  const CellPoints p = cell_points();
  switch (kind) {
    case 1: draw_polyline(p.cx, p.by, p.cx, p.cy, p.rx, p.cy); break;
    case 2: draw_polyline(p.cx, p.by, p.cx, p.cy, p.lx, p.cy); break;
    case 3: draw_polyline(p.cx, p.ty, p.cx, p.cy, p.rx, p.cy); break;
    case 4: draw_polyline(p.cx, p.ty, p.cx, p.cy, p.lx, p.cy); break;
    default: break;
  }
}

bool draw_line_symbol(uint8_t lead, uint8_t trail) {
  const LineSymbol* symbol = line_symbol_of(lead, trail);
  if (symbol == nullptr) return false;
  for (int piece : symbol->pieces) {
    if (piece > 0) draw_line_piece(piece);
    else if (piece < 0) draw_corner_piece(-piece);
  }
  return true;
}

bool is_ideographic_space(uint8_t lead, uint8_t trail) { return lead == 0xA1 && trail == 0x40; }

namespace {

// The cell of one character at the pen: a grid cell, or the character
// drawn from the font or a fallback font. A character no font has is left
// empty, and counted for the missing-character report when `counted`.
void place_glyph_cell(CharCode c, bool counted) {
  const Settings& s = settings;
  check_right_margin();
  if (s.grid == 1) {
    draw_grid_cell(layout.cur_x, layout.cur_y);
    layout.line_fresh = 0;
    return;
  }
  if (glyph_lost()) {
    if (layout.cur_x >= layout.page_w) layout.line_lost = true;
    layout.line_fresh = 0;
    end_text_run();
    return;
  }
  bool drawn = draw_in(s.chinese_font, c);
  for (size_t k = 0; !drawn; ++k) {
    const int16_t fallback = font_fallback(c, k);
    if (fallback < 0) break;
    drawn = draw_in(fallback, c);
  }
  if (drawn) {
    layout.line_fresh = 0;
  } else {
    if (counted) font_count_missing(s.chinese_font, c);
    end_text_run();
  }
}

}  // namespace

void place_chinese(uint8_t lead, uint8_t trail) {
  if (breaks_take()) {
    breaks_big5(lead, trail);
    return;
  }
  const Settings& s = settings;
  // A run of Chinese glyphs (-tp) goes on through the next glyph.
  const bool glyph_run = open_run_kind() == RunKind::chinese && s.grid == 0 &&
                         !is_ideographic_space(lead, trail) &&
                         line_symbol_of(lead, trail) == nullptr;
  if (!glyph_run) end_text_run();
  if (draw_line_symbol(lead, trail)) {
    layout.line_fresh = 0;
  } else if (!is_ideographic_space(lead, trail)) {
    place_glyph_cell(big5_char(lead, trail), true);
  }
  advance_pen(true);
}

void place_unicode(uint32_t code_point, bool replacement) {
  if (breaks_take()) {
    breaks_unicode(code_point, replacement);
    return;
  }
  if (!(open_run_kind() == RunKind::chinese && settings.grid == 0)) end_text_run();
  place_glyph_cell(unicode_char(code_point), !replacement);
  advance_pen(true);
}
