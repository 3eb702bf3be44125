#include "typeset/english.h"

#include <algorithm>
#include <cmath>

#include "driver/settings.h"
#include "fonts/english_widths.h"
#include "ps/runs.h"
#include "typeset/breaks.h"
#include "typeset/layout.h"
#include "typeset/lines.h"

namespace {

// The current English font's widths, looked up again when the font does.
struct WidthsKey {
  int16_t font = -1, bold = 0, italic = 0;
  bool latin1 = false, straight = false;
  bool operator==(const WidthsKey&) const = default;
};
WidthsKey widths_key;
const std::array<uint16_t, 256>* widths_table = nullptr;

const std::array<uint16_t, 256>& current_widths() {
  const Settings& s = settings;
  const WidthsKey key{s.english_font, s.bold, s.italic, s.unicode_text, s.wrap_layout == 1};
  if (widths_table == nullptr || !(key == widths_key)) {
    widths_key = key;
    widths_table = english_widths(english_font_name(), key.latin1, key.straight).widths;
  }
  return *widths_table;
}

float width_of(unsigned char ch) {
  return static_cast<float>(current_widths()[ch]) * static_cast<float>(settings.font_size_y) / 1000;
}

// Straight ASCII quotes (-tw): the glyphs quotesingle and grave, which the
// standard encoding has no code for.
const char* straight_quote(unsigned char ch) {
  if (settings.wrap_layout != 1) return nullptr;
  if (ch == '\'') return "quotesingle";
  if (ch == '`') return "grave";
  return nullptr;
}

// A fixed English cell's advance.
float english_cell() {
  const Settings& s = settings;
  return s.dist_x + (static_cast<float>(s.font_size_x) - s.dist_x) / 2;
}

// A character of a run; a kerned run's text end moves on by its width.
void put_char(unsigned char ch) {
  if (const char* name = straight_quote(ch)) put_run_glyph(name);
  else put_run_char(ch);
  if (settings.kern == 1) {
    if (ch != ' ' && layout.ink_x >= layout.page_w) layout.line_lost = true;
    layout.ink_x += width_of(ch);
  }
}

}  // namespace

float english_advance_of(unsigned char ch) {
  return settings.kern == 1 ? width_of(ch) : english_cell();
}

float english_pen_x() {
  if (settings.kern == 1 && open_run_kind() == RunKind::english)
    return layout.ink_x + (layout.space_pending == 1 ? width_of(' ') : 0);
  return layout.cur_x;
}

void place_in_run(unsigned char ch) {
  const bool space = ch == ' ';
  const bool spaces_break = settings.no_align == 0;
  if (!run_is_open()) {
    if (space && spaces_break) return;
    open_run(layout.cur_x, layout.cur_y);
    layout.ink_x = layout.cur_x;
    layout.line_fresh = 0;
    put_char(ch);
  } else if (layout.space_pending == 1) {
    if (space) {
      end_text_run();  // two spaces end the run; the held one is dropped
      return;
    }
    put_char(' ');
    put_char(ch);
    layout.space_pending = 0;
    layout.line_fresh = 0;
  } else if (space && spaces_break) {
    layout.space_pending = 1;
  } else {
    put_char(ch);
    layout.line_fresh = 0;
  }
}

void place_english(unsigned char ch) {
  if (breaks_take()) {
    breaks_english(ch);
    return;
  }
  if (open_run_kind() == RunKind::chinese) end_text_run();
  // A fixed cell wholly off the paper: the line is lost text (a kerned
  // run's characters are where its text ends, put_char).
  if (settings.kern == 0 && ch != ' ' && layout.cur_x >= layout.page_w) layout.line_lost = true;
  if (settings.kern == 1) {
    place_in_run(ch);
  } else if (settings.pdf_fonts && straight_quote(ch) == nullptr) {
    // A straight quote has no code in the font's encoding: it is drawn
    // by name in a cell of its own, below.
    put_grid_char(layout.cur_x, layout.cur_y, ch);
    if (ch != ' ') layout.line_fresh = 0;
  } else {
    if (run_is_open() && layout.space_pending == 0) end_text_run();
    if (ch != ' ') {
      place_in_run(ch);
      end_text_run();
    }
  }
  advance_pen(false);
}

void place_tab() {
  const Settings& s = settings;
  const long spaces = s.tab_spaces;
  if (s.wrap_layout == 1) {
    // To the next stop: a multiple of tab_spaces English cells from the
    // line's left limit.
    end_text_run();
    if (spaces <= 0) return;
    const float cell = english_cell();
    const long at = cell > 0 ? std::lround((layout.cur_x - layout.line_left) / cell) : 0;
    layout.cur_x = layout.line_left;
    advance_pen_cells((std::max(at, 0L) / spaces + 1) * spaces);
    return;
  }
  if (s.kern == 1 && s.no_align == 1) {
    // Spaces are characters of the run: the first opens it (or goes on in
    // it), the others follow in it.
    if (spaces <= 0) return;
    place_english(' ');
    put_run_spaces(spaces - 1);
    advance_pen_cells(spaces - 1);
    return;
  }
  // Two spaces end any run (the first is held back, the second ends it);
  // the spaces after them only move the pen.
  const long written = spaces < 2 ? spaces : 2;
  for (long i = 0; i < written; ++i) place_english(' ');
  if (spaces > written) advance_pen_cells(spaces - written);
}
