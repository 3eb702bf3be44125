// The letters and numbers of control codes, read from the text stream.
#pragma once

#include <cstdint>

#include "base/text_stream.h"

// The stream a code sequence is read from, and the suffix of the numbers
// read since number_sign_reset: +1 for '+', -1 for '-', 0 for none; a code
// with a suffix is relative.
struct CodeReader {
  TextStream& in;
  int16_t sign = 0;
};

// The next byte of the text, 'a'..'z' upper-cased; the end of the text
// reads as 0xFF.
int read_letter(CodeReader& r);

// An optional '-', digits (16-bit, wrapping) and an optional '+' or '-'
// suffix, which sets the sign to +1 or -1. No digit at all is 0.
int16_t read_integer(CodeReader& r);

// The digits after a decimal point that has already been read, and an
// optional suffix as for read_integer.
float read_fraction(CodeReader& r);

// An integer part, optionally '.' and a fraction; a leading '-' applies to
// the whole number. A suffix may follow either part; the last one counts.
float read_decimal(CodeReader& r);

inline int16_t number_sign(const CodeReader& r) {
  return r.sign;
}
inline void number_sign_reset(CodeReader& r) {
  r.sign = 0;
}
