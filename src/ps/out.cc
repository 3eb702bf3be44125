#include "ps/out.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr size_t kOutCapacity = 1 << 17;

// The bytes not yet written. The buffer and its fill stand apart from the
// rest of the stream's state: a store into the buffer cannot then be taken
// to change the fill, which every writer reads.
char out_buffer[kOutCapacity];
size_t out_used = 0;

// Where the bytes go (standard output, or a test's sink), and why writing
// failed.
struct OutStream {
  std::string* sink = nullptr;
  std::string failure;
};
OutStream out;

}  // namespace

bool out_detail::failed = false;
bool out_detail::muted = false;

namespace {

void out_write_all(const char* data, size_t len) {
  if (out.sink != nullptr) {
    out.sink->append(data, len);
    return;
  }
  if (out_detail::failed) return;
  while (len > 0) {
    ssize_t n = ::write(1, data, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      out_detail::failed = true;
      out.failure = std::string("Write error on standard output: ") + std::strerror(errno);
      return;
    }
    data += n;
    len -= static_cast<size_t>(n);
  }
}

inline void out_reserve(size_t len) {
  if (out_used + len > kOutCapacity) out_flush();
}

}  // namespace

void out_flush() {
  if (out_used == 0) return;
  size_t len = out_used;
  out_used = 0;
  out_write_all(out_buffer, len);
}

void out_set_sink(std::string* sink) {
  out_flush();
  out.sink = sink;
}

void out_set_muted(bool muted) {
  out_flush();
  out_detail::muted = muted;
}

void out_discard() {
  out_used = 0;
  out_detail::muted = false;
  out_detail::failed = false;
  out.failure.clear();
}

const std::string& out_failure() { return out.failure; }

void out_bytes(const char* data, size_t len) {
  if (out_detail::muted) return;
  if (len >= kOutCapacity) {
    out_flush();
    out_write_all(data, len);
    return;
  }
  out_reserve(len);
  std::memcpy(out_buffer + out_used, data, len);
  out_used += len;
}

void out_str(std::string_view text) {
  if (out_detail::muted) return;
  const size_t len = text.size();
  if (len <= 32 && out_used + len <= kOutCapacity) {
    // Short pieces, the most common by far, without a call to memcpy.
    char* to = out_buffer + out_used;
    for (size_t i = 0; i < len; ++i) to[i] = text[i];
    out_used += len;
    return;
  }
  out_bytes(text.data(), len);
}

void out_char(char c) {
  if (out_detail::muted) return;
  out_reserve(1);
  out_buffer[out_used++] = c;
}

size_t format_fixed(char* buf, double v, int decimals) {
  // Fast path for the numbers a document is made of: scale to an integer
  // and round to nearest, ties to even, as printf rounds the exact binary
  // value. The product is exact for every float (24 bits and at most 10
  // more for the scale); for other values it is off by an ulp at most, so
  // only a value within a hair of a tie goes the slow way.
  static const double kScale[] = {1, 10, 100, 1000};
  const double magnitude = v < 0 ? -v : v;
  if (decimals >= 0 && decimals <= 3 && magnitude < 1e9) {
    const double y = magnitude * kScale[decimals];
    uint64_t n = static_cast<uint64_t>(y);
    const double frac = y - static_cast<double>(n);
    const bool exact = static_cast<double>(static_cast<float>(v)) == v;
    if (exact || frac < 0.5 - 1e-6 || frac > 0.5 + 1e-6) {
      if (frac > 0.5 || (frac == 0.5 && (n & 1) != 0)) ++n;
      char digits[24];
      int len = 0;
      do {
        digits[len++] = static_cast<char>('0' + n % 10);
        n /= 10;
      } while (n != 0 || len <= decimals);
      size_t at = 0;
      if (std::signbit(v)) buf[at++] = '-';
      for (int i = len - 1; i >= 0; --i) {
        buf[at++] = digits[i];
        if (i == decimals && decimals > 0) buf[at++] = '.';
      }
      return at;
    }
  }
  // std::to_chars with a precision rounds the exact binary value correctly,
  // ties to even, as glibc's printf does; the sign of -0.00 is kept too.
  auto res = std::to_chars(buf, buf + kFixedBufferSize, v, std::chars_format::fixed, decimals);
  return static_cast<size_t>(res.ptr - buf);
}

namespace {

// Pen positions repeat from line to line and page to page: the digits of
// recently written floats are kept in a small table keyed by their bits.
struct F2Entry {
  uint32_t bits = 0;
  uint8_t len = 0;  // 0: empty
  char text[19];
};
std::array<F2Entry, 1024> f2_cache;

}  // namespace

void out_f2(double v) {
  if (out_detail::muted) return;
  const float f = static_cast<float>(v);
  if (static_cast<double>(f) == v && f < 1e7f && f > -1e7f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    F2Entry& e = f2_cache[(bits ^ (bits >> 13)) & 1023];
    if (e.len == 0 || e.bits != bits) {
      e.bits = bits;
      e.len = static_cast<uint8_t>(format_fixed(e.text, v, 2));
    }
    if (out_used + e.len <= kOutCapacity) {
      for (size_t i = 0; i < e.len; ++i) out_buffer[out_used + i] = e.text[i];
      out_used += e.len;
    } else {
      out_bytes(e.text, e.len);
    }
    return;
  }
  char buf[kFixedBufferSize];
  out_bytes(buf, format_fixed(buf, v, 2));
}

void out_f3(double v) {
  if (out_detail::muted) return;
  char buf[kFixedBufferSize];
  out_bytes(buf, format_fixed(buf, v, 3));
}

size_t format_g6(char* buf, double v) {
  const int n = std::snprintf(buf, 32, "%.6g", v);
  return n > 0 ? std::min<size_t>(static_cast<size_t>(n), 31) : 0;
}

void out_g6(double v) {
  if (out_detail::muted) return;
  char buf[32];
  out_bytes(buf, format_g6(buf, v));
}

void out_int(long v) {
  if (out_detail::muted) return;
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out_bytes(buf, static_cast<size_t>(res.ptr - buf));
}

void out_hex2(unsigned v) {
  if (out_detail::muted) return;
  static const char digits[] = "0123456789ABCDEF";
  if (v > 0xFF) {
    char buf[16];
    auto res = std::to_chars(buf, buf + sizeof buf, v, 16);
    for (char* p = buf; p < res.ptr; ++p)
      if (*p >= 'a') *p = static_cast<char>(*p - 'a' + 'A');
    out_bytes(buf, static_cast<size_t>(res.ptr - buf));
    return;
  }
  out_reserve(2);
  out_buffer[out_used++] = digits[v >> 4];
  out_buffer[out_used++] = digits[v & 15];
}

void out_hex4(uint16_t v) {
  if (out_detail::muted) return;
  static const char digits[] = "0123456789ABCDEF";
  out_reserve(4);
  out_buffer[out_used++] = digits[(v >> 12) & 15];
  out_buffer[out_used++] = digits[(v >> 8) & 15];
  out_buffer[out_used++] = digits[(v >> 4) & 15];
  out_buffer[out_used++] = digits[v & 15];
}

void out_comment_text(std::string_view text) {
  size_t plain = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) continue;
    out_bytes(text.data() + plain, i - plain);
    const char escape[4] = {'\\', static_cast<char>('0' + (c >> 6)),
                            static_cast<char>('0' + (c >> 3 & 7)), static_cast<char>('0' + (c & 7))};
    out_bytes(escape, sizeof escape);
    plain = i + 1;
  }
  out_bytes(text.data() + plain, text.size() - plain);
}
