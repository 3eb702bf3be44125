#include "base/big5_unicode.h"

#include <iconv.h>

#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// Per code (index lead << 8 | trail): the code point and the private-use
// code point; the other way, per BMP code point, the lowest Big5 code that
// gives it (as its character or as its private-use code point), or 0.
// Empty until built, the same for every run of the process.
struct Big5Tables {
  std::vector<uint32_t> unicode;
  std::vector<uint32_t> private_use;
  std::vector<uint16_t> reverse;
};
Big5Tables tables;

// The ETen characters of C6A1..C8FE, 157 codes a lead.
const uint32_t kEten[3 * 157] = {
#include "base/eten_table.inc"
};

// The place of a trail byte in a row of 157 codes, or -1.
int trail_place(int trail) {
  if (trail >= 0x40 && trail <= 0x7E) return trail - 0x40;
  if (trail >= 0xA1 && trail <= 0xFE) return trail - 0xA1 + 63;
  return -1;
}

// Converts one two-byte code; 0 when the converter refuses it or gives
// more than one character.
uint32_t convert_pair(iconv_t cd, uint8_t lead, uint8_t trail) {
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  unsigned char out[16];
  char* in_ptr = in;
  char* out_ptr = reinterpret_cast<char*>(out);
  size_t in_left = 2;
  size_t out_left = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1)) return 0;
  if (in_left != 0 || sizeof out - out_left != 4) return 0;
  return static_cast<uint32_t>(out[0]) << 24 | static_cast<uint32_t>(out[1]) << 16 |
         static_cast<uint32_t>(out[2]) << 8 | out[3];
}

void build_table() {
  tables.unicode.assign(1 << 16, 0);
  tables.private_use.assign(1 << 16, 0);
  iconv_t primary = iconv_open("UTF-32BE", "BIG5");
  iconv_t fallback = iconv_open("UTF-32BE", "CP950");
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail > 0x7E && trail < 0xA1) continue;
      uint32_t u = 0;
      if (primary != reinterpret_cast<iconv_t>(-1))
        u = convert_pair(primary, static_cast<uint8_t>(lead), static_cast<uint8_t>(trail));
      if (u == 0 && fallback != reinterpret_cast<iconv_t>(-1))
        u = convert_pair(fallback, static_cast<uint8_t>(lead), static_cast<uint8_t>(trail));
      const size_t at = static_cast<size_t>(lead << 8 | trail);
      const int place = trail_place(trail);
      if (u >= 0xE000 && u <= 0xF8FF) {
        tables.private_use[at] = u;
        u = 0;
      }
      if (lead >= 0xC6 && lead <= 0xC8 && place >= 0) {
        const uint32_t eten = kEten[(lead - 0xC6) * 157 + place];
        if (eten != 0) u = eten;
      }
      if (lead >= 0xFA && place >= 0 && tables.private_use[at] == 0)
        tables.private_use[at] = 0xE000 + 157 * static_cast<uint32_t>(lead - 0xFA) + place;
      tables.unicode[at] = u;
    }
  }
  if (primary != reinterpret_cast<iconv_t>(-1)) iconv_close(primary);
  if (fallback != reinterpret_cast<iconv_t>(-1)) iconv_close(fallback);
  // Codes in rising order: where two give one code point (A2CC and A451
  // both give U+5341), the first, lower one stays.
  tables.reverse.assign(1 << 16, 0);
  for (size_t at = 0x8140; at < tables.unicode.size(); ++at) {
    for (const uint32_t u : {tables.unicode[at], tables.private_use[at]})
      if (u != 0 && u < tables.reverse.size() && tables.reverse[u] == 0)
        tables.reverse[u] = static_cast<uint16_t>(at);
  }
}

// Per Big5-HKSCS pair (lead << 8 | trail): the first code point, and the
// second where there is one. Empty until built.
struct HkscsTable {
  std::vector<uint32_t> first;
  std::unordered_map<uint16_t, uint32_t> second;
};
HkscsTable hkscs;

bool is_trail(int b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE);
}

void build_hkscs() {
  hkscs.first.assign(1 << 16, 0);
  iconv_t cd = iconv_open("UTF-32BE", "BIG5-HKSCS");
  if (cd == reinterpret_cast<iconv_t>(-1)) return;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (!is_trail(trail)) continue;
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

uint32_t big5_private_use(uint8_t lead, uint8_t trail) {
  if (tables.unicode.empty()) build_table();
  return tables.private_use[static_cast<size_t>(lead << 8 | trail)];
}

uint32_t big5_to_unicode(uint8_t lead, uint8_t trail) {
  if (tables.unicode.empty()) build_table();
  return tables.unicode[static_cast<size_t>(lead << 8 | trail)];
}

uint16_t unicode_to_big5(uint32_t code_point) {
  if (tables.unicode.empty()) build_table();
  return code_point < tables.reverse.size() ? tables.reverse[code_point] : 0;
}

void big5_unicode_prepare() {
  if (tables.unicode.empty()) build_table();
}

bool big5_table_built() {
  return !tables.unicode.empty();
}

Character big5_character(uint8_t lead, uint8_t trail) {
  return Character{big5_to_unicode(lead, trail), static_cast<uint16_t>(lead << 8 | trail)};
}

Character unicode_character(uint32_t code_point) {
  const uint16_t big5 = unicode_to_big5(code_point);
  if (big5 == 0) return Character{code_point, 0};
  return big5_character(static_cast<uint8_t>(big5 >> 8), static_cast<uint8_t>(big5));
}
