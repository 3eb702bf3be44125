/*
 * Turns numbers, strings and names into PDF syntax, appended to the caller's string. Real numbers
 * go through one shared routine, so the value reported is that of the digits written; it works on
 * a scaled integer and leaves large values and near ties to format_fixed. Text is tested for
 * ASCII, then decoded as UTF-8, before its form is chosen.
 */
#include "pdf/numbers.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/sink.h"
#include "base/utf8.h"

namespace {

// The characters of v as pdf_number writes them, into buf (at least
// kFixedBufferSize bytes); their count, and the value they read as.
size_t number_chars(char* buf, double v, int decimals, double* value) {
  static const double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  if (decimals < 0) decimals = 0;
  if (decimals > 9) decimals = 9;
  const double y = std::fabs(v) * kScale[decimals];
  // Below this limit the scaled value fits a uint64_t and a double still resolves its fraction.
  // NaN and infinity fail the test and take the slower path.
  if (y < 1e15) {
    // Rounded to the nearest, ties to even, as printf rounds the exact
    // binary value; a value within a hair of a tie goes the exact way.
    uint64_t n = static_cast<uint64_t>(y);
    const double frac = y - static_cast<double>(n);
    if (frac < 0.5 - 1e-6 || frac > 0.5 + 1e-6) {
      if (frac > 0.5) ++n;
      // Leaving before the sign is written makes -0.001 at two decimals "0", not "-0".
      if (n == 0) {
        buf[0] = '0';
        *value = 0;
        return 1;
      }
      char digits[24];
      int len = 0;
      uint64_t m = n;
      // Digits come lowest first, padded to decimals + 1 of them so that a zero stands before the
      // point: 0.05 at two decimals has n = 5, digits 5, 0, 0, and is written "0.05".
      do {
        digits[len++] = static_cast<char>('0' + m % 10);
        m /= 10;
      } while (m != 0 || len <= decimals);
      // The decimals' trailing zeros left out.
      int skip = 0;
      while (skip < decimals && digits[skip] == '0') ++skip;
      size_t at = 0;
      if (v < 0) buf[at++] = '-';
      for (int i = len - 1; i >= skip; --i) {
        buf[at++] = digits[i];
        if (i == decimals && i > skip) buf[at++] = '.';
      }
      // Both operands are exact as doubles, so this one division gives the double nearest to the
      // written decimal, as parsing the text would.
      const double magnitude = static_cast<double>(n) / kScale[decimals];
      *value = v < 0 ? -magnitude : magnitude;
      return at;
    }
  }
  size_t len = format_fixed(buf, v, decimals);
  size_t point = len;
  for (size_t i = 0; i < len; ++i)
    if (buf[i] == '.') point = i;
  if (point < len) {
    while (len > point + 1 && buf[len - 1] == '0') --len;
    if (len == point + 1) len = point;
  }
  if (len == 2 && buf[0] == '-' && buf[1] == '0') {
    buf[0] = '0';
    len = 1;
  }
  buf[len] = '\0';
  *value = std::strtod(buf, nullptr);
  return len;
}

}  // namespace

double pdf_number(std::string& to, double v, int decimals) {
  char buf[kFixedBufferSize + 1];
  double value = 0;
  to.append(buf, number_chars(buf, v, decimals, &value));
  return value;
}

double pdf_rounded(double v, int decimals) {
  char buf[kFixedBufferSize + 1];
  double value = 0;
  number_chars(buf, v, decimals, &value);
  return value;
}

void pdf_int(std::string& to, int64_t v) {
  char digits[24];
  int len = 0;
  const bool negative = v < 0;
  // Negated as unsigned, because the magnitude of INT64_MIN does not fit an int64_t.
  uint64_t u = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  do {
    digits[len++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (negative) to += '-';
  while (len > 0) to += digits[--len];
}

void pdf_literal(std::string& to, std::string_view bytes) {
  to += '(';
  for (char c : bytes) {
    if (c == '(' || c == ')' || c == '\\') {
      to += '\\';
      to += c;
    } else if (c == '\r') {
      to += "\\r";
    } else {
      to += c;
    }
  }
  to += ')';
}

void pdf_utf16_hex(std::string& to, uint32_t cp) {
  static const char kHex[] = "0123456789ABCDEF";
  auto unit = [&to](uint32_t u) {
    for (int shift = 12; shift >= 0; shift -= 4) to += kHex[(u >> shift) & 0xF];
  };
  // U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give D83D, its low ten bits 0x200 give
  // DE00.
  if (cp >= 0x10000 && cp <= 0x10FFFF) {
    cp -= 0x10000;
    unit(0xD800 + (cp >> 10));
    unit(0xDC00 + (cp & 0x3FF));
  } else {
    // A value past 0x10FFFF has no UTF-16 form and becomes the replacement character.
    unit(cp > 0xFFFF ? 0xFFFD : cp);
  }
}

void pdf_text_string(std::string& to, std::string_view text) {
  bool ascii = true;
  for (unsigned char c : text) ascii &= c >= 0x20 && c < 0x7F;
  if (ascii) {
    pdf_literal(to, text);
    return;
  }
  // Collected before anything is appended, so that a bad sequence late in the text can still
  // switch the whole string to the literal form.
  std::vector<uint32_t> code_points;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = static_cast<unsigned char>(text[i]);
    const size_t len = cp < 0x80 ? 1 : utf8_sequence(text.substr(i), &cp);
    if (len == 0) {
      pdf_literal(to, text);  // no UTF-8: the bytes as they are
      return;
    }
    code_points.push_back(cp);
    i += len;
  }
  to += "<FEFF";
  for (uint32_t cp : code_points) pdf_utf16_hex(to, cp);
  to += '>';
}

void pdf_name(std::string& to, std::string_view name) {
  static const char kHex[] = "0123456789ABCDEF";
  to += '/';
  for (unsigned char c : name) {
    const bool plain =
        c > 0x20 && c < 0x7F &&
        std::string_view("#()<>[]{}/%").find(static_cast<char>(c)) == std::string_view::npos;
    if (plain) {
      to += static_cast<char>(c);
    } else {
      // Escaping goes byte by byte, so a two-byte UTF-8 character such as C3 A9 becomes #C3#A9.
      to += '#';
      to += kHex[c >> 4];
      to += kHex[c & 0xF];
    }
  }
}
