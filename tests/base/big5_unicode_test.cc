// Big5 to Unicode: the C library's converters, the ETen extension and the
// private-use code points of the Big5-era fonts.
#include "base/big5_unicode.h"

#include <gtest/gtest.h>

namespace {

TEST(TtfBig5Unicode, KnownCodes) {
  const struct {
    uint8_t lead, trail;
    uint32_t unicode;
  } cases[] = {
      {0xA4, 0x40, 0x4E00},  // the first hanzi
      {0xA1, 0x40, 0x3000},  // ideographic space
      {0xA2, 0x77, 0x2500},  // box drawing light horizontal
      {0xA4, 0xA4, 0x4E2D},  // zhong
      {0xA4, 0xE5, 0x6587},  // wen (text)
      {0xBA, 0xF4, 0x7DB2},  // wang (net)
      {0xF9, 0xD5, 0x9F98},  // last hanzi of the main range
      {0xC8, 0x7E, 0},       // no character assigned here
      // The ETen extension, which the converters give as private use.
      {0xC6, 0xA1, 0x2460},  // circled digit one
      {0xC6, 0xBF, 0x2F02},  // Kangxi radical dot
      {0xC6, 0xD9, 0x02C6},  // modifier circumflex
      {0xC6, 0xE7, 0x3041},  // hiragana small a
      {0xC7, 0x5E, 0x3077},  // hiragana pu
      {0xC7, 0xC4, 0x30C8},  // katakana to
      {0xC7, 0xF3, 0x0410},  // Cyrillic A
      {0xF9, 0xFE, 0x2593},  // dark shade
      {0xA3, 0xE1, 0x20AC},  // euro sign, from CP950
      {0x81, 0x40, 0},       // user-defined area: no Unicode character to draw
      {0xA4, 0x7F, 0},       // not a trail byte
  };
  for (const auto& c : cases)
    EXPECT_EQ(big5_to_unicode(c.lead, c.trail), c.unicode)
        << std::hex << int(c.lead) << " " << int(c.trail);
  EXPECT_TRUE(big5_table_built());
}

// Where the Big5-era fonts keep what Unicode lacked: the converters'
// private-use code points, and for the user-defined area FA40..FEFE
// Windows' U+E000 + 157 x (lead - FA) + the trail's place in its row.
TEST(TtfBig5Unicode, PrivateUse) {
  const struct {
    uint8_t lead, trail;
    uint32_t code_point;
  } cases[] = {
      {0xC6, 0xA1, 0xF6B1}, {0xC6, 0xD9, 0xF6E9}, {0xC8, 0xFE, 0xF848}, {0xFA, 0x40, 0xE000},
      {0xFA, 0x7E, 0xE03E}, {0xFA, 0xA1, 0xE03F}, {0xFB, 0x40, 0xE09D}, {0xFE, 0xFE, 0xE310},
      {0xA4, 0x40, 0},      {0x81, 0x40, 0},      {0xFA, 0x7F, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(big5_private_use(c.lead, c.trail), c.code_point)
        << std::hex << int(c.lead) << " " << int(c.trail);
}

}  // namespace
