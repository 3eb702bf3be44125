// The ToUnicode maps: what each code copies as, read back the way a viewer
// reads the CMap (bfchar and bfrange entries).
#include "pdf/tounicode.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

uint32_t hex(const std::string& s) {
  return static_cast<uint32_t>(std::stoul(s.substr(1, s.size() - 2), nullptr, 16));
}

// A destination string: one UTF-16 unit or a surrogate pair.
uint32_t utf16(const std::string& s) {
  const std::string digits = s.substr(1, s.size() - 2);
  const uint32_t first = static_cast<uint32_t>(std::stoul(digits.substr(0, 4), nullptr, 16));
  if (digits.size() == 8) {
    const uint32_t second = static_cast<uint32_t>(std::stoul(digits.substr(4), nullptr, 16));
    return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
  }
  return first;
}

std::map<uint32_t, uint32_t> read_back(const std::string& cmap, size_t* blocks) {
  std::map<uint32_t, uint32_t> m;
  std::istringstream in(cmap);
  std::string word, mode;
  *blocks = 0;
  size_t in_block = 0;
  while (in >> word) {
    if (word == "beginbfchar" || word == "beginbfrange") {
      mode = word;
      ++*blocks;
      in_block = 0;
    } else if (word == "begincidchar" || word == "begincidrange") {
      mode = word;
      ++*blocks;
      in_block = 0;
    } else if (word == "endbfchar" || word == "endbfrange" || word == "endcidchar" ||
               word == "endcidrange") {
      EXPECT_LE(in_block, 100u) << "a block holds at most 100 entries";
      mode.clear();
    } else if (mode == "beginbfchar") {
      std::string dst;
      in >> dst;
      m[hex(word)] = utf16(dst);
      ++in_block;
    } else if (mode == "begincidchar") {
      std::string cid;
      in >> cid;
      m[hex(word)] = static_cast<uint32_t>(std::stoul(cid));
      ++in_block;
    } else if (mode == "begincidrange") {
      std::string last, cid;
      in >> last >> cid;
      const uint32_t a = hex(word), b = hex(last);
      EXPECT_EQ(word.size(), last.size()) << "both ends of a range have one length";
      EXPECT_EQ(a >> 8, b >> 8);
      for (uint32_t c = a; c <= b; ++c) m[c] = static_cast<uint32_t>(std::stoul(cid)) + (c - a);
      ++in_block;
    } else if (mode == "beginbfrange") {
      std::string last, dst;
      in >> last >> dst;
      const uint32_t a = hex(word), b = hex(last), u = utf16(dst);
      EXPECT_EQ(a >> 8, b >> 8) << "a range stays within one last byte's block";
      EXPECT_EQ(u >> 8, (u + (b - a)) >> 8) << "its code points count up in the last byte";
      for (uint32_t c = a; c <= b; ++c) m[c] = u + (c - a);
      ++in_block;
    }
  }
  return m;
}

TEST(ToUnicode, EveryCodeCopiesAsItsCodePoint) {
  std::vector<std::pair<uint32_t, uint32_t>> codes;
  std::map<uint32_t, uint32_t> want;
  // Runs of consecutive code points (ranges), a run that crosses a block of
  // 256 codes and one that crosses a block of code points, scattered
  // characters (more than 100, several blocks), beyond the BMP, and a code
  // without a code point (left out).
  for (uint32_t i = 0; i < 40; ++i) codes.emplace_back(0x10 + i, 0x4E00 + i);
  for (uint32_t i = 0; i < 20; ++i) codes.emplace_back(0xF0 + i, 0x5000 + i);
  for (uint32_t i = 0; i < 20; ++i) codes.emplace_back(0x300 + i, 0x60F8 + i);
  for (uint32_t i = 0; i < 250; ++i) codes.emplace_back(0x1000 + 2 * i, 0x7000 + 7 * i);
  codes.emplace_back(0x2000, 0x20000);
  codes.emplace_back(0x2001, 0x2A6D6);
  for (const auto& [c, u] : codes) want[c] = u;
  codes.emplace_back(0x3000, 0);
  size_t blocks = 0;
  EXPECT_EQ(read_back(to_unicode_cmap(codes, CodeSpace::two_bytes), &blocks), want);
  EXPECT_GE(blocks, 4u);
  // Codes given twice, out of order: the first given stands.
  std::vector<std::pair<uint32_t, uint32_t>> twice = {{5, 0x41}, {3, 0x43}, {5, 0x42}};
  EXPECT_EQ(read_back(to_unicode_cmap(twice, CodeSpace::one_byte), &blocks),
            (std::map<uint32_t, uint32_t>{{3, 0x43}, {5, 0x41}}));
}

TEST(ToUnicode, OneByteCodesHaveTheirCodeSpace) {
  const std::string cmap = to_unicode_cmap({{0x41, 0x41}, {0x42, 0x42}}, CodeSpace::one_byte);
  EXPECT_NE(cmap.find("<00> <FF>\nendcodespacerange"), std::string::npos) << cmap;
  EXPECT_NE(cmap.find("<41> <42> <0041>"), std::string::npos) << cmap;
}

// The codes of a Type 0 font: one byte for the first 128, two after, as
// its CMap and its ToUnicode map both write them.
TEST(FontCMaps, MixedCodesKeepTheirLengths) {
  std::vector<std::pair<uint32_t, uint32_t>> cids, text;
  std::map<uint32_t, uint32_t> want_cids, want_text;
  for (uint32_t k = 0; k < 400; ++k) {
    const uint32_t code = k < 0x80 ? k : 0x8000 + (k - 0x80);
    // CIDs in a row (a TrueType font's) for most, scattered for some (a
    // CID-keyed font's), one CID given to two codes.
    const uint32_t cid = k < 300 ? k + 1 : 17 * k;
    cids.emplace_back(code, cid);
    want_cids[code] = cid;
    text.emplace_back(code, 0x4E00 + 3 * k);
    want_text[code] = 0x4E00 + 3 * k;
  }
  cids.emplace_back(0x8000 + 400, 5);
  want_cids[0x8000 + 400] = 5;
  size_t blocks = 0;
  const std::string encoding = cid_cmap(cids, CodeSpace::mixed, "KIVO-ABCDEF-F3");
  EXPECT_EQ(read_back(encoding, &blocks), want_cids);
  EXPECT_NE(encoding.find("2 begincodespacerange\n<00> <7F>\n<8000> <FFFF>\n"), std::string::npos);
  EXPECT_NE(encoding.find("<00> <7F> 1\n"), std::string::npos) << "the first 128 codes one range";
  EXPECT_NE(encoding.find("/CMapName /KIVO-ABCDEF-F3 def"), std::string::npos);
  const std::string unicode = to_unicode_cmap(text, CodeSpace::mixed);
  EXPECT_EQ(read_back(unicode, &blocks), want_text);
  EXPECT_NE(unicode.find("<7F> <"), std::string::npos) << "a one-byte code written as one byte";
  EXPECT_NE(unicode.find("<8000> <"), std::string::npos);
}

}  // namespace
