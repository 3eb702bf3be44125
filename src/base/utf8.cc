/*
 * Decodes one sequence from a string through utf8_read, and starts multibyte sequences for
 * Utf8Scan's bytewise check.
 */
#include "base/utf8.h"

size_t utf8_sequence(std::string_view text, uint32_t* code_point) {
  if (text.empty()) return 0;
  size_t at = 1;
  const int32_t cp = utf8_read(
      static_cast<unsigned char>(text[0]),
      [&]() { return at < text.size() ? static_cast<unsigned char>(text[at++]) : -1; }, [](int) {});
  // ASCII ends here too, since utf8_lead gives it no length; *code_point stays untouched.
  if (cp == kInvalidSequence) return 0;
  *code_point = static_cast<uint32_t>(cp);
  return at;
}

void Utf8Scan::start(uint8_t b) {
  const Utf8Lead lead = utf8_lead(b);
  if (lead.need == 0) {
    valid = false;
    return;
  }
  multibyte = true;
  need = lead.need;
  low = lead.low;
  high = lead.high;
}
