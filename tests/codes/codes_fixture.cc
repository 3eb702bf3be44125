/*
 * Feeds a string to a run's text stream, interprets one code sequence from it and captures what
 * the document gets, leaving the unread text in the stream.
 */
#include "codes/codes_fixture.h"

#include <gtest/gtest.h>

#include "base/text_stream.h"
#include "codes/codes.h"
#include "ps/runs.h"
#include "typeset/layout.h"

std::string run_codes(TestRun& run, const std::string& text) {
  text_open_string(run.in, text);
  std::string stop;
  return capture_output(run, [&] { EXPECT_TRUE(interpret_codes(run.codes, &stop)) << stop; });
}

std::string run_codes_stop(TestRun& run, const std::string& text) {
  text_open_string(run.in, text);
  std::string stop;
  capture_output(run, [&] {
    // True means the run goes on, so no message may be returned.
    if (interpret_codes(run.codes, &stop)) stop.clear();
  });
  return stop;
}

std::string rest_of_text(TestRun& run) {
  std::string rest;
  for (int c = text_getc(run.in); c != kTextEnd; c = text_getc(run.in))
    rest += static_cast<char>(c);
  return rest;
}
