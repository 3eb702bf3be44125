#include "ps/paths.h"

#include <algorithm>

#include "base/sink.h"

namespace {

void reach(PathBuffer& p, int16_t x, int16_t y) {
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

void put_point(PathBuffer& p, int16_t x, int16_t y) {
  p.numbers.push_back(x);
  p.numbers.push_back(y);
  reach(p, x, y);
}

// Truncation toward zero; every value here lies within 16 bits.
int16_t truncate16(double v) {
  return static_cast<int16_t>(static_cast<int32_t>(v));
}

}  // namespace

void path_clear(PathBuffer& p) {
  p.numbers.clear();
  p.ops.clear();
  p.reach_any = false;
}

void path_setbbox(PathBuffer& p, int16_t llx, int16_t lly, int16_t urx, int16_t ury) {
  p.numbers.insert(p.numbers.end(), {llx, lly, urx, ury});
  p.ops.push_back(kOpSetbbox);
}

void path_moveto(PathBuffer& p, int16_t x, int16_t y) {
  put_point(p, x, y);
  p.ops.push_back(kOpMoveto);
}

void path_lineto(PathBuffer& p, int16_t x, int16_t y) {
  put_point(p, x, y);
  p.ops.push_back(kOpLineto);
}

void path_curveto(PathBuffer& p, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
                  int16_t y3) {
  put_point(p, x1, y1);
  put_point(p, x2, y2);
  put_point(p, x3, y3);
  p.ops.push_back(kOpCurveto);
}

void path_closepath(PathBuffer& p) {
  p.ops.push_back(kOpClosepath);
}

void path_build(PathBuffer& path, const Outline& outline, uint16_t width, uint16_t height) {
  path_clear(path);
  const int16_t right = static_cast<int16_t>(width + 20);
  const int16_t top = static_cast<int16_t>(height + 20);
  path_setbbox(path, -20, -20, right, top);
  OutlinePoint at;  // where the last segment ended, exactly
  for (const OutlineSegment& seg : outline.segments) {
    const std::array<OutlinePoint, 3>& p = seg.p;
    switch (seg.kind) {
      case SegmentKind::move:
        path_moveto(path, truncate16(p[0].x), truncate16(p[0].y));
        at = p[0];
        break;
      case SegmentKind::line:
        path_lineto(path, truncate16(p[0].x), truncate16(p[0].y));
        at = p[0];
        break;
      case SegmentKind::quad: {
        const double c1x = (2 * p[0].x + at.x) / 3, c1y = (2 * p[0].y + at.y) / 3;
        const double c2x = (2 * p[0].x + p[1].x) / 3, c2y = (2 * p[0].y + p[1].y) / 3;
        path_curveto(path, truncate16(c1x), truncate16(c1y), truncate16(c2x), truncate16(c2y),
                     truncate16(p[1].x), truncate16(p[1].y));
        at = p[1];
        break;
      }
      case SegmentKind::cubic:
        path_curveto(path, truncate16(p[0].x), truncate16(p[0].y), truncate16(p[1].x),
                     truncate16(p[1].y), truncate16(p[2].x), truncate16(p[2].y));
        at = p[2];
        break;
      case SegmentKind::close:
        break;
    }
  }
  path_closepath(path);
  // A path that reaches outside the box would make ufill refuse it: widen
  // this glyph's box to hold every coordinate it writes.
  PathBuffer& p = path;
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
void encode_ops(const PathBuffer& path, Put put) {
  size_t p = 0;
  while (p < path.ops.size()) {
    uint8_t code = path.ops[p];
    size_t run = 1;
    while (p + run < path.ops.size() && path.ops[p + run] == code) ++run;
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

size_t path_op_bytes(const PathBuffer& p) {
  size_t bytes = 0;
  encode_ops(p, [&](uint8_t) { ++bytes; });
  return bytes;
}

bool path_fits(const PathBuffer& p) {
  return p.numbers.size() <= kPathNumbersMax && path_op_bytes(p) <= kPathOpBytesMax;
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

namespace {

// Hexadecimal digits gathered a chunk at a time and written in one piece:
// a path's numbers and operators are the bulk of a document's bytes.
struct HexChunk {
  Sink& out;
  char text[1024];
  size_t len = 0;

  explicit HexChunk(Sink& sink) : out(sink) {}

  void put(unsigned v, int digits) {
    static constexpr char hex[] = "0123456789ABCDEF";
    if (len + 4 > sizeof text) flush();
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) text[len++] = hex[(v >> shift) & 15];
  }
  void flush() {
    out_bytes(out, text, len);
    len = 0;
  }
};

}  // namespace

void glyph_write_procedure(Sink& out, PathBuffer& p, int16_t font, CharCode c) {
  out_char(out, '/');
  out_str(out, glyph_name(font, c));
  out_str(out, " {{<");
  HexChunk chunk(out);
  chunk.put(149, 2);  // homogeneous number array
  chunk.put(32, 2);   // 16-bit integers, high byte first
  chunk.put(static_cast<uint16_t>(p.numbers.size()), 4);
  for (int16_t v : p.numbers) chunk.put(static_cast<uint16_t>(v), 4);
  chunk.flush();
  out_str(out, ">\n<");
  encode_ops(p, [&chunk](uint8_t b) { chunk.put(b, 2); });
  chunk.flush();
  out_str(out, ">}} def\n");
  path_clear(p);
}
