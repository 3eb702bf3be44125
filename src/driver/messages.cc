/*
 * Text bound for standard error goes through print_raw, which does the writing, obeys the quiet
 * flag and notes whether the line was left open. print_message escapes its text first, so the
 * newline it adds is the only one it sends. Both flags are shared by all callers until
 * messages_reset clears them.
 */
#include "driver/messages.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {
bool error_line_open = false;
bool quiet = false;  // messages_set_quiet
}  // namespace

void messages_reset() {
  error_line_open = false;
  quiet = false;
}

void messages_set_quiet(bool q) { quiet = q; }

bool message_line_open() { return error_line_open; }

void print_raw(std::string_view text) {
  // Empty text has no last byte to look at, and text dropped while quiet must leave
  // error_line_open unchanged.
  if (text.empty() || quiet) return;
  std::fwrite(text.data(), 1, text.size(), stderr);
  error_line_open = text.back() != '\n';
}

size_t utf8_sequence(std::string_view text, uint32_t* code_point) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  // The first byte is read unchecked, so text must not be empty.
  const unsigned char lead = byte(0);
  size_t len = 0;
  uint32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
    cp = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    cp = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    cp = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (byte(i) & 0x3Fu);
  }
  // Smallest code point each length may hold, indexed by len: E0 80 80 decodes to 0, below 0x800,
  // and is refused as overlong.
  const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  *code_point = cp;
  return len;
}

std::string message_text(std::string_view text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
      ++i;
      continue;
    }
    // Valid UTF-8 is shown as it is, but for the C1 controls.
    uint32_t cp = 0;
    // C2 9B decodes to 0x9B, below 0xA0, so its two bytes are escaped one by one as \xC2\x9B.
    if (const size_t len = utf8_sequence(text.substr(i), &cp); len > 0 && cp >= 0xA0) {
      shown.append(text.substr(i, len));
      i += len;
      continue;
    }
    switch (c) {
      case '\n': shown += "\\n"; break;
      case '\t': shown += "\\t"; break;
      case '\r': shown += "\\r"; break;
      case '\0': shown += "\\0"; break;
      default:
        shown += "\\x";
        shown += hex[c >> 4];
        shown += hex[c & 15];
        break;
    }
    ++i;
  }
  return shown;
}

void print_message(std::string_view text) {
  std::string line = message_text(text);
  line += '\n';
  print_raw(line);
}
