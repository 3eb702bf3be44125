// Internal control codes: sequences such as @fs10+@ inside the text that
// change settings, move the pen, draw boxes, centre a line, pass PostScript
// through and include pictures. This file is the reader of the sequences
// and the code table; the numbers in them are read by numbers.h.
//
// A code that the run cannot survive (an illegal code, say) makes these
// return false with the message the run ends with in *stop; the document
// written so far stays as it is.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/decoder.h"
#include "base/text_stream.h"
#include "codes/numbers.h"
#include "typeset/typesetter.h"

// Box ids 0..9.
constexpr int16_t kBoxCount = 10;

// Where each open box was opened (the pen then).
struct OpenBoxes {
  std::array<int16_t, kBoxCount> open{};
  std::array<float, kBoxCount> x{};
  std::array<float, kBoxCount> y{};
};

// The codes' record for a pass: the typesetter they act on, the text they
// read their parameters from and its encoding, and the boxes open.
struct Codes {
  Typesetter& t;
  CodeReader reader;
  TextEncoding encoding = TextEncoding::big5;
  OpenBoxes boxes;
  // The bytes of characters of more than one byte that the codes' texts
  // read past their first: the text's reader counts characters.
  uint64_t multibyte_tail = 0;

  Codes(Typesetter& t, TextStream& in) : t(t), reader{in} {}
};

// A piece of the text of @ie, @ip or @if: the bytes it was read from, and
// the characters the decoder made of them (none for an ASCII byte).
struct CodeTextPiece {
  std::array<char, 4> bytes{};
  uint8_t len = 0;
  Decoded decoded;
};

// Reads the text of @ie, @ip or @if up to the control character or the
// end of the text, a piece at a time: a character of the text's encoding is
// read whole, through the one decoder, so that a control character that
// is a byte inside it (the second byte of many Big5 characters is @)
// does not end the text. The control character is left for the code loop.
template <typename Put>
void read_code_text(Codes& k, Put put) {
  TextStream& in = k.reader.in;
  for (;;) {
    const int c = text_getc(in);
    if (c == kTextEnd || c == k.t.options.control_char) break;
    CodeTextPiece piece;
    piece.bytes[piece.len++] = static_cast<char>(c);
    if (starts_character(k.encoding, static_cast<unsigned>(c))) {
      piece.decoded = decode_after(
          k.encoding, static_cast<unsigned>(c),
          [&]() {
            const int b = text_getc(in);
            if (b >= 0) ++k.multibyte_tail;
            if (b >= 0 && piece.len < piece.bytes.size()) piece.bytes[piece.len++] = static_cast<char>(b);
            return b;
          },
          [&](int b) {
            text_ungetc(in, b);
            if (b >= 0) {
              --piece.len;
              --k.multibyte_tail;
            }
          });
    }
    put(piece);
  }
  text_ungetc(in, k.t.options.control_char);
}

// Reads one code sequence. The input loop calls it after the opening
// control character, with the byte after it pushed back; it returns once
// the closing control character has been read.
bool interpret_codes(Codes& c, std::string* stop);

// "Illegal control code: <abc>" into *stop; false, for the caller to
// return.
bool illegal_code(int a, int b, int c, std::string* stop);

// Whether a stop is an illegal code's; then *shown is the code as it was
// read after the control character (letters upper-cased; 0xFF for the end
// of the text), without the "?" and " " that stand for bytes not read.
bool illegal_code_read(const std::string& stop, std::string* shown);

// @ie: the text up to the control character, centred on a line of its own.
void write_centred_line(Codes& c);

// @ip: the text up to the control character, copied into the document at
// the pen.
void pass_postscript(Codes& c);

// @tl and @tt: the page start repeated on the same sheet for the same page
// number, in the new orientation or column layout, without a background.
void restart_page(Typesetter& t);

// The spelling of the codes, for generators of texts (the grammar fuzzer):
// the two letters (upper case; kCodeDigitSecond where a digit follows the
// first letter directly, as in @d5@) and what follows them in the text.
enum class CodeParam : unsigned char {
  none,            // nothing: the code acts at once
  any_byte,        // one byte, whatever it is
  digit,           // one byte that must be a digit
  digit_integer,   // a digit must come; then an integer
  digit_decimal,   // a digit must come; then a decimal
  direct_integer,  // an integer at once, a leading minus allowed
  direct_decimal,  // a decimal at once, a leading minus allowed
  own,             // the code reads its parameter itself
};

// Stands for the second letter of the code whose first letter is followed
// directly by a digit (@d5@); outside the byte values, so no byte of the
// text can be taken for it.
constexpr int kCodeDigitSecond = 0x100;

struct CodeSpelling {
  int first;
  int second;
  CodeParam param;
};
std::vector<CodeSpelling> code_spellings();
