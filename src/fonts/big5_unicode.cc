#include "fonts/big5_unicode.h"

#include <iconv.h>

#include <cstring>
#include <vector>

namespace {

// Per code (index lead << 8 | trail): the code point and the private-use
// code point. Empty until built.
std::vector<uint32_t> big5_table;
std::vector<uint32_t> private_table;
// The other way, per BMP code point: the lowest Big5 code that gives it
// (as its character or as its private-use code point), or 0.
std::vector<uint16_t> reverse_table;

// The ETen characters of C6A1..C8FE, 157 codes a lead.
const uint32_t kEten[3 * 157] = {
#include "fonts/eten_table.inc"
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
  big5_table.assign(1 << 16, 0);
  private_table.assign(1 << 16, 0);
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
        private_table[at] = u;
        u = 0;
      }
      if (lead >= 0xC6 && lead <= 0xC8 && place >= 0) {
        const uint32_t eten = kEten[(lead - 0xC6) * 157 + place];
        if (eten != 0) u = eten;
      }
      if (lead >= 0xFA && place >= 0 && private_table[at] == 0)
        private_table[at] = 0xE000 + 157 * static_cast<uint32_t>(lead - 0xFA) + place;
      big5_table[at] = u;
    }
  }
  if (primary != reinterpret_cast<iconv_t>(-1)) iconv_close(primary);
  if (fallback != reinterpret_cast<iconv_t>(-1)) iconv_close(fallback);
  // Codes in rising order: where two give one code point (A2CC and A451
  // both give U+5341), the first, lower one stays.
  reverse_table.assign(1 << 16, 0);
  for (size_t at = 0x8140; at < big5_table.size(); ++at) {
    for (const uint32_t u : {big5_table[at], private_table[at]})
      if (u != 0 && u < reverse_table.size() && reverse_table[u] == 0)
        reverse_table[u] = static_cast<uint16_t>(at);
  }
}

}  // namespace

uint32_t big5_private_use(uint8_t lead, uint8_t trail) {
  if (big5_table.empty()) build_table();
  return private_table[static_cast<size_t>(lead << 8 | trail)];
}

uint32_t big5_to_unicode(uint8_t lead, uint8_t trail) {
  if (big5_table.empty()) build_table();
  return big5_table[static_cast<size_t>(lead << 8 | trail)];
}

uint16_t unicode_to_big5(uint32_t code_point) {
  if (big5_table.empty()) build_table();
  return code_point < reverse_table.size() ? reverse_table[code_point] : 0;
}

void big5_unicode_prepare() {
  if (big5_table.empty()) build_table();
}

bool big5_table_built() { return !big5_table.empty(); }
