#include "driver/decode.h"

#include <algorithm>

namespace {

bool valid_utf8_head(std::string_view head, bool whole, bool* multibyte) {
  Utf8Scan scan;
  bool complete = false;  // a sequence of more than one byte ended
  for (unsigned char b : head) {
    const bool open = scan.need > 0;
    scan.feed(b);
    if (!scan.valid) return false;
    if (open && scan.need == 0) complete = true;
  }
  *multibyte = scan.multibyte;
  // A sequence cut where the head ends is whole in the text. One cut by
  // the text's end (a text cut short by bytes, as head -c does) leaves
  // the text UTF-8 when a whole sequence came before it: the cut bytes are
  // then bad bytes, not a reason to read every character as Big5.
  return !whole || scan.need == 0 || complete;
}

// UTF-8 when the bytes are valid UTF-8 with at least one sequence of more
// than one byte, else Big5.
TextEncoding guess(std::string_view bytes, bool whole) {
  bool multibyte = false;
  return valid_utf8_head(bytes, whole, &multibyte) && multibyte ? TextEncoding::utf8
                                                                : TextEncoding::big5;
}

}  // namespace

EncodingChoice choose_encoding(std::string_view head, bool whole, TextEncoding asked) {
  EncodingChoice choice;
  const bool bom = head.substr(0, 3) == "\xEF\xBB\xBF";
  switch (asked) {
    case TextEncoding::big5:
    case TextEncoding::hkscs:
      choice.encoding = asked;
      return choice;
    case TextEncoding::utf8:
      choice.encoding = asked;
      choice.bom = bom ? 3 : 0;
      return choice;
    case TextEncoding::detect:
      break;
  }
  if (bom) {
    choice.encoding = TextEncoding::utf8;
    choice.bom = 3;
    return choice;
  }
  choice.guessed = true;
  if (!whole && std::all_of(head.begin(), head.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    choice.deferred = true;
    return choice;
  }
  choice.encoding = guess(head, whole);
  return choice;
}

EncodingChoice choose_deferred_encoding(std::string_view window, bool whole) {
  EncodingChoice choice;
  choice.guessed = true;
  choice.after_ascii = !window.empty();
  choice.encoding = guess(window, whole);
  return choice;
}
