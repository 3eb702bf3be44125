// The control-code reader: the code table as data, and the illegal-code
// reports.
#include "codes/codes.h"

#include <gtest/gtest.h>

#include "codes/boxes.h"
#include "codes/codes_fixture.h"
#include "codes/numbers.h"
#include "e2e/harness.h"
#include "e2e/test_fonts.h"
#include "fonts/fonts.h"
#include "ps/runs.h"
#include "support/test_run.h"
#include "typeset/layout.h"

namespace {

// The expected grid macro: a cell outlined from the origin, right by x, up by y and back by -x. A
// negative width simply turns the signs round: x = -5 gives "-5 0 rlt" first and "5 0 rlt" last.
std::string grid(int x, int y) {
  return "/g {translate 0 0 moveto " + std::to_string(x) + " 0 rlt 0 " + std::to_string(y) +
         " rlt " + std::to_string(-x) + " 0 rlt closepath stroke} def\n";
}

// The size to pass is the vertical font size: in the cases below the English font keeps 12 when
// fsx changes the width and turns to 20 after fsY20.
std::string font(const char* name, int size) {
  return std::string("/") + name + " findfont " + std::to_string(size) + " scalefont setfont\n";
}

// ---- the code table ----

struct CodeCase {
  // Also the suffix of the gtest name, through case_name, so it must be unique in the table and
  // hold nothing but letters, digits and underscores.
  const char* name;
  void (*setup)(TestRun&);  // after the default page, before the codes; may be null
  std::string text;         // what follows the opening control character
  std::string out;          // the document bytes written
  std::string err;          // the messages
  std::string rest;         // the text left after the sequence
  void (*check)(TestRun&);  // the effect on the settings and the layout; may be null
};

// Each case starts from a fresh run on the default page, and the relative codes count from its
// values: font size 12, English font 2, pen at 36, 744, spacings dist_x 2, dist_y 8 and dist_z 8,
// 8 spaces per tab, italic_x 20 and italic_y 0.
const CodeCase kCodeCases[] = {
    // Font sizes: the grid macro and the English font follow every form.
    {"FsThenFe", nullptr, "fs12fe3@", grid(12, 12) + font("Courier", 12) + font("Helvetica", 12), "",
     "", [](TestRun& r) {
       // fs12 writes the grid and the font although the size was 12 already, while fe3 writes the
       // font alone.
       EXPECT_EQ(r.style.font_size_x, 12);
       EXPECT_EQ(r.style.english_font, 3);
     }},
    {"UpperCase", nullptr, "FS14@", grid(14, 14) + font("Courier", 14), "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.font_size_y, 14); }},
    {"MixedCase", nullptr, "fS14@", grid(14, 14) + font("Courier", 14), "", "", nullptr},
    {"FsRelativeAdds", nullptr, "fs10+@", grid(22, 22) + font("Courier", 22), "", "",
     [](TestRun& r) {
       // The sign comes after the number: 10+ adds 10 to the old 12. Without an x or y in the code
       // both sizes change.
       EXPECT_EQ(r.style.font_size_x, 22);
       EXPECT_EQ(r.style.font_size_y, 22);
     }},
    {"FsxRelativeSubtracts", nullptr, "fsx2-@", grid(10, 12) + font("Courier", 12), "", "",
     [](TestRun& r) {
       // 12 - 2 = 10 for the width alone. The font line still says 12, as the English font follows
       // the height.
       EXPECT_EQ(r.style.font_size_x, 10);
       EXPECT_EQ(r.style.font_size_y, 12);
     }},
    {"FsxLeadingMinus", nullptr, "fsx-5@", grid(-5, 12) + font("Courier", 12), "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.font_size_x, -5); }},
    {"FsyDirect", nullptr, "fsY20@", grid(12, 20) + font("Courier", 20), "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.font_size_y, 20); }},
    {"FsZeroRefused", nullptr, "fs0@", "", "Illegal font size\n", "", [](TestRun& r) {
       // A refused size leaves a message, writes nothing and keeps the old values, and the
       // sequence goes on to its end. 65536, tried below, is refused in the same way because it
       // becomes 0 in sixteen bits.
       EXPECT_EQ(r.style.font_size_x, 12);
       EXPECT_EQ(r.style.font_size_y, 12);
     }},
    {"FsyToZeroRefused", nullptr, "fsy12-@", "", "Illegal font size\n", "",
     [](TestRun& r) { EXPECT_EQ(r.style.font_size_y, 12); }},
    {"FsWrapsToZeroRefused", nullptr, "fsx65536@", "", "Illegal font size\n", "",
     [](TestRun& r) { EXPECT_EQ(r.style.font_size_x, 12); }},
    // Colours.
    {"KrWithoutDigits", [](TestRun& r) { r.style.red = 40; },
     "kr@", "\n0.00 0.00 0.00 setrgbcolor\n", "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.red, 0); }},
    {"Kr100", nullptr, "kr100@", "\n1.00 0.00 0.00 setrgbcolor\n", "", "", nullptr},
    {"KrRelativeNegativeKept", [](TestRun& r) { r.style.red = 5; },
     "kr10-@", "\n0.05 0.00 0.00 setrgbcolor\n", "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.red, 5); }},
    {"KrLeadingMinusKept", [](TestRun& r) { r.style.red = 5; },
     "kr-1@", "\n0.05 0.00 0.00 setrgbcolor\n", "", "", nullptr},
    {"KgKbRelative", [](TestRun& r) { r.style.green = 90; }, "kg20+kb150@",
     "\n0.00 0.09 0.00 setrgbcolor\n\n0.00 0.09 0.49 setrgbcolor\n", "", "", [](TestRun& r) {
       // Values above 100 wrap by 101, so that 100 itself stays possible: 90 + 20 = 110 gives 9,
       // and 150 gives 49. Each colour code writes all three components, which is why the line for
       // blue repeats the new green.
       EXPECT_EQ(r.style.green, 9);
       EXPECT_EQ(r.style.blue, 49);
       EXPECT_EQ(r.style.use_rgb, 1);
     }},
    {"Gray", nullptr, "gg50@", "\n0.50 setgray\n", "", "", [](TestRun& r) {
       // Gray wraps by 101 as the colours do, 150 giving 49, but a negative result differs: 5 - 10
       // = -5 becomes 96 here, whereas a colour keeps its old value. gg also clears use_rgb, which
       // kg and kb set.
       EXPECT_EQ(r.style.gray, 50);
       EXPECT_EQ(r.style.use_rgb, 0);
     }},
    {"GrayWraps", nullptr, "gg150@", "\n0.49 setgray\n", "", "", nullptr},
    {"GrayRelativeWraps", [](TestRun& r) { r.style.gray = 5; },
     "gg10-@", "\n0.96 setgray\n", "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.gray, 96); }},
    {"LineWidth", nullptr, "gw2.5@", "\n2.50 setlinewidth\n", "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.line_width, 2.5f); }},
    {"LineWidthRelative", [](TestRun& r) { r.style.line_width = 2; },
     "gw1+@", "\n3.00 setlinewidth\n", "", "", nullptr},
    {"Rotation", nullptr, "fr370@", "/rd {10} def\n", "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.rotate_deg, 10); }},
    {"RotationRelative", [](TestRun& r) { r.style.rotate_deg = 350; },
     "fr20+@", "/rd {10} def\n", "", "", nullptr},
    {"RotationRelativeNegative", [](TestRun& r) { r.style.rotate_deg = 10; },
     "fr40-@", "/rd {-30} def\n", "", "", nullptr},
    // The pen.
    {"CxRelativeEnglishCells", nullptr, "cx3+@", "", "", "",
     [](TestRun& r) { EXPECT_EQ(r.layout().cur_x, 57.0f); }},
    {"CxRelativeLeft", [](TestRun& r) { r.layout().cur_x = 100; }, "cx1.5-@", "", "", "",
     [](TestRun& r) { EXPECT_EQ(r.layout().cur_x, 89.5f); }},
    {"CxMinusWithSuffix", nullptr, "cx-2+@", "", "", "",
     [](TestRun& r) { EXPECT_EQ(r.layout().cur_x, 22.0f); }},
    {"CxAbsoluteGoesToLineLeft", [](TestRun& r) { r.layout().cur_x = 300; }, "cx3@", "", "", "",
     [](TestRun& r) { EXPECT_EQ(r.layout().cur_x, 36.0f); }},
    {"CyRelativeDown", nullptr, "cy1+@", "", "", "",
     [](TestRun& r) { EXPECT_EQ(r.layout().cur_y, 724.0f); }},
    {"CyRelativeUp", nullptr, "cy2-@", "", "", "",
     [](TestRun& r) { EXPECT_EQ(r.layout().cur_y, 784.0f); }},
    {"CyAbsoluteGoesToFirstBaseline", [](TestRun& r) { r.layout().cur_y = 300; },
     "cy5@", "", "", "", [](TestRun& r) {
       // The 5 does not count lines from the top, which would end at 744 - 5 x 20 = 644; the pen
       // lands on the first baseline itself.
       EXPECT_EQ(r.layout().cur_y, 744.0f);
       EXPECT_EQ(r.layout().cur_x, 36.0f);
     }},
    {"CbToTop", [](TestRun& r) {
       r.layout().cur_x = 300;
       r.layout().cur_y = 300;
       r.style.font_size_y = 20;
     },
     "cb@", "", "", "", [](TestRun& r) {
       // The first baseline lies one font height below the top margin at 756, so size 20 gives 736
       // where size 12 gives 744. The size has to be set before the code runs for this to show.
       EXPECT_EQ(r.layout().cur_x, 36.0f);
       EXPECT_EQ(r.layout().cur_y, 736.0f);
     }},
    {"CnNewPage", nullptr, "cn@",
     "ft\n%%Page: 2 2\npb\nhdp\n\n0.00 0.00 0.00 setrgbcolor\n" + font("Courier", 12), "[2]", "",
     [](TestRun& r) {
       // The new page repeats the colour and font lines, and its number goes to the messages as
       // "[2]".
       EXPECT_EQ(r.layout().page_no, 2);
       EXPECT_EQ(r.layout().cur_y, 744.0f);
     }},
    // Distances.
    {"DBoth", nullptr, "d5@", "", "", "", [](TestRun& r) {
       EXPECT_EQ(r.style.dist_x, 5.0f);
       EXPECT_EQ(r.style.dist_y, 5.0f);
     }},
    {"DBothRelative", nullptr, "d5+@", "", "", "", [](TestRun& r) {
       // A relative d adds to each spacing on its own: 2 + 5 = 7 and 8 + 5 = 13, so the two stay
       // unequal.
       EXPECT_EQ(r.style.dist_x, 7.0f);
       EXPECT_EQ(r.style.dist_y, 13.0f);
     }},
    {"DThenNextCode", nullptr, "d5dx1@", "", "", "", [](TestRun& r) {
       // The letter after the 5 ends the number and starts the next code. dx1 then replaces the
       // horizontal spacing, and the vertical one keeps the 5.
       EXPECT_EQ(r.style.dist_x, 1.0f);
       EXPECT_EQ(r.style.dist_y, 5.0f);
     }},
    {"Dx", nullptr, "dx3.5@", "", "", "", [](TestRun& r) { EXPECT_EQ(r.style.dist_x, 3.5f); }},
    {"DyRelative", nullptr, "dy0.25-@", "", "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.dist_y, 7.75f); }},
    {"DtProduct", nullptr, "dt2+@", "", "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.tab_spaces, 16); }},
    {"DtNegativeRefused", nullptr, "dt2-@", "", "Negative value for # space per tab\n", "",
     [](TestRun& r) { EXPECT_EQ(r.style.tab_spaces, 8); }},
    {"DtTruncates", nullptr, "dt2.9@", "", "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.tab_spaces, 2); }},
    {"DtZero", nullptr, "dt0@", "", "", "", [](TestRun& r) { EXPECT_EQ(r.style.tab_spaces, 0); }},
    {"DzZeroClears", [](TestRun& r) { r.style.save_space = 1; }, "dz0@", "", "", "",
     [](TestRun& r) {
       // save_space follows dist_z: a zero clears it and a value such as 3 sets it.
       EXPECT_EQ(r.style.dist_z, 0.0f);
       EXPECT_EQ(r.style.save_space, 0);
     }},
    {"DzZeroRelativeClears", [](TestRun& r) { r.style.save_space = 1; }, "dz0+@", "", "", "",
     [](TestRun& r) {
       // A typed 0 means zero even with a plus sign; adding it to the default 8 would have left 8.
       EXPECT_EQ(r.style.dist_z, 0.0f);
       EXPECT_EQ(r.style.save_space, 0);
     }},
    {"DzSets", nullptr, "dz3@", "", "", "", [](TestRun& r) {
       EXPECT_EQ(r.style.dist_z, 3.0f);
       EXPECT_EQ(r.style.save_space, 1);
     }},
    {"DzRelative", nullptr, "dz2+@", "", "", "", [](TestRun& r) {
       // 8 + 2 = 10, so unlike the zero above, a relative value other than 0 is added.
       EXPECT_EQ(r.style.dist_z, 10.0f);
       EXPECT_EQ(r.style.save_space, 1);
     }},
    // English font, styles.
    {"Bold", nullptr, "fb1@", font("Courier-Bold", 12), "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.bold, 1); }},
    {"BoldAnyByte", [](TestRun& r) { r.style.bold = 1; }, "fb0@", font("Courier", 12), "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.bold, 0); }},
    {"BoldLetterIsOn", nullptr, "fbx@", font("Courier-Bold", 12), "", "", nullptr},
    {"EnglishFont", nullptr, "fe6@", font("Times-Roman", 12), "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.english_font, 6); }},
    {"EnglishFontOutOfRangeIgnored", nullptr, "fe9@", "", "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.english_font, 2); }},
    {"Italic", nullptr, "fi1@", font("Courier-Oblique", 12), "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.italic, 1); }},
    {"ItalicX", nullptr, "fix30@", "", "", "", [](TestRun& r) { EXPECT_EQ(r.style.italic_x, 30); }},
    {"ItalicXRelative", nullptr, "fix10+@", "", "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.italic_x, 30); }},
    {"ItalicYRelative", nullptr, "fiy5-@", "", "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.italic_y, -5); }},
    {"ItalicYMinus", nullptr, "fiY-7@", "", "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.italic_y, -7); }},
    {"Outlined", nullptr, "fo1@", "", "", "", [](TestRun& r) { EXPECT_EQ(r.style.outlined, 1); }},
    {"OutlinedOff", [](TestRun& r) { r.style.outlined = 1; }, "fo0@", "", "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.outlined, 0); }},
    // Layout flags.
    {"Flags", nullptr, "tf1tk1tr1ts1tu1tna1@", "", "", "", [](TestRun& r) {
       // Six codes in one sequence with nothing between them: each takes a single digit, so the
       // next letter begins a new code. Note that upside_down is kept in the layout and the other
       // five in the style.
       EXPECT_EQ(r.style.flip, 1);
       EXPECT_EQ(r.style.kern, 1);
       EXPECT_EQ(r.style.relaxed, 1);
       EXPECT_EQ(r.style.symmetric, 1);
       EXPECT_EQ(r.layout().upside_down, 1);
       EXPECT_EQ(r.style.no_align, 1);
     }},
    {"FlagsOffWithZero", [](TestRun& r) {
       // Switched on first, so that the check can tell the code's 0 from a flag nobody touched.
       r.style.kern = 1;
       r.style.no_align = 1;
     },
     "TK0TNA0@", "", "", "", [](TestRun& r) {
       EXPECT_EQ(r.style.kern, 0);
       EXPECT_EQ(r.style.no_align, 0);
     }},
    {"LandscapeRestart", nullptr, "tl1@",
     "%%Page: 1 1\nhdl\n\n0.00 0.00 0.00 setrgbcolor\n" + font("Courier", 12), "[1]", "",
     [](TestRun& r) {
       // tl starts the current page again in the new direction, hence page 1 once more. The page
       // is now 792 wide and 612 high, so the line ends at 792 - 36 = 756 and the first baseline
       // is 612 - 36 - 12 = 564.
       EXPECT_EQ(r.style.landscape, 1);
       EXPECT_EQ(r.layout().page_no, 1);
       EXPECT_EQ(r.layout().page_w, 792.0f);
       EXPECT_EQ(r.layout().line_right, 756.0f);
       EXPECT_EQ(r.layout().cur_x, 36.0f);
       EXPECT_EQ(r.layout().cur_y, 564.0f);
     }},
    {"TwoColumnRestartFromColumnTwo", [](TestRun& r) {
       // Starting in column 2 shows that the restart goes back to column 1 and does not merely
       // redraw the page head.
       r.style.two_column = 1;
       r.layout().column = 2;
     },
     "tt1@", "%%Page: 1 1\nhdp\n\n0.00 0.00 0.00 setrgbcolor\n" + font("Courier", 12), "[1.1]", "",
     [](TestRun& r) {
       // The right end 270 equals half the 612-point page less 36. The message names page and
       // column, "[1.1]", where a page of one column gives "[1]".
       EXPECT_EQ(r.layout().column, 1);
       EXPECT_EQ(r.layout().line_right, 270.0f);
       EXPECT_EQ(r.layout().page_no, 1);
     }},
    // Boxes through the codes.
    {"BoxOpens", nullptr, "gb3@", "", "", "", [](TestRun& r) {
       EXPECT_TRUE(box_is_open(r.codes.boxes, 3));
       // Drawn from the mark at the pen then.
       r.layout().cur_x = 100;
       r.layout().cur_y = 700;
       // The mark is the starting pen, 36, 744, and each corner moves by the half cell of 6: 42,
       // 750 for the mark and 106, 706 for the pen set here.
       EXPECT_EQ(capture_output(r, [&] { draw_box(r.codes, 3); }),
                 "42.00 750.00 moveto 42.00 706.00 lto 106.00 706.00 lto 106.00 750.00 lto "
                 "closepath stroke\n");
     }},
    {"BoxesCloseAll", nullptr, "gc@", "", "", "",
     [](TestRun& r) { EXPECT_EQ(r.layout().cur_y, 36.0f); }},
    {"FillBox", [](TestRun& r) {
       // The number before the point counts half cells across, the one after it whole cells down:
       // 4 x 14 / 2 = 28 and 2 x 20 = 40.
       r.layout().cur_x = 100;
       r.layout().cur_y = 700;
     },
     "gf4.2@", "99.00 720.00 moveto\n28.00 0 rlt 0 -40.00 rlt -28.00 0 rlt closepath fill\n", "", "",
     nullptr},
    {"FillBoxNoHeight", [](TestRun& r) {
       // The point is required, but the number after it may be empty and then counts as 0. The
       // height is negated before it is written, which turns the zero into "-0.00".
       r.layout().cur_x = 100;
       r.layout().cur_y = 700;
     },
     "gf4.@", "99.00 720.00 moveto\n28.00 0 rlt 0 -0.00 rlt -28.00 0 rlt closepath fill\n", "", "",
     nullptr},
    {"FillBoxSuffixesIgnored", [](TestRun& r) {
       // The signs are read as part of the numbers but change nothing: the box is the same as for
       // gf4.2.
       r.layout().cur_x = 100;
       r.layout().cur_y = 700;
     },
     "gf4+.2-@", "99.00 720.00 moveto\n28.00 0 rlt 0 -40.00 rlt -28.00 0 rlt closepath fill\n", "",
     "", nullptr},
    // Centred line and pass-through.
    {"CentredOnFreshLine", nullptr, "ie Title@", "36.00 576.00 745.00 ( Title) cshow\n", "", "",
     [](TestRun& r) {
       // The title's baseline is the pen raised by a twelfth of the font size: 744 + 12 / 12 =
       // 745, and 745.08 for size 13 below. Afterwards the pen goes down one line of 12 + 8, to
       // 724, and that line is still fresh.
       EXPECT_EQ(r.layout().cur_y, 724.0f);
       EXPECT_EQ(r.layout().line_fresh, 1);
     }},
    {"CentredEndsTheLineFirst", [](TestRun& r) {
       // A line already begun is ended before the title is set, so the pen goes down twice: to 724
       // for the title, written at 725, and then to 704.
       r.layout().line_fresh = 0;
       r.layout().cur_x = 100;
     },
     "ie Title@", "36.00 576.00 725.00 ( Title) cshow\n", "", "", [](TestRun& r) {
       EXPECT_EQ(r.layout().cur_y, 704.0f);
       EXPECT_EQ(r.layout().cur_x, 36.0f);
     }},
    {"CentredEscapes", [](TestRun& r) { r.style.font_size_y = 13; }, "IEa(b)\\c\n\x80@",
     "36.00 576.00 745.08 (a\\(b\\)\\\\c\n\x80) cshow\n", "", "", nullptr},
    {"CentredTextToTheEnd", nullptr, "ie open", "36.00 576.00 745.00 ( open) cshow\n", "", "",
     nullptr},
    {"PassThrough", nullptr, "ip 0 0 moveto@", "36.00 744.00 moveto\n 0 0 moveto\n", "", "",
     [](TestRun& r) {
       // The document gets a moveto to the pen and then the text as it stands. What the inserted
       // PostScript does to the current point is not followed, so the layout's pen stays at 36.
       EXPECT_EQ(r.layout().cur_x, 36.0f);
       EXPECT_EQ(r.layout().line_fresh, 1);
     }},
    {"PassThroughToTheEnd", nullptr, "ip(x) show", "36.00 744.00 moveto\n(x) show\n", "", "",
     nullptr},
    // Insert settings.
    {"InsertModeC", nullptr, "imc@", "", "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.insert_mode, 2); }},
    {"InsertModes", nullptr, "imCimbimLimr@", "", "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.insert_mode, 4); }},
    {"InsertModeBad", [](TestRun& r) { r.style.insert_mode = 3; },
     "imx@", "", "Bad insert file mode\n", "",
     [](TestRun& r) { EXPECT_EQ(r.style.insert_mode, 3); }},
    {"InsertWidth", nullptr, "iw200@", "", "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.insert_width, 200.0f); }},
    {"InsertWidthRelative", [](TestRun& r) { r.style.insert_width = 4; }, "iw2.5+@", "", "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.insert_width, 6.5f); }},
    {"InsertWidthNegativeRefused", [](TestRun& r) { r.style.insert_width = 4; }, "iw10-@",
     "", "The width for a inserted ps file cannot be negative.\n", "",
     [](TestRun& r) { EXPECT_EQ(r.style.insert_width, 4.0f); }},
    {"InsertLengthNegativeRefused", [](TestRun& r) { r.style.insert_length = 4; }, "il-1@", "",
     "The length for a inserted ps file cannot be negative.\n", "",
     [](TestRun& r) { EXPECT_EQ(r.style.insert_length, 4.0f); }},
    {"InsertLengthZeroMeansNone", [](TestRun& r) { r.style.insert_length = 4; }, "il0@", "", "", "",
     [](TestRun& r) { EXPECT_EQ(r.style.insert_length, 0.0f); }},
    // The sequence itself.
    {"ClosesAnOpenRun", open_english_run, "@", ") c r\n", "", "", [](TestRun& r) {
       // An empty sequence is enough to close the open run, and the closing also drops the pending
       // space.
       EXPECT_FALSE(run_is_open(r.ps));
       EXPECT_EQ(r.layout().space_pending, 0);
     }},
    {"ClosesAnOutlinedRun", [](TestRun& r) {
       // The run is closed before the first code takes effect, so it still ends with the outlined
       // "co"; had fo0 been applied first, the ending would be the plain "c" of the case above.
       r.style.outlined = 1;
       open_english_run(r);
       r.layout().space_pending = 1;
     },
     "fo0@", ") co r\n", "", "", [](TestRun& r) { EXPECT_EQ(r.layout().space_pending, 0); }},
    {"TextAfterTheSequenceStays", nullptr, "d5@more", "", "", "more", nullptr},
    {"RelSignResetForEachCode", nullptr, "dx5+dy3@", "", "", "", [](TestRun& r) {
       // The plus belongs to dx alone: 2 + 5 = 7, but dy3 sets 3. A sign carried over would have
       // given 8 + 3 = 11.
       EXPECT_EQ(r.style.dist_x, 7.0f);
       EXPECT_EQ(r.style.dist_y, 3.0f);
       EXPECT_EQ(number_sign(r.codes.reader), 0);
     }},
    {"OtherControlChar", [](TestRun& r) { r.options.control_char = '#'; },
     "fs11#@", grid(11, 11) + font("Courier", 11),
     "", "@", nullptr},
};

// The empty class gives the table a suite of its own; the parameter is one row of kCodeCases.
class CodesTable : public ::testing::TestWithParam<CodeCase> {};

TEST_P(CodesTable, Applies) {
  const CodeCase& c = GetParam();
  auto run = make_test_run();
  start_default_page(*run);
  // The setup runs outside the capture of run_codes, so what it writes, such as the start of an
  // open run, is not part of the compared output.
  if (c.setup) c.setup(*run);
  const std::string out = run_codes(*run, c.text);
  const std::string err = run->take_messages();
  EXPECT_EQ(out, c.out);
  EXPECT_EQ(err, c.err);
  // Reads the stream to its end, so it can be asked once per run.
  EXPECT_EQ(rest_of_text(*run), c.rest);
  // Comes last because a check may move the pen or draw, as BoxOpens does.
  if (c.check) c.check(*run);
}

std::string case_name(const ::testing::TestParamInfo<CodeCase>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Codes, CodesTable, ::testing::ValuesIn(kCodeCases), case_name);

// The rotation keeps the truncated remainder of 360, also for a negative
// angle, as the document's "rd" holds it.
TEST(CodesRotation, TruncatedRemainder) {
  struct Case {
    const char* text;
    const char* out;
    int16_t kept;
  };
  // All start from angle 0, so a trailing minus gives a negative angle. The remainder takes the
  // sign of the angle: -725 leaves -5, not 355, and -30 stays -30.
  const Case cases[] = {{"fr370@", "/rd {10} def\n", 10},
                        {"fr30-@", "/rd {-30} def\n", -30},
                        {"fr720@", "/rd {0} def\n", 0},
                        {"fr725-@", "/rd {-5} def\n", -5},
                        {"fr359@", "/rd {359} def\n", 359}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto run = make_test_run();
    start_default_page(*run);
    EXPECT_EQ(run_codes(*run, c.text), c.out);
    EXPECT_EQ(run->style.rotate_deg, c.kept);
  }
}

// ---- Chinese font codes ----

class CodesChineseFont : public ::testing::Test {
 protected:
  // Font 2 gets a real font file under its table name in a temporary directory, and the search
  // path points there. The other ids tested below have no file in it, which gives the "not found"
  // cases.
  void SetUp() override {
    start_default_page(*run_);
    dir_.write({name(2) + ".ttf", e2e_font()});
    run_->fonts.search.path = dir_.path;
    run_->fonts.search.path_given = true;
  }
  // The name font id has in the table.
  const std::string& name(int id) const { return run_->options.chinese_fonts[id].name; }
  std::unique_ptr<TestRun> run_ = make_test_run();
  TempDir dir_;
};

TEST_F(CodesChineseFont, OpensAndSelects) {
  EXPECT_EQ(run_codes(*run_, "fc2@"), "");
  EXPECT_EQ(run_->style.chinese_font, 2);
}

TEST_F(CodesChineseFont, UnusableFontKeepsTheCurrentOne) {
  // Set directly, without loading a font, to have a value other than the requested one to keep.
  run_->style.chinese_font = 2;
  // The id byte is raised to upper case before '0' is taken off: 'A' - '0' is 65 - 48 = 17,
  // whereas 'a' itself would give 49.
  EXPECT_EQ(run_codes(*run_, "fca@"), "");
  EXPECT_EQ(run_->take_messages(), "Font no.17 (" + name(17) + ") not found\n");
  EXPECT_EQ(run_->style.chinese_font, 2);
}

TEST_F(CodesChineseFont, IdFromTheByteValue) {
  run_->style.chinese_font = 2;
  run_codes(*run_, "fcW@");  // 'W' - '0' is 39, the last id
  run_codes(*run_, "fcX@");  // 40 is out of range
  run_codes(*run_, "fc@@");  // the control character as the id byte: 16
  // The messages of the three runs gather until they are taken here, so their order is checked as
  // well. An id beyond the table is reported by number, as there is no name to show.
  EXPECT_EQ(run_->take_messages(), "Font no.39 (" + name(39) +
                                       ") not found\n"
                                       "Illegal Chinese font idex: 40\n"
                                       "Font no.16 (" +
                                       name(16) + ") not found\n");
  // The first @ served as the id and the second closed the sequence, so nothing is left to read.
  EXPECT_EQ(rest_of_text(*run_), "");
  EXPECT_EQ(run_->style.chinese_font, 2);
}

// ---- restarts ----

TEST(CodesRestart, AThousandRestartsKeepThePageNumber) {
  auto run = make_test_run();
  start_default_page(*run);
  std::string text;
  // Even rounds switch to landscape and odd ones back. The last round is 999, which is why
  // landscape ends at 0.
  for (int i = 0; i < 1000; ++i) text += i % 2 ? "tl0" : "tl1";
  const std::string out = run_codes(*run, text + "@");
  size_t pages = 0;
  for (size_t at = out.find("%%Page: 1 1\n"); at != std::string::npos;
       at = out.find("%%Page: 1 1\n", at + 1))
    ++pages;
  // Every restart writes a page head of its own, and each still says page 1.
  EXPECT_EQ(pages, 1000u);
  // A page begun with cn writes "pb"; a restart must not.
  EXPECT_EQ(out.find("pb\n"), std::string::npos);
  EXPECT_EQ(run->layout().page_no, 1);
  EXPECT_EQ(run->style.landscape, 0);
}

// ---- illegal codes ----

struct IllegalCase {
  const char* name;
  // A std::string with an explicit length where needed, because some rows hold a NUL byte, which
  // would cut a C string short.
  std::string text;
  std::string bytes;  // the three bytes of the report
};

const IllegalCase kIllegal[] = {
    {"FsBlank", "fs 12@", "FS "},
    {"BlankAfterCode", "fs12 @", " ??"},
    {"NewlineAfterCode", "fs12\n@", "\n??"},
    {"GfWithoutPoint", "gf4@", "GF@"},
    {"NoGridCode", "tg1@", "TG1"},
    {"TnWithoutA", "tn1@", "TN1"},
    {"TnaWithoutDigit", "tnax@", "TNA"},
    {"EndRightAfterControlChar", "", "\xFF??"},
    {"EndAfterCode", "fs12", "\xFF??"},
    {"EndInsideFs", "fs", "FS\xFF"},
    {"EndAfterFirstLetterG", "g", "G\xFF\xFF"},
    {"EndAfterFirstLetterC", "c", "C\xFF "},
    {"EndInsideDigitDemand", "dx", "DX\xFF"},
    {"UnknownFirst", "x@", "X??"},
    {"ChineseByteFirst", "\xA4\x40@", "\xA4??"},
    {"UnknownC", "cz@", "CZ "},
    {"UnknownF", "fz1@", "FZ "},
    {"UnknownI", "iz@", "IZ "},
    {"UnknownK", "kz@", "KZ "},
    {"UnknownDDigit", "dq5@", "DQ5"},
    {"UnknownDByte", "dqx@", "DQX"},
    {"DxNonDigit", "dx-1@", "DX-"},
    {"FiOther", "fiz@", "FIZ"},
    {"FrNonDigit", "fr-5@", "FR-"},
    {"GbNonDigit", "gbx@", "GBX"},
    {"UnknownG", "gq1@", "GQ1"},
    {"GgNonDigit", "ggx@", "GGX"},
    {"GwNonDigit", "gw.5@", "GW."},
    {"TfNonDigit", "tfx@", "TFX"},
    {"UnknownT", "tz1@", "TZ1"},
    {"LowerCaseReported", "fsq@", "FSQ"},
    {"SecondCodeIllegal", "d5dw1@", "DW1"},
    {"NulAfterD",
     std::string("d\0"
                 "5@",
                 4),
     std::string("D\0"
                 "5",
                 3)},
    {"NulFirst", std::string("\0@", 2), std::string("\0??", 3)},
};

class CodesIllegal : public ::testing::TestWithParam<IllegalCase> {};

TEST_P(CodesIllegal, Reported) {
  const IllegalCase& c = GetParam();
  auto run = make_test_run();
  start_default_page(*run);
  // Joined as std::string, so a NUL among the reported bytes survives into the expected message.
  EXPECT_EQ(run_codes_stop(*run, c.text), "Illegal control code: <" + c.bytes + ">");
}

std::string illegal_name(const ::testing::TestParamInfo<IllegalCase>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Codes, CodesIllegal, ::testing::ValuesIn(kIllegal), illegal_name);

TEST(CodesIllegalEnd, LowerCaseControlCharNeverCloses) {
  auto run = make_test_run();
  start_default_page(*run);
  run->options.control_char = 'x';
  EXPECT_EQ(run_codes_stop(*run, "fs12x"), "Illegal control code: <X?\?>");
}

TEST(CodesIllegalEnd, NegativeLineWidth) {
  auto run = make_test_run();
  start_default_page(*run);
  // 0.5 - 1 is below zero. This ends the run, unlike a negative insert width, which is refused
  // with a message while the run goes on; the old width is kept either way.
  run->style.line_width = 0.5f;
  EXPECT_EQ(run_codes_stop(*run, "gw1-@"), "Negative linewidth");
  EXPECT_EQ(run->style.line_width, 0.5f);
}

}  // namespace
