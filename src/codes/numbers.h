// The letters and numbers of control codes, read from the text stream.
#pragma once

#include <cstdint>

// The next byte of the text, 'a'..'z' upper-cased; the end of the text
// reads as 0xFF.
int read_letter();

// An optional '-', digits (16-bit, wrapping) and an optional '+' or '-'
// suffix, which sets number_sign() to +1 or -1. No digit at all is 0.
int16_t read_integer();

// The digits after a decimal point that has already been read, and an
// optional suffix as for read_integer.
float read_fraction();

// An integer part, optionally '.' and a fraction; a leading '-' applies to
// the whole number. A suffix may follow either part; the last one counts.
float read_decimal();

// The suffix of the numbers read since number_sign_reset: +1 for '+', -1
// for '-', 0 for none; a code with a suffix is relative.
int16_t number_sign();
void number_sign_reset();
