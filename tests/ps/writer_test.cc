// The PostScript writer's calls: what each writes, in the default mode and
// for pages that stand alone (-tp).
#include "ps/writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/test_run.h"

namespace {

// Drives the member functions of PsWriter and compares the exact text they write for pages,
// shapes, text and embedded pictures. The option type3_fonts switches a run from the default mode
// to pages that stand alone, so it is set before the first call. Page tests start from the helper
// here, which fills in black RGB and 12 point Courier and leaves the other fields of PageStart at
// their defaults.
PageStart page_of(int32_t number, bool restart, bool landscape = false) {
  PageStart p;
  p.number = number;
  p.restart = restart;
  p.landscape = landscape;
  p.colour = Colour{true, 0, 0, 0, 0};
  p.font = EnglishFont{"Courier", 12};
  return p;
}

// The restart flag drops pb, and on a standalone page also the page comment and the set-up section
// around kps save. The landscape flag alone turns hdp into hdl. Colour and font are written in all
// four cases.
TEST(PsWriterPages, SheetsAndRestarts) {
  const struct {
    const char* name;
    bool type3;
    PageStart page;
    std::string written;
  } cases[] = {
      {"DefaultSheet", false, page_of(2, false),
       "%%Page: 2 2\npb\nhdp\n\n0.00 0.00 0.00 setrgbcolor\n/Courier findfont 12 scalefont "
       "setfont\n"},
      // The default mode writes a page comment for a restart too.
      {"DefaultRestart", false, page_of(2, true, true),
       "%%Page: 2 2\nhdl\n\n0.00 0.00 0.00 setrgbcolor\n/Courier findfont 12 scalefont setfont\n"},
      {"StandaloneSheet", true, page_of(3, false),
       "%%Page: 3 3\n%%BeginPageSetup\n/kps save def\npb\nhdp\n\n0.00 0.00 0.00 setrgbcolor\n"
       "/Courier findfont 12 scalefont setfont\n%%EndPageSetup\n"},
      // A restart of a page that stands alone is no sheet of its own.
      {"StandaloneRestart", true, page_of(3, true, true),
       "hdl\n\n0.00 0.00 0.00 setrgbcolor\n/Courier findfont 12 scalefont setfont\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = make_test_run();
    run->options.type3_fonts = c.type3 ? 1 : 0;
    EXPECT_EQ(capture_output(*run, [&] { run->ps.begin_page(c.page); }), c.written);
  }
}

TEST(PsWriterPages, TheSetUpOfAStandalonePageWritesWhatTheCodesChanged) {
  auto run = make_test_run();
  run->options.type3_fonts = 1;
  PageStart page = page_of(1, false);
  page.cell_x = 10;
  page.rotation = 30;
  page.upside_down = true;
  const std::string s = capture_output(*run, [&] { run->ps.begin_page(page); });
  EXPECT_NE(s.find("hdpu\n"), std::string::npos);
  // The macro holds both sizes, so changing only the width rewrites it whole, with the height
  // still 12. Searching for one joined string also checks the order: macro, rotation, then the end
  // of the set-up.
  EXPECT_NE(s.find("/g {translate 0 0 moveto 10 0 rlt 0 12 rlt -10 0 rlt closepath stroke} def\n"
                   "/rd {30} def\n%%EndPageSetup\n"),
            std::string::npos)
      << s;
}

TEST(PsWriterPages, EndOfASheet) {
  for (const bool type3 : {false, true}) {
    auto run = make_test_run();
    run->options.type3_fonts = type3 ? 1 : 0;
    // The argument decides whether ft is written. It comes before kps restore, so it still runs in
    // the state the page set up.
    EXPECT_EQ(capture_output(*run, [&] { run->ps.end_page(true); }),
              type3 ? "ft\nkps restore\n" : "ft\n");
    // The restore depends on the option alone, not on the argument, and pairs with the save that
    // begin_page writes for a standalone sheet.
    EXPECT_EQ(capture_output(*run, [&] { run->ps.end_page(false); }), type3 ? "kps restore\n" : "");
  }
}

TEST(PsWriterShapes, BoxesLinesAndCells) {
  auto run = make_test_run();
  PsWriter& w = run->ps;
  // The arguments are two opposite corners, and the path runs down the left side first.
  EXPECT_EQ(capture_output(*run, [&] { w.stroke_rect(42, 750, 120.5f, 700); }),
            "42.00 750.00 moveto 42.00 700.00 lto 120.50 700.00 lto 120.50 750.00 lto "
            "closepath stroke\n");
  // Here the last two arguments are a width and a height, not a corner. The height is measured
  // downwards from the top left, hence -40.
  EXPECT_EQ(capture_output(*run, [&] { w.fill_rect(35, 764, 140, 40); }),
            "35.00 764.00 moveto\n140.00 0 rlt 0 -40.00 rlt -140.00 0 rlt closepath fill\n");
  EXPECT_EQ(capture_output(*run, [&] { w.line(1, 2, 3, 4); }), "1.00 2.00 3.00 4.00 l\n");
  EXPECT_EQ(capture_output(*run, [&] { w.grid_cell(36, 744); }), "s 36.00 744.00 g r\n");
}

TEST(PsWriterText, GridCharactersOneByOneOrAsALine) {
  auto run = make_test_run();
  // In the default mode each character is placed by itself, so a blank writes nothing and the
  // outline flag can differ from one character to the next.
  EXPECT_EQ(capture_output(*run,
                           [&] {
                             run->ps.grid_char(36, 744, 'a', false);
                             run->ps.grid_char(43, 744, ' ', false);
                             run->ps.grid_char(50, 744, 'b', true);
                             run->ps.grid_end();
                           }),
            "s 36.00 744.00 b (a) c r\ns 50.00 744.00 b (b) co r\n");
  run = make_test_run();
  run->options.type3_fonts = 1;
  // The same cells become one string: start 3600 and pitch 43 - 36 = 7, written 700, both in
  // hundredths. The blank must stay in the string to keep b in its cell. grid_end closes the run.
  EXPECT_EQ(capture_output(*run,
                           [&] {
                             run->ps.grid_char(36, 744, 'a', false);
                             run->ps.grid_char(43, 744, ' ', false);
                             run->ps.grid_char(50, 744, 'b', false);
                             run->ps.grid_end();
                           }),
            "3600 700 744.00 (a b) kE\n");
}

TEST(PsWriterText, ACentredLineLongerThanAStringIsCut) {
  auto run = make_test_run();
  const std::string s = capture_output(*run, [&] {
    run->ps.centred_begin(36, 576, 745.0);
    // The parenthesis takes two bytes with its backslash, so 65533 of the 69999 x's fit and 4466
    // are dropped, with one message for them all.
    for (int i = 0; i < 70000; ++i) run->ps.centred_byte(i == 0 ? '(' : 'x');
    run->ps.centred_end();
  });
  EXPECT_EQ(s.substr(0, 23), "36.00 576.00 745.00 (\\(");
  // The escaped parenthesis counts two bytes of the string's 65535.
  EXPECT_EQ(s.size(), std::string("36.00 576.00 745.00 (").size() + 65535 + 8);
  EXPECT_EQ(s.substr(s.size() - 9), "x) cshow\n");
  EXPECT_EQ(run->take_messages(),
            "A centred line is longer than 65535 bytes; the rest of it is left out\n");
}

TEST(PsWriterForeign, PassThroughAndPictures) {
  auto run = make_test_run();
  PsWriter& w = run->ps;
  EXPECT_EQ(capture_output(*run,
                           [&] {
                             w.pass_through_begin(40, 700);
                             w.pass_through_bytes("0 0 moveto", 10);
                             w.pass_through_end();
                           }),
            "40.00 700.00 moveto\n0 0 moveto\n");
  EXPECT_EQ(capture_output(*run,
                           [&] {
                             // A scale of 1 by 1 is left out. The depths of the operand and
                             // dictionary stacks are stored before the picture, so that whatever
                             // it leaves on them can be removed afterwards: two operands left over
                             // give two pops.
                             w.eps_begin(EpsPlacement{1, 1, 3.5f, -2, "p.eps"});
                             w.eps_bytes("%!PS", 4);
                             // With false, a newline is added after the picture's bytes, so that
                             // %%EndDocument starts a line of its own; with true, as below, none
                             // is added.
                             w.eps_end(false);
                           }),
            "ssp\ncount /kec exch def countdictstack /ked exch def\n3.50 -2.00 "
            "tr\n%%BeginDocument: p.eps\n%!PS\n%%EndDocument\ncount kec sub {pop} repeat "
            "countdictstack ked sub {end} repeat\nrsp\n");
  EXPECT_EQ(capture_output(*run,
                           [&] {
                             // One factor other than 1 is enough to write the scale, and it comes
                             // before the translation. The newline in the name is written as \012,
                             // since a raw one would break the comment line in two.
                             w.eps_begin(EpsPlacement{1, 0.25f, 0, 0, "a\nb.eps"});
                             w.eps_end(true);
                           }),
            "ssp\ncount /kec exch def countdictstack /ked exch def\n1.00 0.25 scale\n0.00 0.00 "
            "tr\n%%BeginDocument: a\\012b.eps\n%%EndDocument\ncount kec sub {pop} repeat "
            "countdictstack ked sub {end} repeat\nrsp\n");
}

}  // namespace
