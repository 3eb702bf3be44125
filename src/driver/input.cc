#include "driver/input.h"

#include "base/decoder.h"
#include "codes/codes.h"
#include "driver/textfile.h"
#include "typeset/chinese.h"
#include "typeset/english.h"
#include "typeset/heads.h"
#include "typeset/layout.h"
#include "typeset/lines.h"

namespace {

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
    const char* why = plan.choice.after_ascii
                          ? ": read as UTF-8, as its 64 KB from the first byte above 0x7F are, but "
                          : ": read as UTF-8, as its first 64 KB are, but ";
    return name + why + what + (count.invalid == 1 ? " follows" : " follow") + where +
           "; give -eb if it is Big5";
  }
  std::string line =
      name + ": " + n +
      (count.invalid == 1 ? " byte pair that is not Big5" : " byte pairs that are not Big5") +
      where;
  if (count.utf8.valid_text() && count.utf8.multibyte) line += "; the text is UTF-8: give -eu";
  return line;
}

// The stop at a code the run cannot go on from. An illegal code says where
// it is (the text's name, its line and the column of its control
// character, in characters) and what to do, and the document is finished
// with what was set before it.
RunStop stop_at_code(const Run& run, const TextPlan& plan, const std::string& why, uint64_t line,
                     uint64_t column, const std::string& read) {
  RunStop stop{why, {}, false};
  std::string shown;
  if (!illegal_code_read(why, &shown)) return stop;
  // The bytes as the text has them, where they are still at hand (the
  // code's reading upper-cases letters); a line end or the end of the text
  // (read as 0xFF) is said as such. The reporter shows any byte that is
  // not printable as an escape.
  std::string where_ends;
  std::string bytes = read;
  if (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) {
    bytes.pop_back();
    where_ends = " at the end of a line";
  }
  if (!bytes.empty()) shown = bytes;
  if (bytes.empty() && !shown.empty() && static_cast<unsigned char>(shown.back()) == 0xFF) {
    shown.pop_back();
    where_ends = " at the end of the text";
  }
  if (!where_ends.empty() && read.size() == 1) shown.clear();
  const std::string control(1, static_cast<char>(run.options.control_char));
  const std::string what = "\"" + control + shown + "\"" + where_ends + " is no control code";
  stop.where = text_title(plan.name) + ":" + std::to_string(line) + ":" + std::to_string(column) +
               ": " + what + "; the rest of the text is not set (-cd reads \"" + control +
               "\" as text; -cc X makes X the control character)";
  stop.finish = true;
  return stop;
}

// Sets the open text to its end. False when the run must end early.
bool set_text(Run& run, Pass& pass, TextPlan& plan, TextCount& count, RunStop* stop) {
  TextStream& in = run.texts.stream;
  Typesetter& t = pass.set;
  const Options& o = run.options;
  TextEncoding encoding = plan.choice.encoding;
  bool utf8 = encoding == TextEncoding::utf8;
  // A text that was ASCII as far as its head went is read as ASCII until
  // its first byte above 0x7F; its encoding is chosen there, from what
  // follows, and holds for the rest of the run (a second pass included).
  const auto choose_now = [&]() {
    bool whole = false;
    const std::string_view window = text_look_ahead(run.texts, &whole);
    plan.choice = choose_deferred_encoding(window, whole);
    encoding = plan.choice.encoding;
    utf8 = encoding == TextEncoding::utf8;
    pass.codes.encoding = encoding;
  };
  for (size_t i = 0; i < plan.choice.bom; ++i) text_getc(in);
  // -ln: a line's number is drawn before its first byte (a form feed
  // first takes the line to its page).
  const int32_t numbers = o.line_numbers;
  bool line_start = true;
  for (;;) {
    const int b = text_getc(in);
    if (b == kTextEnd) break;
    if (plan.choice.deferred && b >= 0x80) {
      text_ungetc(in, b);
      choose_now();
      continue;
    }
    if (numbers > 0 && line_start && b != '\f') {
      line_start = false;
      if (count.line % static_cast<uint64_t>(numbers) == 0) number_line(t, count.line);
    }
    ++count.column;
    if (!utf8) count.utf8.feed(static_cast<uint8_t>(b));
    if (b == '\t') {
      place_tab(t);
    } else if (b == '\n') {
      line_feed(t);
      ++count.line;
      count.column = 0;
      line_start = true;
    } else if (b == '\f') {
      new_page(t);
    } else if (b == '\r') {
      // ignored: CR LF line ends set as LF alone
    } else if (o.control_codes_on == 1 && b == o.control_char) {
      const int c = text_getc(in);
      if (c == o.control_char) {
        ++count.column;
        if (!utf8) count.utf8.feed(static_cast<uint8_t>(c));
        place_english(t, static_cast<unsigned char>(c));
      } else {
        text_ungetc(in, c);
        // A code whose text is not ASCII is read in the text's encoding.
        if (plan.choice.deferred && text_code_ahead_has_high_byte(in, o.control_char)) choose_now();
        const uint64_t column = count.column;
        const int64_t before = text_taken(in);
        pass.codes.multibyte_tail = 0;
        std::string why;
        if (!interpret_codes(pass.codes, &why)) {
          // A read that failed inside the code reads as the end of the
          // text: the failure is the reason, not what the code made of it.
          if (!stream_failed(run, stop))
            *stop = stop_at_code(run, plan, why, count.line, column,
                                 text_bytes_just_taken(in, text_taken(in) - before));
          return false;
        }
        // A code's characters are columns of its line too.
        count.column += static_cast<uint64_t>(text_taken(in) - before) - pass.codes.multibyte_tail;
      }
    } else if (starts_character(encoding, static_cast<unsigned>(b))) {
      const Decoded d = decode_after(
          encoding, static_cast<unsigned>(b), [&in]() { return text_getc(in); },
          [&in](int c) { text_ungetc(in, c); });
      if (d.trail >= 0) count.utf8.feed(static_cast<uint8_t>(d.trail));
      if (d.bad) count.count_invalid();  // a lead byte at the very end is dropped
      for (uint8_t i = 0; i < d.count; ++i) place_character(t, d.chars[i], !d.replacement);
    } else {
      place_english(t, static_cast<unsigned char>(b));
    }
    // A read that fails ends the text, and the loop with it; a write that
    // fails is seen here, and a character that cannot be drawn at all.
    if (run.sink.failed) {
      stream_failed(run, stop);
      return false;
    }
    if (!t.stop.empty()) {
      *stop = RunStop{t.stop,
                      text_title(plan.name) + ":" + std::to_string(count.line) + ":" +
                          std::to_string(count.column) +
                          ": the first Chinese character; the rest of the text is not set",
                      true};
      return false;
    }
  }
  return !stream_failed(run, stop);
}

// Whether nothing has been set on the page since it began: the pen where
// the page put it.
bool page_untouched(const Typesetter& t) {
  const Layout& layout = t.layout;
  return layout.column == 1 && layout.line_fresh == 1 && layout.cur_x == layout.line_left &&
         layout.cur_y == first_baseline(t);
}

}  // namespace

bool stream_failed(const Run& run, RunStop* stop) {
  if (run.sink.failed) {
    *stop = RunStop{run.sink.failure, {}, false};
    return true;
  }
  if (text_failed(run.texts.stream)) {
    *stop = RunStop{run.texts.stream.failure, {}, false};
    return true;
  }
  return false;
}

bool typeset_text(Run& run, Pass& pass, const std::string& title,
                  const std::vector<std::string>& command, RunStop* stop) {
  Typesetter& t = pass.set;
  bool stopped = false;
  t.page.begin_document(DocumentInfo{run.options, run.facts, title, command});
  pass.style.use_rgb = 1;  // the prologue chose the RGB colour
  if (!run.plans.empty()) t.heads.text_name = text_title(run.plans.front().name);
  page_start(t, 0);
  for (size_t i = 0; i < run.plans.size(); ++i) {
    TextPlan& plan = run.plans[i];
    t.heads.text_name = text_title(plan.name);
    if (text_open(run.texts, plan.name) != TextOpen::ok) {
      *stop = RunStop{"Text file not found: " + plan.name, {}, false};
      return false;
    }
    // Each text from a new page.
    if (i > 0 && !page_untouched(t)) {
      end_text_run(t);
      new_page(t);
    }
    TextCount count;
    pass.codes.encoding = plan.choice.encoding;
    const bool went_on = set_text(run, pass, plan, count, stop);
    text_close(run.texts);
    if (count.invalid > 0) pass.text_reports.push_back(report_of(plan, count));
    if (!went_on && !stop->finish) return false;
    if (!went_on) {
      stopped = true;  // the pages set so far are ended as at the end
      break;
    }
  }
  end_text_run(t);
  if (run.options.no_showpage == 0) {
    page_end(t, 1);
  } else {
    end_text_run(t);
    draw_running_heads(t);
    // The last sheet, without its showpage.
    t.page.end_page(false);
  }
  return !stopped;
}
