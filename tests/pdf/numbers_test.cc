// Numbers as the PDF writes them: printf's rounding, without the zeros
// that add nothing, and the value a reader takes them for.
#include "pdf/numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string trimmed_printf(double v, int decimals) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

TEST(PdfNumber, AsPrintfRoundsWithoutTrailingZeros) {
  const double fixed[] = {0,     -0.0,    0.5,     1.5,      2.5,  0.125, 0.0625,           -0.004,
                          12.0,  745.453, -20.453, 1166.667, 1e-7, -1e-7, 123456789.987654, 1e20,
                          -3.25, 0.00049, 0.0005,  0.00051};
  uint64_t x = 88172645463325252ull;
  for (int decimals = 0; decimals <= 6; ++decimals) {
    for (double v : fixed) {
      std::string out;
      const double read = pdf_number(out, v, decimals);
      EXPECT_EQ(out, trimmed_printf(v, decimals)) << v << " with " << decimals;
      EXPECT_EQ(read, std::strtod(out.c_str(), nullptr)) << out;
      EXPECT_EQ(pdf_rounded(v, decimals), read);
    }
    for (int i = 0; i < 20000; ++i) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      // Pen positions and scales: whole hundredths and floats, and doubles
      // of every kind.
      const double v =
          i % 3 == 0   ? static_cast<float>((x % 2000000) / 100.0 - 10000)
          : i % 3 == 1 ? static_cast<double>(static_cast<int64_t>(x % 20000001) - 10000000) / 8192
                       : static_cast<double>(x % 100000000) / 1e7 - 5;
      std::string out;
      const double read = pdf_number(out, v, decimals);
      ASSERT_EQ(out, trimmed_printf(v, decimals)) << v << " with " << decimals;
      ASSERT_EQ(read, std::strtod(out.c_str(), nullptr)) << out;
    }
  }
}

}  // namespace
