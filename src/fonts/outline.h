// The outline of one glyph as the fonts room hands it out: contours of
// segments in font units, the cell's lower-left corner at the origin.
// Whoever draws it needs nothing else from the font but its metrics.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct GlyphOutline;

struct OutlinePoint {
  double x = 0;
  double y = 0;
};

enum class SegmentKind : uint8_t {
  move,   // p[0]: the start of a contour
  line,   // p[0]: the end
  quad,   // p[0] the control point, p[1] the end
  cubic,  // p[0], p[1] the control points, p[2] the end
  close,  // the contour ends (at its start point)
};

struct OutlineSegment {
  SegmentKind kind = SegmentKind::move;
  std::array<OutlinePoint, 3> p{};
};

// A curve starts where the segment before it ends. Coordinates are exact:
// a point between two TrueType off-curve points keeps its half unit, and
// the writer decides how to round.
struct Outline {
  std::vector<OutlineSegment> segments;
};

// Empties the outline, keeping its capacity.
void outline_clear(Outline& out);

// The segments of TrueType contours, walked as KIVO has always drawn them.
// A contour that begins with an on-curve point is walked as it stands: a
// move to its first point, a line to each on-curve point that follows one,
// curves for each run of off-curve points, and back to the first point by
// a line, or by the curves of a run still pending at the end. A contour
// that begins off the curve is walked the same way from its first
// on-curve point, in cyclic order. A contour without any on-curve point
// starts and ends at the midpoint of its first two points. A run of
// off-curve points is quadratic pieces meeting at the (16-bit) midpoints
// of neighbouring points, as TrueType means them; with two_as_cubic, the
// way KIVO has always drawn the Big5 fonts, a run of exactly two is one
// cubic curve with them as its control points.
void outline_from_contours(const GlyphOutline& contours, Outline& out, bool two_as_cubic);
