// Messages to the user on standard error. Every room may write one; only
// the driver ends a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Writes the text and a newline to standard error: one line, whatever the
// text holds (message_text).
void print_message(std::string_view text);

// The text as a message shows it: printable ASCII and valid UTF-8 as they
// are, every other byte as an escape (\n, \t, \r, \0, else \xHH), so that
// bytes of a file name or of a broken text can neither break the line nor
// reach the terminal.
std::string message_text(std::string_view text);

// The valid UTF-8 sequence of two to four bytes at the start of text (no
// overlong form, surrogate or code point past U+10FFFF): its length, with
// its code point in *code_point; 0 when there is none.
size_t utf8_sequence(std::string_view text, uint32_t* code_point);

// Writes the text without adding anything (progress marks, fixed-form
// reports that carry their own line end).
void print_raw(std::string_view text);

// True while the last byte written to standard error was not a line end
// (the page progress marks are written without one).
bool message_line_open();

void messages_reset();

// While quiet, nothing is written to standard error (the second pass of a
// two-pass document, whose messages the first pass gave).
void messages_set_quiet(bool quiet);
