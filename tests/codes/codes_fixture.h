// Shared set-up of the control-code tests: a run on page 1 with the default
// geometry, and the codes of a sequence read from a string.
#pragma once

#include <string>

#include "support/test_run.h"

// start_default_page and open_english_run are the support's (test_run.h).

// Feeds the bytes as the text that follows an opening control character,
// reads one code sequence and returns what it wrote to the document. The
// sequence must not end the run.
std::string run_codes(TestRun& run, const std::string& text);

// As run_codes, for a sequence that ends the run: the message it ends with
// ("" when it does not end the run).
std::string run_codes_stop(TestRun& run, const std::string& text);

// What is left of the text after the sequence.
std::string rest_of_text(TestRun& run);
