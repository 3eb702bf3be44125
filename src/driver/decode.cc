#include "driver/decode.h"

#include <iconv.h>

#include <unordered_map>
#include <vector>

#include "driver/textfile.h"

namespace {

// The continuation bytes a lead byte needs and the range of the first of
// them (the later ones are 80..BF); 0 needed for a byte that leads no
// sequence.
struct Lead {
  uint8_t need, low, high;
};

constexpr Lead lead_of(int b) {
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
  if (b == 0xE0) return {2, 0xA0, 0xBF};
  if (b == 0xED) return {2, 0x80, 0x9F};  // no surrogates
  if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
  if (b == 0xF0) return {3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
  if (b == 0xF4) return {3, 0x80, 0x8F};  // nothing past U+10FFFF
  return {0, 0, 0};
}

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

// Per pair (lead << 8 | trail): the first code point, and the second
// where there is one. Empty until built.
struct HkscsTable {
  std::vector<uint32_t> first;
  std::unordered_map<uint16_t, uint32_t> second;
};
HkscsTable hkscs;

void build_hkscs() {
  hkscs.first.assign(1 << 16, 0);
  iconv_t cd = iconv_open("UTF-32BE", "BIG5-HKSCS");
  if (cd == reinterpret_cast<iconv_t>(-1)) return;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (!is_big5_trail(trail)) continue;
      char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      unsigned char out[16];
      char* in_ptr = in;
      char* out_ptr = reinterpret_cast<char*>(out);
      size_t in_left = 2, out_left = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1)) continue;
      // A converter that holds a letter back for a combining mark to come
      // gives it when flushed.
      iconv(cd, nullptr, nullptr, &out_ptr, &out_left);
      const size_t got = (sizeof out - out_left) / 4;
      if (in_left != 0 || got == 0 || got > 2) continue;
      auto cp = [&](size_t i) {
        return static_cast<uint32_t>(out[4 * i]) << 24 |
               static_cast<uint32_t>(out[4 * i + 1]) << 16 |
               static_cast<uint32_t>(out[4 * i + 2]) << 8 | out[4 * i + 3];
      };
      const uint16_t at = static_cast<uint16_t>(lead << 8 | trail);
      hkscs.first[at] = cp(0);
      if (got == 2) hkscs.second[at] = cp(1);
    }
  }
  iconv_close(cd);
}

}  // namespace

void Utf8Scan::start(uint8_t b) {
  const Lead lead = lead_of(b);
  if (lead.need == 0) {
    valid = false;
    return;
  }
  multibyte = true;
  need = lead.need;
  low = lead.low;
  high = lead.high;
}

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
  choice.encoding = valid_utf8_head(head, whole, &multibyte) && multibyte ? TextEncoding::utf8
                                                                          : TextEncoding::big5;
  return choice;
}

int32_t read_utf8_char(int first) {
  const Lead lead = lead_of(first);
  if (lead.need == 0) return kInvalidSequence;
  int32_t cp = first & (0x7F >> (lead.need + 1));
  uint8_t low = lead.low, high = lead.high;
  for (uint8_t i = 0; i < lead.need; ++i) {
    const int b = text_getc();
    if (b == kTextEnd || b < low || b > high) {
      text_ungetc(b);
      return kInvalidSequence;
    }
    cp = cp << 6 | (b & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return cp;
}

int hkscs_code_points(uint8_t lead, uint8_t trail, uint32_t cps[2]) {
  if (hkscs.first.empty()) build_hkscs();
  const uint16_t at = static_cast<uint16_t>(lead << 8 | trail);
  cps[0] = hkscs.first[at];
  if (cps[0] == 0) return 0;
  const auto second = hkscs.second.find(at);
  if (second == hkscs.second.end()) return 1;
  cps[1] = second->second;
  return 2;
}
