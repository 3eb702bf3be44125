// The number formatters must write what printf writes, byte for byte.
#include "base/sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

std::string printf_form(const char* format, double v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

std::string ours(double v, int decimals) {
  char buf[512];
  return std::string(buf, format_fixed(buf, v, decimals));
}

// A sink that catches what is flushed.
struct Caught {
  std::string bytes;
  std::unique_ptr<Sink> sink = std::make_unique<Sink>();
  Caught() { sink->capture = &bytes; }
  Sink& out() { return *sink; }
  const std::string& flushed() {
    out_flush(*sink);
    return bytes;
  }
};

std::string captured(void (*write)(Sink&)) {
  Caught c;
  write(c.out());
  return c.flushed();
}

TEST(OutFormat, FixedEdgeValues) {
  const float values[] = {0.0f,    -0.0f,   0.125f,   0.375f,   0.625f,    0.875f,     -0.125f,
                          -0.375f, 0.005f,  0.015f,   0.025f,   2.675f,    1.005f,     -0.001f,
                          -0.004f, -0.005f, 6.5f,     -6.5f,    0.5f,      1.5f,       2.5f,
                          744.0f,  24.0f,   1e7f,     -1e7f,    3.4e38f,   1e-30f,     0.0005f,
                          0.0015f, 0.0025f, 1.0f / 3, 2.0f / 3, 13.0f / 2, 0.01171875f};
  for (float f : values) {
    EXPECT_EQ(ours(f, 2), printf_form("%.2f", f)) << f;
    EXPECT_EQ(ours(f, 3), printf_form("%.3f", f)) << f;
  }
}

// The buffer the formatter asks for holds the longest fixed form there is:
// the largest doubles, far past the fast path's 32 bytes.
TEST(OutFormat, FixedBufferHoldsTheLargestDoubles) {
  for (double v : {1e300, -1.7976931348623157e308, 123456789012345678.0}) {
    for (int decimals : {2, 3}) {
      std::vector<char> buf(kFixedBufferSize, '\x7F');
      const size_t len = format_fixed(buf.data(), v, decimals);
      char expected[kFixedBufferSize];
      const int want = std::snprintf(expected, sizeof expected, "%.*f", decimals, v);
      ASSERT_GT(want, 0);
      EXPECT_EQ(std::string(buf.data(), len), std::string(expected, static_cast<size_t>(want)));
      EXPECT_LT(len, kFixedBufferSize);
    }
  }
}

TEST(OutFormat, FixedMatchesPrintfOverManyFloats) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> wide(-100000.0f, 100000.0f);
  std::uniform_real_distribution<float> narrow(-2.0f, 2.0f);
  for (int i = 0; i < 200000; ++i) {
    float f = (i % 2) ? wide(rng) : narrow(rng);
    ASSERT_EQ(ours(f, 2), printf_form("%.2f", f)) << f;
    ASSERT_EQ(ours(f, 3), printf_form("%.3f", f)) << f;
  }
  // Every multiple of 1/1024 in a working range: halves and quarters of
  // the last digit are where rounding differs.
  for (int i = -800000; i <= 800000; ++i) {
    float f = static_cast<float>(i) / 1024.0f;
    ASSERT_EQ(ours(f, 2), printf_form("%.2f", f)) << f;
  }
  // Quotients in double, as the writers form them (percentages, scales,
  // halves of sizes, the text baseline lift).
  for (int n = -2000; n <= 2000; ++n) {
    for (double d : {2.0, 12.0, 100.0, 1000.0, 1024.0, 2048.0, 7.0, 3.0}) {
      const double q = n / d;
      ASSERT_EQ(ours(q, 2), printf_form("%.2f", q)) << n << "/" << d;
      ASSERT_EQ(ours(q, 3), printf_form("%.3f", q)) << n << "/" << d;
    }
  }
  std::uniform_real_distribution<double> doubles(-1e6, 1e6);
  for (int i = 0; i < 200000; ++i) {
    double d = doubles(rng);
    ASSERT_EQ(ours(d, 2), printf_form("%.2f", d)) << d;
    ASSERT_EQ(ours(d, 3), printf_form("%.3f", d)) << d;
  }
  // Pen positions reached by repeated float steps, as the engine makes them.
  float x = 36.0f;
  for (int i = 0; i < 100000; ++i) {
    x += 2.0f;
    x += (13.0f - 2.0f) / 2.0f;
    ASSERT_EQ(ours(x, 2), printf_form("%.2f", x));
    if (x > 600) x = 36.0f + static_cast<float>(i % 7) / 10.0f;
  }
}

TEST(OutFormat, WritersMatchPrintfWithRepeatedValues) {
  // out_f2 keeps the digits of recent values; repeated and colliding
  // values must still come out as printf writes them.
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> pick(0, 4000);
  std::string expected;
  Caught c;
  Sink& o = c.out();
  for (int i = 0; i < 100000; ++i) {
    const float f = static_cast<float>(pick(rng) - 2000) / 8.0f + (i % 3 == 0 ? 0.0f : 0.01f);
    const double d = (i % 5 == 0) ? static_cast<double>(-0.0f) : static_cast<double>(f);
    out_f2(o, d);
    out_char(o, ' ');
    expected += printf_form("%.2f", d) + " ";
    out_f3(o, d / 7.0);
    out_char(o, ' ');
    expected += printf_form("%.3f", d / 7.0) + " ";
  }
  EXPECT_EQ(c.flushed(), expected);
}

TEST(OutFormat, IntegersAndHex) {
  std::string s = captured([](Sink& o) {
    out_int(o, 0);
    out_char(o, ' ');
    out_int(o, -32768);
    out_char(o, ' ');
    out_int(o, 32767);
    out_char(o, ' ');
    out_hex2(o, 0x0A);
    out_hex2(o, 0xFF);
    out_hex2(o, 0x95);
    out_char(o, ' ');
    out_hex4(o, 0);
    out_hex4(o, static_cast<uint16_t>(-20));
    out_hex4(o, 0x03FC);
  });
  EXPECT_EQ(s, "0 -32768 32767 0AFF95 0000FFEC03FC");
  char buf[16];
  for (int v : {0, 1, 9, 10, 15, 16, 100, 223, 255}) {
    std::snprintf(buf, sizeof buf, "%02X", v);
    Caught c;
    out_hex2(c.out(), static_cast<unsigned>(v));
    EXPECT_EQ(c.flushed(), buf);
  }
}

TEST(OutBuffer, LargeWritesKeepOrder) {
  Caught c;
  Sink& o = c.out();
  std::string big(300000, 'x');
  out_char(o, 'a');
  out_str(o, big);
  out_char(o, 'b');
  for (int i = 0; i < 100000; ++i) out_str(o, "0123456789");
  const std::string& sink = c.flushed();
  ASSERT_EQ(sink.size(), 1 + big.size() + 1 + 1000000u);
  EXPECT_EQ(sink[0], 'a');
  EXPECT_EQ(sink[big.size() + 1], 'b');
  EXPECT_EQ(sink.substr(sink.size() - 10), "0123456789");
}

}  // namespace
