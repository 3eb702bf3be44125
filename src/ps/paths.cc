#include "ps/paths.h"

#include <algorithm>

#include "ps/out.h"

PathBuffer glyph_path;

namespace {

void reach(int16_t x, int16_t y) {
  PathBuffer& p = glyph_path;
  if (!p.reach_any) {
    p.reach_x_min = p.reach_x_max = x;
    p.reach_y_min = p.reach_y_max = y;
    p.reach_any = true;
    return;
  }
  p.reach_x_min = std::min(p.reach_x_min, x);
  p.reach_x_max = std::max(p.reach_x_max, x);
  p.reach_y_min = std::min(p.reach_y_min, y);
  p.reach_y_max = std::max(p.reach_y_max, y);
}

void put_point(int16_t x, int16_t y) {
  glyph_path.numbers.push_back(x);
  glyph_path.numbers.push_back(y);
  reach(x, y);
}

// Truncation toward zero; every value here lies within 16 bits.
int16_t truncate16(double v) { return static_cast<int16_t>(static_cast<int32_t>(v)); }

}  // namespace

void path_clear() {
  glyph_path.numbers.clear();
  glyph_path.ops.clear();
  glyph_path.reach_any = false;
}

void path_setbbox(int16_t llx, int16_t lly, int16_t urx, int16_t ury) {
  glyph_path.numbers.insert(glyph_path.numbers.end(), {llx, lly, urx, ury});
  glyph_path.ops.push_back(kOpSetbbox);
}

void path_moveto(int16_t x, int16_t y) {
  put_point(x, y);
  glyph_path.ops.push_back(kOpMoveto);
}

void path_lineto(int16_t x, int16_t y) {
  put_point(x, y);
  glyph_path.ops.push_back(kOpLineto);
}

void path_curveto(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3) {
  put_point(x1, y1);
  put_point(x2, y2);
  put_point(x3, y3);
  glyph_path.ops.push_back(kOpCurveto);
}

void path_closepath() { glyph_path.ops.push_back(kOpClosepath); }

void path_build(const Outline& outline, uint16_t width, uint16_t height) {
  path_clear();
  const int16_t right = static_cast<int16_t>(width + 20);
  const int16_t top = static_cast<int16_t>(height + 20);
  path_setbbox(-20, -20, right, top);
  OutlinePoint at;  // where the last segment ended, exactly
  for (const OutlineSegment& seg : outline.segments) {
    const std::array<OutlinePoint, 3>& p = seg.p;
    switch (seg.kind) {
      case SegmentKind::move:
        path_moveto(truncate16(p[0].x), truncate16(p[0].y));
        at = p[0];
        break;
      case SegmentKind::line:
        path_lineto(truncate16(p[0].x), truncate16(p[0].y));
        at = p[0];
        break;
      case SegmentKind::quad: {
        const double c1x = (2 * p[0].x + at.x) / 3, c1y = (2 * p[0].y + at.y) / 3;
        const double c2x = (2 * p[0].x + p[1].x) / 3, c2y = (2 * p[0].y + p[1].y) / 3;
        path_curveto(truncate16(c1x), truncate16(c1y), truncate16(c2x), truncate16(c2y),
                     truncate16(p[1].x), truncate16(p[1].y));
        at = p[1];
        break;
      }
      case SegmentKind::cubic:
        path_curveto(truncate16(p[0].x), truncate16(p[0].y), truncate16(p[1].x),
                     truncate16(p[1].y), truncate16(p[2].x), truncate16(p[2].y));
        at = p[2];
        break;
      case SegmentKind::close:
        break;
    }
  }
  path_closepath();
  // A path that reaches outside the box would make ufill refuse it: widen
  // this glyph's box to hold every coordinate it writes.
  PathBuffer& p = glyph_path;
  if (p.reach_any) {
    p.numbers[0] = std::min<int16_t>(-20, p.reach_x_min);
    p.numbers[1] = std::min<int16_t>(-20, p.reach_y_min);
    p.numbers[2] = std::max<int16_t>(right, p.reach_x_max);
    p.numbers[3] = std::max<int16_t>(top, p.reach_y_max);
  }
}

namespace {

// Calls put(byte) for each byte of the operator string: a run of r equal
// codes is the code alone when r is 1, else the count byte r + 32 and the
// code, a run longer than kOpRunMax being split into several counts.
template <typename Put>
void encode_ops(Put put) {
  size_t p = 0;
  while (p < glyph_path.ops.size()) {
    uint8_t code = glyph_path.ops[p];
    size_t run = 1;
    while (p + run < glyph_path.ops.size() && glyph_path.ops[p + run] == code) ++run;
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
  return glyph_path.numbers.size() <= kPathNumbersMax && path_op_bytes() <= kPathOpBytesMax;
}

namespace {

// v in lowercase hexadecimal, at least min_digits digits.
size_t put_hex(char* buf, unsigned v, size_t min_digits) {
  static const char digits[] = "0123456789abcdef";
  char tmp[8];
  size_t n = 0;
  do {
    tmp[n++] = digits[v & 15];
    v >>= 4;
  } while (v != 0 || n < min_digits);
  for (size_t i = 0; i < n; ++i) buf[i] = tmp[n - 1 - i];
  return n;
}

}  // namespace

size_t glyph_name_chars(char* buf, int16_t font, CharCode c) {
  size_t at = 0;
  buf[at++] = 'd';
  at += put_hex(buf + at, static_cast<uint16_t>(font), 1);
  if (!is_big5_char(c)) {
    // A letter that is no hexadecimal digit keeps these apart from the
    // names of Big5 codes.
    buf[at++] = 'u';
    return at + put_hex(buf + at, c - kUnicodeChar, 1);
  }
  at += put_hex(buf + at, c >> 8, 1);
  // The trail byte always takes two digits: written with one, font 26 with
  // A4 05 and font 1 with AA 45 would both be d1aa45. Big5 trail bytes are
  // 40 and above, so real text keeps its short names.
  return at + put_hex(buf + at, c & 0xFF, 2);
}

std::string glyph_name(int16_t font, CharCode c) {
  char buf[16];
  return std::string(buf, glyph_name_chars(buf, font, c));
}

void glyph_write_procedure(int16_t font, CharCode c) {
  out_char('/');
  out_str(glyph_name(font, c));
  out_str(" {{<");
  out_hex2(149);  // homogeneous number array
  out_hex2(32);   // 16-bit integers, high byte first
  out_hex4(static_cast<uint16_t>(glyph_path.numbers.size()));
  for (int16_t v : glyph_path.numbers) out_hex4(static_cast<uint16_t>(v));
  out_str(">\n<");
  encode_ops([](uint8_t b) { out_hex2(b); });
  out_str(">}} def\n");
  path_clear();
}
