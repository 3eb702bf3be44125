// The records of a run, made for unit tests as a run makes them: the
// options, the fonts, a text read from a string, the PostScript writer,
// and one pass's style, typesetter and codes (writing through that
// writer), with the document and the messages caught in strings instead of
// going to the standard streams.
#pragma once

#include <memory>
#include <string>

#include "base/options.h"
#include "base/report.h"
#include "base/sink.h"
#include "base/text_stream.h"
#include "codes/codes.h"
#include "fonts/fonts.h"
#include "ps/writer.h"
#include "typeset/typesetter.h"

struct TestRun {
  std::string document;  // what was written and flushed
  std::string messages;  // what was said
  Reporter report;
  Sink sink;
  Options options;
  RunFacts facts;
  Fonts fonts;
  TextStream in;
  PsWriter ps;
  Style style;
  Typesetter set;
  Codes codes;

  TestRun();
  TestRun(const TestRun&) = delete;
  TestRun& operator=(const TestRun&) = delete;

  // What was written since the last call (the buffer flushed first); the
  // captured document starts again empty. Likewise the messages.
  std::string take_document();
  std::string take_messages();

  // The layout, for short.
  Layout& layout() { return set.layout; }
};

// A fresh run of the defaults, the font search made from the options as a
// run makes it (a test that changes the options' font path or fallbacks
// sets fonts.search too), but every font file read in pieces, however
// small (FontSearch::whole_file_max 0).
std::unique_ptr<TestRun> make_test_run();

// The layout where page 1 leaves it with the defaults: pen (36, 744),
// column 36..576, page 612 by 792, bottom 36, and the RGB colour current,
// as after the prologue. Writes nothing.
void start_default_page(TestRun& run);

// Opens an English run at the pen, as the typesetter opens one, its
// opening not kept in the document.
void open_english_run(TestRun& run);

// Runs the code and returns what it wrote to the document.
template <typename F>
std::string capture_output(TestRun& run, F&& write) {
  run.take_document();
  write();
  return run.take_document();
}

// What a screen (the usage, help and font screens of help/help.h) writes
// to a sink of its own.
std::string screen_text(void (*screen)(Sink&));
