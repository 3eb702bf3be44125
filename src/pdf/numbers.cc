#include "pdf/numbers.h"

#include <vector>

#include "base/sink.h"
#include "base/utf8.h"

void pdf_number(std::string& to, double v, int decimals) {
  char buf[kFixedBufferSize];
  size_t len = format_fixed(buf, v, decimals);
  size_t point = len;
  for (size_t i = 0; i < len; ++i)
    if (buf[i] == '.') point = i;
  if (point < len) {
    while (len > point + 1 && buf[len - 1] == '0') --len;
    if (len == point + 1) len = point;
  }
  if (len == 2 && buf[0] == '-' && buf[1] == '0') {
    to += '0';
    return;
  }
  to.append(buf, len);
}

void pdf_int(std::string& to, int64_t v) {
  char digits[24];
  int len = 0;
  const bool negative = v < 0;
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
  if (cp >= 0x10000 && cp <= 0x10FFFF) {
    cp -= 0x10000;
    unit(0xD800 + (cp >> 10));
    unit(0xDC00 + (cp & 0x3FF));
  } else {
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
    const bool plain = c > 0x20 && c < 0x7F && std::string_view("#()<>[]{}/%").find(static_cast<char>(c)) == std::string_view::npos;
    if (plain) {
      to += static_cast<char>(c);
    } else {
      to += '#';
      to += kHex[c >> 4];
      to += kHex[c & 0xF];
    }
  }
}
