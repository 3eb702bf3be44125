// The control-code reader: the code table as data, and the illegal-code
// reports.
#include "codes/codes.h"

#include <gtest/gtest.h>

#include "codes/boxes.h"
#include "codes/codes_fixture.h"
#include "codes/numbers.h"
#include "driver/settings.h"
#include "driver/test_state.h"
#include "driver/textfile.h"
#include "e2e/harness.h"
#include "e2e/test_fonts.h"
#include "fonts/fonts.h"
#include "ps/runs.h"
#include "typeset/layout.h"

namespace {

std::string grid(int x, int y) {
  return "/g {translate 0 0 moveto " + std::to_string(x) + " 0 rlt 0 " + std::to_string(y) +
         " rlt " + std::to_string(-x) + " 0 rlt closepath stroke} def\n";
}

std::string font(const char* name, int size) {
  return std::string("/") + name + " findfont " + std::to_string(size) + " scalefont setfont\n";
}

// ---- the code table ----

struct CodeCase {
  const char* name;
  void (*setup)();   // after the default page, before the codes; may be null
  std::string text;  // what follows the opening control character
  std::string out;   // the document bytes written
  std::string err;   // standard error
  std::string rest;  // the text left after the sequence
  void (*check)();   // the effect on the settings and the layout; may be null
};

const CodeCase kCodeCases[] = {
    // Font sizes: the grid macro and the English font follow every form.
    {"FsThenFe", nullptr, "fs12fe3@", grid(12, 12) + font("Courier", 12) + font("Helvetica", 12), "",
     "", [] {
       EXPECT_EQ(settings.font_size_x, 12);
       EXPECT_EQ(settings.english_font, 3);
     }},
    {"UpperCase", nullptr, "FS14@", grid(14, 14) + font("Courier", 14), "", "",
     [] { EXPECT_EQ(settings.font_size_y, 14); }},
    {"MixedCase", nullptr, "fS14@", grid(14, 14) + font("Courier", 14), "", "", nullptr},
    {"FsRelativeAdds", nullptr, "fs10+@", grid(22, 22) + font("Courier", 22), "", "", [] {
       EXPECT_EQ(settings.font_size_x, 22);
       EXPECT_EQ(settings.font_size_y, 22);
     }},
    {"FsxRelativeSubtracts", nullptr, "fsx2-@", grid(10, 12) + font("Courier", 12), "", "", [] {
       EXPECT_EQ(settings.font_size_x, 10);
       EXPECT_EQ(settings.font_size_y, 12);
     }},
    {"FsxLeadingMinus", nullptr, "fsx-5@", grid(-5, 12) + font("Courier", 12), "", "",
     [] { EXPECT_EQ(settings.font_size_x, -5); }},
    {"FsyDirect", nullptr, "fsY20@", grid(12, 20) + font("Courier", 20), "", "",
     [] { EXPECT_EQ(settings.font_size_y, 20); }},
    {"FsZeroRefused", nullptr, "fs0@", "", "Illegal font size\n", "", [] {
       EXPECT_EQ(settings.font_size_x, 12);
       EXPECT_EQ(settings.font_size_y, 12);
     }},
    {"FsyToZeroRefused", nullptr, "fsy12-@", "", "Illegal font size\n", "",
     [] { EXPECT_EQ(settings.font_size_y, 12); }},
    {"FsWrapsToZeroRefused", nullptr, "fsx65536@", "", "Illegal font size\n", "",
     [] { EXPECT_EQ(settings.font_size_x, 12); }},
    // Colours.
    {"KrWithoutDigits", [] { settings.red = 40; }, "kr@", "\n0.00 0.00 0.00 setrgbcolor\n", "", "",
     [] { EXPECT_EQ(settings.red, 0); }},
    {"Kr100", nullptr, "kr100@", "\n1.00 0.00 0.00 setrgbcolor\n", "", "", nullptr},
    {"KrRelativeNegativeKept", [] { settings.red = 5; }, "kr10-@", "\n0.05 0.00 0.00 setrgbcolor\n",
     "", "", [] { EXPECT_EQ(settings.red, 5); }},
    {"KrLeadingMinusKept", [] { settings.red = 5; }, "kr-1@", "\n0.05 0.00 0.00 setrgbcolor\n", "",
     "", nullptr},
    {"KgKbRelative", [] { settings.green = 90; }, "kg20+kb150@",
     "\n0.00 0.09 0.00 setrgbcolor\n\n0.00 0.09 0.49 setrgbcolor\n", "", "", [] {
       EXPECT_EQ(settings.green, 9);
       EXPECT_EQ(settings.blue, 49);
       EXPECT_EQ(settings.use_rgb, 1);
     }},
    {"Gray", nullptr, "gg50@", "\n0.50 setgray\n", "", "", [] {
       EXPECT_EQ(settings.gray, 50);
       EXPECT_EQ(settings.use_rgb, 0);
     }},
    {"GrayWraps", nullptr, "gg150@", "\n0.49 setgray\n", "", "", nullptr},
    {"GrayRelativeWraps", [] { settings.gray = 5; }, "gg10-@", "\n0.96 setgray\n", "", "",
     [] { EXPECT_EQ(settings.gray, 96); }},
    {"LineWidth", nullptr, "gw2.5@", "\n2.50 setlinewidth\n", "", "",
     [] { EXPECT_EQ(settings.line_width, 2.5f); }},
    {"LineWidthRelative", [] { settings.line_width = 2; }, "gw1+@", "\n3.00 setlinewidth\n", "", "",
     nullptr},
    {"Rotation", nullptr, "fr370@", "/rd {10} def\n", "", "",
     [] { EXPECT_EQ(settings.rotate_deg, 10); }},
    {"RotationRelative", [] { settings.rotate_deg = 350; }, "fr20+@", "/rd {10} def\n", "", "",
     nullptr},
    {"RotationRelativeNegative", [] { settings.rotate_deg = 10; }, "fr40-@", "/rd {-30} def\n", "",
     "", nullptr},
    // The pen.
    {"CxRelativeEnglishCells", nullptr, "cx3+@", "", "", "",
     [] { EXPECT_EQ(layout.cur_x, 57.0f); }},
    {"CxRelativeLeft", [] { layout.cur_x = 100; }, "cx1.5-@", "", "", "",
     [] { EXPECT_EQ(layout.cur_x, 89.5f); }},
    {"CxMinusWithSuffix", nullptr, "cx-2+@", "", "", "", [] { EXPECT_EQ(layout.cur_x, 22.0f); }},
    {"CxAbsoluteGoesToLineLeft", [] { layout.cur_x = 300; }, "cx3@", "", "", "",
     [] { EXPECT_EQ(layout.cur_x, 36.0f); }},
    {"CyRelativeDown", nullptr, "cy1+@", "", "", "", [] { EXPECT_EQ(layout.cur_y, 724.0f); }},
    {"CyRelativeUp", nullptr, "cy2-@", "", "", "", [] { EXPECT_EQ(layout.cur_y, 784.0f); }},
    {"CyAbsoluteGoesToFirstBaseline", [] { layout.cur_y = 300; }, "cy5@", "", "", "", [] {
       EXPECT_EQ(layout.cur_y, 744.0f);
       EXPECT_EQ(layout.cur_x, 36.0f);
     }},
    {"CbToTop", [] {
       layout.cur_x = 300;
       layout.cur_y = 300;
       settings.font_size_y = 20;
     },
     "cb@", "", "", "", [] {
       EXPECT_EQ(layout.cur_x, 36.0f);
       EXPECT_EQ(layout.cur_y, 736.0f);
     }},
    {"CnNewPage", nullptr, "cn@",
     "ft\n%%Page: 2 2\npb\nhdp\n\n0.00 0.00 0.00 setrgbcolor\n" + font("Courier", 12), "[2]", "",
     [] {
       EXPECT_EQ(layout.page_no, 2);
       EXPECT_EQ(layout.cur_y, 744.0f);
     }},
    // Distances.
    {"DBoth", nullptr, "d5@", "", "", "", [] {
       EXPECT_EQ(settings.dist_x, 5.0f);
       EXPECT_EQ(settings.dist_y, 5.0f);
     }},
    {"DBothRelative", nullptr, "d5+@", "", "", "", [] {
       EXPECT_EQ(settings.dist_x, 7.0f);
       EXPECT_EQ(settings.dist_y, 13.0f);
     }},
    {"DThenNextCode", nullptr, "d5dx1@", "", "", "", [] {
       EXPECT_EQ(settings.dist_x, 1.0f);
       EXPECT_EQ(settings.dist_y, 5.0f);
     }},
    {"Dx", nullptr, "dx3.5@", "", "", "", [] { EXPECT_EQ(settings.dist_x, 3.5f); }},
    {"DyRelative", nullptr, "dy0.25-@", "", "", "", [] { EXPECT_EQ(settings.dist_y, 7.75f); }},
    {"DtProduct", nullptr, "dt2+@", "", "", "", [] { EXPECT_EQ(settings.tab_spaces, 16); }},
    {"DtNegativeRefused", nullptr, "dt2-@", "", "Negative value for # space per tab\n", "",
     [] { EXPECT_EQ(settings.tab_spaces, 8); }},
    {"DtTruncates", nullptr, "dt2.9@", "", "", "", [] { EXPECT_EQ(settings.tab_spaces, 2); }},
    {"DtZero", nullptr, "dt0@", "", "", "", [] { EXPECT_EQ(settings.tab_spaces, 0); }},
    {"DzZeroClears", [] { settings.save_space = 1; }, "dz0@", "", "", "", [] {
       EXPECT_EQ(settings.dist_z, 0.0f);
       EXPECT_EQ(settings.save_space, 0);
     }},
    {"DzZeroRelativeClears", [] { settings.save_space = 1; }, "dz0+@", "", "", "", [] {
       EXPECT_EQ(settings.dist_z, 0.0f);
       EXPECT_EQ(settings.save_space, 0);
     }},
    {"DzSets", nullptr, "dz3@", "", "", "", [] {
       EXPECT_EQ(settings.dist_z, 3.0f);
       EXPECT_EQ(settings.save_space, 1);
     }},
    {"DzRelative", nullptr, "dz2+@", "", "", "", [] {
       EXPECT_EQ(settings.dist_z, 10.0f);
       EXPECT_EQ(settings.save_space, 1);
     }},
    // English font, styles.
    {"Bold", nullptr, "fb1@", font("Courier-Bold", 12), "", "", [] { EXPECT_EQ(settings.bold, 1); }},
    {"BoldAnyByte", [] { settings.bold = 1; }, "fb0@", font("Courier", 12), "", "",
     [] { EXPECT_EQ(settings.bold, 0); }},
    {"BoldLetterIsOn", nullptr, "fbx@", font("Courier-Bold", 12), "", "", nullptr},
    {"EnglishFont", nullptr, "fe6@", font("Times-Roman", 12), "", "",
     [] { EXPECT_EQ(settings.english_font, 6); }},
    {"EnglishFontOutOfRangeIgnored", nullptr, "fe9@", "", "", "",
     [] { EXPECT_EQ(settings.english_font, 2); }},
    {"Italic", nullptr, "fi1@", font("Courier-Oblique", 12), "", "",
     [] { EXPECT_EQ(settings.italic, 1); }},
    {"ItalicX", nullptr, "fix30@", "", "", "", [] { EXPECT_EQ(settings.italic_x, 30); }},
    {"ItalicXRelative", nullptr, "fix10+@", "", "", "", [] { EXPECT_EQ(settings.italic_x, 30); }},
    {"ItalicYRelative", nullptr, "fiy5-@", "", "", "", [] { EXPECT_EQ(settings.italic_y, -5); }},
    {"ItalicYMinus", nullptr, "fiY-7@", "", "", "", [] { EXPECT_EQ(settings.italic_y, -7); }},
    {"Outlined", nullptr, "fo1@", "", "", "", [] { EXPECT_EQ(settings.outlined, 1); }},
    {"OutlinedOff", [] { settings.outlined = 1; }, "fo0@", "", "", "",
     [] { EXPECT_EQ(settings.outlined, 0); }},
    // Layout flags.
    {"Flags", nullptr, "tf1tk1tr1ts1tu1tna1@", "", "", "", [] {
       EXPECT_EQ(settings.flip, 1);
       EXPECT_EQ(settings.kern, 1);
       EXPECT_EQ(settings.relaxed, 1);
       EXPECT_EQ(settings.symmetric, 1);
       EXPECT_EQ(layout.upside_down, 1);
       EXPECT_EQ(settings.no_align, 1);
     }},
    {"FlagsOffWithZero", [] {
       settings.kern = 1;
       settings.no_align = 1;
     },
     "TK0TNA0@", "", "", "", [] {
       EXPECT_EQ(settings.kern, 0);
       EXPECT_EQ(settings.no_align, 0);
     }},
    {"LandscapeRestart", nullptr, "tl1@",
     "%%Page: 1 1\nhdl\n\n0.00 0.00 0.00 setrgbcolor\n" + font("Courier", 12), "[1]", "", [] {
       EXPECT_EQ(settings.landscape, 1);
       EXPECT_EQ(layout.page_no, 1);
       EXPECT_EQ(layout.page_w, 792.0f);
       EXPECT_EQ(layout.line_right, 756.0f);
       EXPECT_EQ(layout.cur_x, 36.0f);
       EXPECT_EQ(layout.cur_y, 564.0f);
     }},
    {"TwoColumnRestartFromColumnTwo", [] {
       settings.two_column = 1;
       layout.column = 2;
     },
     "tt1@", "%%Page: 1 1\nhdp\n\n0.00 0.00 0.00 setrgbcolor\n" + font("Courier", 12), "[1.1]", "",
     [] {
       EXPECT_EQ(layout.column, 1);
       EXPECT_EQ(layout.line_right, 270.0f);
       EXPECT_EQ(layout.page_no, 1);
     }},
    // Boxes through the codes.
    {"BoxOpens", nullptr, "gb3@", "", "", "", [] {
       EXPECT_TRUE(box_is_open(3));
       // Drawn from the mark at the pen then.
       layout.cur_x = 100;
       layout.cur_y = 700;
       EXPECT_EQ(capture_output([] { draw_box(3); }),
                 "42.00 750.00 moveto 42.00 706.00 lto 106.00 706.00 lto 106.00 750.00 lto "
                 "closepath stroke\n");
     }},
    {"BoxesCloseAll", nullptr, "gc@", "", "", "", [] { EXPECT_EQ(layout.cur_y, 36.0f); }},
    {"FillBox", [] {
       layout.cur_x = 100;
       layout.cur_y = 700;
     },
     "gf4.2@", "99.00 720.00 moveto\n28.00 0 rlt 0 -40.00 rlt -28.00 0 rlt closepath fill\n", "", "",
     nullptr},
    {"FillBoxNoHeight", [] {
       layout.cur_x = 100;
       layout.cur_y = 700;
     },
     "gf4.@", "99.00 720.00 moveto\n28.00 0 rlt 0 -0.00 rlt -28.00 0 rlt closepath fill\n", "", "",
     nullptr},
    {"FillBoxSuffixesIgnored", [] {
       layout.cur_x = 100;
       layout.cur_y = 700;
     },
     "gf4+.2-@", "99.00 720.00 moveto\n28.00 0 rlt 0 -40.00 rlt -28.00 0 rlt closepath fill\n", "",
     "", nullptr},
    // Centred line and pass-through.
    {"CentredOnFreshLine", nullptr, "ie Title@", "36.00 576.00 745.00 ( Title) cshow\n", "", "", [] {
       EXPECT_EQ(layout.cur_y, 724.0f);
       EXPECT_EQ(layout.line_fresh, 1);
     }},
    {"CentredEndsTheLineFirst", [] {
       layout.line_fresh = 0;
       layout.cur_x = 100;
     },
     "ie Title@", "36.00 576.00 725.00 ( Title) cshow\n", "", "", [] {
       EXPECT_EQ(layout.cur_y, 704.0f);
       EXPECT_EQ(layout.cur_x, 36.0f);
     }},
    {"CentredEscapes", [] { settings.font_size_y = 13; }, "IEa(b)\\c\n\xA4\x41@",
     "36.00 576.00 745.08 (a\\(b\\)\\\\c\n\xA4\x41) cshow\n", "", "", nullptr},
    {"CentredTextToTheEnd", nullptr, "ie open", "36.00 576.00 745.00 ( open) cshow\n", "", "",
     nullptr},
    {"PassThrough", nullptr, "ip 0 0 moveto@", "36.00 744.00 moveto\n 0 0 moveto\n", "", "", [] {
       EXPECT_EQ(layout.cur_x, 36.0f);
       EXPECT_EQ(layout.line_fresh, 1);
     }},
    {"PassThroughToTheEnd", nullptr, "ip(x) show", "36.00 744.00 moveto\n(x) show\n", "", "",
     nullptr},
    // Insert settings.
    {"InsertModeC", nullptr, "imc@", "", "", "", [] { EXPECT_EQ(settings.insert_mode, 2); }},
    {"InsertModes", nullptr, "imCimbimLimr@", "", "", "",
     [] { EXPECT_EQ(settings.insert_mode, 4); }},
    {"InsertModeBad", [] { settings.insert_mode = 3; }, "imx@", "", "Bad insert file mode\n", "",
     [] { EXPECT_EQ(settings.insert_mode, 3); }},
    {"InsertWidth", nullptr, "iw200@", "", "", "", [] { EXPECT_EQ(settings.insert_width, 200.0f); }},
    {"InsertWidthRelative", [] { settings.insert_width = 4; }, "iw2.5+@", "", "", "",
     [] { EXPECT_EQ(settings.insert_width, 6.5f); }},
    {"InsertWidthNegativeRefused", [] { settings.insert_width = 4; }, "iw10-@",
     "", "The width for a inserted ps file cannot be negative.\n", "",
     [] { EXPECT_EQ(settings.insert_width, 4.0f); }},
    {"InsertLengthNegativeRefused", [] { settings.insert_length = 4; }, "il-1@", "",
     "The length for a inserted ps file cannot be negative.\n", "",
     [] { EXPECT_EQ(settings.insert_length, 4.0f); }},
    {"InsertLengthZeroMeansNone", [] { settings.insert_length = 4; }, "il0@", "", "", "",
     [] { EXPECT_EQ(settings.insert_length, 0.0f); }},
    // The sequence itself.
    {"ClosesAnOpenRun", open_english_run, "@", ") c r\n", "", "", [] {
       EXPECT_FALSE(run_is_open());
       EXPECT_EQ(layout.space_pending, 0);
     }},
    {"ClosesAnOutlinedRun", [] {
       open_english_run();
       layout.space_pending = 1;
       settings.outlined = 1;
     },
     "fo0@", ") co r\n", "", "", [] { EXPECT_EQ(layout.space_pending, 0); }},
    {"TextAfterTheSequenceStays", nullptr, "d5@more", "", "", "more", nullptr},
    {"RelSignResetForEachCode", nullptr, "dx5+dy3@", "", "", "", [] {
       EXPECT_EQ(settings.dist_x, 7.0f);
       EXPECT_EQ(settings.dist_y, 3.0f);
       EXPECT_EQ(number_sign(), 0);
     }},
    {"OtherControlChar", [] { settings.control_char = '#'; }, "fs11#@", grid(11, 11) + font("Courier", 11),
     "", "@", nullptr},
};

class CodesTable : public ::testing::TestWithParam<CodeCase> {};

TEST_P(CodesTable, Applies) {
  const CodeCase& c = GetParam();
  start_default_page();
  if (c.setup) c.setup();
  ::testing::internal::CaptureStderr();
  const std::string out = run_codes(c.text);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, c.out);
  EXPECT_EQ(err, c.err);
  EXPECT_EQ(rest_of_text(), c.rest);
  if (c.check) c.check();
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
  const Case cases[] = {{"fr370@", "/rd {10} def\n", 10},   {"fr30-@", "/rd {-30} def\n", -30},
                        {"fr720@", "/rd {0} def\n", 0},     {"fr725-@", "/rd {-5} def\n", -5},
                        {"fr359@", "/rd {359} def\n", 359}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    start_default_page();
    EXPECT_EQ(run_codes(c.text), c.out);
    EXPECT_EQ(settings.rotate_deg, c.kept);
  }
}

// ---- Chinese font codes ----

class CodesChineseFont : public ::testing::Test {
 protected:
  void SetUp() override {
    start_default_page();
    dir_.write({chinese_font_names[2] + ".ttf", e2e_font()});
    settings.font_path = dir_.path;
    settings.font_path_given = true;
  }
  TempDir dir_;
};

TEST_F(CodesChineseFont, OpensAndSelects) {
  EXPECT_EQ(run_codes("fc2@"), "");
  EXPECT_EQ(settings.chinese_font, 2);
}

TEST_F(CodesChineseFont, UnusableFontKeepsTheCurrentOne) {
  settings.chinese_font = 2;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_codes("fca@"), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Font no.17 (" + chinese_font_names[17] + ") not found\n");
  EXPECT_EQ(settings.chinese_font, 2);
}

TEST_F(CodesChineseFont, IdFromTheByteValue) {
  settings.chinese_font = 2;
  ::testing::internal::CaptureStderr();
  run_codes("fcW@");  // 'W' - '0' is 39, the last id
  run_codes("fcX@");  // 40 is out of range
  run_codes("fc@@");  // the control character as the id byte: 16
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Font no.39 (" + chinese_font_names[39] +
                                                          ") not found\n"
                                                          "Illegal Chinese font idex: 40\n"
                                                          "Font no.16 (" +
                                                          chinese_font_names[16] + ") not found\n");
  EXPECT_EQ(rest_of_text(), "");
  EXPECT_EQ(settings.chinese_font, 2);
}

// ---- restarts ----

TEST(CodesRestart, AThousandRestartsKeepThePageNumber) {
  start_default_page();
  std::string text;
  for (int i = 0; i < 1000; ++i) text += i % 2 ? "tl0" : "tl1";
  ::testing::internal::CaptureStderr();
  const std::string out = run_codes(text + "@");
  ::testing::internal::GetCapturedStderr();
  size_t pages = 0;
  for (size_t at = out.find("%%Page: 1 1\n"); at != std::string::npos;
       at = out.find("%%Page: 1 1\n", at + 1))
    ++pages;
  EXPECT_EQ(pages, 1000u);
  EXPECT_EQ(out.find("pb\n"), std::string::npos);
  EXPECT_EQ(layout.page_no, 1);
  EXPECT_EQ(settings.landscape, 0);
}

// ---- illegal codes ----

struct IllegalCase {
  const char* name;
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
  start_default_page();
  EXPECT_EQ(run_codes_stop(c.text), "Illegal control code: <" + c.bytes + ">");
}

std::string illegal_name(const ::testing::TestParamInfo<IllegalCase>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Codes, CodesIllegal, ::testing::ValuesIn(kIllegal), illegal_name);

TEST(CodesIllegalEnd, LowerCaseControlCharNeverCloses) {
  start_default_page();
  settings.control_char = 'x';
  EXPECT_EQ(run_codes_stop("fs12x"), "Illegal control code: <X?\?>");
}

TEST(CodesIllegalEnd, NegativeLineWidth) {
  start_default_page();
  settings.line_width = 0.5f;
  EXPECT_EQ(run_codes_stop("gw1-@"), "Negative linewidth");
  EXPECT_EQ(settings.line_width, 0.5f);
}

}  // namespace
