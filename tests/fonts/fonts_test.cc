// Font ids, the search along the font path, and the slot states.
#include "fonts/fonts.h"

#include <gtest/gtest.h>

#include "driver/settings.h"
#include "driver/test_state.h"
#include "e2e/harness.h"
#include "e2e/test_fonts.h"
#include "fonts/font_slot.h"
#include "fonts/ttf_fixture.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

TEST(TtfFontSearch, CandidateNamesJoinWithSlash) {
  EXPECT_EQ(font_file_candidate(".", "ntu_kai"), "./ntu_kai.ttf");
  EXPECT_EQ(font_file_candidate("", "ntu_kai"), "/ntu_kai.ttf");
  EXPECT_EQ(font_file_candidate("/fonts/", "x"), "/fonts//x.ttf");
}

TEST(TtfFontSearch, FirstEntryThatOpensWins) {
  reset_run_state();
  TempDir dir;
  dir.write({"b/ntu_kai.ttf", e2e_font()});
  dir.write({"c/ntu_kai.ttf", e2e_font()});
  dir.write({"a/ntu_kai.ttf/not-a-font", ""});  // a directory of that name
  settings.font_path =
      dir.path + "/a;;" + dir.path + "/missing;" + dir.path + "/b;" + dir.path + "/c";
  settings.font_path_given = true;
  CaptureStderr();
  EXPECT_EQ(open_font(3), 1);
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(font_slots[3].file_name, dir.path + "/b/ntu_kai.ttf");
  // A second request does not search again.
  settings.font_path = "";
  settings.font_path_given = true;
  EXPECT_EQ(open_font(3), 1);
}

TEST(TtfFontSearch, MissingFontReportedOnce) {
  reset_run_state();
  settings.font_path = "/nonexistent-kivo-dir;";
  settings.font_path_given = true;
  CaptureStderr();
  EXPECT_EQ(open_font(3), -1);
  EXPECT_EQ(open_font(3), -1);
  EXPECT_EQ(GetCapturedStderr(), "Font no.3 (ntu_kai) not found\n");
  EXPECT_EQ(font_slots[3].state, -1);
}

TEST(TtfFontSearch, IllegalIdsTouchNoSlot) {
  reset_run_state();
  CaptureStderr();
  EXPECT_EQ(open_font(40), -1);
  EXPECT_EQ(open_font(-1), -1);
  EXPECT_EQ(open_font(40), -1);
  EXPECT_EQ(GetCapturedStderr(),
            "Illegal Chinese font idex: 40\nIllegal Chinese font idex: -1\n"
            "Illegal Chinese font idex: 40\n");
  for (const FontSlot& slot : font_slots) EXPECT_EQ(slot.state, 0);
}

TEST(TtfFontSearch, DefaultTable) {
  reset_run_state();
  EXPECT_EQ(settings.chinese_font, 3);
  EXPECT_EQ(settings.font_path, "/usr/local/share/fonts;/usr/share/fonts/truetype;.");
  EXPECT_EQ(chinese_font_names[0], "ntu_mm");
  EXPECT_EQ(chinese_font_names[8], "");
  EXPECT_EQ(chinese_font_names[15], "avssm");
  EXPECT_EQ(chinese_font_names[38], "avbnv");
  EXPECT_EQ(chinese_font_names[39], "");
}

}  // namespace
