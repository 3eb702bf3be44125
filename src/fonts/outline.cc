/*
 * Turns a glyph's points and on-curve flags into move, line, curve and close segments. The outline
 * is emptied first, then one Walker takes the contours in order, appending to it. Off-curve points
 * collect in a run until an on-curve point or the contour's end turns them into curves.
 */
#include "fonts/outline.h"

#include "fonts/reader.h"

namespace {

// The midpoint of two points as the 16-bit sum of their coordinates
// divided by 2.
OutlinePoint midpoint(const OutlinePoint& a, const OutlinePoint& b) {
  // The sum wraps at 16 bits before the halving, which keeps the half unit: 3 and 4 give 3.5,
  // 20000 and 20000 give -12768.
  int16_t sx = static_cast<int16_t>(static_cast<int16_t>(a.x) + static_cast<int16_t>(b.x));
  int16_t sy = static_cast<int16_t>(static_cast<int16_t>(a.y) + static_cast<int16_t>(b.y));
  return {sx / 2.0, sy / 2.0};
}

OutlinePoint point_of(const GlyphOutline& o, size_t i) {
  return {double(o.xs[i]), double(o.ys[i])};
}

bool on_curve(const GlyphOutline& o, size_t i) { return (o.flags[i] & 1) != 0; }

struct Walker {
  Outline& out;
  bool two_as_cubic;
  // The off-curve points of the run being walked (kept to save allocations).
  std::vector<OutlinePoint> run;

  void add(SegmentKind kind, OutlinePoint a, OutlinePoint b = {}, OutlinePoint c = {}) {
    out.segments.push_back(OutlineSegment{kind, {a, b, c}});
  }

  // The curves of the pending run, from where the last segment ended to
  // `end`.
  void curves(OutlinePoint end) {
    if (two_as_cubic && run.size() == 2) {
      add(SegmentKind::cubic, run[0], run[1], end);
      return;
    }
    for (size_t e = 0; e < run.size(); ++e) {
      // Three off-curve points give three quads: two end at midpoints, the last at the run's end.
      const OutlinePoint piece_end = e + 1 < run.size() ? midpoint(run[e], run[e + 1]) : end;
      add(SegmentKind::quad, run[e], piece_end);
    }
  }

  // n must be at least 1, as indices are taken modulo n.
  void contour(const GlyphOutline& o, size_t first, size_t n) {
    size_t start = 0;
    while (start < n && !on_curve(o, first + start)) ++start;
    // With n = 4 and start = 2 the points come as 2, 3, 0, 1.
    auto at = [&](size_t i) { return first + (start + i) % n; };

    // A contour that ended in curves leaves its points here.
    run.clear();
    if (start == n) {
      const OutlinePoint m = midpoint(point_of(o, first), point_of(o, first + (1 % n)));
      add(SegmentKind::move, m);
      // m lies between points 0 and 1, so the run goes from point 1 round to point 0.
      for (size_t i = 1; i <= n; ++i) run.push_back(point_of(o, first + (i % n)));
      curves(m);
      add(SegmentKind::close, m);
      return;
    }

    const OutlinePoint origin = point_of(o, at(0));
    add(SegmentKind::move, origin);
    for (size_t i = 1; i < n; ++i) {
      const size_t j = at(i);
      if (!on_curve(o, j)) {
        run.push_back(point_of(o, j));
        continue;
      }
      if (run.empty()) {
        add(SegmentKind::line, point_of(o, j));
      } else {
        curves(point_of(o, j));
        run.clear();
      }
    }
    if (run.empty()) add(SegmentKind::line, origin);
    else curves(origin);
    add(SegmentKind::close, origin);
  }
};

}  // namespace

void outline_clear(Outline& out) { out.segments.clear(); }

void outline_from_contours(const GlyphOutline& contours, Outline& out, bool two_as_cubic) {
  outline_clear(out);
  Walker walker{out, two_as_cubic, {}};
  size_t first = 0;
  for (size_t k = 0; k < static_cast<size_t>(contours.contour_count); ++k) {
    // End points are inclusive: 3 and 7 make two contours of four points.
    const size_t last = contours.end_points[k];
    walker.contour(contours, first, last + 1 - first);
    first = last + 1;
  }
}
