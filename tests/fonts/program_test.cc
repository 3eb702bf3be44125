// What a PDF writer asks of a Chinese font: its program (bytes, kind, the
// facts of its descriptor), its glyphs' advances and CIDs; for fonts the
// tests build and for Debian's, whose advances are compared with
// FreeType's reading of the same tables.
#include "fonts/program.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "fonts/debian_fonts.h"
#include "fonts/fonts.h"
#include "fonts/ttf_fixture.h"
#include "support/cff_fonts.h"
#include "support/test_run.h"

namespace {

// The program of a font read in pieces has no bytes of its own: each table
// of the face, read through font_program_table with every glyph asked
// for, is the file's, and the tables are the face's directory's, by tag
// (the order the tests' fonts list them in). The same file read whole
// gives its bytes themselves.
void expect_tables_of_file(const FontProgram& p, const std::string& bytes, uint32_t face) {
  EXPECT_EQ(p.data, nullptr);
  EXPECT_EQ(p.size, 0u);
  const size_t at = bytes.compare(0, 4, "ttcf") == 0 ? ttf_get_u32(bytes, 12 + 4 * face) : 0;
  const size_t count = ttf_get_u16(bytes, at + 4);
  ASSERT_EQ(p.tables.size(), count);
  std::vector<uint16_t> every(p.glyph_count);
  for (size_t g = 0; g < every.size(); ++g) every[g] = static_cast<uint16_t>(g);
  for (size_t i = 0; i < count; ++i) {
    const size_t record = at + 12 + 16 * i;
    const uint32_t tag = ttf_get_u32(bytes, record);
    const uint32_t offset = ttf_get_u32(bytes, record + 8),
                   length = ttf_get_u32(bytes, record + 12);
    const std::string name = bytes.substr(record, 4);
    EXPECT_EQ(p.tables[i].tag, tag) << name;
    EXPECT_EQ(p.tables[i].offset, offset) << name;
    EXPECT_EQ(p.tables[i].length, length) << name;
    std::vector<uint8_t> into(length);
    std::string why;
    ASSERT_TRUE(font_program_table(p, tag, every, into.data(), into.size(), &why)) << name << why;
    EXPECT_EQ(std::string(into.begin(), into.end()), bytes.substr(offset, length)) << name;
  }
  auto run = make_test_run();
  run->fonts.search.whole_file_max = kWholeFileMax;
  TempDir dir;
  ASSERT_EQ(open_font_bytes(*run, dir, bytes).result, 1);
  FontProgram whole;
  ASSERT_TRUE(font_program(run->fonts, 3, &whole));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(whole.data), whole.size), bytes);
  EXPECT_EQ(whole.face, face);
}

// An OS/2 table of version 4 (96 bytes) with the fields the program reads.
struct Os2 {
  uint16_t version = 4;
  uint16_t weight = 400;
  uint8_t family = 0, serif_style = 0;  // panose's first two
  uint16_t selection = 0x0040;          // REGULAR
  int16_t typo_ascender = 0, typo_descender = 0;
  int16_t cap_height = 0;
  size_t length = 96;  // cut to this
};

std::string os2_table(const Os2& o) {
  std::string t;
  ttf_put_u16(t, o.version);
  ttf_put_i16(t, 500);  // xAvgCharWidth
  ttf_put_u16(t, o.weight);
  while (t.size() < 32) t.push_back('\0');
  ttf_put_u8(t, o.family);
  ttf_put_u8(t, o.serif_style);
  while (t.size() < 62) t.push_back('\0');
  ttf_put_u16(t, o.selection);
  ttf_put_u16(t, 0x20);  // usFirstCharIndex
  ttf_put_u16(t, 0x9FFF);
  ttf_put_i16(t, o.typo_ascender);
  ttf_put_i16(t, o.typo_descender);
  while (t.size() < 88) t.push_back('\0');
  ttf_put_i16(t, o.cap_height);
  while (t.size() < 96) t.push_back('\0');
  t.resize(o.length);
  return t;
}

// A post table of version 3 (no glyph names).
std::string post_table(double italic_angle, bool fixed_pitch) {
  std::string t;
  ttf_put_u32(t, 0x00030000);
  ttf_put_u32(t, static_cast<uint32_t>(static_cast<int32_t>(std::lround(italic_angle * 65536))));
  ttf_put_i16(t, -100);  // underlinePosition
  ttf_put_i16(t, 50);
  ttf_put_u32(t, fixed_pitch ? 1 : 0);
  while (t.size() < 32) t.push_back('\0');
  return t;
}

TtfFont test_font() {
  TtfGlyph wide = ttf_rect_glyph(100, 100, 900, 900);
  wide.advance = 1200;
  TtfGlyph narrow = ttf_rect_glyph(10, 10, 400, 400);
  narrow.advance = 500;
  TtfFont f = simple_font({wide, narrow}, {{0xA440, 1}, {0xA441, 2}}, TtfBox{-50, -200, 1050, 900});
  return f;
}

struct FactsCase {
  const char* name;
  std::function<void(TtfFont&)> change;
  // What the program says.
  const char* postscript_name;
  uint16_t units_per_em;
  int16_t ascent, descent, cap_height, stem_v;
  double italic_angle;
  bool fixed_pitch, serif, italic;
};

const FactsCase kFacts[] = {
    // Nothing but hhea (the builder's: the box's top and bottom).
    {"HheaAlone", [](TtfFont&) {}, "KIVOTest-Regular", 1000, 900, -200, 900, 88, 0, false, false,
     false},
    {"Os2TypoCapHeightAndWeight",
     [](TtfFont& f) {
       f.units_per_em = 2048;
       f.extra_tables["OS/2"] = os2_table(
           {.weight = 700, .typo_ascender = 1802, .typo_descender = -246, .cap_height = 1400});
     },
     "KIVOTest-Regular", 2048, 1802, -246, 1400, 340, 0, false, false, false},
    // Version 1 has no cap height, whatever the bytes say: the ascent.
    {"Os2VersionOneHasNoCapHeight",
     [](TtfFont& f) {
       f.extra_tables["OS/2"] = os2_table(
           {.version = 1, .typo_ascender = 880, .typo_descender = -120, .cap_height = 700});
     },
     "KIVOTest-Regular", 1000, 880, -120, 880, 88, 0, false, false, false},
    {"Os2TypoZeroTakesHhea",
     [](TtfFont& f) { f.extra_tables["OS/2"] = os2_table({.weight = 300}); }, "KIVOTest-Regular",
     1000, 900, -200, 900, 71, 0, false, false, false},
    // Weights of the old scale 1..9 are hundreds; none at all is 400.
    {"WeightOfTheOldScale", [](TtfFont& f) { f.extra_tables["OS/2"] = os2_table({.weight = 7}); },
     "KIVOTest-Regular", 1000, 900, -200, 900, 166, 0, false, false, false},
    {"WeightZeroIsRegular", [](TtfFont& f) { f.extra_tables["OS/2"] = os2_table({.weight = 0}); },
     "KIVOTest-Regular", 1000, 900, -200, 900, 88, 0, false, false, false},
    // An OS/2 cut short: what lies inside is read, the rest left alone.
    {"Os2CutShort",
     [](TtfFont& f) {
       f.extra_tables["OS/2"] = os2_table({.weight = 700,
                                           .family = 2,
                                           .serif_style = 2,
                                           .selection = 0x0001,
                                           .typo_ascender = 800,
                                           .length = 40});
     },
     "KIVOTest-Regular", 1000, 900, -200, 900, 166, 0, false, true, false},
    {"SerifItalicFixed",
     [](TtfFont& f) {
       f.extra_tables["OS/2"] = os2_table({.family = 2, .serif_style = 10, .selection = 0x0001});
       f.extra_tables["post"] = post_table(-12.5, true);
     },
     "KIVOTest-Regular", 1000, 900, -200, 900, 88, -12.5, true, true, true},
    // Panose's sans styles (11 on) and other families are no serif.
    {"SansIsNoSerif",
     [](TtfFont& f) { f.extra_tables["OS/2"] = os2_table({.family = 2, .serif_style = 11}); },
     "KIVOTest-Regular", 1000, 900, -200, 900, 88, 0, false, false, false},
    {"ScriptFamilyIsNoSerif",
     [](TtfFont& f) { f.extra_tables["OS/2"] = os2_table({.family = 3, .serif_style = 2}); },
     "KIVOTest-Regular", 1000, 900, -200, 900, 88, 0, false, false, false},
    {"MacStyleItalic", [](TtfFont& f) { f.mac_style = 0x0002; }, "KIVOTest-Regular", 1000, 900,
     -200, 900, 88, 0, false, false, true},
    // The PostScript name: only the characters a name may have, at most 63.
    {"NameCharactersOnly", [](TtfFont& f) { f.postscript_name = "KIVO Test/Bold (x)_1.0"; },
     "KIVOTestBoldx_1.0", 1000, 900, -200, 900, 88, 0, false, false, false},
    {"NameCutAt63",
     [](TtfFont& f) { f.postscript_name = std::string(40, 'A') + "-" + std::string(40, 'B'); },
     "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA-BBBBBBBBBBBBBBBBBBBBBB", 1000, 900, -200, 900, 88, 0,
     false, false, false},
    {"NoNameIsKivoFont", [](TtfFont& f) { f.postscript_name = ""; }, "KIVOFont", 1000, 900, -200,
     900, 88, 0, false, false, false},
    {"NameOfNothingButBlanksIsKivoFont", [](TtfFont& f) { f.postscript_name = "  "; }, "KIVOFont",
     1000, 900, -200, 900, 88, 0, false, false, false},
    // A Macintosh record serves where there is no Windows one.
    {"MacintoshName",
     [](TtfFont& f) {
       f.postscript_name = "";
       f.extra_names.push_back({1, 0, 0, 6, "KIVO-Mac"});
     },
     "KIVO-Mac", 1000, 900, -200, 900, 88, 0, false, false, false},
};

class ProgramFacts : public ::testing::TestWithParam<FactsCase> {};

TEST_P(ProgramFacts, FromTheTables) {
  const FactsCase& c = GetParam();
  TtfFont f = test_font();
  c.change(f);
  const std::string bytes = build_ttf(f);
  auto run = make_test_run();
  TempDir dir;
  OpenResult r = open_font_bytes(*run, dir, bytes);
  ASSERT_EQ(r.result, 1) << r.text();
  FontProgram p;
  ASSERT_TRUE(font_program(run->fonts, 3, &p));
  expect_tables_of_file(p, bytes, 0);
  EXPECT_EQ(p.face, 0u);
  EXPECT_EQ(p.kind, OutlineKind::truetype);
  EXPECT_EQ(p.glyph_count, 3);
  EXPECT_EQ(p.units_per_em, c.units_per_em);
  EXPECT_EQ(p.postscript_name, c.postscript_name);
  EXPECT_EQ(p.x_min, -50);
  EXPECT_EQ(p.y_min, -200);
  EXPECT_EQ(p.x_max, 1050);
  EXPECT_EQ(p.y_max, 900);
  EXPECT_EQ(p.ascent, c.ascent);
  EXPECT_EQ(p.descent, c.descent);
  EXPECT_EQ(p.cap_height, c.cap_height);
  EXPECT_EQ(p.stem_v, c.stem_v);
  EXPECT_DOUBLE_EQ(p.italic_angle, c.italic_angle);
  EXPECT_EQ(p.fixed_pitch, c.fixed_pitch);
  EXPECT_EQ(p.serif, c.serif);
  EXPECT_EQ(p.italic, c.italic);
  EXPECT_TRUE(p.symbolic);
}

INSTANTIATE_TEST_SUITE_P(Fonts, ProgramFacts, ::testing::ValuesIn(kFacts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramOfFonts, OnlyOpenFonts) {
  auto run = make_test_run();
  FontProgram p;
  uint16_t cid = 7;
  for (int16_t id : {3, -1, 40, 200}) {
    EXPECT_FALSE(font_program(run->fonts, id, &p)) << id;
    EXPECT_EQ(font_glyph_advance(run->fonts, id, 1), 0) << id;
    EXPECT_FALSE(font_glyph_cid(run->fonts, id, 1, &cid)) << id;
  }
  EXPECT_EQ(cid, 7);
}

// Advances from hmtx: the long metrics, the last of them for the glyphs
// past them, nothing past the glyphs or without the table.
TEST(ProgramOfFonts, Advances) {
  TtfFont f = test_font();
  std::string bytes = build_ttf(f);
  auto run = make_test_run();
  TempDir dir;
  ASSERT_EQ(open_font_bytes(*run, dir, bytes).result, 1);
  EXPECT_EQ(font_glyph_advance(run->fonts, 3, 0), 1000);
  EXPECT_EQ(font_glyph_advance(run->fonts, 3, 1), 1200);
  EXPECT_EQ(font_glyph_advance(run->fonts, 3, 2), 500);
  EXPECT_EQ(font_glyph_advance(run->fonts, 3, 3), 0);
  EXPECT_EQ(font_glyph_advance(run->fonts, 3, 65535), 0);

  // Two long metrics: glyph 2 takes the last of them, glyph 1's.
  const size_t hhea = find_table(bytes, "hhea")->offset;
  bytes[hhea + 34] = 0;
  bytes[hhea + 35] = 2;
  auto two = make_test_run();
  ASSERT_EQ(open_font_bytes(*two, dir, bytes).result, 1);
  EXPECT_EQ(font_glyph_advance(two->fonts, 3, 1), 1200);
  EXPECT_EQ(font_glyph_advance(two->fonts, 3, 2), 1200);
  // None at all.
  bytes[hhea + 35] = 0;
  auto none = make_test_run();
  ASSERT_EQ(open_font_bytes(*none, dir, bytes).result, 1);
  EXPECT_EQ(font_glyph_advance(none->fonts, 3, 1), 0);

  f.omit_tables.insert("hmtx");
  auto without = make_test_run();
  ASSERT_EQ(open_font_bytes(*without, dir, build_ttf(f)).result, 1);
  EXPECT_EQ(font_glyph_advance(without->fonts, 3, 1), 0);
}

// A TrueType glyph's CID is its id, within the font.
TEST(ProgramOfFonts, TrueTypeCidsAreGlyphIds) {
  auto run = make_test_run();
  TempDir dir;
  ASSERT_EQ(open_font_bytes(*run, dir, build_ttf(test_font())).result, 1);
  uint16_t cid = 0;
  ASSERT_TRUE(font_glyph_cid(run->fonts, 3, 2, &cid));
  EXPECT_EQ(cid, 2);
  EXPECT_FALSE(font_glyph_cid(run->fonts, 3, 3, &cid));
}

// The face of a collection: the bytes are the collection's, the facts the
// face's.
TEST(ProgramOfFonts, FaceOfACollection) {
  TtfFont cn = test_font();
  cn.full_name = "KIVO Test CN";
  cn.postscript_name = "KIVOTest-CN";
  TtfFont tw = test_font();
  tw.full_name = "KIVO Test TW";
  tw.postscript_name = "KIVOTest-TW";
  tw.units_per_em = 2048;
  const std::string bytes = build_ttc({cn, tw});
  auto run = make_test_run();
  TempDir dir;
  ASSERT_EQ(open_font_bytes(*run, dir, bytes).result, 1);
  FontProgram p;
  ASSERT_TRUE(font_program(run->fonts, 3, &p));
  expect_tables_of_file(p, bytes, 1);
  EXPECT_EQ(p.face, 1u);
  EXPECT_EQ(p.postscript_name, "KIVOTest-TW");
  EXPECT_EQ(p.units_per_em, 2048);
}

// CFF fonts: the kind from the table, the name from the name table or the
// CFF's, the CIDs of a CID-keyed font from its charset.
TEST(ProgramOfFonts, CffKindsNamesAndCids) {
  SKIP_WITHOUT_CFF_BUILDER();
  const std::string glyphs = cff_test_glyphs_json();
  struct Case {
    const char* recipe;
    OutlineKind kind;
    std::vector<uint16_t> cids;  // of glyphs 0..3
  };
  const Case cases[] = {
      {"{", OutlineKind::cff, {0, 1, 2, 3}},
      {R"({"cid": true, )", OutlineKind::cff_cid, {0, 1, 2, 3}},
      {R"({"cid": true, "cids": [700, 5, 31000], )", OutlineKind::cff_cid, {0, 700, 5, 31000}},
      {R"({"outlines": "CFF2", )", OutlineKind::cff2, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recipe);
    const std::string font = cff_font(c.recipe + glyphs + "}");
    ASSERT_FALSE(font.empty());
    auto run = make_test_run();
    TempDir dir;
    OpenResult r = open_font_bytes(*run, dir, font);
    ASSERT_EQ(r.result, 1) << r.text();
    FontProgram p;
    ASSERT_TRUE(font_program(run->fonts, 3, &p));
    EXPECT_EQ(p.kind, c.kind);
    EXPECT_EQ(p.postscript_name, "KIVOCFFTest");
    EXPECT_EQ(p.glyph_count, 4);
    for (uint16_t g = 0; g < 4; ++g) {
      uint16_t cid = 0xFFFF;
      EXPECT_TRUE(font_glyph_cid(run->fonts, 3, g, &cid)) << g;
      EXPECT_EQ(cid, c.cids[g]) << "glyph " << g;
      EXPECT_EQ(font_glyph_advance(run->fonts, 3, g), 1000) << g;
    }
    uint16_t cid = 0;
    EXPECT_FALSE(font_glyph_cid(run->fonts, 3, 4, &cid));
  }
}

// The bytes of table `tag` of a single font's file, "" for none.
std::string file_table(const std::string& font, const char* tag) {
  const size_t record = table_record_at(font, tag);
  if (record == std::string::npos) return "";
  return font.substr(ttf_get_u32(font, record + 8), ttf_get_u32(font, record + 12));
}

// Table `tag` as font_program_table reads it for the glyphs.
std::string program_table(const FontProgram& p, const char* tag,
                          const std::vector<uint16_t>& glyphs) {
  const uint32_t wanted = ttf_get_u32(tag, 0);
  for (const ProgramTable& t : p.tables) {
    if (t.tag != wanted) continue;
    std::vector<uint8_t> into(t.length);
    std::string why;
    std::vector<uint16_t> asked = glyphs;
    EXPECT_TRUE(font_program_table(p, t.tag, asked, into.data(), into.size(), &why)) << why;
    return std::string(into.begin(), into.end());
  }
  ADD_FAILURE() << "no table " << tag;
  return "";
}

// Checks that `read` is `file` with the bytes of [start, end) of each
// range left out (zeros), and only those; ranges in increasing order.
void expect_left_out(const std::string& read, const std::string& file,
                     const std::vector<std::pair<size_t, size_t>>& left_out) {
  ASSERT_EQ(read.size(), file.size());
  std::string expected = file;
  for (const auto& [start, end] : left_out) {
    ASSERT_LT(start, end);
    expected.replace(start, end - start, end - start, '\0');
  }
  EXPECT_TRUE(read == expected);
  size_t differ = 0;
  for (size_t i = 0; i < read.size(); ++i) differ += read[i] != file[i];
  EXPECT_GT(differ, 0u);
}

// Of the outline table, only the glyphs a subset asks for (with .notdef
// and a composite's components) are read: a glyph not asked for, farther
// from those than a page, is zeros. A TrueType font's glyf, where loca
// puts each glyph; a CID-keyed CFF's charstrings, the rest of the table
// whole.
TEST(ProgramOfFonts, OutlinesOfTheGlyphsAskedFor) {
  std::vector<TtfGlyph> glyphs = subset_test_glyphs();
  TtfGlyph nested;  // a composite of the composite and the last glyph
  nested.components = {TtfComponent{3, 0, 0}, TtfComponent{5, 100, 0}};
  glyphs.push_back(nested);
  TtfFont f = simple_font(glyphs, {{0xA440, 3}, {0xA441, 5}});
  const std::string font = build_ttf(f);
  auto run = make_test_run();
  TempDir dir;
  ASSERT_EQ(open_font_bytes(*run, dir, font).result, 1);
  FontProgram p;
  ASSERT_TRUE(font_program(run->fonts, 3, &p));
  const std::string glyf = file_table(font, "glyf");
  auto range = [&](uint16_t g) {
    uint32_t start = 0, end = 0;
    EXPECT_TRUE(ttf_glyph_range(font_slot(run->fonts, 3), g, &start, &end));
    return std::pair<size_t, size_t>(start, end);
  };
  // The composite: its components read with it, the large glyph and the
  // ones after it left out.
  expect_left_out(program_table(p, "glyf", {3}), glyf, {{range(4).first, range(6).second}});
  // A composite of a composite: every level read, only the large glyph
  // left out.
  expect_left_out(program_table(p, "glyf", {6}), glyf, {range(4)});
  // The glyph after the large one alone: all before it left out (.notdef
  // has no data), and the one after it.
  expect_left_out(program_table(p, "glyf", {5}), glyf,
                  {{range(1).first, range(4).second}, range(6)});
  // Every other table whole.
  for (const char* tag : {"head", "hhea", "hmtx", "loca", "maxp", "cmap", "name"})
    EXPECT_TRUE(program_table(p, tag, {5}) == file_table(font, tag)) << tag;

  if (!cff_builder_unavailable().empty()) return;
  // A CID-keyed CFF: glyphs 1 and 3 long, 2 and 4 short.
  const std::string cff_font_bytes =
      cff_font(R"({"cid": true, "glyphs": [{"unicode": 19968, "zigzag": 3000}, )"
               R"({"unicode": 19969, "contours": [[[100, 100], [900, 100], [900, 900]]]}, )"
               R"({"unicode": 19970, "zigzag": 3000}, )"
               R"({"unicode": 19971, "contours": [[[100, 100], [900, 100], [500, 900]]]}]})");
  ASSERT_FALSE(cff_font_bytes.empty());
  auto cff_run = make_test_run();
  ASSERT_EQ(open_font_bytes(*cff_run, dir, cff_font_bytes, 4).result, 1);
  FontProgram c;
  ASSERT_TRUE(font_program(cff_run->fonts, 4, &c));
  ASSERT_EQ(c.kind, OutlineKind::cff_cid);
  const std::string cff = file_table(cff_font_bytes, "CFF ");
  const CffTop top =
      cff_read_top(cursor_over(reinterpret_cast<const uint8_t*>(cff.data()), cff.size()));
  ASSERT_TRUE(top.read);
  ASSERT_NE(top.charstrings, 0u);
  // The CharStrings INDEX: its count, offSize and offsets.
  const size_t at = top.charstrings;
  const size_t count = ttf_get_u16(cff, at);
  const size_t size = static_cast<uint8_t>(cff[at + 2]);
  ASSERT_EQ(count, 5u);
  auto charstring = [&](size_t g) {
    auto offset = [&](size_t i) {
      size_t v = 0;
      for (size_t k = 0; k < size; ++k)
        v = v << 8 | static_cast<uint8_t>(cff[at + 3 + i * size + k]);
      return v;
    };
    const size_t base = at + 2 + (count + 1) * size;
    return std::pair<size_t, size_t>(base + offset(g), base + offset(g + 1));
  };
  ASSERT_GT(charstring(1).second - charstring(1).first, 4096u);  // farther than a page
  expect_left_out(program_table(c, "CFF ", {2}), cff,
                  {charstring(1), {charstring(3).first, charstring(4).second}});
  expect_left_out(program_table(c, "CFF ", {4}), cff,
                  {{charstring(1).first, charstring(3).second}});
}

// Without a name table, the CFF's own name.
TEST(ProgramOfFonts, CffNameWithoutNameTable) {
  SKIP_WITHOUT_CFF_BUILDER();
  std::string font = cff_font("{" + cff_test_glyphs_json() + "}");
  ASSERT_FALSE(font.empty());
  // The directory record of name renamed: the table is not found.
  const size_t tables = ttf_get_u16(font, 4);
  for (size_t i = 0; i < tables; ++i)
    if (font.compare(12 + 16 * i, 4, "name") == 0) font.replace(12 + 16 * i, 4, "nome");
  auto run = make_test_run();
  TempDir dir;
  ASSERT_EQ(open_font_bytes(*run, dir, font).result, 1);
  FontProgram p;
  ASSERT_TRUE(font_program(run->fonts, 3, &p));
  EXPECT_EQ(p.postscript_name, "KIVOCFFTest");
}

// Debian's fonts: the facts as fontTools reads them, and every glyph's
// advance as FreeType reads it.
struct DebianProgram {
  const DebianFont* font;
  const char* postscript_name;
  OutlineKind kind;
  uint16_t glyph_count, units_per_em;
  int16_t x_min, y_min, x_max, y_max;
  int16_t ascent, descent, cap_height, stem_v;
  bool serif;
};

const DebianProgram kDebianPrograms[] = {
    {&kBkai00mp, "ZenKai-Medium", OutlineKind::truetype, 14148, 1024, 0, -124, 1024, 916, 900, -124,
     900, 90, false},
    {&kUkaiTw, "UKaiTW", OutlineKind::truetype, 26772, 1024, -512, -133, 1157, 997, 900, -124, 900,
     90, false},
    {&kUmingTw, "UMingTW", OutlineKind::truetype, 27123, 1024, -64, -155, 1034, 917, 900, -124, 900,
     73, false},
    {&kWqyZenhei, "WenQuanYiZenHei", OutlineKind::truetype, 44960, 1024, -129, -304, 1076, 986, 819,
     -205, 819, 112, false},
    {&kNotoSansTc, "NotoSansCJKtc-Regular", OutlineKind::cff_cid, 65535, 1000, -1002, -1048, 2928,
     1808, 880, -120, 733, 88, false},
    {&kNotoSerifTc, "NotoSerifCJKtc-Regular", OutlineKind::cff_cid, 65535, 1000, -997, -1049, 2929,
     1809, 880, -120, 729, 88, true},
};

class DebianFontProgram : public ::testing::TestWithParam<DebianProgram> {};

TEST_P(DebianFontProgram, FactsAndAdvances) {
  const DebianProgram& c = GetParam();
  const DebianFont& font = *c.font;
  if (!font_installed(font)) GTEST_SKIP() << font_absent(font);
  auto run = make_test_run();
  const OpenResult opened = open_font_in(*run, font.dir, font.name);
  ASSERT_EQ(opened.result, 1) << opened.text();
  FontProgram p;
  ASSERT_TRUE(font_program(run->fonts, 3, &p));
  EXPECT_EQ(p.face, static_cast<uint32_t>(font.face));
  EXPECT_EQ(p.postscript_name, c.postscript_name);
  EXPECT_EQ(p.kind, c.kind);
  EXPECT_EQ(p.glyph_count, c.glyph_count);
  EXPECT_EQ(p.units_per_em, c.units_per_em);
  EXPECT_EQ(p.x_min, c.x_min);
  EXPECT_EQ(p.y_min, c.y_min);
  EXPECT_EQ(p.x_max, c.x_max);
  EXPECT_EQ(p.y_max, c.y_max);
  EXPECT_EQ(p.ascent, c.ascent);
  EXPECT_EQ(p.descent, c.descent);
  EXPECT_EQ(p.cap_height, c.cap_height);
  EXPECT_EQ(p.stem_v, c.stem_v);
  EXPECT_EQ(p.serif, c.serif);
  EXPECT_FALSE(p.italic);
  EXPECT_FALSE(p.fixed_pitch);
  EXPECT_EQ(p.italic_angle, 0);

  // A file this large is read in pieces: no bytes of its own.
  EXPECT_EQ(p.data, nullptr);
  EXPECT_FALSE(p.tables.empty());
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(library, font.path, static_cast<FT_Long>(p.face), &face), 0);
  std::vector<FT_Fixed> advances(c.glyph_count);
  ASSERT_EQ(FT_Get_Advances(face, 0, c.glyph_count, FT_LOAD_NO_SCALE, advances.data()), 0);
  size_t differ = 0;
  for (uint16_t g = 0; g < c.glyph_count; ++g) {
    const uint16_t ours = font_glyph_advance(run->fonts, 3, g);
    if (ours != advances[g] && ++differ <= 10)
      ADD_FAILURE() << "glyph " << g << ": " << ours << ", FreeType " << advances[g];
  }
  EXPECT_EQ(differ, 0u);
  EXPECT_EQ(font_glyph_advance(run->fonts, 3, c.glyph_count), 0);
  // A TrueType glyph's CID is its id; Noto's charset gives each glyph its
  // own id as its CID too.
  for (uint16_t g : {0, 1, 1000, c.glyph_count - 1}) {
    uint16_t cid = 0;
    EXPECT_TRUE(font_glyph_cid(run->fonts, 3, g, &cid));
    EXPECT_EQ(cid, g);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

INSTANTIATE_TEST_SUITE_P(Fonts, DebianFontProgram, ::testing::ValuesIn(kDebianPrograms),
                         [](const auto& info) { return std::string(info.param.font->label); });

}  // namespace

namespace {

// Damaged fonts the room still opens: their programs, advances and CIDs
// are read without a read outside the file (run under the sanitizers to
// see that), whatever the bytes.
TEST(ProgramOfFonts, DamagedFontsReadInsideTheFile) {
  TtfFont face = test_font();
  face.write_format2 = false;
  face.write_format4 = true;
  face.unicode = {{0x4E00, 1}, {0x4E01, 2}};
  face.extra_tables["OS/2"] = os2_table({.weight = 700, .typo_ascender = 880});
  face.extra_tables["post"] = post_table(-10, true);
  std::vector<std::string> fonts = {build_ttc({face, face}, false), build_ttf(face)};
  if (cff_builder_unavailable().empty()) {
    const std::string glyphs = cff_test_glyphs_json();
    fonts.push_back(cff_font("{" + glyphs + "}"));
    fonts.push_back(cff_font(R"({"cid": true, "cids": [700, 5, 31000], )" + glyphs + "}"));
  }
  std::mt19937 random(20261227);
  TempDir dir;
  size_t opened = 0;
  for (const std::string& clean : fonts) {
    ASSERT_FALSE(clean.empty());
    for (int round = 0; round < 400; ++round) {
      std::string bytes = clean;
      const int changes = 1 + static_cast<int>(random() % 8);
      for (int c = 0; c < changes; ++c) {
        const size_t at = random() % bytes.size();
        const uint32_t kind = random() % 4;
        bytes[at] = static_cast<char>(kind == 0 ? 0xFF : kind == 1 ? random() % 4 : random());
      }
      // Every other round the file is read whole, as a run reads it.
      const bool whole = round % 2 == 0;
      auto run = make_test_run();
      if (whole) run->fonts.search.whole_file_max = kWholeFileMax;
      if (open_font_bytes(*run, dir, bytes).result != 1) continue;
      ++opened;
      FontProgram p;
      ASSERT_TRUE(font_program(run->fonts, 3, &p));
      EXPECT_EQ(p.size, whole ? bytes.size() : 0u);
      EXPECT_FALSE(p.postscript_name.empty());
      EXPECT_LE(p.postscript_name.size(), 63u);
      for (uint32_t g = 0; g <= p.glyph_count && g < 70000; g += 1 + g / 8) {
        uint16_t cid = 0;
        font_glyph_advance(run->fonts, 3, static_cast<uint16_t>(g));
        font_glyph_cid(run->fonts, 3, static_cast<uint16_t>(g), &cid);
      }
      // Each table as a subset would read it, some glyphs' outlines only.
      for (const ProgramTable& t : p.tables) {
        std::vector<uint8_t> into(t.length);
        std::string why;
        std::vector<uint16_t> glyphs = {1, 2, static_cast<uint16_t>(random())};
        font_program_table(p, t.tag, glyphs, into.data(), into.size(), &why);
      }
    }
  }
  EXPECT_GT(opened, fonts.size() * 100);
}

}  // namespace
