#include "typeset/typeset.h"

#include "codes/codes.h"
#include "driver/settings.h"
#include "driver/textfile.h"
#include "ps/prologue.h"
#include "ps/runs.h"
#include "typeset/chinese.h"
#include "typeset/english.h"
#include "typeset/layout.h"
#include "typeset/lines.h"

namespace {
// A byte above this one opens a two-byte Big5 character.
constexpr int big5_lead_min = 128;
}  // namespace

void typeset_text() {
  write_prologue();
  page_start(0);
  for (;;) {
    const int b = text_getc();
    if (b == kTextEnd) break;
    const Settings& s = settings;
    if (b == '\t') {
      for (int i = 0; i < s.tab_spaces; ++i) place_english(' ');
    } else if (b == '\n') {
      line_feed();
    } else if (b == '\f') {
      new_page();
    } else if (b == '\r') {
      // ignored: CR LF line ends set as LF alone
    } else if (s.control_codes_on == 1 && b == s.control_char) {
      const int c = text_getc();
      if (c == s.control_char) {
        place_english(static_cast<unsigned char>(c));
      } else {
        text_ungetc(c);
        interpret_codes();
      }
    } else if (b > big5_lead_min) {
      const int t = text_getc();
      if (t == kTextEnd) continue;  // a lead byte at the very end is dropped
      place_chinese(static_cast<uint8_t>(b), static_cast<uint8_t>(t));
    } else {
      place_english(static_cast<unsigned char>(b));
    }
  }
  if (layout.run_closed == 0) close_run();
  if (settings.no_showpage == 0) page_end(1);
}
