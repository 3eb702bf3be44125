// The choice of the encoding of each text file, from its first bytes. How
// the bytes then become characters is the one decoder's (base/decoder.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/options.h"
#include "base/utf8.h"

// The encoding a text is read in, and whether it was a guess from its
// first bytes (and not a switch or a byte-order mark).
struct EncodingChoice {
  TextEncoding encoding = TextEncoding::big5;
  bool guessed = false;
  size_t bom = 0;  // bytes of a UTF-8 byte-order mark at the start, skipped
  // No choice yet: the head is ASCII alone and the text goes on past it.
  // ASCII reads the same in every encoding, so the choice waits for the
  // first byte above 0x7F and is made from the bytes from there on.
  bool deferred = false;
  // The guess was made from the bytes from the first above 0x7F, not from
  // the text's start.
  bool after_ascii = false;
};

// The choice for a text whose first bytes are `head` (`whole`: the text
// ends there) when the switches asked for `asked`: the switch when there
// is one; else UTF-8 when the text starts with a UTF-8 byte-order mark, or
// when the head is valid UTF-8 (a sequence cut by the head's end aside)
// with at least one sequence of more than one byte; else Big5. A head of
// ASCII alone that is not the whole text defers the choice (Big5 until it
// is made).
EncodingChoice choose_encoding(std::string_view head, bool whole, TextEncoding asked);

// The choice put off by a head of ASCII alone, made from `window`: the
// bytes of the text from its first byte above 0x7F (or a little before
// it), up to kTextHeadBytes of them; `whole` when the text ends there.
EncodingChoice choose_deferred_encoding(std::string_view window, bool whole);
