// The vertical forms of a font's glyphs (gsub.cc): single substitutions of
// the GSUB features vert and vrt2, read from tables made here, and what a
// table that does not hold together gives.
#include "fonts/gsub.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/big5_unicode.h"
#include "fonts/fonts.h"
#include "fonts/ttf_fixture.h"
#include "support/test_run.h"

namespace {

using Forms = std::vector<std::pair<uint16_t, uint16_t>>;

std::string u16(uint16_t v) {
  std::string s;
  ttf_put_u16(s, v);
  return s;
}

std::string coverage1(const std::vector<uint16_t>& glyphs) {
  std::string s = u16(1) + u16(static_cast<uint16_t>(glyphs.size()));
  for (uint16_t g : glyphs) s += u16(g);
  return s;
}

std::string coverage2(uint16_t first, uint16_t last) {
  return u16(2) + u16(1) + u16(first) + u16(last) + u16(0);
}

// Single substitution, format 1 (a delta) and format 2 (a list).
std::string single1(const std::string& coverage, int16_t delta) {
  return u16(1) + u16(6) + u16(static_cast<uint16_t>(delta)) + coverage;
}
std::string single2(const std::string& coverage, const std::vector<uint16_t>& subs) {
  std::string s = u16(2) + u16(static_cast<uint16_t>(6 + 2 * subs.size())) +
                  u16(static_cast<uint16_t>(subs.size()));
  for (uint16_t g : subs) s += u16(g);
  return s + coverage;
}

struct Lookup {
  uint16_t type;
  std::vector<std::string> subtables;
};
// An extension (type 7) of a single substitution.
Lookup extension(const std::string& single) {
  std::string e = u16(1) + u16(1);
  ttf_put_u32(e, 8);
  return Lookup{7, {e + single}};
}

struct Feature {
  const char* tag;
  std::vector<uint16_t> lookups;
};

struct LangSys {
  const char* tag;  // nullptr: the default
  std::vector<uint16_t> features;
};

std::string langsys_bytes(const std::vector<uint16_t>& features) {
  std::string s = u16(0) + u16(0xFFFF) + u16(static_cast<uint16_t>(features.size()));
  for (uint16_t f : features) s += u16(f);
  return s;
}

// A GSUB table of one script with its language systems, the features and
// the lookups.
std::string gsub(const char* script, const std::vector<LangSys>& systems,
                 const std::vector<Feature>& features, const std::vector<Lookup>& lookups) {
  // The script: the default language system and the others.
  std::string tail, records;
  uint16_t default_at = 0;
  size_t named = 0;
  for (const LangSys& l : systems) named += l.tag != nullptr ? 1 : 0;
  size_t at = 4 + 6 * named;
  for (const LangSys& l : systems) {
    const std::string b = langsys_bytes(l.features);
    if (l.tag == nullptr) {
      default_at = static_cast<uint16_t>(at);
    } else {
      records += std::string(l.tag, 4) + u16(static_cast<uint16_t>(at));
    }
    tail += b;
    at += b.size();
  }
  const std::string script_table =
      u16(default_at) + u16(static_cast<uint16_t>(named)) + records + tail;
  const std::string script_list = u16(1) + std::string(script, 4) + u16(8) + script_table;

  std::string feature_list = u16(static_cast<uint16_t>(features.size()));
  std::string feature_tables;
  size_t feature_at = 2 + 6 * features.size();
  for (const Feature& f : features) {
    std::string t = u16(0) + u16(static_cast<uint16_t>(f.lookups.size()));
    for (uint16_t l : f.lookups) t += u16(l);
    feature_list += std::string(f.tag, 4) + u16(static_cast<uint16_t>(feature_at));
    feature_tables += t;
    feature_at += t.size();
  }
  feature_list += feature_tables;

  std::string lookup_list = u16(static_cast<uint16_t>(lookups.size()));
  std::string lookup_tables;
  size_t lookup_at = 2 + 2 * lookups.size();
  for (const Lookup& l : lookups) {
    std::string t = u16(l.type) + u16(0) + u16(static_cast<uint16_t>(l.subtables.size()));
    size_t sub_at = 6 + 2 * l.subtables.size();
    std::string subs;
    for (const std::string& s : l.subtables) {
      t += u16(static_cast<uint16_t>(sub_at));
      subs += s;
      sub_at += s.size();
    }
    t += subs;
    lookup_list += u16(static_cast<uint16_t>(lookup_at));
    lookup_tables += t;
    lookup_at += t.size();
  }
  lookup_list += lookup_tables;

  const size_t scripts_at = 10, features_at = scripts_at + script_list.size(),
               lookups_at = features_at + feature_list.size();
  return u16(1) + u16(0) + u16(static_cast<uint16_t>(scripts_at)) +
         u16(static_cast<uint16_t>(features_at)) + u16(static_cast<uint16_t>(lookups_at)) +
         script_list + feature_list + lookup_list;
}

// A font of nine square glyphs, 一 乙 丁 七 乃 九 as glyphs 1 to 6, with the
// GSUB table given ("" for none).
std::string font_with(const std::string& table) {
  std::vector<TtfGlyph> glyphs;
  for (int i = 0; i < 9; ++i) glyphs.push_back(ttf_rect_glyph(100, 100, 900, 900));
  TtfFont f = simple_font(glyphs, {{0xA440, 1}, {0xA441, 2}, {0xA442, 3}, {0xA443, 4}});
  if (!table.empty()) f.extra_tables["GSUB"] = table;
  return build_ttf(f);
}

struct Read {
  VerticalForms forms;
  bool opened = false;
};

Read read_forms(const std::string& table) {
  auto run = make_test_run();
  TempDir dir;
  const OpenResult r = open_font_bytes(*run, dir, font_with(table));
  if (r.result != 1) return Read{};
  return Read{ttf_read_vertical_forms(font_slot(run->fonts, 3)), true};
}

struct FormsCase {
  const char* name;
  std::string table;
  Forms forms;
  bool damaged;
};

std::vector<FormsCase> forms_cases() {
  const std::vector<LangSys> all = {{nullptr, {0}}};
  return {
      {"Format1Delta",
       gsub("hani", all, {{"vert", {0}}}, {{1, {single1(coverage1({1, 2}), 3)}}}),
       {{1, 4}, {2, 5}},
       false},
      {"Format2List",
       gsub("hani", all, {{"vert", {0}}}, {{1, {single2(coverage2(1, 3), {7, 8, 3})}}}),
       {{1, 7}, {2, 8}},
       false},
      {"Vrt2Too",
       gsub("hani", all, {{"vrt2", {0}}}, {{1, {single1(coverage1({4}), 1)}}}),
       {{4, 5}},
       false},
      // The lookups in the order of the lookup list, one after the other.
      {"LookupsComposed",
       gsub("hani", {{nullptr, {0, 1}}}, {{"vrt2", {1}}, {"vert", {0}}},
            {{1, {single1(coverage1({1}), 1)}}, {1, {single1(coverage1({2}), 4)}}}),
       {{1, 6}, {2, 6}},
       false},
      // The first subtable that covers a glyph substitutes it.
      {"FirstSubtableWins",
       gsub("hani", all, {{"vert", {0}}},
            {{1, {single1(coverage1({1}), 1), single1(coverage1({1, 3}), 5)}}}),
       {{1, 2}, {3, 8}},
       false},
      {"Extension",
       gsub("hani", all, {{"vert", {0}}}, {extension(single1(coverage1({3}), 2))}),
       {{3, 5}},
       false},
      // Other features and lookup types are passed over.
      {"OtherFeatures",
       gsub("hani", {{nullptr, {0, 1}}}, {{"liga", {0}}, {"vert", {1}}},
            {{1, {single1(coverage1({1}), 1)}}, {4, {std::string(8, '\0')}}}),
       {},
       false},
      // Traditional Chinese's language system before the default.
      {"TraditionalChineseFirst",
       gsub("hani", {{nullptr, {0}}, {"ZHS ", {0}}, {"ZHT ", {1}}}, {{"vert", {0}}, {"vert", {1}}},
            {{1, {single1(coverage1({1}), 1)}}, {1, {single1(coverage1({1}), 2)}}}),
       {{1, 3}},
       false},
      // No Chinese script: every vert feature.
      {"LatinScriptOnly",
       gsub("latn", {{nullptr, {}}}, {{"vert", {0}}}, {{1, {single1(coverage1({2}), 1)}}}),
       {{2, 3}},
       false},
      // A lookup past the table's end: what was read before it.
      {"LookupOffsetOutside",
       [] {
         std::string t =
             gsub("hani", {{nullptr, {0}}}, {{"vert", {0, 1}}},
                  {{1, {single1(coverage1({1}), 1)}}, {1, {single1(coverage1({2}), 1)}}});
         // The second lookup's offset in the lookup list: far past the end.
         const size_t lookups_at = ttf_get_u16(t, 8);
         t[lookups_at + 4] = '\x7F';
         return t;
       }(),
       {{1, 2}},
       true},
      {"CoverageRangeBackwards",
       gsub("hani", all, {{"vert", {0}}},
            {{1, {single1(u16(2) + u16(1) + u16(5) + u16(2) + u16(0), 1)}}}),
       {},
       true},
      {"NotVersionOne", u16(2) + std::string(8, '\0'), {}, true},
  };
}

class GsubForms : public ::testing::TestWithParam<FormsCase> {};

TEST_P(GsubForms, ReadAsTheTableSays) {
  const FormsCase& c = GetParam();
  const Read r = read_forms(c.table);
  ASSERT_TRUE(r.opened);
  EXPECT_EQ(r.forms.forms, c.forms);
  EXPECT_EQ(r.forms.damaged, c.damaged);
}

INSTANTIATE_TEST_SUITE_P(Gsub, GsubForms, ::testing::ValuesIn(forms_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Gsub, NoTableNoForms) {
  const Read r = read_forms("");
  ASSERT_TRUE(r.opened);
  EXPECT_TRUE(r.forms.forms.empty());
  EXPECT_FALSE(r.forms.damaged);
}

// A table cut short anywhere is read within its bytes (the sanitizers
// watch), and never gives more than the whole table does.
TEST(Gsub, CutShortAnywhere) {
  const std::string whole =
      gsub("hani", {{nullptr, {0, 1}}}, {{"vert", {0}}, {"vrt2", {1}}},
           {{1, {single2(coverage2(1, 3), {7, 8, 6})}}, extension(single1(coverage1({7}), 1))});
  const Read full = read_forms(whole);
  ASSERT_EQ(full.forms.forms, (Forms{{1, 8}, {2, 8}, {3, 6}, {7, 8}}));
  for (size_t n = 1; n < whole.size(); ++n) {
    const Read r = read_forms(whole.substr(0, n));
    ASSERT_TRUE(r.opened) << n;
    EXPECT_LE(r.forms.forms.size(), full.forms.forms.size()) << n;
    EXPECT_TRUE(r.forms.damaged || r.forms.forms == full.forms.forms) << n;
  }
}

// Through the fonts room: a character's vertical form is the substitute
// of its glyph; a character marked vertical draws it.
TEST(Gsub, CharacterVerticalForm) {
  auto run = make_test_run();
  TempDir dir;
  const std::string table =
      gsub("hani", {{nullptr, {0}}}, {{"vert", {0}}}, {{1, {single1(coverage1({2}), 5)}}});
  ASSERT_EQ(open_font_bytes(*run, dir, font_with(table)).result, 1);
  uint16_t glyph = 0;
  EXPECT_FALSE(font_vertical_glyph(run->fonts, 3, big5_character(0xA4, 0x40), &glyph));
  ASSERT_TRUE(font_vertical_glyph(run->fonts, 3, big5_character(0xA4, 0x41), &glyph));
  EXPECT_EQ(glyph, 7);
  Character c = big5_character(0xA4, 0x41);
  c.vertical = true;
  glyph = 0;
  ASSERT_TRUE(font_glyph_of(run->fonts, 3, c, &glyph));
  EXPECT_EQ(glyph, 7);
  // Its key is a glyph of its own, whose character is the original's.
  EXPECT_NE(char_key(c), char_key(big5_character(0xA4, 0x41)));
  EXPECT_EQ(char_unicode(char_key(c)), 0x4E59u);
  // A font not open has none.
  EXPECT_FALSE(font_vertical_glyph(run->fonts, 4, big5_character(0xA4, 0x41), &glyph));
}

}  // namespace
