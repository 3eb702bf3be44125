#include "driver/input.h"

#include "codes/codes.h"
#include "driver/settings.h"
#include "driver/textfile.h"
#include "ps/out.h"
#include "ps/prologue.h"
#include "typeset/chinese.h"
#include "typeset/english.h"
#include "typeset/heads.h"
#include "typeset/layout.h"
#include "typeset/lines.h"
#include "typeset/unicode.h"

std::vector<TextPlan> text_plans;

namespace {

// A byte above this one opens a two-byte Big5 character.
constexpr int big5_lead_min = 128;

std::vector<std::string> reports;

// Where the reader is in the text (line from 1, character of the line from
// 1), and the bytes the text's encoding does not allow.
struct TextCount {
  uint64_t line = 1;
  uint64_t column = 0;
  uint64_t invalid = 0;
  uint64_t first_line = 0, first_column = 0;
  Utf8Scan utf8;  // of a text read as Big5: would it have been UTF-8?

  void count_invalid() {
    if (invalid++ == 0) {
      first_line = line;
      first_column = column;
    }
  }
};

std::string report_of(const TextPlan& plan, const TextCount& count) {
  const std::string name = text_title(plan.name);
  const std::string where = ", the first at line " + std::to_string(count.first_line) +
                            ", column " + std::to_string(count.first_column);
  const std::string n = std::to_string(count.invalid);
  if (plan.choice.encoding == TextEncoding::utf8) {
    const std::string what =
        n + (count.invalid == 1 ? " invalid UTF-8 sequence" : " invalid UTF-8 sequences");
    if (!plan.choice.guessed) return name + ": " + what + where;
    return name + ": read as UTF-8, as its first 64 KB are, but " + what +
           (count.invalid == 1 ? " follows" : " follow") + where + "; give -eb if it is Big5";
  }
  std::string line =
      name + ": " + n +
      (count.invalid == 1 ? " byte pair that is not Big5" : " byte pairs that are not Big5") +
      where;
  if (count.utf8.valid_text() && count.utf8.multibyte) line += "; the text is UTF-8: give -eu";
  return line;
}

// Places the character of a Big5 or Big5-HKSCS pair.
void place_pair(TextEncoding encoding, uint8_t lead, uint8_t trail) {
  if (encoding == TextEncoding::hkscs) {
    uint32_t cps[2];
    const int n = hkscs_code_points(lead, trail, cps);
    if (n > 0) {
      for (int i = 0; i < n; ++i) place_code_point(cps[i]);
      return;
    }
  }
  place_chinese(lead, trail);
}

// Sets the open text to its end. False when the run must end early.
bool set_text(const TextPlan& plan, TextCount& count, RunStop* stop) {
  const TextEncoding encoding = plan.choice.encoding;
  const bool utf8 = encoding == TextEncoding::utf8;
  for (size_t i = 0; i < plan.choice.bom; ++i) text_getc();
  for (;;) {
    const int b = text_getc();
    if (b == kTextEnd) break;
    const Settings& s = settings;
    ++count.column;
    if (!utf8) count.utf8.feed(static_cast<uint8_t>(b));
    if (b == '\t') {
      place_tab();
    } else if (b == '\n') {
      line_feed();
      ++count.line;
      count.column = 0;
    } else if (b == '\f') {
      new_page();
    } else if (b == '\r') {
      // ignored: CR LF line ends set as LF alone
    } else if (s.control_codes_on == 1 && b == s.control_char) {
      const int c = text_getc();
      if (c == s.control_char) {
        if (!utf8) count.utf8.feed(static_cast<uint8_t>(c));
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
    } else if (utf8 && b >= 0x80) {
      const int32_t cp = read_utf8_char(b);
      if (cp == kInvalidSequence) {
        count.count_invalid();
        place_unicode(kReplacementChar, true);
      } else {
        place_code_point(static_cast<uint32_t>(cp));
      }
    } else if (b > big5_lead_min) {
      const int t = text_getc();
      if (t == kTextEnd) {
        count.count_invalid();  // a lead byte at the very end is dropped
        continue;
      }
      count.utf8.feed(static_cast<uint8_t>(t));
      if (!is_big5_trail(t)) count.count_invalid();
      place_pair(encoding, static_cast<uint8_t>(b), static_cast<uint8_t>(t));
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
  return !stream_failed(stop);
}

// Whether nothing has been set on the page since it began: the pen where
// the page put it.
bool page_untouched() {
  return layout.column == 1 && layout.line_fresh == 1 && layout.cur_x == layout.line_left &&
         layout.cur_y == first_baseline();
}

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
  if (!text_plans.empty()) heads_set_text_name(text_title(text_plans.front().name));
  page_start(0);
  for (size_t i = 0; i < text_plans.size(); ++i) {
    const TextPlan& plan = text_plans[i];
    heads_set_text_name(text_title(plan.name));
    if (text_open(plan.name) != TextOpen::ok) {
      *stop = RunStop{"Text file not found: " + plan.name, true};
      return false;
    }
    // Each text from a new page.
    if (i > 0 && !page_untouched()) {
      end_text_run();
      new_page();
    }
    TextCount count;
    const bool went_on = set_text(plan, count, stop);
    text_close();
    if (count.invalid > 0) reports.push_back(report_of(plan, count));
    if (!went_on) return false;
  }
  end_text_run();
  if (settings.no_showpage == 0) {
    page_end(1);
  } else {
    end_text_run();
    draw_running_heads();
    // The last sheet's save, without its showpage.
    if (settings.pdf_fonts) out_str("kps restore\n");
  }
  return true;
}

std::vector<std::string> text_reports() {
  return reports;
}

void text_reports_clear() {
  reports.clear();
}

void input_reset() {
  text_plans.clear();
  reports.clear();
}
