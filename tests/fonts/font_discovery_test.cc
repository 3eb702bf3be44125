// Fonts found through the system's font list: by file name, by family or
// pattern, the system's Traditional Chinese font.
#include "fonts/font_discovery.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

bool exists(const char* path) {
  return ::access(path, R_OK) == 0;
}

const std::vector<const char*> kExtensions = {".ttf", ".ttc", ".otf", ".otc"};
const std::vector<const char*> kNoExtension = {""};
const std::vector<const char*> kTtc = {".ttc"};

TEST(TtfFontDiscovery, FindsDebianFontsByBaseName) {
  const char* kai = "/usr/share/fonts/truetype/arphic-bkai00mp/bkai00mp.ttf";
  const char* ukai = "/usr/share/fonts/truetype/arphic/ukai.ttc";
  if (!exists(kai) || !exists(ukai)) GTEST_SKIP() << "Debian's arphic font packages not installed";
  SystemFonts system;
  EXPECT_EQ(system_font_file(system, "bkai00mp", kExtensions), kai);
  EXPECT_EQ(system_font_file(system, "ukai", kExtensions), ukai);
  EXPECT_EQ(system_font_file(system, "bkai00mp.ttf", kNoExtension), kai);
  EXPECT_EQ(system_font_file(system, "bkai00mp", kTtc), "");
  // The whole file name must match.
  EXPECT_EQ(system_font_file(system, "kai00mp", kExtensions), "");
  EXPECT_EQ(system_font_file(system, "no-such-font-kivo", kExtensions), "");
  EXPECT_EQ(system_font_file(system, "", kExtensions), "");
  system_fonts_finish(system);
}

// fontconfig gives some font for any name: only a match of the family
// asked for is taken, blanks and case aside; the face is the match's.
TEST(TtfFontDiscovery, FamiliesAndPatterns) {
  const char* ukai = "/usr/share/fonts/truetype/arphic/ukai.ttc";
  if (!exists(ukai)) GTEST_SKIP() << "Debian's fonts-arphic-ukai not installed";
  SystemFonts system;
  SystemFont found;
  ASSERT_TRUE(system_font_family(system, "AR PL UKai TW", &found));
  EXPECT_EQ(found.file, ukai);
  EXPECT_EQ(found.face, 2);
  EXPECT_EQ(found.family, "AR PL UKai TW");
  ASSERT_TRUE(system_font_family(system, "ar pl ukai cn", &found));
  EXPECT_EQ(found.face, 0);
  EXPECT_FALSE(system_font_family(system, "No Such Family KIVO", &found));
  EXPECT_FALSE(system_font_family(system, ":lang=zh-tw", &found));  // a pattern without a family
  EXPECT_FALSE(system_font_family(system, "", &found));
  const char* bold = "/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc";
  if (exists(bold)) {
    ASSERT_TRUE(system_font_family(system, "Noto Serif CJK TC:style=Bold", &found));
    EXPECT_EQ(found.file, bold);
    EXPECT_EQ(found.family, "Noto Serif CJK TC");
  }
  system_fonts_finish(system);
}

TEST(TtfFontDiscovery, TraditionalChineseFontAndCharacters) {
  if (!exists("/usr/share/fonts/truetype/arphic/ukai.ttc"))
    GTEST_SKIP() << "Debian's fonts-arphic-ukai not installed";
  SystemFonts system;
  SystemFont found;
  ASSERT_TRUE(system_chinese_font(system, &found));
  EXPECT_FALSE(found.file.empty());
  EXPECT_FALSE(found.family.empty());
  ASSERT_TRUE(system_font_for_char(system, 0x4E2D, &found));  // 中
  EXPECT_FALSE(found.file.empty());
  EXPECT_FALSE(system_font_for_char(system, 0x10FFFD, &found));  // private use: no font has it
  system_fonts_finish(system);
  EXPECT_FALSE(system.started);
  // Started again for the next question.
  EXPECT_TRUE(system_chinese_font(system, &found));
  EXPECT_TRUE(system.started);
  system_fonts_finish(system);
}

// fontconfig's own answer for one character, asked as a program asks it:
// the match of a pattern for the character in an outline font for
// Traditional Chinese, when the font matched has it.
bool fontconfig_font_for_char(uint32_t code_point, std::string* file, int* face) {
  FcPattern* wanted = FcPatternCreate();
  FcCharSet* chars = FcCharSetCreate();
  FcCharSetAddChar(chars, code_point);
  FcPatternAddCharSet(wanted, FC_CHARSET, chars);
  FcCharSetDestroy(chars);
  FcPatternAddBool(wanted, FC_OUTLINE, FcTrue);
  FcPatternAddString(wanted, FC_LANG, reinterpret_cast<const FcChar8*>("zh-tw"));
  FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
  FcDefaultSubstitute(wanted);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, wanted, &result);
  FcPatternDestroy(wanted);
  if (match == nullptr) return false;
  FcChar8* name = nullptr;
  int index = 0;
  FcCharSet* has = nullptr;
  const bool found = FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch &&
                     FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch &&
                     FcCharSetHasChar(has, code_point) == FcTrue;
  if (found) {
    *file = reinterpret_cast<const char*>(name);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    *face = index & 0xFFFF;
  }
  FcPatternDestroy(match);
  return found;
}

// The font for a character is answered from the fonts' characters, asking
// fontconfig once for each set of fonts that have the characters: the
// answers are fontconfig's own, character for character, across the
// scripts (Latin, Greek, kana, Hangul, CJK and its extensions, symbols,
// private use, unassigned), and every character of a page that no font has
// is answered without a question.
TEST(TtfFontDiscovery, FontsForCharactersAreFontconfigsAnswers) {
  if (!exists("/usr/share/fonts/truetype/arphic/ukai.ttc"))
    GTEST_SKIP() << "Debian's fonts-arphic-ukai not installed";
  ASSERT_EQ(FcInit(), FcTrue);
  SystemFonts system;
  int found = 0, asked = 0;
  for (uint32_t cp = 0x20; cp < 0x32000; cp += 97) {
    SCOPED_TRACE(cp);
    std::string file;
    int face = 0;
    const bool want = fontconfig_font_for_char(cp, &file, &face);
    SystemFont got;
    ASSERT_EQ(system_font_for_char(system, cp, &got), want);
    ++asked;
    if (!want) continue;
    ++found;
    EXPECT_EQ(got.file, file);
    EXPECT_EQ(got.face, face);
    EXPECT_FALSE(got.family.empty());
  }
  EXPECT_GT(found, 100);
  EXPECT_LT(system.font_by_holders.size(), static_cast<size_t>(asked));
  // A whole plane of private use: one page list looked at, no question.
  const size_t questions = system.font_by_holders.size();
  SystemFont got;
  for (uint32_t cp = 0xF0000; cp < 0xF1000; ++cp)
    EXPECT_FALSE(system_font_for_char(system, cp, &got));
  EXPECT_EQ(system.font_by_holders.size(), questions);
  system_fonts_finish(system);
  EXPECT_TRUE(system.font_by_holders.empty());
}

}  // namespace
