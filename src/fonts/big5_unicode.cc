#include "fonts/big5_unicode.h"

#include <iconv.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint32_t> big5_table;  // index lead << 8 | trail; empty until built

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
      // The private-use area gives no glyph in a Unicode font worth drawing.
      if (u >= 0xE000 && u <= 0xF8FF) u = 0;
      big5_table[static_cast<size_t>(lead << 8 | trail)] = u;
    }
  }
  if (primary != reinterpret_cast<iconv_t>(-1)) iconv_close(primary);
  if (fallback != reinterpret_cast<iconv_t>(-1)) iconv_close(fallback);
}

}  // namespace

uint32_t big5_to_unicode(uint8_t lead, uint8_t trail) {
  if (big5_table.empty()) build_table();
  return big5_table[static_cast<size_t>(lead << 8 | trail)];
}

void big5_unicode_prepare() {
  if (big5_table.empty()) build_table();
}

bool big5_table_built() { return !big5_table.empty(); }
