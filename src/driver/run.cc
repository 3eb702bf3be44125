#include "driver/run.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "codes/boxes.h"
#include "driver/input.h"
#include "help/help.h"
#include "page/counting.h"
#include "pdf/writer.h"
#include "ps/paths.h"
#include "ps/writer.h"
#include "typeset/heads.h"
#include "typeset/layout.h"

void Pass::layout_start_pass() {
  layout_start(set);
}

namespace {

// The sink whose bytes are written out when memory runs out: the run's.
Sink* flush_on_exhaustion = nullptr;

// How the document of a run ended: the exit status, and whether the
// document is kept (put in place as the file -o names). A finished
// document is kept whatever the status (-fm), and so is one that stopped
// after its first page began, as far as it got, as standard output has
// always had it; one whose writing failed, or that stopped before its
// first page, is not.
struct DocumentEnd {
  int status = 1;
  bool keep = false;
};

// The document's page writer, and what the end of a run must know of it.
struct DocumentWriter {
  std::unique_ptr<PageWriter> page;
  PdfWriter* pdf = nullptr;  // the same writer, when it writes PDF
  // True for a writer whose documents can only be read whole (a PDF): a
  // document that stops early is given its end (the open text run ended,
  // then end_document with the pages begun; a page left open is the
  // writer's to close) before it is kept. PostScript stays as it stopped.
  bool completes_stopped = false;
};

// The page writer of the run's document: PDF where writes_pdf says so,
// else PostScript.
DocumentWriter make_page_writer(Run& run) {
  if (writes_pdf(run.options)) {
    auto pdf = std::make_unique<PdfWriter>(run.sink, run.fonts, run.options, run.facts);
    PdfWriter* raw = pdf.get();
    return DocumentWriter{std::move(pdf), raw, true};
  }
  return DocumentWriter{
      std::make_unique<PsWriter>(run.sink, run.report, run.fonts, run.options, run.facts), nullptr,
      false};
}

// What the writer has to say once its document is written (a PDF's: what
// it left out), said after `lines`.
void add_writer_lines(const DocumentWriter& writer, std::vector<std::string>& lines) {
  if (writer.pdf == nullptr) return;
  const std::vector<std::string> more = writer.pdf->closing_lines();
  lines.insert(lines.end(), more.begin(), more.end());
}

// Ends a run that cannot go on. A writer that completes stopped documents
// is given the end of the pass that stopped (`stopped`; nullptr when the
// document was ended already); then what the document holds is written,
// then the message. The status is 1.
DocumentEnd stop_run(Run& run, const RunStop& stop, DocumentWriter& writer, Pass* stopped) {
  const bool begun = stopped == nullptr || stopped->set.layout.page_no > 0;
  std::vector<std::string> lines;
  if (stopped != nullptr && begun && writer.completes_stopped && !run.sink.failed) {
    end_text_run(stopped->set);
    writer.page->end_document(stopped->set.layout.page_no);
    add_writer_lines(writer, lines);
  }
  out_flush(run.sink);
  for (const std::string& line : lines) report_message(run.report, line);
  report_message(run.report, stop.message);
  if (!stop.where.empty()) report_message(run.report, stop.where);
  return DocumentEnd{1, begun && !run.sink.failed};
}

// The command the document's comment names: the program as "kivo", not
// the path it was started from (a document carries no path of the machine
// that made it), and without -o and its file, which say where the document
// goes: written to a file, it is the document standard output would get.
std::vector<std::string> generating_command(const Arguments& args) {
  std::vector<std::string> command;
  for (size_t i = 0; i < args.table.size(); ++i) {
    const auto& skip = args.output_words;
    if (std::find(skip.begin(), skip.end(), i) != skip.end()) {
      ++i;
      continue;
    }
    command.push_back(i == 0 ? std::string("kivo") : args.table[i]);
  }
  return command;
}

// The time the document was made: SOURCE_DATE_EPOCH when it holds a
// number of seconds (for documents made again byte for byte), else now.
// A number past the last second of the year 9999, the last a date of four
// digits can say, or anything but a number, is said and the time of the
// run used; an empty one is as none.
int64_t creation_time(Reporter& report) {
  constexpr int64_t kLastSecond = 253402300799;  // 9999-12-31T23:59:59Z
  const int64_t now = std::min(static_cast<int64_t>(std::time(nullptr)), kLastSecond);
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch == nullptr || *epoch == '\0') return now;
  int64_t seconds = 0;
  for (const char* c = epoch; *c != '\0' && seconds <= kLastSecond; ++c)
    seconds = *c >= '0' && *c <= '9' ? seconds * 10 + (*c - '0') : kLastSecond + 1;
  if (seconds <= kLastSecond) return seconds;
  report_message(report, std::string("SOURCE_DATE_EPOCH is not a number of seconds from 1970 to "
                                     "9999: ") +
                             epoch + "; the current time is used");
  return now;
}

// Trailer, boxes left open, characters without glyphs, fonts released,
// the progress line ended. False when characters without glyphs are an
// error (-fm) and there were some.
bool finish_document(Run& run, Pass& pass, const DocumentWriter& writer) {
  Typesetter& t = pass.set;
  end_text_run(t);
  t.page.end_document(t.layout.page_no);
  for (int16_t id = 0; id < kBoxCount; ++id)
    if (box_is_open(pass.codes.boxes, id))
      report_message(run.report, "Box number " + std::to_string(id) + " is not finished.");
  const std::vector<std::string> missing = font_missing_report(run.fonts);
  text_close(run.texts);
  fonts_close(run.fonts);
  out_flush(run.sink);
  // The end of the progress line (a line of its own when it is done with);
  // the bytes the texts' encodings do not allow and the characters without
  // glyphs below it.
  std::vector<std::string> lines = pass.text_reports;
  lines.insert(lines.end(), missing.begin(), missing.end());
  const std::vector<std::string> lost = lost_text_report(t.layout);
  lines.insert(lines.end(), lost.begin(), lost.end());
  add_writer_lines(writer, lines);
  if ((lines.empty() && !run.report.notices_off) || run.report.line_open)
    report_raw(run.report, "\n");
  for (const std::string& line : lines) report_message(run.report, line);
  return missing.empty() || !run.options.missing_is_error;
}

// Ends a run that stopped at a code it cannot go on from, with its pages
// ended as at the end of the text (the last shown, the trailer written):
// the reports of the document, then the message and where it was. The
// status is 1.
DocumentEnd finish_stopped(Run& run, const RunStop& stop, Pass& pass, DocumentWriter& writer) {
  finish_document(run, pass, writer);
  out_flush(run.sink);
  RunStop failed;
  if (stream_failed(run, &failed)) return stop_run(run, failed, writer, nullptr);
  report_message(run.report, stop.message);
  report_message(run.report, stop.where);
  return DocumentEnd{1, true};
}

// The end of a pass that stopped: its document finished where the stop
// asks for it (an illegal code), else as it stopped.
DocumentEnd end_stopped(Run& run, const RunStop& stop, Pass& pass, DocumentWriter& writer) {
  return stop.finish ? finish_stopped(run, stop, pass, writer) : stop_run(run, stop, writer, &pass);
}

// The first of the two passes of a document whose pages stand alone
// (-tp), or whose heads give the number of pages: the whole layout against
// the counting writer, which writes nothing and records every glyph, font
// and page the pages use, while the texts that cannot be read twice are
// copied into the files made for them. Its messages and progress marks
// are the run's; the second pass, quiet, lays out the same pages from the
// same start and writes them. Returns why the first pass ended early, if
// it did.
RunStop first_pass(Run& run, Pass& pass, const std::string& title,
                   const std::vector<std::string>& command) {
  RunStop stop;
  if (typeset_text(run, pass, title, command, &stop)) stop = RunStop{};
  end_text_run(pass.set);
  text_copies_read(run.texts);
  font_missing_forget(run.fonts);
  run.report.quiet = true;
  return stop;
}

// The document: header, pages, trailer.
DocumentEnd write_document(Run& run) {
  RunStop stop;
  const std::string title = text_title(run.plans.front().name);
  const std::vector<std::string> command = generating_command(run.args);
  run.facts.creation_time = creation_time(run.report);
  DocumentWriter writer = make_page_writer(run);
  PageWriter& page = *writer.page;
  std::unique_ptr<Pass> pass;
  // Pages that stand alone need every glyph before the first page, and a
  // header that gives the number of pages needs that number: two passes.
  // (A PDF's pages stand alone whatever -tp says.)
  const bool standalone = run.options.type3_fonts && writer.pdf == nullptr;
  if (standalone || heads_need_page_total(run.options)) {
    // The copies of the texts that cannot be read twice are made before
    // the first byte of the document: a copy that cannot be had ends the
    // run with nothing written.
    std::vector<std::string> names;
    for (const TextPlan& plan : run.plans) names.push_back(plan.name);
    const std::string copies = text_copies_make(run.texts, names);
    if (!copies.empty()) {
      text_copies_drop(run.texts);
      report_message(run.report, copies);
      return DocumentEnd{};
    }
    auto counting = std::make_unique<CountingWriter>(page);
    auto first = std::make_unique<Pass>(run, *counting);
    const RunStop first_stop = first_pass(run, *first, title, command);
    // A file that changed since the first pass read it is not read again:
    // the pages would not be the ones counted, nor their glyphs the ones
    // defined. What changes in the second pass itself is found as it is
    // read, and ends the run there.
    const std::string changed = text_copies_changed(run.texts);
    if (!changed.empty()) {
      run.report.quiet = false;
      text_copies_drop(run.texts);
      report_message(run.report, changed);
      return DocumentEnd{};
    }
    page.begin_pass(counting->record);
    pass = std::make_unique<Pass>(run, page);
    pass->set.heads.page_total = first->set.layout.page_no;
    first.reset();
    counting.reset();
    const bool went_on = typeset_text(run, *pass, title, command, &stop);
    run.report.quiet = false;
    text_copies_drop(run.texts);
    if (!went_on) return end_stopped(run, stop, *pass, writer);
    // A first pass that ended early (a copy of a text that could not be
    // kept, say) ends the run even where the second went further.
    if (!first_stop.message.empty()) return stop_run(run, first_stop, writer, pass.get());
  } else {
    pass = std::make_unique<Pass>(run, page);
    if (!typeset_text(run, *pass, title, command, &stop))
      return end_stopped(run, stop, *pass, writer);
  }
  const bool complete = finish_document(run, *pass, writer);
  out_flush(run.sink);
  if (stream_failed(run, &stop)) return stop_run(run, stop, writer, nullptr);
  return DocumentEnd{complete ? 0 : 1, true};
}

// The texts of the run, each opened and its encoding chosen from its first
// bytes before anything is written: the files named, or standard input
// when none is named and it holds a text (a pipe, FIFO, socket or file).
bool plan_texts(Run& run) {
  std::vector<std::string> names = run.args.text_files;
  if (names.empty() && standard_input_has_text()) names.push_back(kStandardInputName);
  if (names.empty()) {
    report_message(run.report, "Text file not found");
    return false;
  }
  run.plans.clear();
  for (const std::string& name : names) {
    switch (text_open(run.texts, name)) {
      case TextOpen::ok:
        break;
      case TextOpen::directory:
        report_message(run.report, "Text file is a directory: " + name);
        return false;
      case TextOpen::device:
        report_message(run.report, "Text file is a device: " + name);
        return false;
      case TextOpen::missing:
        report_message(run.report, "Text file not found: " + name);
        return false;
    }
    bool whole = false;
    const std::string_view head = text_head(run.texts, &whole);
    EncodingChoice choice = choose_encoding(head, whole, run.options.text_encoding);
    if (choice.deferred && !run.texts.stream.kept) {
      // A file can be looked at further now.
      const std::string window = text_window_after_ascii(run.texts, &whole);
      choice = choose_deferred_encoding(window, whole);
    }
    run.plans.push_back(TextPlan{name, choice});
    if (text_failed(run.texts.stream)) {
      report_message(run.report, run.texts.stream.failure);
      text_close(run.texts);
      return false;
    }
    // -ln: the gutter holds the largest number of the texts; a stream's
    // lines are not known before it is read: five digits.
    if (run.options.line_numbers > 0) {
      const uint64_t lines = text_line_count(run.texts);
      const int16_t digits = lines == 0 ? 5 : static_cast<int16_t>(std::to_string(lines).size());
      run.facts.line_number_digits = std::max(run.facts.line_number_digits, digits);
    }
    text_close(run.texts);
    // A stream whose choice waits may yet be UTF-8: its English is set as
    // Unicode text's is (ASCII looks the same in either).
    if (choice.encoding != TextEncoding::big5 || choice.deferred) run.facts.unicode_text = true;
  }
  return true;
}

// The checks made before anything is written; false after a message.
bool validate_options(Run& run) {
  Options& o = run.options;
  Reporter& report = run.report;
  if (o.margin_left < 0 || o.margin_top < 0) {
    report_message(report, "Negative margins");
    return false;
  }
  if (o.paper_width > kPaperSideMax || o.paper_length > kPaperSideMax) {
    report_message(report, "The paper is larger than 14400 points (200 inches) on a side");
    return false;
  }
  if (o.margin_left + o.margin_right > o.paper_width ||
      o.margin_top + o.margin_bottom > o.paper_length) {
    report_message(report, "Margins are too big");
    return false;
  }
  if (o.style.english_font < 0 || o.style.english_font >= kEnglishFontRows) {
    report_message(report, "Illegal English font id");
    return false;
  }
  run.fonts.search = FontSearch{o.font_path, o.font_path_given, o.fallback_fonts, o.fallback_auto,
                                kPathBoxSideMax};
  const int16_t id = o.style.chinese_font;
  const bool in_table = id >= 0 && id < kChineseFontCount;
  const ChineseFontName none;
  const ChineseFontName& entry = in_table ? o.chinese_fonts[static_cast<size_t>(id)] : none;
  const FontOpened opened = font_open(run.fonts, id, entry.name, entry.named);
  // A machine without any Chinese font sets a text without Chinese: the
  // font the user did not name is needed only when a Chinese character is
  // drawn, and the run ends then.
  const bool font_later = !opened.open && opened.none_installed && !entry.named &&
                          !o.font_path_given && opened.messages.size() == 1;
  if (!opened.open && !font_later) {
    for (const std::string& line : opened.messages) report_message(report, line);
    return false;
  }
  if (font_later) run.fonts.chinese_absent = opened.messages.front();
  // What was chosen for the user (the system's font for a default name
  // not found) is said once the texts are found.
  std::vector<std::string> notices = font_later ? std::vector<std::string>{} : opened.messages;
  const FallbacksOpened fallbacks = fonts_open_fallbacks(run.fonts);
  notices.insert(notices.end(), fallbacks.notes.begin(), fallbacks.notes.end());
  if (!fallbacks.all) {
    for (const std::string& line : notices) report_notice(report, line);
    for (const std::string& line : fallbacks.failures) report_message(report, line);
    return false;
  }
  if (o.style.font_size_x <= 0 || o.style.font_size_y <= 0) {
    report_message(report, "Illegal font size");
    return false;
  }
  if (!plan_texts(run)) return false;
  // -tc: the sizes for the line's columns, the gutter of line numbers
  // (its digits and a blank) left of them.
  const int gutter = o.line_numbers > 0 ? run.facts.line_number_digits + 1 : 0;
  if (o.text_columns > 0) {
    const std::string tc = "option -tc " + std::to_string(o.text_columns);
    switch (fit_text_columns(o, gutter)) {
      case TextColumnsFit::fits:
        break;
      case TextColumnsFit::no_room:
        report_message(report, "The line has no room for the columns of " + tc);
        return false;
      case TextColumnsFit::no_pitch:
        report_message(report, "The sizes make no pitch to scale for " + tc +
                                   " (-fsx and -dx add up to 0 or less)");
        return false;
      case TextColumnsFit::out_of_range:
        report_message(report, "The sizes scaled for " + tc +
                                   " would be out of range (0 or less, or above 32767 points)");
        return false;
    }
  }
  for (const std::string& line : notices) report_notice(report, line);
  // The rotation is kept as the document's "rd" holds it.
  o.style.rotate_deg = static_cast<int16_t>(o.style.rotate_deg % 360);
  return true;
}

// The output the options name, opened before anything is written: the
// document's sink pointed at the file of -o. A PDF is never written to a
// terminal. False after the message.
bool open_output(Run& run) {
  const Options& o = run.options;
  // A captured document goes to the capture, whatever -o says.
  if (run.sink.capture != nullptr) return true;
  if (!writes_to_standard_output(o)) {
    const std::string text = output_among(o.output_file, run.args.text_files);
    if (!text.empty()) {
      report_message(run.report, "The document would take the place of its text: -o " +
                                     o.output_file + " is the text file " + text);
      return false;
    }
    std::string message;
    if (!output_open(run.output, o.output_file, &message)) {
      report_message(run.report, message);
      return false;
    }
    run.sink.fd = run.output.fd;
    run.sink.name = o.output_file;
  }
  if (writes_pdf(o) && ::isatty(run.sink.fd) == 1) {
    output_discard(run.output);
    report_message(run.report, "A PDF is not written to a terminal; use -o FILE.pdf or a pipe");
    return false;
  }
  return true;
}

// The end of the output file: a document that is kept renamed onto its
// name, any other removed (a file of that name left as it was). Returns
// the exit status.
int close_output(Run& run, const DocumentEnd& end) {
  if (run.output.fd < 0) return end.status;
  int status = end.status;
  std::string message;
  if (!end.keep) {
    output_discard(run.output);
  } else if (!output_commit(run.output, &message)) {
    report_message(run.report, message);
    status = 1;
  }
  run.sink.fd = -1;
  return status;
}

// The end of a run that wrote a screen (usage, help, version) or ended
// in its arguments: what the screen holds written out, and a write that
// failed the run's error, as a document's is. Returns the exit status.
int end_screen(Run& run, int status) {
  out_flush(run.sink);
  if (!run.sink.failed) return status;
  report_message(run.report, run.sink.failure);
  return 1;
}

int run(Run& run, int argc, char** argv) {
  run.args.table.assign(argv, argv + argc);
  // No arguments: the usage screen at a terminal (or with a device on
  // standard input); a pipe or a file there is the text, as for "kivo -".
  if (run.args.table.size() == 1 && !standard_input_has_text()) {
    show_usage(run.sink);
    return end_screen(run, 0);
  }
  // The user control file's words come first: the command line overrides them.
  if (!insert_user_control_file(run.args, run.report, user_control_file(run.args))) return 1;
  ArgsContext context{run.args, run.options, run.report, run.sink};
  const ArgsEnd args = process_arguments(context);
  if (args.ends) return end_screen(run, args.status);
  run.report.notices_off = run.options.quiet != 0;
  if (!open_output(run)) return 1;
  const DocumentEnd end = validate_options(run) ? write_document(run) : DocumentEnd{};
  return close_output(run, end);
}

}  // namespace

int run_main(int argc, char** argv, RunCapture capture) {
  // A closed pipe on standard output must give an error, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  auto state = std::make_unique<Run>();
  state->sink.capture = capture.document;
  state->report.sink = capture.messages;
  // Memory that cannot be had ends the run where it is asked for: the only
  // end of a run outside run_main's own returns.
  flush_on_exhaustion = &state->sink;
  std::set_new_handler([] {
    // An output file is given up; standard output gets what there is.
    output_remove_temporary();
    if (flush_on_exhaustion != nullptr) out_flush(*flush_on_exhaustion);
    std::fputs("Out of memory\n", stderr);
    std::fflush(stderr);
    std::_Exit(1);
  });
  const int status = run(*state, argc, argv);
  out_flush(state->sink);
  flush_on_exhaustion = nullptr;
  return status;
}
