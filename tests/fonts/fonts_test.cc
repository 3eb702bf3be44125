// Font ids, the search along the font path, and the slot states.
#include "fonts/fonts.h"

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "e2e/test_fonts.h"
#include "fonts/font_slot.h"
#include "fonts/ttf_fixture.h"
#include "support/test_run.h"

namespace {

TEST(TtfFontSearch, CandidateNamesJoinWithSlash) {
  EXPECT_EQ(font_file_candidate(".", "ntu_kai"), "./ntu_kai.ttf");
  EXPECT_EQ(font_file_candidate("", "ntu_kai"), "/ntu_kai.ttf");
  EXPECT_EQ(font_file_candidate("/fonts/", "x"), "/fonts//x.ttf");
}

TEST(TtfFontSearch, FirstEntryThatOpensWins) {
  auto run = make_test_run();
  TempDir dir;
  dir.write({"b/ntu_kai.ttf", e2e_font()});
  dir.write({"c/ntu_kai.ttf", e2e_font()});
  dir.write({"a/ntu_kai.ttf/not-a-font", ""});  // a directory of that name
  run->fonts.search.path =
      dir.path + "/a;;" + dir.path + "/missing;" + dir.path + "/b;" + dir.path + "/c";
  run->fonts.search.path_given = true;
  OpenResult r = open_font(*run, 3);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.messages, Messages{});
  EXPECT_EQ(font_slot(run->fonts, 3).file_name, dir.path + "/b/ntu_kai.ttf");
  // A second request does not search again.
  run->fonts.search.path = "";
  run->fonts.search.path_given = true;
  EXPECT_EQ(open_font(*run, 3).result, 1);
}

TEST(TtfFontSearch, MissingFontReportedOnce) {
  auto run = make_test_run();
  run->fonts.search.path = "/nonexistent-kivo-dir;";
  run->fonts.search.path_given = true;
  OpenResult first = open_font(*run, 3);
  OpenResult again = open_font(*run, 3);
  EXPECT_EQ(first.result, -1);
  EXPECT_EQ(again.result, -1);
  EXPECT_EQ(first.messages, Messages{"Font no.3 (ntu_kai) not found"});
  EXPECT_EQ(again.messages, Messages{});
  EXPECT_EQ(font_slot(run->fonts, 3).state, -1);
}

TEST(TtfFontSearch, IllegalIdsTouchNoSlot) {
  auto run = make_test_run();
  OpenResult past = open_font(*run, 40);
  OpenResult below = open_font(*run, -1);
  OpenResult again = open_font(*run, 40);
  EXPECT_EQ(past.result, -1);
  EXPECT_EQ(below.result, -1);
  EXPECT_EQ(again.result, -1);
  EXPECT_EQ(past.messages, Messages{"Illegal Chinese font idex: 40"});
  EXPECT_EQ(below.messages, Messages{"Illegal Chinese font idex: -1"});
  EXPECT_EQ(again.messages, Messages{"Illegal Chinese font idex: 40"});
  for (const FontSlot& slot : run->fonts.slots) EXPECT_EQ(slot.state, 0);
}

TEST(TtfFontSearch, DefaultTable) {
  auto run = make_test_run();
  EXPECT_EQ(run->options.style.chinese_font, 3);
  EXPECT_EQ(run->options.font_path, "/usr/local/share/fonts;/usr/share/fonts/truetype;.");
  EXPECT_EQ(run->options.chinese_fonts[0].name, "ntu_mm");
  EXPECT_EQ(run->options.chinese_fonts[8].name, "");
  EXPECT_EQ(run->options.chinese_fonts[15].name, "avssm");
  EXPECT_EQ(run->options.chinese_fonts[38].name, "avbnv");
  EXPECT_EQ(run->options.chinese_fonts[39].name, "");
}

}  // namespace
