#include "base/big5_unicode.h"

#include <array>
#include <cstddef>

namespace {

// Codes in a lead's row: trail bytes 40..7E, then A1..FE.
constexpr int kRow = 157;

// A run of codes whose private-use code points rise one a code: the first
// and last code (lead << 8 | trail) and the first code's code point.
struct PrivateUseRun {
  uint16_t first, last;
  uint32_t code_point;
};

// What a code of two code points, or of one beyond the BMP, has: the
// second 0 for one.
struct CodePointPair {
  uint32_t first, second;
};

// The tables of scripts/make_big5_tables.py, from the C library's
// converters: kBig5Unicode, kBig5Beyond, kBig5PrivateUse and the way back,
// kToBig5Index and kToBig5Blocks; and kHkscsUnicode, kHkscsWide.
// A 16-bit entry holds a code point of the BMP, or, where that cannot be
// (a surrogate, which no character is), 0xD800 + a place in the list
// beside it.
#include "base/big5_table.inc"
#include "base/hkscs_table.inc"

constexpr uint16_t kFirstEscape = 0xD800, kLastEscape = 0xDFFF;

// The place of a trail byte in a row of 157 codes, or -1.
constexpr int trail_place(int trail) {
  if (trail >= 0x40 && trail <= 0x7E) return trail - 0x40;
  if (trail >= 0xA1 && trail <= 0xFE) return trail - 0xA1 + 63;
  return -1;
}

// The code's place counting row by row: what the private-use runs count in.
constexpr int code_index(uint16_t code) {
  return (code >> 8) * kRow + trail_place(code & 0xFF);
}

// The entry of lead·trail in a table of rows from first_lead on, or 0.
template <size_t kLeads>
uint16_t entry(const std::array<std::array<uint16_t, kRow>, kLeads>& rows, uint8_t first_lead,
               uint8_t lead, uint8_t trail) {
  const int place = trail_place(trail);
  if (place < 0 || lead < first_lead || lead - first_lead >= static_cast<int>(kLeads)) return 0;
  return rows[lead - first_lead][static_cast<size_t>(place)];
}

bool is_escape(uint16_t v) {
  return v >= kFirstEscape && v <= kLastEscape;
}

}  // namespace

int hkscs_code_points(uint8_t lead, uint8_t trail, uint32_t cps[2]) {
  const uint16_t v = entry(kHkscsUnicode, kHkscsUnicodeFirstLead, lead, trail);
  if (!is_escape(v)) {
    cps[0] = v;
    return v != 0 ? 1 : 0;
  }
  const CodePointPair& wide = kHkscsWide[v - kFirstEscape];
  cps[0] = wide.first;
  if (wide.second == 0) return 1;
  cps[1] = wide.second;
  return 2;
}

uint32_t big5_private_use(uint8_t lead, uint8_t trail) {
  if (trail_place(trail) < 0) return 0;
  const uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
  for (const PrivateUseRun& run : kBig5PrivateUse)
    if (code >= run.first && code <= run.last)
      return run.code_point + static_cast<uint32_t>(code_index(code) - code_index(run.first));
  return 0;
}

uint32_t big5_to_unicode(uint8_t lead, uint8_t trail) {
  const uint16_t v = entry(kBig5Unicode, kBig5UnicodeFirstLead, lead, trail);
  return is_escape(v) ? kBig5Beyond[v - kFirstEscape] : v;
}

uint16_t unicode_to_big5(uint32_t code_point) {
  if (code_point > 0xFFFF) return 0;
  return kToBig5Blocks[kToBig5Index[code_point >> 6]][code_point & 63];
}

Character big5_character(uint8_t lead, uint8_t trail) {
  return Character{big5_to_unicode(lead, trail), static_cast<uint16_t>(lead << 8 | trail)};
}

Character unicode_character(uint32_t code_point) {
  const uint16_t big5 = unicode_to_big5(code_point);
  if (big5 == 0) return Character{code_point, 0};
  return big5_character(static_cast<uint8_t>(big5 >> 8), static_cast<uint8_t>(big5));
}
