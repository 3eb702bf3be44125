#include "typeset/english.h"

#include "driver/settings.h"
#include "ps/runs.h"
#include "typeset/layout.h"
#include "typeset/lines.h"

void place_in_run(unsigned char ch) {
  const bool space = ch == ' ';
  const bool spaces_break = settings.no_align == 0;
  if (!run_is_open()) {
    if (space && spaces_break) return;
    open_run(layout.cur_x, layout.cur_y);
    layout.line_fresh = 0;
    put_run_char(ch);
  } else if (layout.space_pending == 1) {
    if (space) {
      end_text_run();  // two spaces end the run; the held one is dropped
      return;
    }
    put_run_char(' ');
    put_run_char(ch);
    layout.space_pending = 0;
    layout.line_fresh = 0;
  } else if (space && spaces_break) {
    layout.space_pending = 1;
  } else {
    put_run_char(ch);
    layout.line_fresh = 0;
  }
}

void place_english(unsigned char ch) {
  if (open_run_kind() == RunKind::chinese) end_text_run();
  if (settings.kern == 1) {
    place_in_run(ch);
  } else if (settings.pdf_fonts) {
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
