#include "driver/input.h"

#include "codes/codes.h"
#include "driver/settings.h"
#include "driver/textfile.h"
#include "ps/out.h"
#include "ps/prologue.h"
#include "typeset/chinese.h"
#include "typeset/english.h"
#include "typeset/layout.h"
#include "typeset/lines.h"

namespace {
// A byte above this one opens a two-byte Big5 character.
constexpr int big5_lead_min = 128;
}  // namespace

bool stream_failed(RunStop* stop) {
  if (out_failed()) {
    *stop = RunStop{out_failure(), true};
    return true;
  }
  if (text_failed()) {
    *stop = RunStop{text_failure(), false};
    return true;
  }
  return false;
}

bool typeset_text(const std::string& title, const std::vector<std::string>& command,
                  RunStop* stop) {
  write_prologue(title, command);
  settings.use_rgb = 1;  // the prologue chose the RGB colour
  page_start(0);
  for (;;) {
    const int b = text_getc();
    if (b == kTextEnd) break;
    const Settings& s = settings;
    if (b == '\t') {
      place_tab();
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
        std::string why;
        if (!interpret_codes(&why)) {
          // A read that failed inside the code reads as the end of the
          // text: the failure is the reason, not what the code made of it.
          if (!stream_failed(stop)) *stop = RunStop{why, false};
          return false;
        }
      }
    } else if (b > big5_lead_min) {
      const int t = text_getc();
      if (t == kTextEnd) continue;  // a lead byte at the very end is dropped
      place_chinese(static_cast<uint8_t>(b), static_cast<uint8_t>(t));
    } else {
      place_english(static_cast<unsigned char>(b));
    }
    // A read that fails ends the text, and the loop with it; a write that
    // fails is seen here.
    if (out_failed()) {
      stream_failed(stop);
      return false;
    }
  }
  if (stream_failed(stop)) return false;
  end_text_run();
  if (settings.no_showpage == 0) page_end(1);
  return true;
}
