// Vertical writing's classes of characters (UAX #50's Vertical_Orientation,
// compiled in from Unicode's file), their presentation forms, and what the
// typesetter tells the page for each kind of character.
#include "typeset/vertical.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "base/big5_unicode.h"
#include "support/recorded_typesetter.h"
#include "support/recording_writer.h"
#include "typeset/chinese.h"
#include "typeset/layout.h"

namespace {

constexpr const char* kOrientationFile = "/usr/share/unicode/VerticalOrientation.txt";

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The committed table is what the script makes of Unicode's file.
TEST(VerticalOrientation, CommittedTableMatchesScript) {
  struct stat st;
  if (::stat(kOrientationFile, &st) != 0)
    GTEST_SKIP() << "unicode-data is not installed (no " << kOrientationFile << ")";
  if (std::system("python3 -c '' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  char out_path[] = "/tmp/kivo_vertical_XXXXXX";
  const int fd = ::mkstemp(out_path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const std::string source = KIVO_SOURCE_DIR;
  const std::string command = "python3 '" + source +
                              "/scripts/make_vertical_orientation_table.py' '" + kOrientationFile +
                              "' > '" + out_path + "'";
  const int status = std::system(command.c_str());
  const std::string made = read_all(out_path);
  std::remove(out_path);
  ASSERT_EQ(status, 0) << command;
  EXPECT_EQ(made, read_all(source + "/src/typeset/vertical_orientation.inc"))
      << "regenerate: " << command;
}

TEST(VerticalOrientation, Classes) {
  using V = VerticalClass;
  const std::pair<uint32_t, V> cases[] = {
      {0x4E2D, V::upright},  // 中
      {0xFF21, V::upright},  // Ａ
      {0xFE35, V::upright},  // ︵
      {0x3000, V::upright},
      {0xFF0C, V::transformed_upright},  // ，
      {0x3002, V::transformed_upright},  // 。
      {0x3001, V::transformed_upright},  // 、
      {0xFF01, V::transformed_upright},  // ！
      {0x300C, V::transformed_turned},   // 「
      {0xFF08, V::transformed_turned},   // （
      {0xFF1A, V::transformed_turned},   // ：
      {0xFF5E, V::transformed_turned},   // ～
      {0x2014, V::turned},               // —
      {0x2026, V::turned},               // …
      {'A', V::turned},
      {'7', V::turned},
      {0x0, V::turned},
      {0x10FFFF, V::turned},
      {0x20000, V::upright},  // Extension B
  };
  for (const auto& [cp, cls] : cases)
    EXPECT_EQ(static_cast<int>(vertical_class(cp)), static_cast<int>(cls)) << std::hex << cp;
}

// Every presentation form stands upright, and stands for a character that
// is transformed or turned.
TEST(VerticalOrientation, PresentationForms) {
  EXPECT_EQ(vertical_presentation_form(0xFF08), 0xFE35u);
  EXPECT_EQ(vertical_presentation_form(0x300C), 0xFE41u);
  EXPECT_EQ(vertical_presentation_form(0x2014), 0xFE31u);
  EXPECT_EQ(vertical_presentation_form(0x2026), 0xFE19u);
  EXPECT_EQ(vertical_presentation_form(0xFF0C), 0xFE10u);
  EXPECT_EQ(vertical_presentation_form(0x4E2D), 0u);
  EXPECT_EQ(vertical_presentation_form(0xFE35), 0u);
  int forms = 0;
  for (uint32_t cp = 0; cp < 0x10000; ++cp) {
    const uint32_t f = vertical_presentation_form(cp);
    if (f == 0) continue;
    ++forms;
    EXPECT_EQ(static_cast<int>(vertical_class(f)), static_cast<int>(VerticalClass::upright))
        << std::hex << f;
    EXPECT_NE(static_cast<int>(vertical_class(cp)), static_cast<int>(VerticalClass::upright))
        << std::hex << cp;
  }
  EXPECT_GE(forms, 27);  // every vertical form of Big5 has its character
}

// A typesetter of a vertical page whose font has no glyphs of its own
// open: the recording writer draws every glyph.
struct Recorded : RecordedTypesetter {
  Recorded() : RecordedTypesetter([](Style& s) { s.vertical = 1; }) {}
};

// Where the font has no vertical form, an upright character goes on in
// the run, turned a quarter back by the page's glyph turn; one of Tr is a
// run of its own at the style's own turn, told before and after; one of
// Tu stays in the run, upright.
TEST(VerticalPlacement, TurnedWhereTheFontHasNoVerticalForm) {
  Recorded r;
  place_character(r.t, unicode_character(0x4E2D));  // 中
  place_character(r.t, unicode_character(0x300C));  // 「
  place_character(r.t, unicode_character(0x4E2D));
  place_character(r.t, unicode_character(0xFF01));  // ！
  end_text_run(r.t);
  const std::vector<std::string> calls = r.page.take();
  std::vector<std::string> kinds;
  for (const std::string& c : calls)
    kinds.push_back(c.rfind("set_glyph_rotation", 0) == 0 ? c : c.substr(0, c.find(' ')));
  const std::vector<std::string> want = {"chinese_glyph", "chinese_end",   "set_glyph_rotation 0",
                                         "chinese_glyph", "chinese_end",   "set_glyph_rotation 90",
                                         "chinese_glyph", "chinese_glyph", "chinese_end"};
  EXPECT_EQ(kinds, want) << ::testing::PrintToString(calls);
}

// The page's glyph turn is the style's and a quarter in vertical writing.
TEST(VerticalPlacement, GlyphTurn) {
  Style s;
  s.rotate_deg = 30;
  EXPECT_EQ(glyph_turn(s), 30);
  s.vertical = 1;
  EXPECT_EQ(glyph_turn(s), 120);
  EXPECT_EQ(glyph_style_of(s).rotation, 120);
}

}  // namespace
