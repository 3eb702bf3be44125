// Big5 to Unicode through the C library's converters.
#include "fonts/big5_unicode.h"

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
      {0xA3, 0xE1, 0x20AC},  // euro sign, from CP950
      {0x81, 0x40, 0},       // user-defined area: no Unicode character to draw
      {0xA4, 0x7F, 0},       // not a trail byte
  };
  for (const auto& c : cases)
    EXPECT_EQ(big5_to_unicode(c.lead, c.trail), c.unicode)
        << std::hex << int(c.lead) << " " << int(c.trail);
  EXPECT_TRUE(big5_table_built());
}

}  // namespace
