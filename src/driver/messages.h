// Messages to the user on standard error, and the one way a run ends early.
#pragma once

#include <string_view>

// Writes the text and a newline to standard error; the run goes on.
void print_message(std::string_view text);

// Writes the text without adding anything (progress marks, fixed-form
// reports that carry their own line end).
void print_raw(std::string_view text);

// Flushes what the document holds so far, writes the text and a newline to
// standard error and ends the process with status 1.
[[noreturn]] void fatal_error(std::string_view text);

// As fatal_error, but first ends a line of progress marks left open.
[[noreturn]] void fatal_error_on_own_line(std::string_view text);

// Ends the process with the given status after flushing the document.
[[noreturn]] void end_run(int status);

// Called in place of ending the process when set: a harness that runs KIVO
// many times in one process (the fuzz targets) unwinds from it. It must
// not return.
extern void (*run_end_hook)(int status);

void messages_reset();
