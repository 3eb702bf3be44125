// End-to-end cases of the fonts users have today: Unicode character maps,
// collections and their faces, composite glyphs, and fonts found through
// the system's font list.
#include <gtest/gtest.h>

#include <string>

#include "e2e/harness.h"
#include "e2e/test_fonts.h"
#include "support/ttf_builder.h"
#include "fonts/debian_fonts.h"
#include "fonts/ttf_fixture.h"

namespace {

// A4 40 (U+4E00) a square, A4 41 (U+4E59) a triangle, box 0..1000: the
// glyphs of e2e_font(), mapped in other ways.
TtfFont two_glyphs() { return e2e_font_glyphs(); }

// The same through a Unicode map, its em box the Big5 font's box (typo
// metrics 0..1000 in an em of 1000): the cells are the same.
std::string unicode_font(bool format12) {
  TtfFont font = two_glyphs();
  font.write_format2 = false;
  (format12 ? font.write_format12 : font.write_format4) = true;
  font.unicode = {{0x4E00, 1}, {0x4E59, 2}};
  font.extra_tables["OS/2"] = build_os2(1000, 0);
  return build_ttf(font);
}

// A face whose A4 40 is a bar (0, 0)..(100 + 10 * mark, 50), box 0..1000.
TtfFont face(int mark, const std::string& full_name, uint16_t language = 0x0409) {
  TtfFont f;
  f.glyphs = {TtfGlyph{}, ttf_rect_glyph(0, 0, static_cast<int16_t>(100 + 10 * mark), 50)};
  f.box = TtfBox{0, 0, 1000, 1000};
  f.big5 = {{0xA440, 1}};
  f.full_name = full_name;
  f.name_language = language;
  return f;
}

// The definition kivo writes for face `mark`'s bar as font id `font`.
std::string bar_definition(int mark, int font = 3) {
  const int16_t w = static_cast<int16_t>(100 + 10 * mark);
  std::string def = definition({{{0, 0, true}, {w, 0, true}, {w, 50, true}, {0, 50, true}}});
  if (font != 3) def.replace(1, 2, "d" + std::to_string(font));
  return def;
}

bool holds(const std::string& out, const std::string& part) {
  return out.find(part) != std::string::npos;
}

const char* const kBar = "\xA4\x40";

// ---- Unicode character maps ------------------------------------------------------

TEST(FontsE2E, UnicodeMapsDrawLikeTheBig5Map) {
  // Two glyphs, a missing code, the ideographic space, line symbols: the
  // line symbols and the space are KIVO's own, whatever the map.
  const std::string text = "\xA4\x40\xA4\x41\xA4\x42\xA1\x40\xA2\x77\xA2\x78\n\xA4\x40x\n";
  RunResult big5 =
      run_kivo({"-fp", ".", "-fc3", "f", "doc.txt"}, {{"f.ttf", e2e_font()}, {"doc.txt", text}});
  ASSERT_EQ(big5.status, 0) << big5.err;
  EXPECT_TRUE(holds(big5.out, "/d3a441 {{<"));
  EXPECT_EQ(gs_check(big5.out), "");
  for (bool format12 : {false, true}) {
    RunResult r = run_kivo({"-fp", ".", "-fc3", "f", "doc.txt"},
                           {{"f.ttf", unicode_font(format12)}, {"doc.txt", text}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, big5.err);
    EXPECT_EQ(r.out, big5.out) << (format12 ? "format 12" : "format 4");
  }
}

TEST(FontsE2E, CompositeGlyphsDrawLikeTheirOutlines) {
  TtfFont made = two_glyphs();
  TtfGlyph both;  // 3: the square and the triangle moved right
  both.components = {TtfComponent{1, 0, 0}, TtfComponent{2, 50, 0}};
  made.glyphs.push_back(both);
  made.big5 = {{0xA440, 3}};
  TtfFont flat = two_glyphs();
  TtfGlyph one;
  one.contours = {made.glyphs[1].contours[0],
                  {{150, 100, true}, {950, 100, true}, {550, 900, true}}};
  flat.glyphs.push_back(one);
  flat.big5 = {{0xA440, 3}};
  const std::string text = std::string(kBar) + kBar + "\n";
  RunResult a = run_kivo({"-fp", ".", "-fc3", "f", "doc.txt"},
                         {{"f.ttf", build_ttf(made)}, {"doc.txt", text}});
  RunResult b = run_kivo({"-fp", ".", "-fc3", "f", "doc.txt"},
                         {{"f.ttf", build_ttf(flat)}, {"doc.txt", text}});
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(a.err, b.err);
  EXPECT_EQ(gs_check(a.out), "");
}

// ---- Collections -------------------------------------------------------------------

RunResult run_with(const std::vector<std::string>& args, std::vector<FileEntry> files) {
  std::vector<std::string> argv = args;
  argv.push_back("doc.txt");
  files.push_back({"doc.txt", std::string(kBar) + "\n"});
  return run_kivo(argv, files);
}

TEST(FontsE2E, TtcRightAfterTtfBeforeTheNextEntry) {
  RunResult r = run_with({"-fp", "a;b", "-fc3", "k"}, {{"a/k.ttc", build_ttc({face(1, "K")})},
                                                       {"b/k.ttf", build_ttf(face(2, "K"))}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(holds(r.out, bar_definition(1))) << r.out;
  EXPECT_EQ(gs_check(r.out), "");
}

TEST(FontsE2E, TtfBeforeTtcInOneEntry) {
  RunResult r = run_with({"-fp", "a", "-fc3", "k"}, {{"a/k.ttc", build_ttc({face(1, "K")})},
                                                     {"a/k.ttf", build_ttf(face(2, "K"))}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(holds(r.out, bar_definition(2)));
  EXPECT_EQ(gs_check(r.out), "");
}

const std::vector<TtfFont> kFaces = {face(0, "K CN"), face(1, "K HK"), face(2, "K TW"),
                                     face(3, "K TW MBE")};

TEST(FontsE2E, DefaultFaceIsTheTraditionalChineseOne) {
  RunResult named = run_with({"-fp", ".", "-fc3", "k"}, {{"k.ttc", build_ttc(kFaces)}});
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_TRUE(holds(named.out, bar_definition(2)));
  EXPECT_EQ(gs_check(named.out), "");
  RunResult language =
      run_with({"-fp", ".", "-fc3", "k"},
               {{"k.ttc", build_ttc({face(0, "K A"), face(1, "K B", 0x0404), face(2, "K C")})}});
  ASSERT_EQ(language.status, 0) << language.err;
  EXPECT_TRUE(holds(language.out, bar_definition(1)));
  EXPECT_EQ(gs_check(language.out), "");
  RunResult neither =
      run_with({"-fp", ".", "-fc3", "k"}, {{"k.ttc", build_ttc({face(0, "K A"), face(1, "K B")})}});
  ASSERT_EQ(neither.status, 0) << neither.err;
  EXPECT_TRUE(holds(neither.out, bar_definition(0)));
  EXPECT_EQ(gs_check(neither.out), "");
}

TEST(FontsE2E, NameColonNPicksTheFace) {
  for (int n = 0; n < 4; ++n) {
    RunResult r =
        run_with({"-fp", ".", "-fc3", "k:" + std::to_string(n)}, {{"k.ttc", build_ttc(kFaces)}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(holds(r.out, bar_definition(n))) << n;
    EXPECT_EQ(gs_check(r.out), "");
  }
}

TEST(FontsE2E, TwoFacesOfOneCollection) {
  // Font 4 is face 0 of the same file, chosen by a control code.
  RunResult r = run_kivo(
      {"-fp", ".", "-fc3", "k", "-fc4", "k:0", "doc.txt"},
      {{"k.ttc", build_ttc(kFaces)}, {"doc.txt", std::string(kBar) + "@fc4@" + kBar + "\n"}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(holds(r.out, bar_definition(2, 3)));
  EXPECT_TRUE(holds(r.out, bar_definition(0, 4)));
  EXPECT_EQ(gs_check(r.out), "");
}

// A face past the collection's, however many digits its number has (the
// number once wrapped round: 4294967298 was face 2), said as written.
TEST(FontsE2E, FacePastTheCount) {
  for (const char* number :
       {"4", "0004", "2147483647", "2147483648", "4294967298", "99999999999999999999999999"}) {
    RunResult r =
        run_with({"-fp", ".", "-fc3", std::string("k:") + number}, {{"k.ttc", build_ttc(kFaces)}});
    EXPECT_EQ(r.status, 1) << number;
    EXPECT_EQ(r.out, "") << number;
    EXPECT_EQ(r.err, std::string("Font no.3 (./k.ttc) is a collection of 4 faces (0 to 3); "
                                 "there is no face ") +
                         number + "\n");
  }
}

TEST(FontsE2E, FaceOfASingleFont) {
  for (const char* number : {"1", "4294967296", "18446744073709551616"}) {
    RunResult r = run_with({"-fp", ".", "-fc3", std::string("k:") + number},
                           {{"k.ttf", build_ttf(face(0, "K"))}});
    EXPECT_EQ(r.status, 1) << number;
    EXPECT_EQ(
        r.err,
        std::string("Font no.3 (./k.ttf) is a single font, not a collection; there is no face ") +
            number + "\n");
  }
}

// A name is looked for whole, then cut to its first nine characters, as
// names once were: "abcdefgh:1" is face 1 of abcdefgh; a long name whose
// first nine characters name a file still finds it.
TEST(FontsE2E, WholeNamesThenTheFirstNine) {
  RunResult r = run_with({"-fp", ".", "-fc3", "abcdefgh:1"}, {{"abcdefgh.ttc", build_ttc(kFaces)}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.find(bar_definition(1)) != std::string::npos);
  r = run_with({"-fp", ".", "-fc3", "abcdefghij"}, {{"abcdefghi.ttc", build_ttc(kFaces)}});
  EXPECT_EQ(r.status, 0) << r.err;
  r = run_with({"-fp", ".", "-fc3", "abcdefghij"},
               {{"abcdefghij.ttf", build_ttf(face(5, "Ten"))}, {"abcdefghi.ttf", build_ttf(face(6, "Nine"))}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.find(bar_definition(5)) != std::string::npos) << "the whole name first";
}

TEST(FontsE2E, DamagedCollectionRefused) {
  std::string bytes = build_ttc(kFaces);
  patch_u32(bytes, 20, static_cast<uint32_t>(bytes.size()));  // face 2's directory
  RunResult r = run_with({"-fp", ".", "-fc3", "k"}, {{"k.ttc", bytes}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Font no.3 (./k.ttc) is damaged: the table directory of face 2 of its collection "
            "lies outside the file\n");
}

TEST(FontsE2E, StillNotFound) {
  RunResult r = run_with({"-fp", ".", "-fc3", "nokivofont"}, {});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Font no.3 (nokivofont) not found\n");
}

// ---- Fonts the system knows --------------------------------------------------------

class FontsSystemE2E : public ::testing::TestWithParam<const DebianFont*> {};

TEST_P(FontsSystemE2E, FoundByBaseName) {
  const DebianFont& font = *GetParam();
  if (!font_installed(font)) GTEST_SKIP() << font.path << " not installed";
  // 一 中 文, a line symbol; the path holds no fonts.
  RunResult r = run_kivo({"-fp", ".", "-fc3", font.name, "doc.txt"},
                         {{"doc.txt", "\xA4\x40\xA4\xA4\xA4\xE5\xA2\x77\n"}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "[1]\n");
  for (const char* name : {"/d3a440 {{<", "/d3a4a4 {{<", "/d3a4e5 {{<"})
    EXPECT_TRUE(holds(r.out, name)) << name;
  EXPECT_EQ(gs_check(r.out), "");
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontsSystemE2E,
                         ::testing::Values(&kBkai00mp, &kUkaiTw, &kBsmi00lp, &kUmingTw),
                         [](const auto& info) { return std::string(info.param->name); });

TEST(FontsE2E, SystemCollectionFaceByNumber) {
  if (!font_installed(kUkaiTw)) GTEST_SKIP() << kUkaiTw.path << " not installed";
  // The default path of a stock system, which does not hold ukai.ttc itself.
  RunResult tw = run_with({"-fc3", "ukai"}, {});
  RunResult two = run_with({"-fc3", "ukai:2"}, {});
  RunResult cn = run_with({"-fc3", "ukai:0"}, {});
  ASSERT_EQ(tw.status, 0) << tw.err;
  ASSERT_EQ(cn.status, 0) << cn.err;
  // The same document but for the command line in its header.
  auto body = [](const std::string& out) { return out.substr(out.find("%%EndComments")); };
  EXPECT_EQ(body(tw.out), body(two.out));
  EXPECT_EQ(gs_check(tw.out), "");
  EXPECT_EQ(gs_check(cn.out), "");
  RunResult past = run_with({"-fc3", "ukai:4"}, {});
  EXPECT_EQ(past.status, 1);
  EXPECT_EQ(past.err, std::string("Font no.3 (") + kUkaiTw.path +
                          ") is a collection of 4 faces (0 to 3); there is no face 4\n");
}

}  // namespace
