// Shared set-up of the control-code tests: a run on page 1 with the default
// geometry, and the codes of a sequence read from a string.
#pragma once

#include <string>

// Resets every module and puts the layout where page 1 leaves it with the
// defaults: pen (36, 744), column 36..576, page 612 by 792, bottom 36, and
// the RGB colour current, as after the prologue. Writes nothing.
void start_default_page();

// Feeds the bytes as the text that follows an opening control character,
// reads one code sequence and returns what it wrote to the document. The
// sequence must not end the run.
std::string run_codes(const std::string& text);

// As run_codes, for a sequence that ends the run: the message it ends with
// ("" when it does not end the run).
std::string run_codes_stop(const std::string& text);

// Opens an English run at the pen, writing nothing to the document.
void open_english_run();

// What is left of the text after the sequence.
std::string rest_of_text();
