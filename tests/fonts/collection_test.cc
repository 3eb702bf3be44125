// Font collections: base names with a face number, the .ttc file looked
// for after the .ttf, the face chosen by default, faces asked for that do
// not exist, and fonts found through the system's font list.
#include "fonts/collection.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "fonts/fonts.h"
#include "fonts/reader.h"
#include "fonts/ttf_fixture.h"
#include "ps/glyphs.h"
#include "support/test_run.h"

namespace {

// ---- Base names ------------------------------------------------------------------

TEST(TtfFontName, FaceNumberAfterTheLastColon) {
  const struct {
    const char* name;
    const char* base;
    int32_t face;
  } cases[] = {
      {"ukai:2", "ukai", 2},  {"ukai", "ukai", -1},
      {"ukai:0", "ukai", 0},  {"u:0012", "u", 12},
      {"a:b:3", "a:b", 3},    {":3", ":3", -1},
      {"ukai:", "ukai:", -1}, {"ukai:x", "ukai:x", -1},
      {"x:1a", "x:1a", -1},   {"x:-1", "x:-1", -1},
      {"", "", -1},           {"u:9999999", "u", 9999999},
  };
  for (const auto& c : cases) {
    FontFileName split = split_font_name(c.name);
    EXPECT_EQ(split.base, c.base) << c.name;
    EXPECT_EQ(split.face, c.face) << c.name;
  }
}

// ---- Faces -----------------------------------------------------------------------

// A face whose glyph at A4 40 is a square of side 100 + 10 * mark, so the
// face used can be told from the outline; names as given.
TtfFont face(int mark, const std::string& full_name, uint16_t language = 0x0409) {
  TtfFont f =
      simple_font({ttf_rect_glyph(0, 0, static_cast<int16_t>(100 + 10 * mark), 50)}, {{0xA440, 1}});
  f.family_name = "Face";
  f.full_name = full_name;
  f.postscript_name = "Face" + std::to_string(mark);
  f.name_language = language;
  return f;
}

// Opens the bytes as DIR/NAME.ttc under the base name `asked` (NAME or
// NAME:N) in a fresh run; the mark of the face drawn, or -1.
struct FaceResult : OpenResult {
  int mark = -1;
  std::unique_ptr<TestRun> run;  // the run it was opened in
  const FontSlot& slot() const { return font_slot(run->fonts, 3); }
};

FaceResult open_collection(const TempDir& dir, const std::string& bytes,
                           const std::string& asked = "coll",
                           const std::string& file = "coll.ttc") {
  FaceResult r;
  r.run = make_test_run();
  TestRun& run = *r.run;
  dir.write({file, bytes});
  run.options.chinese_fonts[3].name = asked;
  run.fonts.search.path = dir.path;
  run.fonts.search.path_given = true;
  OpenResult opened = open_font(run, 3);
  r.result = opened.result;
  r.messages = std::move(opened.messages);
  if (r.result == 1 && glyph_load(run, 3, 0xA4, 0x40)) {
    r.mark = (glyph_outline.xs[1] - 100) / 10;
    glyph_release(run.ps);
  }
  return r;
}

TEST(TtfCollection, FaceZeroWhenNoneIsMarked) {
  TempDir dir;
  FaceResult r = open_collection(dir, build_ttc({face(0, "Face CN"), face(1, "Face HK")}));
  ASSERT_EQ(r.result, 1) << r.text();
  EXPECT_EQ(r.messages, Messages{});
  EXPECT_EQ(r.mark, 0);
  EXPECT_EQ(r.slot().face, 0u);
  EXPECT_EQ(r.slot().face_count, 2u);
  EXPECT_EQ(r.slot().file_name, dir.path + "/coll.ttc");
}

TEST(TtfCollection, FullNameSayingTw) {
  TempDir dir;
  // As in Debian's ukai.ttc: CN, HK, TW, TW MBE.
  FaceResult r = open_collection(dir, build_ttc({face(0, "Face CN"), face(1, "Face HK"),
                                                 face(2, "Face TW"), face(3, "Face TW MBE")}));
  ASSERT_EQ(r.result, 1) << r.text();
  EXPECT_EQ(r.mark, 2);
  EXPECT_EQ(r.slot().face, 2u);
  EXPECT_EQ(r.slot().face_count, 4u);
}

// As in Noto Sans CJK: JP, KR, SC, TC, HK, then the Mono faces. TC is
// Traditional Chinese where no face says TW; a TW face comes first.
TEST(TtfCollection, FullNameSayingTc) {
  TempDir dir;
  FaceResult r = open_collection(
      dir, build_ttc({face(0, "Face JP"), face(1, "Face KR"), face(2, "Face SC"),
                      face(3, "Face TC"), face(4, "Face HK"), face(5, "Face Mono TC")}));
  ASSERT_EQ(r.result, 1) << r.text();
  EXPECT_EQ(r.mark, 3);
  r = open_collection(dir, build_ttc({face(0, "Face TC"), face(1, "Face TW")}));
  EXPECT_EQ(r.mark, 1);
  r = open_collection(dir, build_ttc({face(0, "Face TCB"), face(1, "Face X", 0x0404)}));
  EXPECT_EQ(r.mark, 1) << "TC must be a word";
  r = open_collection(dir, build_ttc({face(0, "Face X", 0x0404), face(1, "Face TC")}));
  EXPECT_EQ(r.mark, 1) << "the full name before the language";
}

TEST(TtfCollection, ZhTwNameRecords) {
  TempDir dir;
  FaceResult r = open_collection(
      dir, build_ttc({face(0, "Face A"), face(1, "Face B"), face(2, "Face C", 0x0404)}));
  ASSERT_EQ(r.result, 1) << r.text();
  EXPECT_EQ(r.mark, 2);
}

TEST(TtfCollection, MacintoshTraditionalChineseRecord) {
  TempDir dir;
  TtfFont marked = face(1, "Face B");
  marked.extra_names = {{1, 2, 19, 4, "Face B"}};  // Macintosh, Chinese (Traditional)
  FaceResult r = open_collection(dir, build_ttc({face(0, "Face A"), marked}));
  ASSERT_EQ(r.result, 1) << r.text();
  EXPECT_EQ(r.mark, 1);
}

TEST(TtfCollection, FullNameBeforeLanguage) {
  TempDir dir;
  // Face 1 has its names in zh-TW, face 3 is named TW: the name wins.
  FaceResult r = open_collection(dir, build_ttc({face(0, "Face SC"), face(1, "Face X", 0x0404),
                                                 face(2, "Face HK"), face(3, "Face TW")}));
  ASSERT_EQ(r.result, 1) << r.text();
  EXPECT_EQ(r.mark, 3);
}

TEST(TtfCollection, TwMustBeAWord) {
  const struct {
    const char* full_name;
    bool tw;
  } cases[] = {
      {"Face TW", true},        {"TW", true},        {"Face-TW", true}, {"Face tw", true},
      {"Face (TW) Bold", true}, {"Face TWN", false}, {"FaceTW", false}, {"Face TW2", false},
      {"Twin Face", false},     {"T W", false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    FaceResult r = open_collection(dir, build_ttc({face(0, "Face A"), face(1, c.full_name)}));
    ASSERT_EQ(r.result, 1) << r.text();
    EXPECT_EQ(r.mark, c.tw ? 1 : 0) << c.full_name;
  }
}

TEST(TtfCollection, MacintoshFullName) {
  TempDir dir;
  TtfFont named = face(1, "");
  named.extra_names = {{1, 0, 0, 4, "Face TW"}};  // single bytes
  FaceResult r = open_collection(dir, build_ttc({face(0, "Face A"), named}));
  ASSERT_EQ(r.result, 1) << r.text();
  EXPECT_EQ(r.mark, 1);
}

TEST(TtfCollection, FaceWithoutReadableNamesIsNotChosen) {
  TempDir dir;
  TtfFont nameless = face(1, "Face TW");
  nameless.omit_tables = {"name"};
  TtfFont cut = face(2, "Face TW");
  std::string name_table;
  ttf_put_u16(name_table, 0);               // version
  ttf_put_u16(name_table, 40);              // count: forty records ...
  ttf_put_u16(name_table, 486);             // storageOffset
  cut.replace_tables["name"] = name_table;  // ... none of them present
  TtfFont lying = face(3, "Face TW");
  std::string strings_outside;
  ttf_put_u16(strings_outside, 0);       // version
  ttf_put_u16(strings_outside, 1);       // count
  ttf_put_u16(strings_outside, 18);      // storageOffset
  ttf_put_u16(strings_outside, 3);       // platformID
  ttf_put_u16(strings_outside, 1);       // encodingID
  ttf_put_u16(strings_outside, 0x0409);  // languageID
  ttf_put_u16(strings_outside, 4);       // nameID: full name
  ttf_put_u16(strings_outside, 14);      // length
  ttf_put_u16(strings_outside, 100);     // offset: past the table
  lying.replace_tables["name"] = strings_outside;
  FaceResult r = open_collection(dir, build_ttc({face(0, "Face A"), nameless, cut, lying}));
  ASSERT_EQ(r.result, 1) << r.text();
  EXPECT_EQ(r.mark, 0);
}

// A name table of `records` full-name records (Windows, English) that all
// point at one string of `units` characters, the last three " TW".
std::string hostile_names(size_t records, size_t units) {
  std::string t;
  ttf_put_u16(t, 0);                                        // version
  ttf_put_u16(t, static_cast<uint16_t>(records));           // count
  ttf_put_u16(t, static_cast<uint16_t>(6 + 12 * records));  // storageOffset
  for (size_t i = 0; i < records; ++i) {
    for (uint16_t v : {3, 1, 0x0409, 4}) ttf_put_u16(t, v);  // platform, encoding, language, id
    ttf_put_u16(t, static_cast<uint16_t>(2 * units));        // length
    ttf_put_u16(t, 0);                                       // offset
  }
  for (size_t i = 0; i + 3 < units; ++i) ttf_put_u16(t, 'x');
  for (char c : std::string(" TW")) ttf_put_u16(t, static_cast<uint16_t>(c));
  return t;
}

// However many records a face claims and however long its names, the
// choice of a face looks at a bounded part of them: 65,535 full names of
// 32,767 characters each are not read through (that took 17 s), and a TW
// past the bounds is not seen.
TEST(TtfCollection, NameScanIsBounded) {
  const struct {
    size_t records, units;
    int face;  // the face taken
  } cases[] = {
      {3, 40, 0},                 // TW read: face 0
      {3, kNameUnitsMax, 0},      // TW in the last characters read
      {3, kNameUnitsMax + 1, 1},  // past the characters read: face 1, named TW
      {65535, 32767, 1},          // the hostile table
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.records) + " x " + std::to_string(c.units));
    TtfFont hostile = face(0, "unused");
    hostile.replace_tables["name"] = hostile_names(c.records, c.units);
    TempDir dir;
    FaceResult r = open_collection(dir, build_ttc({hostile, face(1, "Face TW")}, false));
    ASSERT_EQ(r.result, 1) << r.text();
    EXPECT_EQ(r.mark, c.face);
  }
}

TEST(TtfCollection, OnlyTheFirstFacesAreLookedAt) {
  std::vector<TtfFont> faces;
  for (uint32_t i = 0; i <= kFaceScanMax; ++i) faces.push_back(face(0, "Face A"));
  faces.back() = face(1, "Face TW");  // face 64: not looked at
  TempDir dir;
  FaceResult r = open_collection(dir, build_ttc(faces));
  ASSERT_EQ(r.result, 1) << r.text();
  EXPECT_EQ(r.mark, 0);
  FaceResult asked = open_collection(dir, build_ttc(faces), "coll:64");
  ASSERT_EQ(asked.result, 1) << asked.text();
  EXPECT_EQ(asked.mark, 1);
}

TEST(TtfCollection, FaceAskedForByNumber) {
  TempDir dir;
  const std::string bytes =
      build_ttc({face(0, "Face CN"), face(1, "Face HK"), face(2, "Face TW"), face(3, "Face X")});
  for (int n = 0; n < 4; ++n) {
    FaceResult r = open_collection(dir, bytes, "coll:" + std::to_string(n));
    ASSERT_EQ(r.result, 1) << r.text();
    EXPECT_EQ(r.mark, n);
    EXPECT_EQ(r.slot().face, static_cast<uint32_t>(n));
  }
}

TEST(TtfCollection, FacePastTheCount) {
  TempDir dir;
  FaceResult r =
      open_collection(dir, build_ttc({face(0, "A"), face(1, "B"), face(2, "C")}), "coll:3");
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.messages,
            Messages{"Font no.3 (" + dir.path +
                     "/coll.ttc) is a collection of 3 faces (0 to 2); there is no face 3"});
  EXPECT_EQ(r.slot().state, -1);
  EXPECT_EQ(r.slot().file, nullptr);
  FaceResult one = open_collection(dir, build_ttc({face(0, "A")}), "coll:7");
  EXPECT_EQ(one.messages, Messages{"Font no.3 (" + dir.path +
                                   "/coll.ttc) is a collection of 1 face (0); there is no face 7"});
}

TEST(TtfCollection, SingleFontHasOnlyFaceZero) {
  TempDir dir;
  const std::string bytes = build_ttf(face(0, "Face"));
  FaceResult zero = open_collection(dir, bytes, "one:0", "one.ttf");
  EXPECT_EQ(zero.result, 1) << zero.text();
  EXPECT_EQ(zero.mark, 0);
  EXPECT_EQ(zero.slot().face_count, 0u);
  FaceResult one = open_collection(dir, bytes, "one:1", "one.ttf");
  EXPECT_EQ(one.result, -1);
  EXPECT_EQ(one.messages,
            Messages{"Font no.3 (" + dir.path +
                     "/one.ttf) is a single font, not a collection; there is no face 1"});
}

TEST(TtfCollection, CollectionUnderATtfName) {
  TempDir dir;
  // What the file holds decides, not its name.
  FaceResult r =
      open_collection(dir, build_ttc({face(0, "A"), face(1, "A TW")}), "coll", "coll.ttf");
  ASSERT_EQ(r.result, 1) << r.text();
  EXPECT_EQ(r.mark, 1);
  EXPECT_EQ(r.slot().file_name, dir.path + "/coll.ttf");
}

TEST(TtfCollection, FacesOfEveryMapKind) {
  TempDir dir;
  TtfFont unicode = face(1, "Face TW");
  unicode.write_format2 = false;
  unicode.write_format12 = true;
  unicode.unicode = {{0x4E00, 1}};
  FaceResult r = open_collection(dir, build_ttc({face(0, "Face"), unicode}));
  ASSERT_EQ(r.result, 1) << r.text();
  EXPECT_EQ(r.mark, 1);
  EXPECT_EQ(r.slot().map_kind, CharMapKind::unicode_full);
}

TEST(TtfCollection, DamagedChosenFaceRefusesTheFont) {
  TempDir dir;
  TtfFont bad = face(1, "Face TW");
  bad.omit_tables = {"loca"};
  FaceResult r = open_collection(dir, build_ttc({face(0, "Face"), bad}));
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.messages, Messages{"Font no.3 (" + dir.path + "/coll.ttc) has no loca table"});
  // Face 0 is fine, and can be asked for.
  FaceResult zero = open_collection(dir, build_ttc({face(0, "Face"), bad}), "coll:0");
  EXPECT_EQ(zero.result, 1) << zero.text();
}

// ---- The search: .ttf, then .ttc, in each entry ------------------------------------

TEST(TtfFontSearch, TtcRightAfterTtfInTheSameEntry) {
  auto run = make_test_run();
  TempDir dir;
  dir.write({"a/k.ttc", build_ttc({face(1, "A")})});
  dir.write({"b/k.ttf", build_ttf(face(2, "B"))});
  run->fonts.search.path = dir.path + "/a;" + dir.path + "/b";
  run->fonts.search.path_given = true;
  run->options.chinese_fonts[3].name = "k";
  ASSERT_EQ(open_font(*run, 3).result, 1);
  EXPECT_EQ(font_slot(run->fonts, 3).file_name, dir.path + "/a/k.ttc");
}

TEST(TtfFontSearch, TtfBeforeTtc) {
  auto run = make_test_run();
  TempDir dir;
  dir.write({"a/k.ttc", build_ttc({face(1, "A")})});
  dir.write({"a/k.ttf", build_ttf(face(2, "B"))});
  run->fonts.search.path = dir.path + "/a";
  run->fonts.search.path_given = true;
  run->options.chinese_fonts[3].name = "k:0";
  ASSERT_EQ(open_font(*run, 3).result, 1);
  EXPECT_EQ(font_slot(run->fonts, 3).file_name, dir.path + "/a/k.ttf");
}

TEST(TtfFontSearch, NotFoundNamesTheNameAsGiven) {
  auto run = make_test_run();
  TempDir dir;
  run->fonts.search.path = dir.path;
  run->fonts.search.path_given = true;
  run->options.chinese_fonts[3].name = "nokivo:2";
  OpenResult r = open_font(*run, 3);
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.messages, Messages{"Font no.3 (nokivo:2) not found"});
}

TEST(TtfFontSearch, CandidateExtensions) {
  EXPECT_EQ(font_file_candidate("/f", "ukai", ".ttc"), "/f/ukai.ttc");
  EXPECT_EQ(font_file_candidate("/f", "ukai"), "/f/ukai.ttf");
}

// ---- Fonts the system knows ----------------------------------------------------------

bool exists(const char* path) {
  return ::access(path, R_OK) == 0;
}

const char* const kBkai = "/usr/share/fonts/truetype/arphic-bkai00mp/bkai00mp.ttf";
const char* const kUkai = "/usr/share/fonts/truetype/arphic/ukai.ttc";

TEST(TtfFontSearch, SystemFontsWhenThePathFails) {
  if (!exists(kBkai) || !exists(kUkai)) GTEST_SKIP() << "Debian's arphic fonts not installed";
  auto run = make_test_run();
  TempDir dir;
  run->fonts.search.path = dir.path;
  run->fonts.search.path_given = true;
  run->options.chinese_fonts[3].name = "bkai00mp";
  run->options.chinese_fonts[4].name = "ukai";
  run->options.chinese_fonts[5].name = "ukai:1";
  OpenResult bkai = open_font(*run, 3);
  OpenResult ukai = open_font(*run, 4);
  OpenResult ukai1 = open_font(*run, 5);
  EXPECT_EQ(bkai.result, 1);
  EXPECT_EQ(ukai.result, 1);
  EXPECT_EQ(ukai1.result, 1);
  EXPECT_EQ(bkai.messages, Messages{});
  EXPECT_EQ(ukai.messages, Messages{});
  EXPECT_EQ(ukai1.messages, Messages{});
  EXPECT_EQ(font_slot(run->fonts, 3).file_name, kBkai);
  EXPECT_EQ(font_slot(run->fonts, 3).map_kind, CharMapKind::unicode_bmp);
  EXPECT_EQ(font_slot(run->fonts, 4).file_name, kUkai);
  EXPECT_EQ(font_slot(run->fonts, 4).face, 2u);  // AR PL UKai TW
  EXPECT_EQ(font_slot(run->fonts, 4).face_count, 4u);
  EXPECT_EQ(font_slot(run->fonts, 4).map_kind, CharMapKind::unicode_full);
  EXPECT_EQ(font_slot(run->fonts, 5).face, 1u);
  // The path still comes first.
  run = make_test_run();
  dir.write({"ukai.ttf", build_ttf(face(0, "Mine"))});
  run->fonts.search.path = dir.path;
  run->fonts.search.path_given = true;
  run->options.chinese_fonts[3].name = "ukai";
  ASSERT_EQ(open_font(*run, 3).result, 1);
  EXPECT_EQ(font_slot(run->fonts, 3).file_name, dir.path + "/ukai.ttf");
}

}  // namespace
