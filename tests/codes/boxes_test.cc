// Outlined and filled boxes.
#include "codes/boxes.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "codes/codes_fixture.h"
#include "support/test_run.h"
#include "typeset/layout.h"

namespace {

// Sets the layout's pen fields directly, so moving the pen writes nothing to the document.
void pen(TestRun& run, float x, float y) {
  run.layout().cur_x = x;
  run.layout().cur_y = y;
}

// The 12-point font gives a half cell of 6, added to both corners: 100, 700 becomes 106, 706 and
// 300, 600 becomes 306, 606. The path runs down from the mark, across to the pen and up again.
TEST(CodesBoxes, OpenThenCloseDrawsThroughTheCellCentres) {
  auto run = make_test_run();
  start_default_page(*run);
  pen(*run, 100, 700);
  EXPECT_EQ(capture_output(*run, [&] { toggle_box(run->codes, 3); }), "");
  EXPECT_TRUE(box_is_open(run->codes.boxes, 3));
  pen(*run, 300, 600);
  EXPECT_EQ(capture_output(*run, [&] { toggle_box(run->codes, 3); }),
            "106.00 706.00 moveto 106.00 606.00 lto 306.00 606.00 lto 306.00 706.00 lto "
            "closepath stroke\n");
  EXPECT_FALSE(box_is_open(run->codes.boxes, 3));
}

TEST(CodesBoxes, ThroughTheCodes) {
  auto run = make_test_run();
  start_default_page(*run);
  pen(*run, 100, 700);
  EXPECT_EQ(run_codes(*run, "gb3@"), "");
  pen(*run, 300, 600);
  EXPECT_EQ(run_codes(*run, "gb3@"),
            "106.00 706.00 moveto 106.00 606.00 lto 306.00 606.00 lto 306.00 706.00 lto "
            "closepath stroke\n");
}

TEST(CodesBoxes, HalfCellInWholePointsAtDrawingTime) {
  auto run = make_test_run();
  start_default_page(*run);
  pen(*run, 100, 700);
  toggle_box(run->codes, 0);
  // The box is marked at size 12 but drawn at 11, and the later size counts for both corners. 11 /
  // 2 is 5 in whole points, so the mark's 100 gives 105.00 and the pen's 200.5 gives 205.50.
  run->style.font_size_x = 11;
  run->style.font_size_y = 11;
  pen(*run, 200.5f, 650.25f);
  EXPECT_EQ(capture_output(*run, [&] { toggle_box(run->codes, 0); }),
            "105.00 705.00 moveto 105.00 655.25 lto 205.50 655.25 lto 205.50 705.00 lto "
            "closepath stroke\n");
}

TEST(CodesBoxes, NegativeSizeHalvesTowardZero) {
  auto run = make_test_run();
  start_default_page(*run);
  // Integer division drops the fraction toward zero: -5 / 2 is -2, so x is 10 - 2 = 8, where
  // rounding down would give 7. Mark and pen coincide, so all four corners are equal.
  run->style.font_size_x = -5;
  run->style.font_size_y = 7;
  pen(*run, 10, 10);
  toggle_box(run->codes, 1);
  EXPECT_EQ(capture_output(*run, [&] { draw_box(run->codes, 1); }),
            "8.00 13.00 moveto 8.00 13.00 lto 8.00 13.00 lto 8.00 13.00 lto closepath stroke\n");
}

TEST(CodesBoxes, ThirdToggleOpensAgainAtThePen) {
  auto run = make_test_run();
  start_default_page(*run);
  pen(*run, 100, 700);
  toggle_box(run->codes, 3);
  pen(*run, 300, 600);
  capture_output(*run, [&] { toggle_box(run->codes, 3); });
  pen(*run, 50, 60);
  EXPECT_EQ(capture_output(*run, [&] { toggle_box(run->codes, 3); }), "");
  EXPECT_TRUE(box_is_open(run->codes.boxes, 3));
  // The mark is where the pen was at the third toggle.
  pen(*run, 50, 60);
  // A mark left over from the first toggle would start this path at 106, 706.
  EXPECT_EQ(
      capture_output(*run, [&] { draw_box(run->codes, 3); }),
      "56.00 66.00 moveto 56.00 66.00 lto 56.00 66.00 lto 56.00 66.00 lto closepath stroke\n");
}

TEST(CodesBoxes, CloseAllDrawsOpenBoxesInOrderAtThePageBottom) {
  auto run = make_test_run();
  start_default_page(*run);
  // Box 7 is opened before box 2, so drawing by number cannot be mistaken for drawing in the order
  // of opening.
  pen(*run, 200, 500);
  toggle_box(run->codes, 7);
  pen(*run, 100, 700);
  toggle_box(run->codes, 2);
  pen(*run, 400, 300);
  EXPECT_EQ(capture_output(*run, [&] { close_all_boxes(run->codes); }),
            "106.00 706.00 moveto 106.00 42.00 lto 406.00 42.00 lto 406.00 706.00 lto "
            "closepath stroke\n"
            "206.00 506.00 moveto 206.00 42.00 lto 406.00 42.00 lto 406.00 506.00 lto "
            "closepath stroke\n");
  // The pen stays at the bottom it was moved to, with its x unchanged; 36 plus the half cell of 6
  // is the 42.00 above.
  EXPECT_EQ(run->layout().cur_y, 36.0f);
  EXPECT_EQ(run->layout().cur_x, 400.0f);
  for (int16_t id = 0; id < kBoxCount; ++id) EXPECT_FALSE(box_is_open(run->codes.boxes, id));
}

TEST(CodesBoxes, CloseAllWithNoBoxOnlyMovesThePen) {
  auto run = make_test_run();
  start_default_page(*run);
  pen(*run, 100, 700);
  EXPECT_EQ(capture_output(*run, [&] { close_all_boxes(run->codes); }), "");
  EXPECT_EQ(run->layout().cur_y, 36.0f);
}

TEST(CodesBoxes, FillBox) {
  auto run = make_test_run();
  start_default_page(*run);
  pen(*run, 100, 700);
  // With the default spacings 2 and 8 the width is 4 x (12 + 2) / 2 = 28 and the height 2 x (12 +
  // 8) = 40. The left edge is 100 - 1, the top 700 + 12 + 4 + 4.
  EXPECT_EQ(capture_output(*run, [&] { fill_box(run->codes, 4, 2); }),
            "99.00 720.00 moveto\n28.00 0 rlt 0 -40.00 rlt -28.00 0 rlt closepath fill\n");
}

TEST(CodesBoxes, FillBoxInSinglePrecision) {
  auto run = make_test_run();
  start_default_page(*run);
  run->style.font_size_x = 13;
  run->style.font_size_y = 13;
  run->style.dist_x = 0.3f;
  run->style.dist_y = 0.7f;
  pen(*run, 100.1f, 700.3f);
  // x = 100.1 - 0.15, y = 700.3 + 13 + 0.35 + 0.35, w = 3 x 13.3 / 2,
  // h = 5 x 13.7, each a float.
  const float x = 100.1f - 0.3f / 2.0f;
  // Half the spacing is added twice, one step at a time, because each float addition rounds; a
  // single addition of 0.7 could end in a different last bit.
  float y = 700.3f + 13.0f;
  y = y + 0.7f / 2.0f;
  y = y + 0.7f / 2.0f;
  const float w = 3.0f * (13.0f + 0.3f) / 2.0f;
  const float h = 5.0f * (13.0f + 0.7f);
  char expected[200];
  std::snprintf(expected, sizeof expected,
                "%.2f %.2f moveto\n%.2f 0 rlt 0 %.2f rlt %.2f 0 rlt closepath fill\n", x, y, w, -h,
                -w);
  EXPECT_EQ(capture_output(*run, [&] { fill_box(run->codes, 3, 5); }), expected);
}

TEST(CodesBoxes, BoxesOutliveAPageChange) {
  auto run = make_test_run();
  start_default_page(*run);
  pen(*run, 100, 700);
  toggle_box(run->codes, 5);
  run->layout().page_no = 4;
  pen(*run, 100, 700);
  // Mark and pen are the same point here, yet a closing toggle still draws, while an opening one
  // writes nothing. Any output therefore proves the box stayed open.
  EXPECT_NE(capture_output(*run, [&] { toggle_box(run->codes, 5); }), "");
}

}  // namespace
