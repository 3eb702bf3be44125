// Gray, colour, line width, rotation and grid-macro writers.
#include "ps/gstate.h"

#include <gtest/gtest.h>

#include "driver/settings.h"
#include "driver/test_state.h"
#include "ps/runs.h"

namespace {

TEST(GraphicsState, GrayAsAFraction) {
  reset_run_state();
  EXPECT_EQ(capture_output([] { write_gray(50); }), "\n0.50 setgray\n");
  EXPECT_EQ(capture_output([] { write_gray(static_cast<int16_t>(wrap_percent(150))); }),
            "\n0.49 setgray\n");
  EXPECT_EQ(capture_output([] { write_gray(static_cast<int16_t>(wrap_percent(5 - 10))); }),
            "\n0.96 setgray\n");
}

TEST(GraphicsState, RgbAndTheColourTheSettingsHold) {
  reset_run_state();
  EXPECT_EQ(capture_output([] { write_rgb(100, 0, 0); }), "\n1.00 0.00 0.00 setrgbcolor\n");
  settings.red = 100;
  settings.green = 49;
  settings.blue = 33;
  settings.use_rgb = 1;
  EXPECT_EQ(capture_output(write_colour), "\n1.00 0.49 0.33 setrgbcolor\n");
  settings.gray = 96;
  settings.use_rgb = 0;
  EXPECT_EQ(capture_output(write_colour), "\n0.96 setgray\n");
}

TEST(GraphicsState, LineWidth) {
  reset_run_state();
  EXPECT_EQ(capture_output([] { write_line_width(2.5f); }), "\n2.50 setlinewidth\n");
}

TEST(GraphicsState, Rotation) {
  reset_run_state();
  EXPECT_EQ(capture_output([] { write_rotation(10); }), "/rd {10} def\n");
  EXPECT_EQ(capture_output([] { write_rotation(-30); }), "/rd {-30} def\n");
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
  std::string s = capture_output([] {
    open_run(36, 744);
    EXPECT_EQ(open_run_kind(), RunKind::english);
    for (unsigned char c : std::string("a(b)c\\d\xA4")) put_run_char(c);
    settings.outlined = 1;
    close_run();
  });
  EXPECT_EQ(s, "s 36.00 744.00 b (a\\(b\\)c\\\\d\xA4) co r\n");
  EXPECT_FALSE(run_is_open());
  EXPECT_EQ(capture_output(close_run), "");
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
  EXPECT_EQ(capture_output([] { draw_grid_cell(36, 744); }), "s 36.00 744.00 g r\n");
  EXPECT_EQ(capture_output([] { draw_segment(35, 750, 49, 750); }),
            "35.00 750.00 49.00 750.00 l\n");
  EXPECT_EQ(capture_output([] { draw_polyline(42, 740, 42, 750, -1, 750); }),
            "42.00 740.00 42.00 750.00 -1.00 750.00 a\n");
}

}  // namespace
