#include "codes/numbers.h"

#include "driver/textfile.h"

namespace {

// The byte that stands for the end of the text inside a code.
constexpr int kEndByte = 0xFF;

int16_t sign = 0;

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Reads a suffix after digits: '+' or '-' set the sign; anything else is
// pushed back.
void read_suffix(int c) {
  if (c == '+')
    sign = 1;
  else if (c == '-')
    sign = -1;
  else
    text_ungetc(c);
}

// The digits of an integer, without sign, as 16-bit arithmetic gives them;
// the suffix after them is read too.
int16_t read_digits() {
  int16_t value = 0;
  int c = text_getc();
  while (is_digit(c)) {
    value = static_cast<int16_t>(value * 10 + (c - '0'));
    c = text_getc();
  }
  read_suffix(c);
  return value;
}

// A leading minus, if there is one.
bool read_minus() {
  const int c = text_getc();
  if (c == '-') return true;
  text_ungetc(c);
  return false;
}

}  // namespace

int16_t number_sign() { return sign; }

void number_sign_reset() { sign = 0; }

int read_letter() {
  const int c = text_getc();
  if (c == kTextEnd) return kEndByte;
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  return c;
}

int16_t read_integer() {
  const bool negative = read_minus();
  const int16_t value = read_digits();
  return negative ? static_cast<int16_t>(-value) : value;
}

float read_fraction() {
  float sum = 0;
  int place = 0;
  int c = text_getc();
  while (is_digit(c)) {
    ++place;
    float part = static_cast<float>(c - '0');
    // Once a part has reached 0 every further division leaves it there,
    // so an endless digit string costs a bounded number of steps a digit.
    for (int k = 0; k < place && part != 0; ++k) part = part / 10.0f;
    sum = sum + part;
    c = text_getc();
  }
  read_suffix(c);
  return sum;
}

float read_decimal() {
  const bool negative = read_minus();
  const int16_t whole = read_digits();
  float fraction = 0;
  const int c = text_getc();
  if (c == '.')
    fraction = read_fraction();
  else
    text_ungetc(c);
  const float value = static_cast<float>(whole) + fraction;
  return negative ? -value : value;
}
