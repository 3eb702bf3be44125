// How the bytes of a text become characters: the choice of the encoding of
// each text file, UTF-8 characters read from the stream, Big5 trail bytes.
// The UTF-8 sequences are base/utf8.h's, the Big5-HKSCS pairs are
// base/big5_unicode.h's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/options.h"
#include "base/text_stream.h"
#include "base/utf8.h"

// The encoding a text is read in, and whether it was a guess from its
// first bytes (and not a switch or a byte-order mark).
struct EncodingChoice {
  TextEncoding encoding = TextEncoding::big5;
  bool guessed = false;
  size_t bom = 0;  // bytes of a UTF-8 byte-order mark at the start, skipped
};

// The choice for a text whose first bytes are `head` (`whole`: the text
// ends there) when the switches asked for `asked`: the switch when there
// is one; else UTF-8 when the text starts with a UTF-8 byte-order mark, or
// when the head is valid UTF-8 (a sequence cut by the head's end aside)
// with at least one sequence of more than one byte; else Big5.
EncodingChoice choose_encoding(std::string_view head, bool whole, TextEncoding asked);

// Reads the rest of the UTF-8 character whose first byte, 0x80 or above,
// is `first`, from the text stream: its code point, or kInvalidSequence.
// A byte that breaks a sequence is pushed back, to begin the next
// character.
inline int32_t read_utf8_char(TextStream& in, int first) {
  return utf8_read(
      static_cast<unsigned>(first), [&in]() { return text_getc(in); },
      [&in](int b) { text_ungetc(in, b); });
}

// Whether a byte may follow a Big5 lead byte: 40..7E or A1..FE.
inline bool is_big5_trail(int b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE);
}
