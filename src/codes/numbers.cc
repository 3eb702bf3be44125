#include "codes/numbers.h"

namespace {

// The byte that stands for the end of the text inside a code.
constexpr int kEndByte = 0xFF;

bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

// Reads a suffix after digits: '+' or '-' set the sign; anything else is
// pushed back.
void read_suffix(CodeReader& r, int c) {
  if (c == '+')
    r.sign = 1;
  else if (c == '-')
    r.sign = -1;
  else
    text_ungetc(r.in, c);
}

// The digits of an integer, without sign, as 16-bit arithmetic gives them;
// the suffix after them is read too.
int16_t read_digits(CodeReader& r) {
  int16_t value = 0;
  int c = text_getc(r.in);
  while (is_digit(c)) {
    value = static_cast<int16_t>(value * 10 + (c - '0'));
    c = text_getc(r.in);
  }
  read_suffix(r, c);
  return value;
}

// A leading minus, if there is one.
bool read_minus(CodeReader& r) {
  const int c = text_getc(r.in);
  if (c == '-') return true;
  text_ungetc(r.in, c);
  return false;
}

}  // namespace

int read_letter(CodeReader& r) {
  const int c = text_getc(r.in);
  if (c == kTextEnd) return kEndByte;
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  return c;
}

int16_t read_integer(CodeReader& r) {
  const bool negative = read_minus(r);
  const int16_t value = read_digits(r);
  return negative ? static_cast<int16_t>(-value) : value;
}

float read_fraction(CodeReader& r) {
  float sum = 0;
  int place = 0;
  int c = text_getc(r.in);
  while (is_digit(c)) {
    ++place;
    float part = static_cast<float>(c - '0');
    // Once a part has reached 0 every further division leaves it there,
    // so an endless digit string costs a bounded number of steps a digit.
    for (int k = 0; k < place && part != 0; ++k) part = part / 10.0f;
    sum = sum + part;
    c = text_getc(r.in);
  }
  read_suffix(r, c);
  return sum;
}

float read_decimal(CodeReader& r) {
  const bool negative = read_minus(r);
  const int16_t whole = read_digits(r);
  float fraction = 0;
  const int c = text_getc(r.in);
  if (c == '.')
    fraction = read_fraction(r);
  else
    text_ungetc(r.in, c);
  const float value = static_cast<float>(whole) + fraction;
  return negative ? -value : value;
}
