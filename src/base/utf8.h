// The one UTF-8 decoder: every reader of text (the input loop, the texts
// of control codes, header templates, file names, messages) takes its
// sequences from here, so that all of them agree on what is valid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The continuation bytes a lead byte needs and the range of the first of
// them (the later ones are 80..BF); need 0 for a byte that leads no
// sequence. The ranges leave out overlong forms, surrogates and code
// points past U+10FFFF.
struct Utf8Lead {
  uint8_t need, low, high;
};

constexpr Utf8Lead utf8_lead(unsigned b) {
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
  if (b == 0xE0) return {2, 0xA0, 0xBF};
  if (b == 0xED) return {2, 0x80, 0x9F};  // no surrogates
  if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
  if (b == 0xF0) return {3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
  if (b == 0xF4) return {3, 0x80, 0x8F};  // nothing past U+10FFFF
  return {0, 0, 0};
}

// The result of reading one UTF-8 character: its code point, or
// kInvalidSequence for a maximal run of bytes that begins no valid
// sequence (each such run is one replacement character).
constexpr int32_t kInvalidSequence = -1;

// Reads the rest of the UTF-8 character whose first byte, 0x80 or above,
// is `first`: next() gives the following bytes (a negative value at the
// end), and a byte that breaks the sequence is handed back to back(), to
// begin the next character.
template <typename Next, typename Back>
int32_t utf8_read(unsigned first, Next next, Back back) {
  const Utf8Lead lead = utf8_lead(first);
  if (lead.need == 0) return kInvalidSequence;
  int32_t cp = static_cast<int32_t>(first & (0x7Fu >> (lead.need + 1)));
  unsigned low = lead.low, high = lead.high;
  for (uint8_t i = 0; i < lead.need; ++i) {
    const int b = next();
    if (b < 0 || static_cast<unsigned>(b) < low || static_cast<unsigned>(b) > high) {
      back(b);
      return kInvalidSequence;
    }
    cp = cp << 6 | (b & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return cp;
}

// The valid UTF-8 sequence of two to four bytes at the start of text: its
// length, with its code point in *code_point; 0 when there is none.
size_t utf8_sequence(std::string_view text, uint32_t* code_point);

// A UTF-8 check fed one byte at a time: whether every byte so far makes
// valid UTF-8, and whether any sequence of more than one byte was met.
struct Utf8Scan {
  uint8_t need = 0;                 // continuation bytes still to come
  uint8_t low = 0x80, high = 0xBF;  // the range of the next one
  bool valid = true;
  bool multibyte = false;

  void feed(uint8_t b) {
    if (!valid) return;
    if (need > 0) {
      if (b < low || b > high) {
        valid = false;
        return;
      }
      low = 0x80;
      high = 0xBF;
      --need;
      return;
    }
    if (b < 0x80) return;
    start(b);
  }
  // A complete text: no sequence left open.
  bool valid_text() const { return valid && need == 0; }

 private:
  void start(uint8_t b);
};
