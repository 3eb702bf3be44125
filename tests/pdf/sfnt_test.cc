// Every glyph of a TrueType font given one advance: as FreeType reads the
// font back (the advances, the outlines and side bearings as they were),
// the directory's checksums, and fonts whose tables do not hold together
// left as they were.
#include "pdf/sfnt.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/subset.h"
#include "support/ttf_builder.h"

namespace {

uint32_t u32_at(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

uint32_t sum_of(const std::string& s, size_t from, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i < length; i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k)
      word = word << 8 | (i + k < length ? static_cast<uint8_t>(s[from + i + k]) : 0);
    sum += word;
  }
  return sum;
}

// Where a table is: its record's offset, 0 when the font has none.
size_t record_of(const std::string& font, const char* tag) {
  const size_t count = static_cast<uint8_t>(font[4]) << 8 | static_cast<uint8_t>(font[5]);
  for (size_t i = 0; i < count; ++i)
    if (font.compare(12 + 16 * i, 4, tag) == 0) return 12 + 16 * i;
  return 0;
}

// Three glyphs of different advances and side bearings, the last two of
// one advance (so that a subset may keep one long metric for them).
TtfFont three_glyphs() {
  TtfFont font;
  font.glyphs.resize(4);
  font.glyphs[1].contours = {{{100, 0, true}, {900, 0, true}, {900, 800, true}, {100, 800, true}}};
  font.glyphs[1].advance = 1000;
  font.glyphs[2].contours = {{{50, 0, true}, {450, 0, true}, {250, 700, true}}};
  font.glyphs[2].advance = 500;
  font.glyphs[3].contours = {{{-20, 0, true}, {480, 0, true}, {480, 300, true}}};
  font.glyphs[3].advance = 500;
  font.unicode = {{0x4E00, 1}, {0x4E01, 2}, {0x4E02, 3}};
  font.write_format2 = false;
  font.write_format4 = true;
  return font;
}

struct Read {
  bool ok = false;
  std::vector<long> advances, xmins, points;
};

Read read_back(const std::string& font) {
  Read r;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return r;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(font.data()),
                         static_cast<FT_Long>(font.size()), 0, &face) == 0) {
    r.ok = true;
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
      FT_Fixed advance = 0;
      r.ok = r.ok && FT_Get_Advance(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE, &advance) == 0;
      r.advances.push_back(advance);
      r.ok = r.ok && FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE) == 0;
      r.xmins.push_back(face->glyph->metrics.horiBearingX);
      r.points.push_back(face->glyph->outline.n_points);
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return r;
}

TEST(Sfnt, EveryGlyphOneAdvance) {
  const std::string built = build_ttf(three_glyphs());
  // The font as built, and as HarfBuzz's subsetter writes it (its hmtx
  // may end in side bearings alone).
  SubsetRequest request;
  request.data = reinterpret_cast<const uint8_t*>(built.data());
  request.size = built.size();
  request.glyphs = {1, 2, 3};
  const Subset subset = pdf_subset(request);
  ASSERT_TRUE(subset.ok) << subset.why;
  for (const std::string& original : {built, subset.program}) {
    const Read before = read_back(original);
    ASSERT_TRUE(before.ok);
    std::string font = original;
    ASSERT_TRUE(sfnt_set_advances(font, 1167));
    const Read after = read_back(font);
    ASSERT_TRUE(after.ok);
    EXPECT_EQ(after.advances, std::vector<long>(before.advances.size(), 1167));
    EXPECT_EQ(after.xmins, before.xmins);
    EXPECT_EQ(after.points, before.points);
    // Each table's checksum, and the font's as head's adjustment makes it.
    const size_t count = static_cast<uint8_t>(font[4]) << 8 | static_cast<uint8_t>(font[5]);
    for (size_t i = 0; i < count; ++i) {
      const size_t record = 12 + 16 * i;
      const size_t offset = u32_at(font, record + 8), length = u32_at(font, record + 12);
      ASSERT_LE(offset + length, font.size());
      EXPECT_EQ(offset % 4, 0u);
      if (font.compare(record, 4, "head") != 0) {
        EXPECT_EQ(u32_at(font, record + 4), sum_of(font, offset, length)) << font.substr(record, 4);
      }
    }
    EXPECT_EQ(sum_of(font, 0, font.size()), 0xB1B0AFBAu);
    // The tables other than the metrics and head as they were.
    for (const char* tag : {"glyf", "loca", "maxp"}) {
      const size_t a = record_of(original, tag), b = record_of(font, tag);
      ASSERT_NE(a, 0u);
      ASSERT_NE(b, 0u);
      EXPECT_EQ(original.substr(u32_at(original, a + 8), u32_at(original, a + 12)),
                font.substr(u32_at(font, b + 8), u32_at(font, b + 12)))
          << tag;
    }
  }
}

// Fonts whose tables do not hold together stay as they were.
TEST(Sfnt, DamagedFontsStayAsTheyWere) {
  const std::string good = build_ttf(three_glyphs());
  auto with = [&](auto change) {
    std::string font = good;
    change(font);
    return font;
  };
  auto set16 = [](std::string& font, size_t at, uint16_t v) {
    font[at] = static_cast<char>(v >> 8);
    font[at + 1] = static_cast<char>(v & 0xFF);
  };
  const size_t hhea = u32_at(good, record_of(good, "hhea") + 8);
  const size_t hmtx_record = record_of(good, "hmtx");
  const struct {
    const char* name;
    std::string font;
  } cases[] = {
      {"shorter than its header", good.substr(0, 11)},
      {"directory cut short", good.substr(0, 20)},
      {"a table past the end", good.substr(0, good.size() - 40)},
      {"no head", with([&](std::string& f) { f.replace(record_of(f, "head"), 4, "xead"); })},
      {"no hmtx", with([&](std::string& f) { f.replace(hmtx_record, 4, "xmtx"); })},
      {"more long metrics than glyphs", with([&](std::string& f) { set16(f, hhea + 34, 9); })},
      {"no long metric", with([&](std::string& f) { set16(f, hhea + 34, 0); })},
      {"hmtx too short", with([&](std::string& f) { set16(f, hmtx_record + 14, 6); })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string font = c.font;
    EXPECT_FALSE(sfnt_set_advances(font, 1167));
    EXPECT_EQ(font, c.font);
  }
}

}  // namespace
