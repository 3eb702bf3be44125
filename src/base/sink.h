// The document's byte sink: everything KIVO writes to standard output (or
// to the file -o names) goes through one large buffer here, with number
// formatters that give exactly the bytes of the C library's "%.2f",
// "%.3f", "%d", "%02X" and "%04hX".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

constexpr size_t kSinkCapacity = 1 << 17;

// Pen positions repeat from line to line and page to page: the digits of
// recently written floats are kept in a small table keyed by their bits.
struct F2Entry {
  uint32_t bits = 0;
  uint8_t len = 0;  // 0: empty
  char text[19];
};

// The table's slot of a float's bits: a multiplicative hash, whose top
// bits mix the exponent with the digits (numbers a power of two apart
// would otherwise share one slot).
inline size_t f2_slot(uint32_t bits) {
  return (bits * 2654435769u) >> 22;
}

struct Sink {
  // The bytes not yet written.
  std::array<char, kSinkCapacity> buffer;
  size_t used = 0;
  int fd = 1;
  // What the descriptor is, as a write error names it.
  std::string name = "standard output";
  // Where flushed bytes go instead of the descriptor, when set (tests and
  // the fuzz targets).
  std::string* capture = nullptr;
  // A write that failed: everything after it is dropped; the driver ends
  // the run with the failure.
  bool failed = false;
  std::string failure;
  std::array<F2Entry, 1024> f2_cache{};
};

// Appends raw bytes to the document. The buffer's fast path is inline:
// most pieces are short literals, whose copy then compiles to a few moves.
void out_bytes_slow(Sink& s, const char* data, size_t len);

inline void out_bytes(Sink& s, const char* data, size_t len) {
  const size_t used = s.used;
  if (len <= kSinkCapacity - used) {
    std::memcpy(s.buffer.data() + used, data, len);
    s.used = used + len;
    return;
  }
  out_bytes_slow(s, data, len);
}

inline void out_str(Sink& s, std::string_view text) {
  out_bytes(s, text.data(), text.size());
}

inline void out_char(Sink& s, char c) {
  if (s.used == kSinkCapacity) out_bytes_slow(s, &c, 1);
  else s.buffer[s.used++] = c;
}

// Text inside a DSC comment (a title, an argument, a file name):
// printable ASCII as it is, every other byte as a backslash and three
// octal digits, so that no line end ends the comment early and lets the
// rest run as PostScript. At most `limit` bytes are written, the text cut
// before a byte that would pass it, so that an escape stays whole.
void out_comment_text(Sink& s, std::string_view text, size_t limit = SIZE_MAX);

// Numbers, byte for byte as printf would write them.
// "%.2f". The digits of a float met lately come from the sink's table,
// inline; the rest is out_f2_slow's.
void out_f2_slow(Sink& s, double v);
inline void out_f2(Sink& s, double v) {
  const float f = static_cast<float>(v);
  if (static_cast<double>(f) == v && f < 1e7f && f > -1e7f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    const F2Entry& e = s.f2_cache[f2_slot(bits)];
    const size_t used = s.used;
    if (e.len != 0 && e.bits == bits && used + sizeof e.text <= kSinkCapacity) {
      // The entry's text is copied whole, a fixed 19 bytes that compile to
      // a few moves; the bytes past its length are written over next.
      std::memcpy(s.buffer.data() + used, e.text, sizeof e.text);
      s.used = used + e.len;
      return;
    }
  }
  out_f2_slow(s, v);
}
void out_f3(Sink& s, double v);      // "%.3f"
void out_g6(Sink& s, double v);      // "%.6g"
void out_int(Sink& s, long v);       // "%d"
// A size in points: "%d" where it is whole (every size but those -tc
// scales), else "%.2f".
void out_size(Sink& s, double v);
std::string size_text(double v);
void out_hex2(Sink& s, unsigned v);  // "%02X"
void out_hex4(Sink& s, uint16_t v);  // "%04hX"

// The buffer format_fixed needs: the fixed form of the largest double
// runs to 309 digits before the point.
constexpr size_t kFixedBufferSize = 400;

// Formats v with `decimals` decimals (0..3 on the fast path) into a
// caller's buffer of at least kFixedBufferSize bytes; returns the number
// of bytes written. Shared by the writers and the tests.
size_t format_fixed(char* buf, double v, int decimals);

// "%.6g" into a caller's buffer of at least 32 bytes; returns the length.
size_t format_g6(char* buf, double v);

// Writes the buffer out. A write that fails is remembered (failed) and
// everything after it is dropped.
void out_flush(Sink& s);

// Drops whatever is buffered and not yet flushed, and forgets a failure.
void out_discard(Sink& s);
