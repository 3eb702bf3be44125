// The pen after many English cells: a tab moves it in one step, to exactly
// where as many spaces, one by one, would leave it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "ps/runs.h"
#include "support/test_run.h"
#include "typeset/english.h"
#include "typeset/layout.h"
#include "typeset/lines.h"

namespace {

float one_by_one(float x, float a, float b, long n) {
  for (long i = 0; i < n; ++i) {
    volatile float t = x + a;
    x = t + b;
  }
  return x;
}

// Every float the steps pass through rounds as it would one step at a
// time: whole numbers, fractions that are ties in some binade, the
// binades where the increments vanish, negative and mixed increments.
TEST(PenSteps, SameAsOneByOne) {
  struct Case {
    float x, a, b;
    long n;
  };
  const Case cases[] = {
      {36, 2, 5, 32767},          {36, 2, 5, 7},         {36, 0.1f, 5.95f, 32767},
      {16777200, 2, 5, 32767},    {134217728, 2, 5, 9},  {-1e6f, 2, 5, 32767},
      {1e9f, 2, 5, 32767},        {36, -2, 7, 32767},    {0, 0, 0, 1000},
      {36, 1e-20f, 1e-20f, 1000}, {-5, 0.5f, 0.25f, 40}, {1e30f, 1e25f, 3, 32767},
      {3e38f, 1e37f, 1e37f, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.a) + " " + std::to_string(c.b));
    const float want = one_by_one(c.x, c.a, c.b, c.n);
    const float got = pen_after_steps(c.x, c.a, c.b, c.n);
    if (std::isnan(want))
      EXPECT_TRUE(std::isnan(got));
    else
      EXPECT_EQ(got, want);
  }
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-2e7f, 2e7f), inc(-20, 20);
  for (int i = 0; i < 3000; ++i) {
    const float x = pos(rng), a = inc(rng), b = inc(rng);
    const long n = static_cast<long>(rng() % 40000);
    EXPECT_EQ(pen_after_steps(x, a, b, n), one_by_one(x, a, b, n)) << x << " " << a << " " << b;
  }
}

// Increments far wider than the binades the pen starts in (cells of
// -32768 points over gaps of 32768 that leave a few points a cell), each
// sum exact or not, up to where the sums start to round and past the
// largest float; and whole and half points as the switches give them.
TEST(PenSteps, WideIncrementsSameAsOneByOne) {
  struct Case {
    float x, a, b;
    long n;
  };
  const Case cases[] = {
      {36, 32768, -32762, 3000000},        {36, 32768, -32762.5f, 300000},
      {0.75f, 1e6f, -999999, 40000},       {-36, -32768, 32761, 9000000},
      {36, 0x1p-10f, 3, 6000000},          {0, 1, 0x1p-30f, 100},
      {0x1p126f, 0x1p127f, -0x1p126f, 10}, {-0.0f, 0, 3, 5},
      {1e-40f, 1e-40f, 2e-40f, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.a) + " " + std::to_string(c.b));
    const float want = one_by_one(c.x, c.a, c.b, c.n);
    const float got = pen_after_steps(c.x, c.a, c.b, c.n);
    EXPECT_EQ(got, want);
    EXPECT_EQ(std::signbit(got), std::signbit(want));
  }
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> whole(-70000, 70000);
  for (int i = 0; i < 3000; ++i) {
    const float x = static_cast<float>(whole(rng)) / 4, a = static_cast<float>(whole(rng)),
                b = static_cast<float>(whole(rng)) / 2;
    const long n = static_cast<long>(rng() % 40000);
    EXPECT_EQ(pen_after_steps(x, a, b, n), one_by_one(x, a, b, n)) << x << " " << a << " " << b;
  }
}

// A tab writes what its spaces one by one would, whatever the run, and
// leaves the pen where they do.
TEST(PenSteps, TabAsItsSpaces) {
  struct Case {
    const char* name;
    int16_t kern, no_align, spaces;
    bool run, pending;
  } cases[] = {
      {"Fixed", 0, 0, 8, false, false},         {"FixedAfterARun", 0, 0, 8, true, false},
      {"Kerned", 1, 0, 8, true, false},         {"KernedHeldSpace", 1, 0, 8, true, true},
      {"KernedOneSpace", 1, 0, 1, true, false}, {"NoAlign", 1, 1, 8, true, false},
      {"Long", 0, 0, 32767, false, false},      {"None", 0, 0, 0, true, false},
      {"Negative", 1, 0, -3, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto prepare = [&] {
      auto run = make_test_run();
      start_default_page(*run);
      run->style.kern = c.kern;
      run->style.no_align = c.no_align;
      run->style.tab_spaces = c.spaces;
      run->style.dist_x = 0.3f;  // cells of 5.85 points: no whole numbers
      run->layout().cur_x = 40.1f;
      if (c.run) open_english_run(*run);
      run->layout().space_pending = c.pending ? 1 : 0;
      return run;
    };
    auto by_spaces = prepare();
    const std::string spaces = capture_output(*by_spaces, [&] {
      for (int i = 0; i < c.spaces; ++i) place_english(by_spaces->set, ' ');
      close_run(by_spaces->ps);
    });
    auto by_tab = prepare();
    const std::string tab = capture_output(*by_tab, [&] {
      place_tab(by_tab->set);
      close_run(by_tab->ps);
    });
    EXPECT_EQ(tab, spaces);
    EXPECT_EQ(by_tab->layout().cur_x, by_spaces->layout().cur_x);
    EXPECT_EQ(by_tab->layout().space_pending, by_spaces->layout().space_pending);
  }
}

}  // namespace
