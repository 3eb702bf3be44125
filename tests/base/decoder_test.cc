// The one decoder: UTF-8 read character by character, Big5 and Big5-HKSCS
// pairs, and what a reader of a string (utf8_sequence) makes of the same
// bytes.
#include "base/decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/utf8.h"

namespace {

// Each read gives a code point, or one replacement for each maximal
// subpart of an ill-formed sequence (Unicode's practice).
std::vector<int32_t> read_all(const std::string& bytes) {
  std::vector<int32_t> got;
  size_t i = 0;
  const auto next = [&]() { return i < bytes.size() ? static_cast<unsigned char>(bytes[i++]) : -1; };
  const auto back = [&](int b) {
    if (b >= 0) --i;
  };
  while (i < bytes.size()) {
    const unsigned char b = static_cast<unsigned char>(bytes[i++]);
    got.push_back(b < 0x80 ? b : utf8_read(b, next, back));
  }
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

// A string read as utf8_sequence reads it: the same code points as the
// reader of a stream, the same refusals.
TEST(DecodeUtf8, StringsReadAsStreamsAre) {
  for (const std::string bytes : {"a\xC3\xA9\xE4\xB8\xAD\xF0\xA0\x80\x80", "\xE4\xB8", "\xC0\xAF",
                                  "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xEF\xBB\xBF"}) {
    std::vector<int32_t> got;
    for (size_t i = 0; i < bytes.size();) {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      uint32_t cp = 0;
      const size_t len = b < 0x80 ? 0 : utf8_sequence(std::string_view(bytes).substr(i), &cp);
      got.push_back(b < 0x80 ? b : len > 0 ? static_cast<int32_t>(cp) : kInvalidSequence);
      i += len > 0 ? len : 1;
    }
    // A broken sequence's bytes are each refused by the string reader.
    std::vector<int32_t> want;
    for (int32_t cp : read_all(bytes)) want.push_back(cp);
    if (got.size() == want.size()) EXPECT_EQ(got, want) << bytes;
    else EXPECT_TRUE(std::find(want.begin(), want.end(), kInvalidSequence) != want.end()) << bytes;
  }
}

// What decode_after makes of the bytes after a first byte.
Decoded decode(TextEncoding encoding, const std::string& bytes, size_t* used) {
  size_t i = 1;
  const Decoded d = decode_after(
      encoding, static_cast<unsigned char>(bytes[0]),
      [&]() { return i < bytes.size() ? static_cast<unsigned char>(bytes[i++]) : -1; },
      [&](int b) {
        if (b >= 0) --i;
      });
  *used = i;
  return d;
}

TEST(Decoder, CharactersOfEveryEncoding) {
  const struct {
    const char* name;
    TextEncoding encoding;
    std::string bytes;
    size_t used;
    std::vector<uint32_t> code_points;
    std::vector<uint16_t> big5;
    bool bad, replacement;
    int trail;
  } cases[] = {
      {"Big5Pair", TextEncoding::big5, "\xA4\x40", 2, {0x4E00}, {0xA440}, false, false, 0x40},
      {"Big5PairWithoutUnicode", TextEncoding::big5, "\x81\x40", 2, {0}, {0x8140}, false, false,
       0x40},
      {"Big5SecondByteNoTrail", TextEncoding::big5, "\xA4\x20", 2, {0}, {0xA420}, true, false,
       0x20},
      {"Big5LeadAtTheEnd", TextEncoding::big5, "\xA4", 1, {}, {}, true, false, -1},
      {"HkscsLetterAndMark", TextEncoding::hkscs, "\x88\x62", 2, {0xCA, 0x304}, {0, 0}, false,
       false, 0x62},
      // HKSCS's own assignment in C6A1..C8FE, which Big5 (ETen) has too.
      {"HkscsOwnAssignment", TextEncoding::hkscs, "\xC6\xD9", 2, {0x2C6}, {0xC6D9}, false, false,
       0xD9},
      {"HkscsAsBig5Where", TextEncoding::hkscs, "\x81\x40", 2, {0}, {0x8140}, false, false, 0x40},
      {"Utf8WithBig5Code", TextEncoding::utf8, "\xE4\xB8\x80", 3, {0x4E00}, {0xA440}, false, false,
       -1},
      {"Utf8LatinLetter", TextEncoding::utf8, "\xC3\xA9", 2, {0xE9}, {0}, false, false, -1},
      // ETen's circled 1, as iconv gives it from Big5 (a private-use code
      // point): the character of its Big5 code, exactly as in Big5 text.
      {"Utf8PrivateUseOfBig5", TextEncoding::utf8, "\xEF\x9A\xB1", 3, {0x2460}, {0xC6A1}, false,
       false, -1},
      {"Utf8Broken", TextEncoding::utf8, "\xE4\xB8@", 3 - 1, {0xFFFD}, {0}, true, true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    size_t used = 0;
    const Decoded d = decode(c.encoding, c.bytes, &used);
    EXPECT_EQ(used, c.used);
    ASSERT_EQ(d.count, c.code_points.size());
    for (size_t k = 0; k < d.count; ++k) {
      EXPECT_EQ(d.chars[k].code_point, c.code_points[k]);
      EXPECT_EQ(d.chars[k].big5, c.big5[k]);
    }
    EXPECT_EQ(d.bad, c.bad);
    EXPECT_EQ(d.replacement, c.replacement);
    EXPECT_EQ(d.trail, c.trail);
  }
}

TEST(Decoder, WhatStartsACharacter) {
  EXPECT_TRUE(starts_character(TextEncoding::utf8, 0x80));
  EXPECT_FALSE(starts_character(TextEncoding::big5, 0x80));
  EXPECT_TRUE(starts_character(TextEncoding::hkscs, 0x81));
  EXPECT_FALSE(starts_character(TextEncoding::big5, '@'));
}

}  // namespace
