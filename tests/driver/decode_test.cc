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
  bool deferred = false;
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
      // end of the text after a whole one, the text is UTF-8 cut short;
      // with none whole before it, it is no UTF-8.
      {"CutByTheHead", "a" + zhong + "\xE4\xB8", false, TextEncoding::detect, TextEncoding::utf8,
       true, 0},
      {"CutByTheEnd", "a" + zhong + "\xE4\xB8", true, TextEncoding::detect, TextEncoding::utf8,
       true, 0},
      {"CutAlone", "ab\xE4\xB8", true, TextEncoding::detect, TextEncoding::big5, true, 0},
      {"AskedBig5", "ab " + zhong, true, TextEncoding::big5, TextEncoding::big5, false, 0},
      {"AskedHkscs", "\xEF\xBB\xBF" + zhong, true, TextEncoding::hkscs, TextEncoding::hkscs, false,
       0},
      {"AskedUtf8KeepsItsMark",
       "\xEF\xBB\xBF"
       "a",
       true, TextEncoding::utf8, TextEncoding::utf8, false, 3},
      {"AskedUtf8", "\xA4\xA4", true, TextEncoding::utf8, TextEncoding::utf8, false, 0},
      // ASCII that is not the whole text says nothing yet.
      {"AsciiHeadOfALongerText", "plain text\n", false, TextEncoding::detect, TextEncoding::big5,
       true, 0, true},
      {"AsciiHeadAskedBig5", "plain text\n", false, TextEncoding::big5, TextEncoding::big5, false,
       0, false},
      {"ByteAboveAsciiInTheHead", "plain \x80", false, TextEncoding::detect, TextEncoding::big5,
       true, 0, false},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const EncodingChoice got = choose_encoding(c.head, c.whole, c.asked);
    EXPECT_EQ(got.encoding, c.encoding);
    EXPECT_EQ(got.guessed, c.guessed);
    EXPECT_EQ(got.bom, c.bom);
    EXPECT_EQ(got.deferred, c.deferred);
  }
}

// The choice put off by ASCII, made from the bytes from the first byte
// above 0x7F: by the same rule, never deferred again.
TEST(DecodeChoice, DeferredChoiceFromTheBytesAfterAscii) {
  const std::string zhong = "\xE4\xB8\xAD";
  struct Case {
    const char* name;
    std::string window;
    bool whole;
    TextEncoding encoding;
  };
  const Case cases[] = {
      {"Utf8", zhong + " ab", false, TextEncoding::utf8},
      {"CutByTheWindow", zhong + "\xE4", false, TextEncoding::utf8},
      {"CutByTheEnd", zhong + "\xE4", true, TextEncoding::utf8},
      {"CutAlone", "\xE4\xB8", true, TextEncoding::big5},
      {"Big5", "\xA4\xA4 ab", false, TextEncoding::big5},
      {"AsciiToTheEnd", "", true, TextEncoding::big5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EncodingChoice got = choose_deferred_encoding(c.window, c.whole);
    EXPECT_EQ(got.encoding, c.encoding);
    EXPECT_TRUE(got.guessed);
    EXPECT_FALSE(got.deferred);
    EXPECT_EQ(got.after_ascii, !c.window.empty());
  }
}

}  // namespace
