// How the bytes of a text become characters: the choice of the encoding of
// each text file, UTF-8 sequences, Big5 trail bytes, Big5-HKSCS pairs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "driver/settings.h"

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

// The result of reading one UTF-8 character: its code point, or
// kInvalidSequence for a maximal run of bytes that begins no valid
// sequence (each such run is one replacement character).
constexpr int32_t kInvalidSequence = -1;

// Reads the rest of the UTF-8 character whose first byte, 0x80 or above,
// is `first`, from the text stream. A byte that breaks a sequence is
// pushed back, to begin the next character.
int32_t read_utf8_char(int first);

// Whether a byte may follow a Big5 lead byte: 40..7E or A1..FE.
inline bool is_big5_trail(int b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE);
}

// The code points of a Big5-HKSCS pair (a few pairs give a letter and a
// combining mark): how many (0 when HKSCS has none), in cps[0..1]. Made
// from the C library's converter the first time it is asked for.
int hkscs_code_points(uint8_t lead, uint8_t trail, uint32_t cps[2]);
