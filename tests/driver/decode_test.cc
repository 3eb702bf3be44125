// The encoding of a text, chosen from its first bytes, and UTF-8 read
// character by character.
#include "driver/decode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/big5_unicode.h"
#include "base/text_stream.h"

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

// Each read gives a code point, or one replacement for each maximal
// subpart of an ill-formed sequence (Unicode's practice).
std::vector<int32_t> read_all(const std::string& bytes) {
  auto in = std::make_unique<TextStream>();
  text_open_string(*in, bytes);
  std::vector<int32_t> got;
  for (int b = text_getc(*in); b != kTextEnd; b = text_getc(*in))
    got.push_back(b < 0x80 ? b : read_utf8_char(*in, b));
  return got;
}

TEST(DecodeUtf8, CodePointsAndInvalidSequences) {
  constexpr int32_t X = kInvalidSequence;
  const struct {
    const char* name;
    std::string bytes;
    std::vector<int32_t> code_points;
  } cases[] = {
      {"EveryLength", "a\xC3\xA9\xE4\xB8\xAD\xF0\xA0\x80\x80", {'a', 0xE9, 0x4E2D, 0x20000}},
      {"Edges",
       "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
       {0x80, 0x7FF, 0x800, 0xFFFF, 0x10FFFF}},
      {"Overlong", "\xC0\xAF\xE0\x80\xAF", {X, X, X, X, X}},
      {"Surrogate", "\xED\xA0\x80\xED\x9F\xBF", {X, X, X, 0xD7FF}},
      {"PastTheLastCodePoint", "\xF4\x90\x80\x80", {X, X, X, X}},
      {"LoneContinuation", "\x80\xBF", {X, X}},
      {"CutByAnAsciiByte",
       "\xE4\xB8"
       "a",
       {X, 'a'}},
      {"CutByALead", "\xE4\xE4\xB8\xAD", {X, 0x4E2D}},
      {"CutAtTheEnd", "a\xF0\xA0\x80", {'a', X}},
      {"NeverLeads", "\xFF\xFE\xF5\xC1", {X, X, X, X}},
      {"ByteOrderMarkIsACharacter", "\xEF\xBB\xBF", {0xFEFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_all(c.bytes), c.code_points);
  }
}

TEST(DecodeUtf8, ScanAgreesWithTheReader) {
  for (const std::string bytes : {"a\xC3\xA9\xE4\xB8\xAD", "\xE4\xB8", "\xC0\xAF", "abc",
                                  "\xED\xA0\x80", "\xF0\xA0\x80\x80\x80"}) {
    Utf8Scan scan;
    for (unsigned char b : bytes) scan.feed(b);
    bool valid = true;
    for (int32_t cp : read_all(bytes)) valid = valid && cp != kInvalidSequence;
    EXPECT_EQ(scan.valid_text(), valid) << bytes;
  }
}

TEST(DecodeHkscs, ItsOwnAssignments) {
  uint32_t cps[2] = {0, 0};
  ASSERT_EQ(hkscs_code_points(0x87, 0x40, cps), 1);
  EXPECT_EQ(cps[0], 0x43F0u);
  ASSERT_EQ(hkscs_code_points(0xC6, 0xD9, cps), 1);
  EXPECT_EQ(cps[0], 0x02C6u);
  // A letter and its combining mark.
  ASSERT_EQ(hkscs_code_points(0x88, 0x62, cps), 2);
  EXPECT_EQ(cps[0], 0xCAu);
  EXPECT_EQ(cps[1], 0x304u);
  ASSERT_EQ(hkscs_code_points(0xA4, 0x40, cps), 1);
  EXPECT_EQ(cps[0], 0x4E00u);
  EXPECT_EQ(hkscs_code_points(0x81, 0x40, cps), 0);
}

}  // namespace
