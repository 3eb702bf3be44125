#include "typeset/english.h"

#include <algorithm>
#include <cmath>

#include "fonts/english_widths.h"
#include "typeset/breaks.h"
#include "typeset/layout.h"
#include "typeset/lines.h"

namespace {

const std::array<uint16_t, 256>& current_widths(Typesetter& t) {
  const Style& s = t.style;
  WidthsCache& c = t.widths;
  const WidthsKey key{s.english_font, s.bold, s.italic, t.facts.unicode_text, s.wrap_layout == 1};
  if (c.table == nullptr || !(key == c.key)) {
    c.key = key;
    c.table =
        english_widths(english_font_name(t.options.english_fonts, s), key.latin1, key.straight)
            .widths;
  }
  return *c.table;
}

float width_of(Typesetter& t, unsigned char ch) {
  return static_cast<float>(current_widths(t)[ch]) * static_cast<float>(t.style.font_size_y) / 1000;
}

// Straight ASCII quotes (-tw): the glyphs quotesingle and grave, which the
// standard encoding has no code for.
const char* straight_quote(const Typesetter& t, unsigned char ch) {
  if (t.style.wrap_layout != 1) return nullptr;
  if (ch == '\'') return "quotesingle";
  if (ch == '`') return "grave";
  return nullptr;
}

// A character of a run; a kerned run's text end moves on by its width.
void put_char(Typesetter& t, unsigned char ch) {
  if (const char* name = straight_quote(t, ch))
    t.page.english_glyph(name);
  else
    t.page.english_byte(ch);
  if (t.style.kern == 1) {
    Layout& layout = t.layout;
    if (ch != ' ' && layout.ink_x >= layout.page_w) layout.line_lost = true;
    layout.ink_x += width_of(t, ch);
  }
}

}  // namespace

float english_cell(const Typesetter& t) {
  const Style& s = t.style;
  return s.dist_x + (static_cast<float>(s.font_size_x) - s.dist_x) / 2;
}

float english_advance_of(Typesetter& t, unsigned char ch) {
  return t.style.kern == 1 ? width_of(t, ch) : english_cell(t);
}

float english_pen_x(Typesetter& t) {
  const Layout& layout = t.layout;
  if (t.style.kern == 1 && t.open_run == OpenRun::english)
    return layout.ink_x + (layout.space_pending == 1 ? width_of(t, ' ') : 0);
  return layout.cur_x;
}

void place_in_run(Typesetter& t, unsigned char ch) {
  Layout& layout = t.layout;
  const bool space = ch == ' ';
  const bool spaces_break = t.style.no_align == 0;
  if (t.open_run == OpenRun::none) {
    if (space && spaces_break) return;
    t.page.english_begin(layout.cur_x, english_y(t), t.style.outlined == 1);
    t.open_run = OpenRun::english;
    layout.ink_x = layout.cur_x;
    layout.line_fresh = 0;
    put_char(t, ch);
  } else if (layout.space_pending == 1) {
    if (space) {
      end_text_run(t);  // two spaces end the run; the held one is dropped
      return;
    }
    put_char(t, ' ');
    put_char(t, ch);
    layout.space_pending = 0;
    layout.line_fresh = 0;
  } else if (space && spaces_break) {
    layout.space_pending = 1;
  } else {
    put_char(t, ch);
    layout.line_fresh = 0;
  }
}

void place_english(Typesetter& t, unsigned char ch) {
  if (breaks_take(t)) {
    breaks_english(t, ch);
    return;
  }
  Layout& layout = t.layout;
  if (t.open_run == OpenRun::chinese) end_text_run(t);
  // A fixed cell wholly off the paper: the line is lost text (a kerned
  // run's characters are where its text ends, put_char).
  const int16_t kern = t.style.kern;
  if (kern == 0 && ch != ' ' && layout.cur_x >= layout.page_w) layout.line_lost = true;
  if (kern == 1) {
    place_in_run(t, ch);
  } else if (straight_quote(t, ch) == nullptr) {
    if (t.open_run != OpenRun::none && t.open_run != OpenRun::grid) end_text_run(t);
    t.page.grid_char(layout.cur_x, english_y(t), ch, t.style.outlined == 1);
    t.open_run = OpenRun::grid;
    if (ch != ' ') layout.line_fresh = 0;
  } else {
    // A straight quote has no code in the font's encoding: it is drawn by
    // name in a cell of its own.
    if (t.open_run != OpenRun::none && layout.space_pending == 0) end_text_run(t);
    place_in_run(t, ch);
    end_text_run(t);
  }
  advance_pen(t, false);
}

void place_tab(Typesetter& t) {
  const Style& s = t.style;
  Layout& layout = t.layout;
  const long spaces = s.tab_spaces;
  if (s.wrap_layout == 1) {
    // To the next stop: a multiple of tab_spaces English cells from the
    // line's left limit.
    end_text_run(t);
    if (spaces <= 0) return;
    const float cell = english_cell(t);
    const long at = cell > 0 ? std::lround((layout.cur_x - layout.line_left) / cell) : 0;
    layout.cur_x = layout.line_left;
    advance_pen_cells(t, (std::max(at, 0L) / spaces + 1) * spaces);
    return;
  }
  if (s.kern == 1 && s.no_align == 1) {
    // Spaces are characters of the run: the first opens it (or goes on in
    // it), the others follow in it.
    if (spaces <= 0) return;
    place_english(t, ' ');
    t.page.english_spaces(spaces - 1);
    t.layout.ink_x += static_cast<float>(spaces - 1) * width_of(t, ' ');
    advance_pen_cells(t, spaces - 1);
    return;
  }
  // Two spaces end any run (the first is held back, the second ends it);
  // the spaces after them only move the pen.
  const long written = spaces < 2 ? spaces : 2;
  for (long i = 0; i < written; ++i) place_english(t, ' ');
  if (spaces > written) advance_pen_cells(t, spaces - written);
}

void number_line(Typesetter& t, uint64_t number) {
  Layout& layout = t.layout;
  const std::string digits = std::to_string(number);
  const float cell = english_cell(t);
  float x = layout.line_left - static_cast<float>(digits.size() + 1) * cell;
  if (t.open_run != OpenRun::none && t.open_run != OpenRun::grid) end_text_run(t);
  for (const char d : digits) {
    t.page.grid_char(x, english_y(t), static_cast<unsigned char>(d), false);
    x += cell;
  }
  t.open_run = OpenRun::grid;
  end_text_run(t);
}
