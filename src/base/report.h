// The reporter: everything KIVO says to the user goes to standard error
// through it, one line a message, the page progress marks without a line
// end of their own. The rooms hand it their messages; it alone writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct Reporter {
  // True while the last byte written was not a line end (the page progress
  // marks are written without one).
  bool line_open = false;
  // While quiet, nothing is written (the second pass of a two-pass
  // document, whose messages the first pass gave).
  bool quiet = false;
  // -tq: no progress marks and no notices (errors and the reports of lost
  // or missing text are still written).
  bool notices_off = false;
  // Where the bytes go instead of standard error, when set (tests).
  std::string* sink = nullptr;
};

// Writes the text and a newline: one line of its own, whatever the text
// holds (message_text), begun with a line end when progress marks left
// the line open.
void report_message(Reporter& r, std::string_view text);

// A notice (the font chosen for the user, a font's note): a message, but
// not under -tq.
void report_notice(Reporter& r, std::string_view text);

// Writes the text without adding anything (progress marks, fixed-form
// reports that carry their own line end).
void report_raw(Reporter& r, std::string_view text);

// The text as a message shows it: printable ASCII and valid UTF-8 as they
// are, every other byte as an escape (\n, \t, \r, \0, else \xHH), so that
// bytes of a file name or of a broken text can neither break the line nor
// reach the terminal.
std::string message_text(std::string_view text);
