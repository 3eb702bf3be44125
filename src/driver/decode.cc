#include "driver/decode.h"

#include <algorithm>

namespace {

bool valid_utf8_head(std::string_view head, bool whole, bool* multibyte) {
  Utf8Scan scan;
  for (unsigned char b : head) {
    scan.feed(b);
    if (!scan.valid) return false;
  }
  *multibyte = scan.multibyte;
  // A sequence cut where the head ends is whole in the text, unless the
  // text ends there too.
  return !whole || scan.need == 0;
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
  bool multibyte = false;
  choice.guessed = true;
  if (!whole && std::all_of(head.begin(), head.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    choice.deferred = true;
    return choice;
  }
  choice.encoding = valid_utf8_head(head, whole, &multibyte) && multibyte ? TextEncoding::utf8
                                                                          : TextEncoding::big5;
  return choice;
}

EncodingChoice choose_deferred_encoding(std::string_view window, bool whole) {
  EncodingChoice choice;
  bool multibyte = false;
  choice.guessed = true;
  choice.after_ascii = !window.empty();
  choice.encoding = valid_utf8_head(window, whole, &multibyte) && multibyte ? TextEncoding::utf8
                                                                            : TextEncoding::big5;
  return choice;
}
