/*
 * Builds the records of one run in memory and lets a test read and reset what the run wrote. The
 * constructor points the reporter and the sink at the run's own strings before it starts the
 * layout. Output passes through the sink's buffer, so take_document flushes before it empties
 * `document`.
 */
#include "support/test_run.h"

#include "ps/paths.h"
#include "typeset/layout.h"

// Members are built in the order the struct declares them, and each one here uses members declared
// above it; moving a field can break that.
TestRun::TestRun()
    : ps(sink, report, fonts, options, facts),
      style(options.style),
      set(options, facts, style, fonts, ps, report),
      codes(set, in) {
  report.sink = &messages;
  sink.capture = &document;
  fonts.search = FontSearch{options.font_path, options.font_path_given, options.fallback_fonts,
                            options.fallback_auto, kPathBoxSideMax};
  // The tests' fonts are small: read in pieces, as a run reads the large
  // fonts of today, unless a test asks for a file read whole.
  fonts.search.whole_file_max = 0;
  layout_start(set);
}

std::string TestRun::take_document() {
  out_flush(sink);
  std::string taken;
  taken.swap(document);
  return taken;
}

std::string TestRun::take_messages() {
  std::string taken;
  taken.swap(messages);
  return taken;
}

std::unique_ptr<TestRun> make_test_run() {
  return std::make_unique<TestRun>();
}

void start_default_page(TestRun& run) {
  Layout& layout = run.layout();
  layout.page_w = 612;
  layout.page_h = 792;
  layout.line_left = 36;
  layout.line_right = 576;
  layout.cur_x = 36;
  layout.cur_y = 744;
  layout.page_bottom = 36;
  layout.page_no = 1;
  layout.column = 1;
  run.style.use_rgb = 1;
}

// capture_output empties the document first, so text still waiting there is dropped along with the
// opening.
void open_english_run(TestRun& run) {
  capture_output(run, [&] {
    run.ps.english_begin(run.layout().cur_x, run.layout().cur_y, run.style.outlined == 1);
    run.set.open_run = OpenRun::english;
  });
}

std::string screen_text(void (*screen)(Sink&)) {
  std::string written;
  auto sink = std::make_unique<Sink>();
  sink->capture = &written;
  screen(*sink);
  out_flush(*sink);
  return written;
}
