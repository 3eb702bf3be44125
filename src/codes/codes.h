// Internal control codes: sequences such as @fs10+@ inside the text that
// change settings, move the pen, draw boxes, centre a line, pass PostScript
// through and include pictures. This file is the reader of the sequences
// and the numbers in them, and the code table.
#pragma once

#include <cstdint>

// Reads one code sequence. The input loop calls it after the opening
// control character, with the byte after it pushed back; it returns once
// the closing control character has been read. An illegal code ends the run.
void interpret_codes();

// The next byte of the text, 'a'..'z' upper-cased; the end of the text
// reads as 0xFF.
int read_letter();

// An optional '-', digits (16-bit, wrapping) and an optional '+' or '-'
// suffix, which sets settings.rel_sign to +1 or -1. No digit at all is 0.
int16_t read_integer();

// The digits after a decimal point that has already been read, and an
// optional suffix as for read_integer.
float read_fraction();

// An integer part, optionally '.' and a fraction; a leading '-' applies to
// the whole number. A suffix may follow either part; the last one counts.
float read_decimal();

// "Illegal control code: <abc>" on standard error, then the run ends with
// status 1 after the document written so far has been flushed.
[[noreturn]] void report_illegal_code(int a, int b, int c);

// @ie: the text up to the control character, centred on a line of its own.
void write_centred_line();

// @ip: the text up to the control character, copied into the document at
// the pen.
void pass_postscript();

// @tl and @tt: the page start repeated on the same sheet for the same page
// number, in the new orientation or column layout, without a background.
void restart_page();
