#include "driver/run.h"

#include <csignal>
#include <cstring>
#include <ctime>
#include <cstdlib>
#include <new>

#include "codes/boxes.h"
#include "codes/numbers.h"
#include "driver/args.h"
#include "driver/input.h"
#include "driver/messages.h"
#include "driver/settings.h"
#include "driver/textfile.h"
#include "fonts/fonts.h"
#include "help/help.h"
#include "ps/glyphs.h"
#include "ps/out.h"
#include "ps/prologue.h"
#include "ps/runs.h"
#include "ps/type3.h"
#include "typeset/heads.h"
#include "typeset/layout.h"

namespace {

// Ends a run that cannot go on: what the document holds so far is written,
// then the message. Returns the exit status, 1.
int stop_run(const RunStop& stop) {
  out_flush();
  if (stop.own_line && message_line_open()) print_raw("\n");
  print_message(stop.message);
  return 1;
}

// The time the document was made: SOURCE_DATE_EPOCH when it holds a
// number of seconds (for documents made again byte for byte), else now.
int64_t creation_time() {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch != nullptr && *epoch != '\0' && std::strlen(epoch) <= 18 &&
      std::strspn(epoch, "0123456789") == std::strlen(epoch))
    return std::strtoll(epoch, nullptr, 10);
  return static_cast<int64_t>(std::time(nullptr));
}

// The first of the two passes of a document whose pages stand alone
// (-tp): the whole layout with nothing written (the writers formatting
// nothing), which records every glyph, font and size the pages use, and
// copies the texts that cannot be read twice. Its messages and progress
// marks are the run's. Then everything the pages changed is set back, so
// that the second pass, quiet, lays out the same pages and writes them,
// with every glyph in the prolog. Returns why the first pass ended early,
// if it did.
RunStop first_pass(const std::string& title, const std::vector<std::string>& command) {
  const Settings start = settings;
  RunStop stop;
  text_copies_make();
  out_set_muted(true);
  if (typeset_text(title, command, &stop)) stop = RunStop{};
  end_text_run();
  heads_set_page_total(layout.page_no);
  out_set_muted(false);
  text_copies_read();
  settings = start;
  runs_reset();
  boxes_reset();
  number_sign_reset();
  font_missing_forget();
  text_reports_clear();
  layout_start();
  messages_set_quiet(true);
  return stop;
}

// The document: header, pages, trailer. Returns the exit status.
int write_document() {
  // The rotation is kept as the document's "rd" holds it.
  settings.rotate_deg = static_cast<int16_t>(settings.rotate_deg % 360);
  glyphs_start();
  runs_reset();
  boxes_reset();
  layout_start();
  RunStop stop;
  const std::string& first = text_plans.front().name;
  const std::string title = text_title(first);
  // The program as "kivo", not the path it was started from: a document
  // carries no path of the machine that made it.
  std::vector<std::string> command = arg_table;
  if (!command.empty()) command[0] = "kivo";
  english_fonts_used_reset();
  pdf_document_reset();
  settings.creation_time = creation_time();
  // Pages that stand alone need every glyph before the first page, and a
  // header that gives the number of pages needs that number: two passes.
  if (settings.pdf_fonts || heads_need_page_total()) {
    const RunStop first = first_pass(title, command);
    // A document of the default mode defines its glyphs where first used:
    // none is defined yet.
    if (!settings.pdf_fonts) glyphs_start();
    if (!typeset_text(title, command, &stop)) {
      messages_set_quiet(false);
      text_copies_drop();
      return stop_run(stop);
    }
    messages_set_quiet(false);
    text_copies_drop();
    // A first pass that ended early (a copy of a text that could not be
    // kept, say) ends the run even where the second went further.
    if (!first.message.empty()) return stop_run(first);
  } else if (!typeset_text(title, command, &stop)) {
    return stop_run(stop);
  }
  const bool complete = finish_document();
  out_flush();
  if (stream_failed(&stop)) return stop_run(stop);
  return complete ? 0 : 1;
}

// The texts of the run, each opened and its encoding chosen from its first
// bytes before anything is written: the files named, or standard input
// when none is named and it holds a text (a pipe, FIFO, socket or file).
bool plan_texts() {
  std::vector<std::string> names = text_file_names;
  if (names.empty() && standard_input_has_text()) names.push_back(kStandardInputName);
  if (names.empty()) {
    print_message("Text file not found");
    return false;
  }
  text_plans.clear();
  for (const std::string& name : names) {
    switch (text_open(name)) {
      case TextOpen::ok: break;
      case TextOpen::directory:
        print_message("Text file is a directory: " + name);
        return false;
      case TextOpen::missing:
        print_message("Text file not found: " + name);
        return false;
    }
    bool whole = false;
    const std::string_view head = text_head(&whole);
    text_plans.push_back(TextPlan{name, choose_encoding(head, whole, settings.text_encoding)});
    if (text_failed()) {
      print_message(text_failure());
      text_close();
      return false;
    }
    text_close();
    if (text_plans.back().choice.encoding != TextEncoding::big5) settings.unicode_text = true;
  }
  return true;
}

}  // namespace

bool validate_settings() {
  const Settings& s = settings;
  if (s.margin_left < 0 || s.margin_top < 0) {
    print_message("Negative margins");
    return false;
  }
  if (s.paper_width > kPaperSideMax || s.paper_length > kPaperSideMax) {
    print_message("The paper is larger than 14400 points (200 inches) on a side");
    return false;
  }
  if (s.margin_left + s.margin_right > s.paper_width ||
      s.margin_top + s.margin_bottom > s.paper_length) {
    print_message("Margins are too big");
    return false;
  }
  if (s.english_font < 0 || s.english_font >= kEnglishFontRows) {
    print_message("Illegal English font id");
    return false;
  }
  std::string why;
  const FontOpen opened = font_open(s.chinese_font, &why);
  if (!why.empty()) print_message(why);
  if (opened != FontOpen::open) return false;
  std::vector<std::string> said;
  if (!fonts_open_fallbacks(&said)) {
    for (const std::string& line : said) print_message(line);
    return false;
  }
  if (s.font_size_x <= 0 || s.font_size_y <= 0) {
    print_message("Illegal font size");
    return false;
  }
  return plan_texts();
}

bool finish_document() {
  end_text_run();
  write_trailer(layout.page_no, settings.no_showpage);
  for (int16_t id = 0; id < kBoxCount; ++id)
    if (box_is_open(id)) print_message("Box number " + std::to_string(id) + " is not finished.");
  const std::vector<std::string> missing = font_missing_report();
  text_close();
  fonts_close();
  glyphs_finish();
  out_flush();
  // The end of the progress line (a line of its own when it is done with);
  // the bytes the texts' encodings do not allow and the characters without
  // glyphs below it.
  std::vector<std::string> lines = text_reports();
  lines.insert(lines.end(), missing.begin(), missing.end());
  const std::string lost = lost_text_report();
  if (!lost.empty()) lines.push_back(lost);
  if (lines.empty() || message_line_open()) print_raw("\n");
  for (const std::string& line : lines) print_message(line);
  return missing.empty() || !settings.missing_is_error;
}

void run_reset() {
  out_discard();
  messages_reset();
  settings_reset();
  args_reset();
  fonts_reset();
  text_reset();
  input_reset();
  layout = Layout{};
  heads_reset();
  runs_reset();
  boxes_reset();
  number_sign_reset();
  glyphs_finish();
  pdf_document_reset();
}

int run_main(int argc, char** argv) {
  // A closed pipe on standard output must give an error, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  // Memory that cannot be had ends the run where it is asked for: the only
  // end of a run outside run_main's own returns.
  std::set_new_handler([] {
    out_flush();
    print_message("Out of memory");
    std::fflush(stderr);
    std::_Exit(1);
  });
  arg_table.assign(argv, argv + argc);
  if (arg_table.size() == 1) {
    show_usage();
    out_flush();
    return 0;
  }
  // The user control file's words come first: the command line overrides them.
  if (!insert_user_control_file(user_control_file())) return 1;
  const ArgsEnd args = process_arguments();
  if (args.ends) {
    out_flush();
    return args.status;
  }
  if (!validate_settings()) return 1;
  return write_document();
}
