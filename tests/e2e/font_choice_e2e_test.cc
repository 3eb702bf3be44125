// Which font draws what: font names as users write them, the default font
// when none was named, the characters no font has, and fallback fonts.
// fontconfig is given a configuration of the test's own (FONTCONFIG_FILE)
// where a test needs to know which fonts the system has.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "e2e/harness.h"
#include "e2e/test_fonts.h"
#include "support/ttf_builder.h"

namespace {

// A fontconfig configuration whose only fonts are those in sys/ beside it
// (absolute paths: fontconfig 2.14 keeps memory of relative ones for good).
const char kFontsConf[] =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
    "<fontconfig><dir>@DIR@/sys</dir><cachedir>@DIR@/cache</cachedir></fontconfig>\n";
const std::string kConfEnv = "FONTCONFIG_FILE=@DIR@/fonts.conf";

// A Big5 font of one square glyph, (0, 0)..(100 + 10 * mark, 50), at the
// code given, with a family name for fontconfig.
TtfFont mark_face(int mark, uint16_t code, const std::string& family = "KIVO Test") {
  TtfFont f;
  f.glyphs = {TtfGlyph{}, ttf_rect_glyph(0, 0, static_cast<int16_t>(100 + 10 * mark), 50)};
  f.box = TtfBox{0, 0, 1000, 1000};
  f.big5 = {{code, 1}};
  f.family_name = family;
  f.full_name = family;
  return f;
}

std::string mark_font(int mark, uint16_t code, const std::string& family = "KIVO Test") {
  return build_ttf(mark_face(mark, code, family));
}

// The same through a Unicode map, whose cell is its font box (typo metrics
// over the whole em): fontconfig knows the characters of such a font.
std::string unicode_mark_font(int mark, uint32_t code_point, const std::string& family) {
  TtfFont f = mark_face(mark, 0, family);
  f.write_format2 = false;
  f.write_format4 = true;
  f.unicode = {{code_point, 1}};
  f.extra_tables["OS/2"] = build_os2(1000, 0);
  return build_ttf(f);
}

// The glyph procedure that mark_font(mark, code) gives font id `font`
// (hexadecimal, as in the name), and its call.
std::string procedure(const std::string& font, int mark, const std::string& code) {
  const int w = 100 + 10 * mark;
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X", w);
  return "/d" + font + code + " {{<9520000EFFECFFEC03FC03FC00000000" + hex + "0000" + hex +
         "003200000032" + "00000000>\n<000124030A>}} def\n";
}

bool holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

const char kThree[] = "\xA4\x40\xA4\x41\xA4\x42\xA4\x41\n";  // 一 乙 丁 乙

// ---- Names --------------------------------------------------------------------------

struct NameCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<FileEntry> files;
  bool with_conf;  // fontconfig sees sys/ only
  int status;
  std::string err;
  int mark;  // the face drawn, or -1
};

const NameCase kNames[] = {
    {"FileNameWithItsExtension", {"-fp", ".", "-fc3", "k.otf"}, {{"k.otf", mark_font(1, 0xA440)}},
     false, 0, "[1]\n", 1},
    {"BaseNameFindsAnOtf", {"-fp", ".", "-fc3", "k"}, {{"k.otf", mark_font(2, 0xA440)}}, false, 0,
     "[1]\n", 2},
    {"TtfBeforeOtf", {"-fp", ".", "-fc3", "k"},
     {{"k.otf", mark_font(2, 0xA440)}, {"k.ttf", mark_font(3, 0xA440)}}, false, 0, "[1]\n", 3},
    {"RelativePath", {"-fc3", "sub/k.ttf"}, {{"sub/k.ttf", mark_font(4, 0xA440)}}, false, 0,
     "[1]\n", 4},
    {"PathWithAFace", {"-fc3", "./sub/k.ttc:1"},
     {{"sub/k.ttc", build_ttc({mark_face(1, 0xA440), mark_face(2, 0xA440)})}}, false, 0,
     "[1]\n", 2},
    {"PathNotFound", {"-fc3", "sub/none.ttf"}, {}, false, 1,
     "Font no.3 (sub/none.ttf) not found\n", -1},
    {"Family", {"-fc3", "KIVO Kai"}, {{"sys/kai.ttf", mark_font(5, 0xA440, "KIVO Kai")}}, true, 0,
     "[1]\n", 5},
    {"FamilyBlanksAndCaseAside", {"-fc3", "kivokai"},
     {{"sys/kai.ttf", mark_font(5, 0xA440, "KIVO Kai")}}, true, 0, "[1]\n", 5},
    {"FamilyPattern", {"-fc3", "KIVO Kai:style=Regular"},
     {{"sys/kai.ttf", mark_font(6, 0xA440, "KIVO Kai")}}, true, 0, "[1]\n", 6},
    {"FamilyNotReallyMatched", {"-fc3", "KIVO Ming"},
     {{"sys/kai.ttf", mark_font(5, 0xA440, "KIVO Kai")}}, true, 1,
     "Font no.3 (KIVO Ming) not found\n", -1},
    {"SystemFileName", {"-fc3", "kai.ttf"}, {{"sys/kai.ttf", mark_font(7, 0xA440, "KIVO Kai")}},
     true, 0, "[1]\n", 7},
};

class FontNamesE2E : public ::testing::TestWithParam<NameCase> {};

TEST_P(FontNamesE2E, Found) {
  const NameCase& c = GetParam();
  std::vector<FileEntry> files = c.files;
  files.push_back({"doc.txt", "\xA4\x40\n"});
  if (c.with_conf) files.push_back({"fonts.conf", kFontsConf});
  std::vector<std::string> args = c.args;
  args.push_back("doc.txt");
  RunResult r = run_kivo(args, files, c.with_conf ? std::vector<std::string>{kConfEnv}
                                                  : std::vector<std::string>{});
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.err, c.err);
  if (c.mark >= 0) {
    EXPECT_TRUE(holds(r.out, procedure("3", c.mark, "a440"))) << r.out;
    EXPECT_EQ(gs_check(r.out), "");
  } else {
    EXPECT_EQ(r.out, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontNamesE2E, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The default font --------------------------------------------------------------------

TEST(FontDefaultE2E, TheSystemsTraditionalChineseFont) {
  const char* ukai = "/usr/share/fonts/truetype/arphic/ukai.ttc";
  if (::access(ukai, R_OK) != 0) GTEST_SKIP() << "Debian's fonts-arphic-ukai not installed";
  // fontconfig sees the arphic fonts alone; of ukai's faces KIVO takes TW.
  const std::string conf =
      "<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts/truetype/arphic</dir>"
      "<cachedir>@DIR@/cache</cachedir></fontconfig>\n";
  RunResult r = run_kivo({"doc.txt"}, {{"doc.txt", kThree}, {"fonts.conf", conf}}, {kConfEnv});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "Font no.3 (ntu_kai) not found; using AR PL UKai TW (" + std::string(ukai) +
                       ")\n[1]\n");
  EXPECT_EQ(gs_check(r.out), "");
}

// The notice of the font chosen for the user comes once the texts are
// found (a run that finds none says only that); the report of characters
// without glyphs names the font they were looked for in and what would
// find them. -tq leaves out the notice and the progress marks, never an
// error or a report.
TEST(FontDefaultE2E, MessagesNameTheFontUsedAndWhatToDo) {
  const std::string ukai = "/usr/share/fonts/truetype/arphic/ukai.ttc";
  if (::access(ukai.c_str(), R_OK) != 0) GTEST_SKIP() << "Debian's fonts-arphic-ukai not installed";
  const std::string conf =
      "<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts/truetype/arphic</dir>"
      "<cachedir>@DIR@/cache</cachedir></fontconfig>\n";
  const std::string notice = "Font no.3 (ntu_kai) not found; using AR PL UKai TW (" + ukai + ")\n";
  const std::string missing =
      "Font no.3 (AR PL UKai TW) has no glyph for 1 character: U+233AA; -ffa takes them from "
      "other installed fonts\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"a character the font lacks", {"doc.txt"}, 0, notice + "[1]\n" + missing},
      {"quiet", {"-tq", "doc.txt"}, 0, missing},
      {"no text file", {"none.txt"}, 1, "Text file not found: none.txt\n"},
      {"quiet, and an illegal code",
       {"-tq", "bad.txt"},
       1,
       "Illegal control code: <Z?\?>\nbad.txt:1:2: \"@z\" is no control code; the rest of the text "
       "is not set (-cd reads \"@\" as text; -cc X makes X the control character)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = run_kivo(c.args,
                           {{"doc.txt", "\xE4\xB8\x80\xF0\xA3\x8E\xAA\n"},
                            {"bad.txt", "a@zz@\n"},
                            {"fonts.conf", conf}},
                           {kConfEnv});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    if (!r.out.empty()) {
      EXPECT_EQ(gs_check(r.out), "");
    }
  }
}

// A machine without any Chinese font: a text without Chinese needs none
// (the font was not named and no path was given) and is set; a Chinese
// character ends the text where it stands, with the message, and the
// document is finished with what was set before it. A font the user named
// is looked for before anything is written, as ever. (Such a machine used
// to refuse every text.)
TEST(FontDefaultE2E, NoChineseFontAtAll) {
  const std::string none =
      "Font no.3 (ntu_kai) not found, and the system has no Chinese font; Debian's "
      "fonts-noto-cjk, fonts-arphic-ukai and fonts-arphic-uming have some\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string text;
    int status;
    std::string err;
    bool document;
  };
  const std::vector<Case> cases = {
      {"English alone", {"doc.txt"}, "Hello, world\n\fpage two\n", 0, "[1][2]\n", true},
      // (The form feed is the line's first character.)
      {"Chinese on page two",
       {"doc.txt"},
       "Hello\n\fab \xA4\x40\n",
       1,
       "[1][2]\n" + none +
           "doc.txt:2:5: the first Chinese character; the rest of the text is not set\n",
       true},
      {"the font named",
       {"-fc3", "ntu_kai", "doc.txt"},
       "Hello\n",
       1,
       "Font no.3 (ntu_kai) not found\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = run_kivo(c.args,
                           {{"doc.txt", c.text},
                            {"fonts.conf", kFontsConf},
                            {"sys/latin.ttf", mark_font(1, 0x41, "KIVO Latin")}},
                           {kConfEnv});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    if (!c.document) {
      EXPECT_EQ(r.out, "");
    } else if (c.args.front() != "-o") {
      EXPECT_EQ(gs_check(r.out), "");
      EXPECT_NE(r.out.find("%%Trailer"), std::string::npos);
      EXPECT_NE(r.out.find("b (H) c r"), std::string::npos);
    }
  }
}

// A font the user named, or a path the user gave, is looked for there and
// nowhere else.
TEST(FontDefaultE2E, NamedFontsAndGivenPathsDoNotFallBack) {
  const std::vector<FileEntry> files = {{"doc.txt", kThree},
                                        {"fonts.conf", kFontsConf},
                                        {"sys/kai.ttf", mark_font(5, 0xA440, "KIVO Kai")}};
  RunResult named = run_kivo({"-fc3", "nokivo", "doc.txt"}, files, {kConfEnv});
  EXPECT_EQ(named.status, 1);
  EXPECT_EQ(named.err, "Font no.3 (nokivo) not found\n");
  RunResult path = run_kivo({"-fp", "sys", "doc.txt"}, files, {kConfEnv});
  EXPECT_EQ(path.status, 1);
  EXPECT_EQ(path.err, "Font no.3 (ntu_kai) not found\n");
}

// ---- Characters without glyphs, fallback fonts ------------------------------------------

// The name n times over, then the others, separated by commas (a -ff list).
std::string fallback_list(const std::string& name, int n, const std::string& then = "") {
  std::string list;
  for (int i = 0; i < n; ++i) list += (i == 0 ? "" : ",") + name;
  return then.empty() ? list : list + "," + then;
}

// Room for 88 fallback fonts; those after them are looked for all the same.
constexpr int kFallbackSlots = 88;

struct MissingCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string err;
  std::vector<std::string> defined;  // procedures the document defines
};

const MissingCase kMissing[] = {
    {"Reported",
     {"-fc3", "a"},
     0,
     "[1]\nFont no.3 (a) has no glyph for 2 characters: A441 (U+4E59), A442 (U+4E01); -ffa takes "
     "them from other installed fonts\n",
     {procedure("3", 1, "a440")}},
    {"AnErrorWhenAskedTo",
     {"-fc3", "a", "-fm"},
     1,
     "[1]\nFont no.3 (a) has no glyph for 2 characters: A441 (U+4E59), A442 (U+4E01); -ffa takes "
     "them from other installed fonts\n",
     {procedure("3", 1, "a440")}},
    {"FallbackFontDraws",
     {"-fc3", "a", "-ff", "b"},
     0,
     "[1]\nFont no.3 (a) has no glyph for 1 character: A442 (U+4E01); -ffa takes them from other "
     "installed fonts\n",
     {procedure("3", 1, "a440"), procedure("28", 2, "a441")}},
    {"FallbacksInOrder",
     {"-fc3", "a", "-ff", "b,bb,c"},
     0,
     "[1]\n",
     {procedure("28", 2, "a441"), procedure("2a", 3, "a442")}},
    {"SystemsChoiceLast",
     {"-fc3", "a", "-ff", "b", "-ffa"},
     0,
     "[1]\n",
     {procedure("28", 2, "a441"), procedure("29", 4, "a442")}},
    {"FallbackOffAgain",
     {"-fc3", "a", "-ff", "b", "-ffa", "-ffn"},
     0,
     "[1]\nFont no.3 (a) has no glyph for 2 characters: A441 (U+4E59), A442 (U+4E01); -ffa takes "
     "them from other installed fonts\n",
     {}},
    {"FallbackNotFound",
     {"-fc3", "a", "-ff", "b,nokivo"},
     1,
     "Fallback font nokivo not found\n",
     {}},
    // The first name not found ends the search: nothing after it is looked for.
    {"FirstNotFoundEnds",
     {"-fc3", "a", "-ff", "b,nokivo,nokivo2,dir"},
     1,
     "Fallback font nokivo not found\n",
     {}},
    {"FirstUnreadableEnds",
     {"-fc3", "a", "-ff", "dir,nokivo"},
     1,
     "Fallback font dir cannot be read: ./dir.ttf is a directory\n",
     {}},
    {"NotFoundPastTheSlots",
     {"-fc3", "a", "-ff", fallback_list("b", kFallbackSlots, "c,nokivo,nokivo2")},
     1,
     "Fallback font nokivo not found\n",
     {}},
    {"UnreadablePastTheSlots",
     {"-fc3", "a", "-ff", fallback_list("b", kFallbackSlots, "dir")},
     1,
     "Fallback font dir cannot be read: ./dir.ttf is a directory\n",
     {}},
    {"FoundPastTheSlotsNotUsed",
     {"-fc3", "a", "-ff", fallback_list("bb", kFallbackSlots, "b,c")},
     0,
     "2 fallback fonts after the first 88 not used\n[1]\n"
     "Font no.3 (a) has no glyph for 1 character: A442 (U+4E01); -ffa takes them from other "
     "installed fonts\n",
     {procedure("3", 1, "a440"), procedure("28", 9, "a441")}},
    {"NothingMissing", {"-fc3", "abc"}, 0, "[1]\n", {}},
};

class FontMissingE2E : public ::testing::TestWithParam<MissingCase> {};

TEST_P(FontMissingE2E, Drawn) {
  const MissingCase& c = GetParam();
  TtfFont abc;
  abc.glyphs = {TtfGlyph{}, ttf_rect_glyph(0, 0, 100, 50)};
  abc.box = TtfBox{0, 0, 1000, 1000};
  abc.big5 = {{0xA440, 1}, {0xA441, 1}, {0xA442, 1}};
  const std::vector<FileEntry> files = {
      {"doc.txt", kThree},
      {"fonts.conf", kFontsConf},
      {"a.ttf", mark_font(1, 0xA440)},
      {"b.ttf", mark_font(2, 0xA441)},
      {"bb.ttf", mark_font(9, 0xA441)},  // after b: never asked for A441
      {"c.ttf", mark_font(3, 0xA442)},
      {"abc.ttf", build_ttf(abc)},
      {"sys/third.ttf", unicode_mark_font(4, 0x4E01, "KIVO Third")},
      {"dir.ttf/font.ttf", mark_font(5, 0xA441)},  // a directory of the name
  };
  std::vector<std::string> args = {"-fp", "."};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.push_back("doc.txt");
  RunResult r = run_kivo(args, files, {kConfEnv});
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.err, c.err);
  for (const std::string& d : c.defined) {
    EXPECT_TRUE(holds(r.out, d)) << d << "\n" << r.out;
    EXPECT_EQ(r.out.find(d), r.out.rfind(d)) << "defined once";
  }
  if (!r.out.empty()) {
    EXPECT_EQ(gs_check(r.out), "");
  }
  if (c.status == 1 && c.defined.empty()) {
    EXPECT_EQ(r.out, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontMissingE2E, ::testing::ValuesIn(kMissing),
                         [](const auto& info) { return std::string(info.param.name); });

// Under -tp a fallback font's glyphs go into Type 3 fonts of their own.
TEST(FontMissingE2E, FallbackGlyphsInTheirOwnType3Font) {
  RunResult r = run_kivo({"-tp", "-fp", ".", "-fc3", "a", "-ff", "b", "doc.txt"},
                         {{"doc.txt", kThree},
                          {"a.ttf", mark_font(1, 0xA440)},
                          {"b.ttf", mark_font(2, 0xA441)}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(holds(r.out, "/kf3p0 kc3p0 <")) << r.out;
  EXPECT_TRUE(holds(r.out, "/kf28p0 kc28p0 <")) << r.out;
  EXPECT_EQ(gs_check(r.out), "");
}

// Runs that end in an error after fontconfig was asked: a fallback name
// not found (looked for among the system's fonts too), and -ffa asked for
// a character before an illegal code stops the text. fontconfig's
// configuration and caches must be let go on these ways out too. Under the
// sanitizer build (ASAN_OPTIONS=detect_leaks=1:abort_on_error=1, as
// scripts/test.sh runs the suite) a leak makes LeakSanitizer abort kivo at
// its exit: the harness then sees status 134 (128 + SIGABRT) and the
// report on stderr, and both checks below fail.
struct FontconfigErrorCase {
  const char* name;
  std::vector<std::string> args;
  std::string text;
  std::string err;
  std::string drawn;  // in the part of the document written: "" for none
};

const FontconfigErrorCase kFontconfigErrors[] = {
    {"FallbackNameNotFound", {"-ff", "nokivo"}, kThree, "Fallback font nokivo not found\n", ""},
    {"SystemsChoiceThenIllegalCode",
     {"-ffa"},
     "\xA4\x40\xA4\x42@zz@\n",
     "[1]\nIllegal control code: <Z?\?>\ndoc.txt:1:3: \"@z\" is no control code; the rest of "
     "the text is not set (-cd reads \"@\" as text; -cc X makes X the control character)\n",
     procedure("28", 4, "a442")},
};

class FontconfigErrorE2E : public ::testing::TestWithParam<FontconfigErrorCase> {};

TEST_P(FontconfigErrorE2E, EndsWithItsMessage) {
  const FontconfigErrorCase& c = GetParam();
  std::vector<std::string> args = {"-fp", ".", "-fc3", "a"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.push_back("doc.txt");
  RunResult r = run_kivo(args,
                         {{"doc.txt", c.text},
                          {"fonts.conf", kFontsConf},
                          {"a.ttf", mark_font(1, 0xA440)},
                          {"sys/third.ttf", unicode_mark_font(4, 0x4E01, "KIVO Third")}},
                         {kConfEnv});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, c.err);
  if (c.drawn.empty()) {
    EXPECT_EQ(r.out, "");
  } else {
    EXPECT_TRUE(holds(r.out, c.drawn)) << r.out;  // the system's font drew the character
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontconfigErrorE2E, ::testing::ValuesIn(kFontconfigErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- When fontconfig starts ------------------------------------------------------------------

// fontconfig reads its configuration when it starts, and says so for an
// element it does not know: the warnings count its starts. A font named by
// path or found in -fp needs none; the fonts a run asks of the system
// start it once, whatever their number.
TEST(FontconfigStartE2E, OnlyWhereANameNeedsItAndOnce) {
  std::string conf = kFontsConf;
  conf.insert(conf.find("</fontconfig>"), "<kivo-start/>");
  const std::string warning = "Fontconfig warning: \"";
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* text;
    int starts;
  } cases[] = {
      {"by path", {"-fc3", "./a.ttf"}, "\xA4\x40\n", 0},
      {"in -fp", {"-fp", ".", "-fc3", "a"}, "\xA4\x40\n", 0},
      {"in -fp, PDF", {"-fp", ".", "-fc3", "a", "-o", "doc.pdf"}, "\xA4\x40\n", 0},
      {"two of the system's", {"-fc3", "KIVO Kai", "-fc4", "KIVO Ming"},
       "\xA4\x40@fc4@\xA4\x40\n", 1},
      {"the system's and fallback", {"-fc3", "KIVO Kai", "-fc4", "KIVO Ming", "-ffa"},
       "\xA4\x40@fc4@\xA4\x40\xA4\x42\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.push_back("doc.txt");
    const RunResult r = run_kivo(args,
                                 {{"doc.txt", c.text},
                                  {"fonts.conf", conf},
                                  {"a.ttf", mark_font(1, 0xA440)},
                                  {"sys/kai.ttf", mark_font(2, 0xA440, "KIVO Kai")},
                                  {"sys/ming.ttf", mark_font(3, 0xA440, "KIVO Ming")},
                                  {"sys/third.ttf", mark_font(4, 0xA442, "KIVO Third")}},
                                 {kConfEnv});
    EXPECT_EQ(r.status, 0) << r.err;
    int starts = 0;
    for (size_t at = r.err.find(warning); at != std::string::npos;
         at = r.err.find(warning, at + 1))
      ++starts;
    EXPECT_EQ(starts, c.starts) << r.err;
  }
}

}  // namespace
