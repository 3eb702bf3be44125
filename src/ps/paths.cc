#include "ps/paths.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/sink.h"

namespace {

void put_point(PathBuffer& p, int16_t x, int16_t y) {
  p.numbers.push_back(x);
  p.numbers.push_back(y);
}

// The box of every point after the first four numbers (the bounding box).
void find_reach(PathBuffer& p) {
  const std::vector<int16_t>& n = p.numbers;
  p.reach_any = n.size() > 4;
  if (!p.reach_any) return;
  int16_t x_min = n[4], x_max = n[4], y_min = n[5], y_max = n[5];
  for (size_t i = 6; i + 1 < n.size(); i += 2) {
    x_min = std::min(x_min, n[i]);
    x_max = std::max(x_max, n[i]);
    y_min = std::min(y_min, n[i + 1]);
    y_max = std::max(y_max, n[i + 1]);
  }
  p.reach_x_min = x_min;
  p.reach_x_max = x_max;
  p.reach_y_min = y_min;
  p.reach_y_max = y_max;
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
  find_reach(p);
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

// The two uppercase hexadecimal digits of each byte, as a 16-bit word
// stored in memory order: a byte's digits copied with one move.
struct HexPairs {
  std::array<uint16_t, 256> words{};
  HexPairs() {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (size_t b = 0; b < 256; ++b) {
      const char pair[2] = {hex[b >> 4], hex[b & 15]};
      std::memcpy(&words[b], pair, 2);
    }
  }
  uint16_t operator[](size_t b) const { return words[b]; }
};
const HexPairs kHexPairs;

char* put_hex_byte(char* to, uint8_t b) {
  const uint16_t pair = kHexPairs[b];
  std::memcpy(to, &pair, 2);
  return to + 2;
}

// The numbers in hexadecimal, four digits each, gathered a block at a time
// and written in one piece: a path's numbers and operators are the bulk
// of a document's bytes. (The digits are stored through a local pointer:
// a store through char may alias anything, and would make every count
// kept in memory be read again.)
void put_hex_numbers(Sink& out, const int16_t* v, size_t count) {
  constexpr size_t kBlock = 256;
  char text[4 * kBlock];
  while (count > 0) {
    const size_t n = std::min(count, kBlock);
    for (size_t i = 0; i < n; ++i) {
      const auto u = static_cast<uint16_t>(v[i]);
      uint16_t pair[2] = {kHexPairs[u >> 8], kHexPairs[u & 0xFF]};
      std::memcpy(text + 4 * i, pair, 4);
    }
    out_bytes(out, text, 4 * n);
    v += n;
    count -= n;
  }
}

}  // namespace

void glyph_write_procedure(Sink& out, PathBuffer& p, int16_t font, CharCode c) {
  out_char(out, '/');
  out_str(out, glyph_name(font, c));
  out_str(out, " {{<");
  char head[8];
  char* at = put_hex_byte(head, 149);  // homogeneous number array
  at = put_hex_byte(at, 32);           // 16-bit integers, high byte first
  const auto count = static_cast<uint16_t>(p.numbers.size());
  at = put_hex_byte(put_hex_byte(at, static_cast<uint8_t>(count >> 8)), static_cast<uint8_t>(count));
  out_bytes(out, head, sizeof head);
  put_hex_numbers(out, p.numbers.data(), p.numbers.size());
  out_str(out, ">\n<");
  std::string ops;
  ops.reserve(2 * p.ops.size());
  encode_ops(p, [&ops](uint8_t b) {
    char pair[2];
    put_hex_byte(pair, b);
    ops.append(pair, 2);
  });
  out_bytes(out, ops.data(), ops.size());
  out_str(out, ">}} def\n");
  path_clear(p);
}
