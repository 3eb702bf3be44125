// Gray, colour, line width, rotation and grid-macro writers.
#include "ps/gstate.h"

#include <gtest/gtest.h>

#include "driver/settings.h"
#include "driver/test_state.h"
#include "ps/runs.h"
#include "typeset/layout.h"

namespace {

TEST(GraphicsState, GrayWrapsAndSelectsGrayMode) {
  reset_run_state();
  settings.use_rgb = 1;
  EXPECT_EQ(capture_output([] { set_gray(50); }), "\n0.50 setgray\n");
  EXPECT_EQ(settings.use_rgb, 0);
  EXPECT_EQ(capture_output([] { set_gray(150); }), "\n0.49 setgray\n");
  EXPECT_EQ(settings.gray, 49);
  EXPECT_EQ(capture_output([] { set_gray(5 - 10); }), "\n0.96 setgray\n");
}

TEST(GraphicsState, RgbKeepsNegativeComponents) {
  reset_run_state();
  EXPECT_EQ(capture_output([] { set_rgb(100, -1, -1); }), "\n1.00 0.00 0.00 setrgbcolor\n");
  EXPECT_EQ(settings.use_rgb, 1);
  EXPECT_EQ(capture_output([] { set_rgb(-5, 150, 33); }), "\n1.00 0.49 0.33 setrgbcolor\n");
  EXPECT_EQ(capture_output([] { set_rgb(-1, -1, -1); }), "\n1.00 0.49 0.33 setrgbcolor\n");
}

TEST(GraphicsState, LineWidth) {
  reset_run_state();
  EXPECT_EQ(capture_output([] { set_line_width(2.5f); }), "\n2.50 setlinewidth\n");
  EXPECT_EQ(settings.line_width, 2.5f);
}

TEST(GraphicsStateDeath, NegativeLineWidthEndsTheRun) {
  reset_run_state();
  EXPECT_EXIT(set_line_width(-0.5f), ::testing::ExitedWithCode(1), "^Negative linewidth\n$");
}

TEST(GraphicsState, RotationTruncatedRemainder) {
  reset_run_state();
  const std::pair<int16_t, const char*> cases[] = {
      {370, "/rd {10} def\n"}, {-30, "/rd {-30} def\n"}, {720, "/rd {0} def\n"},
      {-725, "/rd {-5} def\n"}, {359, "/rd {359} def\n"}};
  for (const auto& [v, text] : cases) {
    EXPECT_EQ(capture_output([v = v] { set_rotation(v); }), text);
    EXPECT_EQ(settings.rotate_deg, v % 360);
  }
}

TEST(GraphicsState, GridMacroFollowsSizes) {
  reset_run_state();
  settings.font_size_x = 11;
  settings.font_size_y = 11;
  EXPECT_EQ(capture_output(define_grid_macro),
            "/g {translate 0 0 moveto 11 0 rlt 0 11 rlt -11 0 rlt closepath stroke} def\n");
  settings.font_size_x = 10;
  settings.font_size_y = 20;
  EXPECT_EQ(capture_output(define_grid_macro),
            "/g {translate 0 0 moveto 10 0 rlt 0 20 rlt -10 0 rlt closepath stroke} def\n");
}

TEST(RunWriters, RunsEscapeAndCloseByOutlineFlag) {
  reset_run_state();
  layout.cur_x = 36;
  layout.cur_y = 744;
  std::string s = capture_output([] {
    open_run();
    for (unsigned char c : std::string("a(b)c\\d\xA4")) put_run_char(c);
    settings.outlined = 1;
    close_run();
  });
  EXPECT_EQ(s, "s 36.00 744.00 b (a\\(b\\)c\\\\d\xA4) co r\n");
  EXPECT_EQ(layout.run_closed, 1);
}

TEST(RunWriters, FontLinesAndPrimitives) {
  reset_run_state();
  settings.font_size_y = 10;
  settings.english_font = 6;
  settings.bold = 1;
  settings.italic = 1;
  EXPECT_EQ(capture_output(select_english_font),
            "/Times-BoldItalic findfont 10 scalefont setfont\n");
  reset_run_state();
  EXPECT_EQ(capture_output(select_english_font), "/Courier findfont 12 scalefont setfont\n");
  layout.cur_x = 36;
  layout.cur_y = 744;
  EXPECT_EQ(capture_output(draw_grid_cell), "s 36.00 744.00 g r\n");
  EXPECT_EQ(capture_output([] { draw_segment(35, 750, 49, 750); }),
            "35.00 750.00 49.00 750.00 l\n");
  EXPECT_EQ(capture_output([] { draw_polyline(42, 740, 42, 750, -1, 750); }),
            "42.00 740.00 42.00 750.00 -1.00 750.00 a\n");
}

}  // namespace
