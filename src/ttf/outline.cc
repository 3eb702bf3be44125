#include "ttf/outline.h"

#include <algorithm>

#include "ps/out.h"
#include "ttf/reader.h"

std::vector<int16_t> path_numbers;
std::vector<uint8_t> path_ops;

namespace {

// The smallest box holding every coordinate appended after the setbbox.
int16_t reach_x_min = 0, reach_y_min = 0, reach_x_max = 0, reach_y_max = 0;
bool reach_any = false;

// The off-curve points of the run being walked (kept to save allocations).
std::vector<PathPoint> pending_run;

void reach(int16_t x, int16_t y) {
  if (!reach_any) {
    reach_x_min = reach_x_max = x;
    reach_y_min = reach_y_max = y;
    reach_any = true;
    return;
  }
  reach_x_min = std::min(reach_x_min, x);
  reach_x_max = std::max(reach_x_max, x);
  reach_y_min = std::min(reach_y_min, y);
  reach_y_max = std::max(reach_y_max, y);
}

void put_point(int16_t x, int16_t y) {
  path_numbers.push_back(x);
  path_numbers.push_back(y);
  reach(x, y);
}

// Truncation toward zero; every value here lies within 16 bits.
int16_t truncate16(double v) { return static_cast<int16_t>(static_cast<int32_t>(v)); }

// The midpoint of two points as the 16-bit sum of their coordinates
// divided by 2.
PathPoint midpoint(const PathPoint& a, const PathPoint& b) {
  int16_t sx = static_cast<int16_t>(static_cast<int16_t>(a.x) + static_cast<int16_t>(b.x));
  int16_t sy = static_cast<int16_t>(static_cast<int16_t>(a.y) + static_cast<int16_t>(b.y));
  return {sx / 2.0, sy / 2.0};
}

PathPoint point_of(const GlyphOutline& o, size_t i) { return {double(o.xs[i]), double(o.ys[i])}; }

bool on_curve(const GlyphOutline& o, size_t i) { return (o.flags[i] & 1) != 0; }

// One contour of n points from index first. A contour that begins with an
// on-curve point is walked as it stands: moveto its first point, a lineto
// to each on-curve point that follows one, curves for each run of
// off-curve points, and back to the first point by a lineto, or by the
// curves of a run still pending at the end. A contour that begins off the
// curve is walked the same way from its first on-curve point, in cyclic
// order. A contour without any on-curve point starts and ends at the
// midpoint of its first two points.
void walk_contour(const GlyphOutline& o, size_t first, size_t n) {
  size_t start = 0;
  while (start < n && !on_curve(o, first + start)) ++start;
  auto at = [&](size_t i) { return first + (start + i) % n; };

  pending_run.clear();
  if (start == n) {
    PathPoint m = midpoint(point_of(o, first), point_of(o, first + (1 % n)));
    path_moveto(truncate16(m.x), truncate16(m.y));
    for (size_t i = 1; i <= n; ++i) pending_run.push_back(point_of(o, first + (i % n)));
    glyph_add_curves(m, pending_run, m);
    return;
  }

  const PathPoint origin = point_of(o, at(0));
  path_moveto(o.xs[at(0)], o.ys[at(0)]);
  PathPoint last_on = origin;
  for (size_t i = 1; i < n; ++i) {
    size_t j = at(i);
    if (!on_curve(o, j)) {
      pending_run.push_back(point_of(o, j));
      continue;
    }
    if (pending_run.empty()) {
      path_lineto(o.xs[j], o.ys[j]);
    } else {
      glyph_add_curves(last_on, pending_run, point_of(o, j));
      pending_run.clear();
    }
    last_on = point_of(o, j);
  }
  if (pending_run.empty()) {
    path_lineto(o.xs[at(0)], o.ys[at(0)]);
  } else {
    glyph_add_curves(last_on, pending_run, origin);
  }
}

}  // namespace

void path_clear() {
  path_numbers.clear();
  path_ops.clear();
  reach_any = false;
}

void path_setbbox(int16_t llx, int16_t lly, int16_t urx, int16_t ury) {
  path_numbers.insert(path_numbers.end(), {llx, lly, urx, ury});
  path_ops.push_back(kOpSetbbox);
}

void path_moveto(int16_t x, int16_t y) {
  put_point(x, y);
  path_ops.push_back(kOpMoveto);
}

void path_lineto(int16_t x, int16_t y) {
  put_point(x, y);
  path_ops.push_back(kOpLineto);
}

void path_curveto(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3) {
  put_point(x1, y1);
  put_point(x2, y2);
  put_point(x3, y3);
  path_ops.push_back(kOpCurveto);
}

void path_closepath() { path_ops.push_back(kOpClosepath); }

void glyph_add_curves(PathPoint start, const std::vector<PathPoint>& run, PathPoint end) {
  if (run.size() == 2) {
    path_curveto(truncate16(run[0].x), truncate16(run[0].y), truncate16(run[1].x),
                 truncate16(run[1].y), truncate16(end.x), truncate16(end.y));
    return;
  }
  PathPoint s = start;
  for (size_t e = 0; e < run.size(); ++e) {
    const PathPoint& p = run[e];
    PathPoint piece_end = e + 1 < run.size() ? midpoint(p, run[e + 1]) : end;
    double c1x = (2 * p.x + s.x) / 3, c1y = (2 * p.y + s.y) / 3;
    double c2x = (2 * p.x + piece_end.x) / 3, c2y = (2 * p.y + piece_end.y) / 3;
    path_curveto(truncate16(c1x), truncate16(c1y), truncate16(c2x), truncate16(c2y),
                 truncate16(piece_end.x), truncate16(piece_end.y));
    s = piece_end;
  }
}

void path_build(const GlyphOutline& outline, uint16_t width, uint16_t height) {
  path_clear();
  const int16_t right = static_cast<int16_t>(width + 20);
  const int16_t top = static_cast<int16_t>(height + 20);
  path_setbbox(-20, -20, right, top);
  size_t first = 0;
  for (size_t k = 0; k < static_cast<size_t>(outline.contour_count); ++k) {
    size_t last = outline.end_points[k];
    walk_contour(outline, first, last + 1 - first);
    first = last + 1;
  }
  path_closepath();
  // A path that reaches outside the box would make ufill refuse it: widen
  // this glyph's box to hold every coordinate it writes.
  if (reach_any) {
    path_numbers[0] = std::min<int16_t>(-20, reach_x_min);
    path_numbers[1] = std::min<int16_t>(-20, reach_y_min);
    path_numbers[2] = std::max<int16_t>(right, reach_x_max);
    path_numbers[3] = std::max<int16_t>(top, reach_y_max);
  }
}

namespace {

// Calls put(byte) for each byte of the operator string: a run of r equal
// codes is the code alone when r is 1, else the count byte r + 32 and the
// code, a run longer than kOpRunMax being split into several counts.
template <typename Put>
void encode_ops(Put put) {
  size_t p = 0;
  while (p < path_ops.size()) {
    uint8_t code = path_ops[p];
    size_t run = 1;
    while (p + run < path_ops.size() && path_ops[p + run] == code) ++run;
    p += run;
    while (run > 0) {
      size_t part = std::min(run, kOpRunMax);
      if (part > 1) put(static_cast<uint8_t>(part + 32));
      put(code);
      run -= part;
    }
  }
}

}  // namespace

size_t path_op_bytes() {
  size_t bytes = 0;
  encode_ops([&](uint8_t) { ++bytes; });
  return bytes;
}

bool path_fits() {
  return path_numbers.size() <= kPathNumbersMax && path_op_bytes() <= kPathOpBytesMax;
}

size_t glyph_name_chars(char* buf, int16_t font, uint8_t lead, uint8_t trail) {
  static const char digits[] = "0123456789abcdef";
  size_t at = 0;
  buf[at++] = 'd';
  // The trail byte always takes two digits: written with one, font 26 with
  // A4 05 and font 1 with AA 45 would both be d1aa45. Big5 trail bytes are
  // 40 and above, so real text keeps its short names.
  const unsigned parts[3] = {static_cast<uint16_t>(font), lead, trail};
  for (int i = 0; i < 3; ++i) {
    unsigned v = parts[i];
    char tmp[8];
    size_t n = 0;
    do {
      tmp[n++] = digits[v & 15];
      v >>= 4;
    } while (v != 0);
    if (i == 2 && n == 1) tmp[n++] = '0';
    while (n > 0) buf[at++] = tmp[--n];
  }
  return at;
}

std::string glyph_name(int16_t font, uint8_t lead, uint8_t trail) {
  char buf[16];
  return std::string(buf, glyph_name_chars(buf, font, lead, trail));
}

void glyph_write_procedure(int16_t font, uint8_t lead, uint8_t trail) {
  out_char('/');
  out_str(glyph_name(font, lead, trail));
  out_str(" {{<");
  out_hex2(149);  // homogeneous number array
  out_hex2(32);   // 16-bit integers, high byte first
  out_hex4(static_cast<uint16_t>(path_numbers.size()));
  for (int16_t v : path_numbers) out_hex4(static_cast<uint16_t>(v));
  out_str(">\n<");
  encode_ops([](uint8_t b) { out_hex2(b); });
  out_str(">}} def\n");
  path_clear();
}
