// The number syntax of control codes.
#include "codes/numbers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "base/text_stream.h"
#include "codes/codes_fixture.h"
#include "support/test_run.h"

namespace {

// ---- numbers ----

struct IntegerCase {
  // value is what remains in 16 bits. rel_sign is 1 or -1 for a + or - after the digits and 0
  // without one. rest is the text that must be left unread.
  const char* text;
  int16_t value;
  int16_t rel_sign;
  const char* rest;
};

// A minus before the digits belongs to the value and a sign after them to rel_sign, so "-" alone
// sets nothing and "--" gives 0 with -1. Only one sign is taken after the digits. Large values
// wrap: 40000 - 65536 = -25536.
const IntegerCase kIntegers[] = {
    {"123x", 123, 0, "x"},
    {"-12+", -12, 1, ""},
    {"5-@", 5, -1, "@"},
    {"", 0, 0, ""},
    {"x", 0, 0, "x"},
    {"-", 0, 0, ""},
    {"--", 0, -1, ""},
    {"-+", 0, 1, ""},
    {"32767", 32767, 0, ""},
    {"32768", -32768, 0, ""},
    {"-32768", -32768, 0, ""},
    {"40000", -25536, 0, ""},
    {"65537", 1, 0, ""},
    {"1234567", -10617, 0, ""},
    {"007+-", 7, 1, "-"},
    {"12.5", 12, 0, ".5"},
    {"\xB1\x31", 0, 0, "\xB1\x31"},
};

TEST(CodesNumbers, ReadInteger) {
  for (const IntegerCase& c : kIntegers) {
    SCOPED_TRACE(c.text);
    auto run = make_test_run();
    text_open_string(run->in, c.text);
    EXPECT_EQ(read_integer(run->codes.reader), c.value);
    EXPECT_EQ(number_sign(run->codes.reader), c.rel_sign);
    EXPECT_EQ(rest_of_text(*run), c.rest);
  }
}

// The first read takes "0+" and sets the sign. The second finds no sign after the 5 and leaves the
// old one standing, so code that needs the sign of one number has to reset it first.
TEST(CodesNumbers, IntegerWithoutSuffixKeepsTheSign) {
  auto run = make_test_run();
  text_open_string(run->in, "0+5");
  read_integer(run->codes.reader);
  EXPECT_EQ(read_integer(run->codes.reader), 5);
  EXPECT_EQ(number_sign(run->codes.reader), 1);
  number_sign_reset(run->codes.reader);
  EXPECT_EQ(number_sign(run->codes.reader), 0);
}

TEST(CodesNumbers, ReadFractionSumsDigitsDividedInSinglePrecision) {
  auto run = make_test_run();
  text_open_string(run->in, "125+x");
  // Divided in the same order as the reader does it, because the floats are compared for exact
  // equality.
  const float expected = 1.0f / 10.0f + 2.0f / 10.0f / 10.0f + 5.0f / 10.0f / 10.0f / 10.0f;
  EXPECT_EQ(read_fraction(run->codes.reader), expected);
  EXPECT_EQ(number_sign(run->codes.reader), 1);
  EXPECT_EQ(rest_of_text(*run), "x");
  text_open_string(run->in, "");
  EXPECT_EQ(read_fraction(run->codes.reader), 0.0f);
}

struct DecimalCase {
  const char* text;
  float value;
  int16_t rel_sign;
  const char* rest;
};

// "-0.5" shows that the minus is kept apart from the whole part, which is 0 and cannot carry it.
// In "2+.5-" the sign after the whole part does not end the number, and the later sign replaces
// it.
const DecimalCase kDecimals[] = {
    {"3", 3.0f, 0, ""},       {"3.", 3.0f, 0, ""},      {"-2.5", -2.5f, 0, ""},
    {"-0.5", -0.5f, 0, ""},   {".5", 0.5f, 0, ""},      {"2+.5", 2.5f, 1, ""},
    {"2.5-@", 2.5f, -1, "@"}, {"2+.5-", 2.5f, -1, ""},  {"-4-", -4.0f, -1, ""},
    {"7.25x", 7.25f, 0, "x"}, {"1.5.5", 1.5f, 0, ".5"}, {"", 0.0f, 0, ""},
};

TEST(CodesNumbers, ReadDecimal) {
  for (const DecimalCase& c : kDecimals) {
    SCOPED_TRACE(c.text);
    auto run = make_test_run();
    text_open_string(run->in, c.text);
    EXPECT_EQ(read_decimal(run->codes.reader), c.value);
    EXPECT_EQ(number_sign(run->codes.reader), c.rel_sign);
    EXPECT_EQ(rest_of_text(*run), c.rest);
  }
}

// The value must stay finite over two million digits, where a power of ten built up as a float
// would overflow. The sum settles at 1 + 7/9. For the integer only the sign is checked, which
// shows that the digits were read to their end.
TEST(CodesNumbers, EndlessDigitStringsEndQuickly) {
  auto run = make_test_run();
  const auto start = std::chrono::steady_clock::now();
  text_open_string(run->in, "1." + std::string(2000000, '7') + "@");
  const float v = read_decimal(run->codes.reader);
  EXPECT_TRUE(std::isfinite(v));
  EXPECT_NEAR(v, 1.7777778f, 1e-6);
  EXPECT_EQ(rest_of_text(*run), "@");
  text_open_string(run->in, std::string(2000000, '9') + "+");
  read_integer(run->codes.reader);
  EXPECT_EQ(number_sign(run->codes.reader), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// Bytes that are not ASCII letters come back unchanged. At the end of the text each further call
// gives 0xFF again, so a caller may ask more than once.
TEST(CodesNumbers, ReadLetterUpperCasesAndEndsIn0xFF) {
  auto run = make_test_run();
  text_open_string(run->in, "aZ@\xE4");
  EXPECT_EQ(read_letter(run->codes.reader), 'A');
  EXPECT_EQ(read_letter(run->codes.reader), 'Z');
  EXPECT_EQ(read_letter(run->codes.reader), '@');
  EXPECT_EQ(read_letter(run->codes.reader), 0xE4);
  EXPECT_EQ(read_letter(run->codes.reader), 0xFF);
  EXPECT_EQ(read_letter(run->codes.reader), 0xFF);
}

}  // namespace
