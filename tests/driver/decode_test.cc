// The encoding of a text, chosen from its first bytes.
#include "driver/decode.h"

#include <gtest/gtest.h>

#include <string>


namespace {

struct ChoiceCase {
  const char* name;
  std::string head;
  bool whole;
  TextEncoding asked;
  TextEncoding encoding;
  bool guessed;
  size_t bom;
};

TEST(DecodeChoice, ByTheSwitchOrTheFirstBytes) {
  const std::string zhong = "\xE4\xB8\xAD";  // U+4E2D in UTF-8
  const ChoiceCase cases[] = {
      {"Utf8", "ab " + zhong + "\n", true, TextEncoding::detect, TextEncoding::utf8, true, 0},
      {"AsciiOnlyIsBig5", "plain text\n", true, TextEncoding::detect, TextEncoding::big5, true, 0},
      {"Empty", "", true, TextEncoding::detect, TextEncoding::big5, true, 0},
      {"ByteOrderMark", "\xEF\xBB\xBFplain", true, TextEncoding::detect, TextEncoding::utf8, false,
       3},
      {"Big5", "\xA4\xA4\xA4\xE5\n", true, TextEncoding::detect, TextEncoding::big5, true, 0},
      // A Big5 text is practically never valid UTF-8: most leads are
      // continuation bytes.
      {"Big5WithUtf8Lead", "\xE4\xB8\xA4\xA4", true, TextEncoding::detect, TextEncoding::big5, true,
       0},
      {"OneInvalidByte", zhong + "\xFF", true, TextEncoding::detect, TextEncoding::big5, true, 0},
      {"Surrogate", zhong + "\xED\xA0\x80", true, TextEncoding::detect, TextEncoding::big5, true,
       0},
      {"Overlong", zhong + "\xC0\xAF", true, TextEncoding::detect, TextEncoding::big5, true, 0},
      // A sequence cut by the end of the head goes on past it; cut by the
      // end of the text it is invalid.
      {"CutByTheHead", "a" + zhong + "\xE4\xB8", false, TextEncoding::detect, TextEncoding::utf8,
       true, 0},
      {"CutByTheEnd", "a" + zhong + "\xE4\xB8", true, TextEncoding::detect, TextEncoding::big5,
       true, 0},
      {"AskedBig5", "ab " + zhong, true, TextEncoding::big5, TextEncoding::big5, false, 0},
      {"AskedHkscs", "\xEF\xBB\xBF" + zhong, true, TextEncoding::hkscs, TextEncoding::hkscs, false,
       0},
      {"AskedUtf8KeepsItsMark",
       "\xEF\xBB\xBF"
       "a",
       true, TextEncoding::utf8, TextEncoding::utf8, false, 3},
      {"AskedUtf8", "\xA4\xA4", true, TextEncoding::utf8, TextEncoding::utf8, false, 0},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const EncodingChoice got = choose_encoding(c.head, c.whole, c.asked);
    EXPECT_EQ(got.encoding, c.encoding);
    EXPECT_EQ(got.guessed, c.guessed);
    EXPECT_EQ(got.bom, c.bom);
  }
}

}  // namespace
