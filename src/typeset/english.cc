#include "typeset/english.h"

#include "driver/settings.h"
#include "ps/runs.h"
#include "typeset/layout.h"
#include "typeset/lines.h"

void place_in_run(unsigned char ch) {
  const bool space = ch == ' ';
  const bool spaces_break = settings.no_align == 0;
  if (layout.run_closed == 1) {
    if (space && spaces_break) return;
    open_run();
    layout.line_fresh = 0;
    put_run_char(ch);
  } else if (layout.space_pending == 1) {
    if (space) {
      close_run();  // two spaces end the run; the held one is dropped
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
  if (layout.run_chinese == 1) close_run();
  if (settings.kern == 1) {
    place_in_run(ch);
  } else {
    if (layout.run_closed == 0 && layout.space_pending == 0) close_run();
    if (ch != ' ') {
      place_in_run(ch);
      close_run();
    }
  }
  advance_pen(false);
}
