// The one decoder: how the bytes of a text become characters, for every
// reader of text (the input loop, the texts of control codes, header and
// footer templates, file names in headers), in UTF-8, Big5 or Big5-HKSCS.
//
// Bytes below 0x80 (and 0x80 itself in Big5) are ASCII, the reader's to
// take as it likes (line ends, control characters, English text); a byte
// that starts_character begins a character, which decode_after reads.
#pragma once

#include <array>
#include <cstdint>

#include "base/big5_unicode.h"
#include "base/character.h"
#include "base/options.h"
#include "base/utf8.h"

// The replacement character, for a UTF-8 sequence that is broken.
constexpr uint32_t kReplacementChar = 0xFFFD;

inline bool starts_character(TextEncoding encoding, unsigned b) {
  return encoding == TextEncoding::utf8 ? b >= 0x80 : b > 0x80;
}

// Whether a byte may follow a Big5 lead byte: 40..7E or A1..FE.
inline bool is_big5_trail(int b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE);
}

// What the bytes of one character made: none (a Big5 lead byte at the
// very end, dropped), one, or two (an HKSCS pair of a letter and a
// combining mark). `bad` when the bytes are not of the encoding: a broken
// UTF-8 sequence (one replacement character, `replacement` set), a lead
// byte at the end, a Big5 pair whose second byte is no trail byte (placed
// as the pair it is). `trail` is the second byte of a Big5 pair as read
// (negative for none).
struct Decoded {
  uint8_t count = 0;
  std::array<Character, 2> chars{};
  bool bad = false;
  bool replacement = false;
  int trail = -1;
};

// Reads the rest of the character whose first byte is `first` (one that
// starts_character): next() gives the bytes that follow (negative at the
// end), and back() takes one that breaks a UTF-8 sequence, to begin the
// next character.
template <typename Next, typename Back>
Decoded decode_after(TextEncoding encoding, unsigned first, Next next, Back back) {
  Decoded d;
  if (encoding == TextEncoding::utf8) {
    const int32_t cp = utf8_read(first, next, back);
    d.count = 1;
    if (cp == kInvalidSequence) {
      d.bad = d.replacement = true;
      d.chars[0] = Character{kReplacementChar, 0};
    } else {
      d.chars[0] = unicode_character(static_cast<uint32_t>(cp));
    }
    return d;
  }
  d.trail = next();
  if (d.trail < 0) {
    d.bad = true;
    return d;
  }
  d.bad = !is_big5_trail(d.trail);
  const uint8_t lead = static_cast<uint8_t>(first), trail = static_cast<uint8_t>(d.trail);
  if (encoding == TextEncoding::hkscs) {
    uint32_t cps[2];
    const int n = hkscs_code_points(lead, trail, cps);
    if (n > 0) {
      d.count = static_cast<uint8_t>(n);
      for (int i = 0; i < n; ++i) d.chars[static_cast<size_t>(i)] = unicode_character(cps[i]);
      return d;
    }
  }
  d.count = 1;
  d.chars[0] = big5_character(lead, trail);
  return d;
}
