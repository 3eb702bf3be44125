/*
 * Turns messages into single escaped lines and writes them to the sink or standard error. Notices
 * pass through report_message, and messages through report_raw, which alone tracks whether the
 * line is open.
 */
#include "base/report.h"

#include <cstdio>

#include "base/utf8.h"

void report_raw(Reporter& r, std::string_view text) {
  if (text.empty() || r.quiet) return;
  if (r.sink != nullptr)
    r.sink->append(text);
  else
    std::fwrite(text.data(), 1, text.size(), stderr);
  // Skipped writes return earlier, so the flag still describes the last text written.
  r.line_open = text.back() != '\n';
}

std::string message_text(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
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
    // U+0085 fails the range test, so its bytes are escaped one at a time as \xC2\x85.
    if (const size_t len = utf8_sequence(text.substr(i), &cp); len > 0 && cp >= 0xA0) {
      shown.append(text.substr(i, len));
      i += len;
      continue;
    }
    switch (c) {
      case '\n':
        shown += "\\n";
        break;
      case '\t':
        shown += "\\t";
        break;
      case '\r':
        shown += "\\r";
        break;
      case '\0':
        shown += "\\0";
        break;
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

void report_message(Reporter& r, std::string_view text) {
  // The line ends are added outside message_text, which would turn them into a visible \n.
  std::string line = r.line_open ? "\n" : "";
  line += message_text(text);
  line += '\n';
  report_raw(r, line);
}

void report_notice(Reporter& r, std::string_view text) {
  if (!r.notices_off) report_message(r, text);
}
