// The run: arguments, validation, the document, the end sequence. The only
// place where a run ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/options.h"
#include "base/report.h"
#include "base/sink.h"
#include "codes/codes.h"
#include "driver/args.h"
#include "driver/decode.h"
#include "driver/output.h"
#include "driver/textfile.h"
#include "fonts/fonts.h"
#include "page/page_writer.h"
#include "typeset/typesetter.h"

// A text of the run, as the validation found it: its name ("-" for
// standard input) and how it is read.
struct TextPlan {
  std::string name;
  EncodingChoice choice;
};

// Everything a run owns: what it was asked (the arguments and the options
// they give), what it found out, where its bytes and messages go (the
// sink writes to standard output or to the output file), the fonts and
// the texts.
struct Run {
  Reporter report;
  Sink sink;
  OutputFile output;
  Arguments args;
  Options options;
  RunFacts facts;
  Fonts fonts;
  Texts texts;
  std::vector<TextPlan> plans;
};

// One pass over the texts, against a page writer: the style the codes
// change, the typesetter and the codes, made fresh for each pass; and the
// lines it has to say of the texts' bytes.
struct Pass {
  Style style;
  Typesetter set;
  Codes codes;
  std::vector<std::string> text_reports;

  Pass(Run& run, PageWriter& page)
      : style(run.options.style),
        set(run.options, run.facts, style, run.fonts, page, run.report),
        codes(set, run.texts.stream) {
    layout_start_pass();
  }
  Pass(const Pass&) = delete;
  Pass& operator=(const Pass&) = delete;

 private:
  void layout_start_pass();
};

// Where a run's output goes instead of the standard streams, when set: the
// document (or help screen), and the messages (the fuzz targets, tests).
// A captured document is captured whatever -o says; no file is written.
struct RunCapture {
  std::string* document = nullptr;
  std::string* messages = nullptr;
};

// The program entry; returns the exit status.
int run_main(int argc, char** argv, RunCapture capture = {});
