// Fonts found through the system's font list: by file name, by family or
// pattern, the system's Traditional Chinese font.
#include "fonts/font_discovery.h"

#include <gtest/gtest.h>
#include <unistd.h>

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

}  // namespace
