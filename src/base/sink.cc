#include "base/sink.h"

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

void out_write_all(Sink& s, const char* data, size_t len) {
  if (s.capture != nullptr) {
    s.capture->append(data, len);
    return;
  }
  if (s.failed) return;
  while (len > 0) {
    ssize_t n = ::write(s.fd, data, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      s.failed = true;
      s.failure = "Write error on " + s.name + ": " + std::strerror(errno);
      return;
    }
    data += n;
    len -= static_cast<size_t>(n);
  }
}

inline void out_reserve(Sink& s, size_t len) {
  if (s.used + len > kSinkCapacity) out_flush(s);
}

}  // namespace

void out_flush(Sink& s) {
  if (s.used == 0) return;
  const size_t len = s.used;
  s.used = 0;
  out_write_all(s, s.buffer.data(), len);
}

void out_discard(Sink& s) {
  s.used = 0;
  s.failed = false;
  s.failure.clear();
}

// The buffer is full, or the piece is larger than it: flushed, then the
// piece buffered or, when it is as large as the buffer, written at once.
void out_bytes_slow(Sink& s, const char* data, size_t len) {
  if (len >= kSinkCapacity) {
    out_flush(s);
    out_write_all(s, data, len);
    return;
  }
  out_reserve(s, len);
  std::memcpy(s.buffer.data() + s.used, data, len);
  s.used += len;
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

void out_f2_slow(Sink& s, double v) {
  const float f = static_cast<float>(v);
  if (static_cast<double>(f) == v && f < 1e7f && f > -1e7f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    F2Entry& e = s.f2_cache[f2_slot(bits)];
    if (e.len == 0 || e.bits != bits) {
      e.bits = bits;
      e.len = static_cast<uint8_t>(format_fixed(e.text, v, 2));
    }
    out_bytes(s, e.text, e.len);
    return;
  }
  char buf[kFixedBufferSize];
  out_bytes(s, buf, format_fixed(buf, v, 2));
}

void out_f3(Sink& s, double v) {
  char buf[kFixedBufferSize];
  out_bytes(s, buf, format_fixed(buf, v, 3));
}

size_t format_g6(char* buf, double v) {
  const int n = std::snprintf(buf, 32, "%.6g", v);
  return n > 0 ? std::min<size_t>(static_cast<size_t>(n), 31) : 0;
}

void out_g6(Sink& s, double v) {
  char buf[32];
  out_bytes(s, buf, format_g6(buf, v));
}

void out_int(Sink& s, long v) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out_bytes(s, buf, static_cast<size_t>(res.ptr - buf));
}

namespace {

bool size_is_whole(double v) {
  return v == std::trunc(v) && std::fabs(v) < 1e9;
}

}  // namespace

void out_size(Sink& s, double v) {
  if (size_is_whole(v)) {
    out_int(s, static_cast<long>(v));
  } else {
    out_f2(s, v);
  }
}

std::string size_text(double v) {
  if (size_is_whole(v)) return std::to_string(static_cast<long>(v));
  char buf[kFixedBufferSize];
  return std::string(buf, format_fixed(buf, v, 2));
}

void out_hex2(Sink& s, unsigned v) {
  static constexpr char digits[] = "0123456789ABCDEF";
  if (v > 0xFF) {
    char buf[16];
    auto res = std::to_chars(buf, buf + sizeof buf, v, 16);
    for (char* p = buf; p < res.ptr; ++p)
      if (*p >= 'a') *p = static_cast<char>(*p - 'a' + 'A');
    out_bytes(s, buf, static_cast<size_t>(res.ptr - buf));
    return;
  }
  out_reserve(s, 2);
  s.buffer[s.used++] = digits[v >> 4];
  s.buffer[s.used++] = digits[v & 15];
}

void out_hex4(Sink& s, uint16_t v) {
  static constexpr char digits[] = "0123456789ABCDEF";
  out_reserve(s, 4);
  s.buffer[s.used++] = digits[(v >> 12) & 15];
  s.buffer[s.used++] = digits[(v >> 8) & 15];
  s.buffer[s.used++] = digits[(v >> 4) & 15];
  s.buffer[s.used++] = digits[v & 15];
}

void out_comment_text(Sink& s, std::string_view text, size_t limit) {
  size_t plain = 0, written = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool printable = c >= 0x20 && c < 0x7F;
    const size_t width = printable ? 1 : 4;
    if (written + width > limit) {
      text = text.substr(0, i);  // cut before the byte, never inside its escape
      break;
    }
    written += width;
    if (printable) continue;
    out_bytes(s, text.data() + plain, i - plain);
    const char escape[4] = {'\\', static_cast<char>('0' + (c >> 6)),
                            static_cast<char>('0' + (c >> 3 & 7)),
                            static_cast<char>('0' + (c & 7))};
    out_bytes(s, escape, sizeof escape);
    plain = i + 1;
  }
  out_bytes(s, text.data() + plain, text.size() - plain);
}
