#include "typeset/lines.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "base/report.h"
#include "typeset/breaks.h"
#include "typeset/layout.h"

void advance_pen(Typesetter& t, bool chinese) {
  const Style& s = t.style;
  Layout& layout = t.layout;
  layout.cur_x = layout.cur_x + s.dist_x;
  if (chinese)
    layout.cur_x = layout.cur_x + static_cast<float>(s.font_size_x);
  else
    layout.cur_x = layout.cur_x + (static_cast<float>(s.font_size_x) - s.dist_x) / 2;
}

namespace {

float step(float x, float a, float b) {
  volatile float t = x + a;  // each sum rounded to float, as advance_pen's
  return t + b;
}

// The binade of y, as its exponent, or an impossible one for values whose
// rounding is not a binade's (zero, subnormal, infinite, not a number).
int binade_of(double y) {
  if (!std::isnormal(y) || std::fabs(y) < 0x1p-100 || std::fabs(y) > 0x1p100) return 1000;
  int e = 0;
  std::frexp(y, &e);
  return y < 0 ? -e : e;
}

// The exponent of the lowest bit of a finite float's value (v is a whole
// multiple of 2 to that power); a large one for zero, which any unit divides.
int lowest_bit(float v) {
  if (v == 0) return 1000;
  int e = 0;
  const double m = std::frexp(static_cast<double>(v), &e);
  const auto whole = static_cast<uint64_t>(std::llabs(std::llround(std::ldexp(m, 24))));
  return e - 24 + std::countr_zero(whole);
}

// Steps whose sums are all exact, taken at once: with x, a and b whole
// multiples of one unit, every value of the walk is too, and a float holds
// each multiple of the unit up to 2^24 of them exactly, so no sum rounds.
// The steps are taken while the values x_k and x_k + a stay within. Large
// increments over a pen near zero (which the binades' rule below leaves to
// single steps, as no binade there is wide enough) go this way.
long exact_steps(float& x, float a, float b, long n) {
  if (!std::isfinite(x) || !std::isfinite(a) || !std::isfinite(b) || n <= 0) return 0;
  const int unit = std::min({lowest_bit(x), lowest_bit(a), lowest_bit(b)});
  // (2^24 units must stay below the largest float.)
  if (unit > 127 - 24) return 0;
  constexpr int64_t kLimit = int64_t{1} << 24;
  const double sx = std::ldexp(static_cast<double>(x), -unit);
  const double sa = std::ldexp(static_cast<double>(a), -unit);
  const double sb = std::ldexp(static_cast<double>(b), -unit);
  if (std::fabs(sx) > kLimit || std::fabs(sa) > kLimit || std::fabs(sb) > kLimit) return 0;
  const auto X = static_cast<int64_t>(sx), A = static_cast<int64_t>(sa),
             B = static_cast<int64_t>(sb);
  const int64_t d = A + B;
  if (d == 0 || std::llabs(X + A) > kLimit) return 0;
  // The last k with |c + k d| <= kLimit, for |c| <= kLimit.
  auto last = [d](int64_t c) { return d > 0 ? (kLimit - c) / d : (c + kLimit) / -d; };
  const int64_t steps = std::min({static_cast<int64_t>(n), last(X), last(X + A) + 1});
  if (steps <= 0) return 0;
  x = static_cast<float>(std::ldexp(static_cast<double>(X + steps * d), unit));
  return static_cast<long>(steps);
}

}  // namespace

float pen_after_steps(float x, float a, float b, long n) {
  n -= exact_steps(x, a, b, n);
  // Within one binade a sum is rounded to the multiples of one ulp, ties
  // to the even one: a step's increments depend on nothing but the parity
  // of the values it starts from. Two pairs of steps are taken one by one;
  // when the second pair repeats the increments of the first, every later
  // pair starts from a parity already seen and repeats them too, for as
  // long as each value and each sum keeps to the binade it had: those
  // pairs are taken at once.
  while (n > 0) {
    if (n < 8) {
      for (; n > 0; --n) x = step(x, a, b);
      break;
    }
    const float x0 = x, x1 = step(x0, a, b), x2 = step(x1, a, b), x3 = step(x2, a, b),
                x4 = step(x3, a, b);
    n -= 4;
    x = x4;
    if (x4 == x0) {
      // A cycle (the sums lost in the rounding, say): the same values for
      // ever after.
      n %= 4;
      continue;
    }
    const double d01 = double(x1) - x0, d12 = double(x2) - x1;
    if (double(x3) - x2 != d01 || double(x4) - x3 != d12) continue;
    const double pair = d01 + d12;
    // The values and sums of the first pair: each is pair further on in
    // every pair after.
    const double at[4] = {x0, double(x0) + a, x1, double(x1) + a};
    long pairs = n / 2;  // taken from x4 on
    for (const double v : at) {
      const int e = binade_of(v);
      if (e == 1000) {
        pairs = 0;
        break;
      }
      const double hi = std::ldexp(1.0, std::abs(e)), lo = hi / 2;
      // Clear of the binade's ends by more than any rounding moves a sum.
      const double margin = 8 * std::ldexp(hi, -24) + std::fabs(a) + std::fabs(b);
      const double moved = v > 0 ? pair : -pair;  // how |v| moves each pair
      const double size = std::fabs(v);
      if (size < lo + margin || size > hi - margin) {
        pairs = 0;
        break;
      }
      if (moved == 0) continue;
      // The pairs j = 0 .. 2 + pairs + 1 from x0 must keep within.
      const double room = moved > 0 ? (hi - margin - size) : (size - lo - margin);
      const double fit = std::floor(room / std::fabs(moved)) - 3;
      if (fit < static_cast<double>(pairs)) pairs = fit > 0 ? static_cast<long>(fit) : 0;
    }
    if (pairs <= 0) continue;
    x = static_cast<float>(double(x4) + static_cast<double>(pairs) * pair);
    n -= 2 * pairs;
  }
  return x;
}

void advance_pen_cells(Typesetter& t, long n) {
  const Style& s = t.style;
  Layout& layout = t.layout;
  layout.cur_x = pen_after_steps(layout.cur_x, s.dist_x,
                                 (static_cast<float>(s.font_size_x) - s.dist_x) / 2, n);
}

void line_feed(Typesetter& t) {
  const Style& s = t.style;
  Layout& layout = t.layout;
  end_text_run(t);
  end_lost_line(layout);
  layout.cur_x = layout.line_left;
  const float step = (s.save_space == 1 && layout.line_fresh == 1)
                         ? s.dist_z
                         : static_cast<float>(s.font_size_y) + s.dist_y;
  layout.cur_y = layout.cur_y - step;
  layout.cur_y = layout.cur_y - layout.insert_drop;
  layout.insert_drop = 0;
  if (layout.cur_y < layout.page_bottom) new_page(t);
  t.layout.line_fresh = 1;
  breaks_new_line(t);
}

void check_right_margin(Typesetter& t) {
  if (t.style.relaxed == 1 || breaks_placing(t)) return;
  if (t.layout.cur_x + static_cast<float>(t.style.font_size_x) > t.layout.line_right) {
    if (t.options.warn_wrap == 1) report_message(t.report, "Text exceeds the right margin");
    line_feed(t);
  }
}
