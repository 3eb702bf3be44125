// Gray, colour, line width, rotation and grid-macro writers.
#include "ps/gstate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ps/runs.h"
#include "support/test_run.h"

namespace {

// Compares, byte for byte, the PostScript text written for graphics state, English runs, fonts and
// line primitives. Each test makes its own run and hands capture_output a lambda that calls the
// writers. The PsWriter keeps state between calls, such as an open run and the fonts used, so the
// order of calls matters.
TEST(GraphicsState, GrayAsAFraction) {
  auto run = make_test_run();
  PsWriter& w = run->ps;
  EXPECT_EQ(capture_output(*run, [&] { write_gray(w, 50); }), "\n0.50 setgray\n");
  // The wrap has 101 steps, so that 100 stays a value of its own: 150 - 101 = 49.
  EXPECT_EQ(capture_output(*run, [&] { write_gray(w, static_cast<int16_t>(wrap_percent(150))); }),
            "\n0.49 setgray\n");
  // Below zero it comes round from the top: 5 - 10 = -5, and -5 + 101 = 96.
  EXPECT_EQ(
      capture_output(*run, [&] { write_gray(w, static_cast<int16_t>(wrap_percent(5 - 10))); }),
      "\n0.96 setgray\n");
}

TEST(GraphicsState, RgbAndTheColourTheSettingsHold) {
  auto run = make_test_run();
  PsWriter& w = run->ps;
  EXPECT_EQ(capture_output(*run, [&] { write_rgb(w, 100, 0, 0); }),
            "\n1.00 0.00 0.00 setrgbcolor\n");
  // The settings hold an RGB triple and a gray side by side; the flag in front picks the one
  // written.
  Colour colour{true, 100, 49, 33, 96};
  EXPECT_EQ(capture_output(*run, [&] { write_colour(w, colour); }),
            "\n1.00 0.49 0.33 setrgbcolor\n");
  colour.rgb = false;
  EXPECT_EQ(capture_output(*run, [&] { write_colour(w, colour); }), "\n0.96 setgray\n");
}

TEST(GraphicsState, LineWidth) {
  auto run = make_test_run();
  EXPECT_EQ(capture_output(*run, [&] { write_line_width(run->ps, 2.5f); }),
            "\n2.50 setlinewidth\n");
}

TEST(GraphicsState, Rotation) {
  auto run = make_test_run();
  EXPECT_EQ(capture_output(*run, [&] { write_rotation(run->ps, 10); }), "/rd {10} def\n");
  EXPECT_EQ(capture_output(*run, [&] { write_rotation(run->ps, -30); }), "/rd {-30} def\n");
}

TEST(GraphicsState, GridMacroFollowsSizes) {
  auto run = make_test_run();
  EXPECT_EQ(capture_output(*run, [&] { define_grid_macro(run->ps, 11, 11); }),
            "/g {translate 0 0 moveto 11 0 rlt 0 11 rlt -11 0 rlt closepath stroke} def\n");
  // Unequal sizes show that width and height are not swapped, which 11 by 11 cannot.
  EXPECT_EQ(capture_output(*run, [&] { define_grid_macro(run->ps, 10, 20); }),
            "/g {translate 0 0 moveto 10 0 rlt 0 20 rlt -10 0 rlt closepath stroke} def\n");
}

TEST(RunWriters, RunsEscapeAndCloseByOutlineFlag) {
  auto run = make_test_run();
  PsWriter& w = run->ps;
  std::string s = capture_output(*run, [&] {
    open_run(w, 36, 744);
    EXPECT_EQ(open_run_kind(w), RunKind::english);
    for (unsigned char c : std::string("a(b)c\\d\xA4")) put_run_char(w, c);
    // Set after the characters but before the close, which reads it to end the run with co instead
    // of c.
    w.english_outlined = true;
    close_run(w);
  });
  EXPECT_EQ(s, "s 36.00 744.00 b (a\\(b\\)c\\\\d\xA4) co r\n");
  EXPECT_FALSE(run_is_open(w));
  EXPECT_EQ(capture_output(*run, [&] { close_run(w); }), "");
}

TEST(RunWriters, FontLinesAndPrimitives) {
  auto run = make_test_run();
  EXPECT_EQ(capture_output(*run,
                           [&] {
                             select_english_font(run->ps, {"Times-BoldItalic", 10});
                           }),
            "/Times-BoldItalic findfont 10 scalefont setfont\n");
  EXPECT_EQ(run->ps.english_fonts_used, std::vector<std::string>{"Times-BoldItalic"});
  run = make_test_run();
  // Bound only after run is reassigned: the assignment destroys the old run, and a reference to
  // its writer would dangle.
  PsWriter& w = run->ps;
  EXPECT_EQ(capture_output(*run,
                           [&] {
                             select_english_font(w, {"Courier", 12});
                           }),
            "/Courier findfont 12 scalefont setfont\n");
  EXPECT_EQ(capture_output(*run, [&] { draw_grid_cell(w, 36, 744); }), "s 36.00 744.00 g r\n");
  EXPECT_EQ(capture_output(*run, [&] { draw_segment(w, 35, 750, 49, 750); }),
            "35.00 750.00 49.00 750.00 l\n");
  EXPECT_EQ(capture_output(*run, [&] { draw_polyline(w, 42, 740, 42, 750, -1, 750); }),
            "42.00 740.00 42.00 750.00 -1.00 750.00 a\n");
}

}  // namespace
