// A character of the text, as the decoder makes it once and every room
// after it reads it: its Unicode code point, and its Big5 code where it
// has one. Big5 text gives the code as read, and the code point the Big5
// to Unicode table gives it (0 for none). Unicode text gives the lowest
// Big5 code of the code point read, and then the character is that Big5
// code's, exactly as in Big5 text (so that a text converted from Big5,
// whose ETen characters iconv gives as private-use code points, sets as
// its Big5 form); a code point Big5 lacks stands as read, with no code.
#pragma once

#include <cstdint>

struct Character {
  uint32_t code_point = 0;
  uint16_t big5 = 0;  // lead << 8 | trail
  // Vertical writing: the font's vertical form of the character (its GSUB
  // vert substitute), which the typesetter asks for where the font has one.
  bool vertical = false;
};

// The key a glyph of a font is kept by: a Big5 code, lead << 8 | trail,
// where the character has one; else kUnicodeChar + the code point; the
// vertical form of a character of the first plane kVerticalChar + its
// code point (plane 13, which Unicode leaves unassigned).
using CharCode = uint32_t;
constexpr CharCode kUnicodeChar = 0x10000;
constexpr CharCode kCharCodeEnd = kUnicodeChar + 0x110000;
constexpr CharCode kVerticalChar = kUnicodeChar + 0xD0000;

constexpr CharCode big5_char(uint8_t lead, uint8_t trail) {
  return static_cast<CharCode>(lead) << 8 | trail;
}
constexpr CharCode unicode_char(uint32_t code_point) {
  return kUnicodeChar + code_point;
}
constexpr bool is_big5_char(CharCode c) {
  return c < kUnicodeChar;
}

constexpr CharCode char_key(const Character& c) {
  if (c.vertical) return kVerticalChar + (c.code_point & 0xFFFF);
  return c.big5 != 0 ? CharCode{c.big5} : unicode_char(c.code_point);
}

// The character of a Big5 code and of a code point (the other half looked
// up in the tables).
Character big5_character(uint8_t lead, uint8_t trail);
Character unicode_character(uint32_t code_point);
