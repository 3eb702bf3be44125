// The filter's own logic: a job's options made into KIVO's arguments, the
// words of kivo-options, KIVO's messages made into CUPS's, and the sheet
// the options and a PPD choose.
#include "cupsfilter/filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cupsfilter/cups_library.h"
#include "e2e/harness.h"

namespace {

// The arguments after the fixed ones ("kivotopdf -cn -cd -ffa -of pdf"),
// joined by blanks.
std::string plan_of(const std::vector<CupsOption>& options, Paper paper = {}) {
  // No file is set on the job, so the plans end in "-", the last word of the expected strings.
  // Setting one here would change the end of them all.
  FilterJob job;
  job.title = "notes";
  job.options = options;
  job.paper = paper;
  const FilterPlan plan = plan_run(job);
  // A refusal comes back as text, so the tables of good and of bad options can both use this
  // helper with one string comparison. "ERROR " is added here and is no part of the filter's
  // message.
  if (!plan.error.empty()) return "ERROR " + plan.error;
  EXPECT_GE(plan.args.size(), 6u);
  const std::vector<std::string> fixed = {"kivotopdf", "-cn", "-cd", "-ffa", "-of", "pdf"};
  // The fixed words are checked on each successful plan, which is why the expected strings can
  // leave them out.
  EXPECT_EQ(std::vector<std::string>(plan.args.begin(), plan.args.begin() + 6), fixed);
  std::string out;
  // Joining by blanks hides where one argument ends: a header "a b|c" passed as one argument reads
  // the same here as two. SplitWords checks the boundaries themselves.
  for (size_t i = 6; i < plan.args.size(); ++i) out += (i > 6 ? " " : "") + plan.args[i];
  return out;
}

// The sheet of a default Paper: 8.5 x 11 inches at 72 points an inch, with half-inch margins in
// the order left, bottom, right, top. An expected string that changes a margin has to spell out
// the whole run.
constexpr const char* kLetter = "-pw 612 -pl 792 -ml 36 -mb 36 -mr 36 -mt 36";

// The expected strings fix the order of the switches too: turning, sheet, header, margins, -tw,
// -tt, then the words of kivo-options, then -tc and -dy. The words of kivo-options still count in
// the sums: with lpi 8 a line is 72 / 8 = 9 points, and "-fs 8" leaves 1 for -dy, where a font of
// 12 would leave -3.
TEST(PlanRun, OptionsBecomeSwitches) {
  struct Case {
    std::vector<CupsOption> options;
    std::string want;
  };
  const std::string letter = kLetter;
  const std::vector<Case> cases = {
      {{}, letter + " -tw -"},
      {{{"wrap", "false"}}, letter + " -"},
      {{{"wrap", "no"}}, letter + " -"},
      {{{"wrap", "true"}}, letter + " -tw -"},
      {{{"columns", "2"}}, letter + " -tw -tt -"},
      {{{"columns", "1"}}, letter + " -tw -"},
      {{{"landscape", "true"}}, "-tl " + letter + " -tw -"},
      {{{"landscape", "off"}}, letter + " -tw -"},
      {{{"orientation-requested", "3"}}, letter + " -tw -"},
      {{{"orientation-requested", "4"}}, "-tl " + letter + " -tw -"},
      {{{"orientation-requested", "5"}}, "-tl -tu " + letter + " -tw -"},
      {{{"orientation-requested", "6"}}, "-tu " + letter + " -tw -"},
      // landscape wins over orientation-requested, as in cups-filters.
      {{{"landscape", "true"}, {"orientation-requested", "6"}}, "-tl " + letter + " -tw -"},
      {{{"page-left", "72"}, {"page-top", "10.6"}, {"page-bottom", "0"}},
       "-pw 612 -pl 792 -ml 72 -mb 0 -mr 36 -mt 11 -tw -"},
      // Letter less 36-point margins is 7.5 inches: 75 columns at 10 cpi.
      {{{"cpi", "10"}}, letter + " -tw -tc 75 -"},
      // Two columns of 3.25 inches each (306 points less the margins).
      {{{"cpi", "12"}, {"columns", "2"}}, letter + " -tw -tt -tc 39 -"},
      // 6 lines an inch: 12 points a line, 12 of them the font's.
      {{{"lpi", "6"}}, letter + " -tw -dy 0 -"},
      {{{"lpi", "8"}, {"kivo-options", "-fs 8"}}, letter + " -tw -fs 8 -dy 1 -"},
      {{{"kivo-options", "-fs 10 -ffa -th 'a b|c'"}}, letter + " -tw -fs 10 -ffa -th a b|c -"},
      {{{"prettyprint", "true"}, {"page-top", "50"}},
       "-pw 612 -pl 792 -th notes|%d|%p -ml 36 -mb 36 -mr 36 -mt 50 -tw -"},
  };
  for (const Case& c : cases) {
    // The label holds the options of the case, since a failed comparison would otherwise show two
    // long strings and not which row they came from.
    std::string label;
    for (const CupsOption& o : c.options) label += o.name + "=" + o.value + " ";
    EXPECT_EQ(plan_of(c.options), c.want) << label;
  }
}

// cpi and lpi together: -tc scales the line advance with the sizes, and
// -dy is chosen so that the advance after scaling is 72/lpi.
TEST(PlanRun, LpiHoldsUnderTheColumnsOfCpi) {
  // Without the correction for scale, 4 lines an inch would give -dy 18 - 12 = 6, and at 150
  // columns the advance would shrink to (12 + 6) x 0.514 = 9.3 points, about half of the 18 asked
  // for.
  const std::string plan = plan_of({{"cpi", "10"}, {"lpi", "6"}});
  // 75 columns of 7.5 inches: a pitch of 14.4 for KIVO's 14 (12 + 2), a
  // scale of 1.0286; 12 / 1.0286 - 12 = -0.33, -dy 0.
  EXPECT_EQ(plan, std::string(kLetter) + " -tw -tc 75 -dy 0 -");
  // 150 columns: a pitch of 7.2, a scale of 0.514; 18 / 0.514 - 12 = 23,
  // and (12 + 23) x 0.514 = 18 points a line.
  EXPECT_EQ(plan_of({{"cpi", "20"}, {"lpi", "4"}}), std::string(kLetter) + " -tw -tc 150 -dy 23 -");
}

// A margin is the larger of the 36-point default and the printable area's own, so only the bottom,
// 40.2, moves here; 18, 12 and 24 stay under 36.
TEST(PlanRun, ThePrintableAreaWidensTheMargins) {
  Paper a4;
  a4.width = 595.28f;
  a4.length = 841.89f;
  // The order is left, bottom, right, top, the same as that of -ml, -mb, -mr and -mt. Four
  // different numbers make a mix-up of sides show.
  a4.printable = {18, 40.2f, 12, 24};
  // The sheet is rounded to the nearest point (595.28 to 595, 841.89 to 842) but a margin is
  // rounded up: 40.2 becomes 41, as 40 would let text reach into the strip that cannot be printed.
  EXPECT_EQ(plan_of({}, a4), "-pw 595 -pl 842 -ml 36 -mb 41 -mr 36 -mt 36 -tw -");
  // Turned, every side has the sheet's widest margin.
  EXPECT_EQ(plan_of({{"landscape", "yes"}}, a4),
            "-tl -pw 595 -pl 842 -ml 41 -mb 41 -mr 41 -mt 41 -tw -");
  // The header's margin: twice the printable area's top and a line.
  EXPECT_EQ(plan_of({{"prettyprint", "yes"}}, a4),
            "-pw 595 -pl 842 -th notes|%d|%p -ml 36 -mb 41 -mr 36 -mt 72 -tw -");
  // Raising the top by 6 raises the header's margin by 12, from 2 x 24 + 24 = 72 to 2 x 30 + 24 =
  // 84, which shows that the area counts twice.
  a4.printable[3] = 30;
  EXPECT_EQ(plan_of({{"prettyprint", "yes"}}, a4),
            "-pw 595 -pl 842 -th notes|%d|%p -ml 36 -mb 41 -mr 36 -mt 84 -tw -");
}

// The header is one string in which | parts the fields and % starts a code such as %d or %p. A
// title put in raw could add fields or codes, so its % is doubled and its | becomes the broken bar
// U+00A6, bytes C2 A6 in UTF-8.
TEST(PlanRun, TheTitleIsTextInTheHeader) {
  FilterJob job;
  job.title = "100% |done|";
  job.options = {{"prettyprint", "true"}};
  const FilterPlan plan = plan_run(job);
  ASSERT_EQ(plan.error, "");
  const auto th = std::find(plan.args.begin(), plan.args.end(), "-th");
  // This has to stop the test: with no -th in the plan, th is end() and the next check would read
  // past the vector.
  ASSERT_NE(th, plan.args.end());
  // The literal is split before "done" because a \x escape takes in every hex digit that follows,
  // and the d would be read as part of \xA6.
  EXPECT_EQ(*(th + 1),
            "100%% \xC2\xA6"
            "done\xC2\xA6|%d|%p");
}

// The file is the last argument, and one that starts with "-" would be read as a switch; "./" in
// front names the same file without the dash. A path that starts otherwise goes through unchanged.
TEST(PlanRun, TheTextIsNoSwitch) {
  FilterJob job;
  job.file = "-notes.txt";
  EXPECT_EQ(plan_run(job).args.back(), "./-notes.txt");
  job.file = "/var/spool/cups/d00001-001";
  EXPECT_EQ(plan_run(job).args.back(), "/var/spool/cups/d00001-001");
}

TEST(PlanRun, BadValuesAreRefused) {
  struct Case {
    std::vector<CupsOption> options;
    std::string want;
  };
  // Columns are rounded down: cpi 1 on 7.5 inches is 7.5 characters, reported as 7. A value can
  // thus be a good number by itself and still be refused for the line it makes on this sheet.
  const std::vector<Case> cases = {
      {{{"columns", "3"}}, "ERROR Bad columns value 3 (1 or 2)"},
      {{{"cpi", "0"}}, "ERROR Bad cpi value 0 (characters per inch, above 0)"},
      {{{"cpi", "ten"}}, "ERROR Bad cpi value ten (characters per inch, above 0)"},
      {{{"lpi", "-6"}}, "ERROR Bad lpi value -6 (lines per inch, above 0)"},
      {{{"cpi", "1"}}, "ERROR cpi=1 makes 7 characters a line; KIVO sets 20 to 400"},
      {{{"page-left", "-1"}}, "ERROR Bad page-left value -1 (points, 0 or more)"},
      {{{"page-top", "1in"}}, "ERROR Bad page-top value 1in (points, 0 or more)"},
      {{{"orientation-requested", "7"}}, "ERROR Bad orientation-requested value 7 (3 to 6)"},
      {{{"kivo-options", "-fs 10 notes.txt"}},
       "ERROR kivo-options: notes.txt is not a switch (kivo-options takes switches only, no file "
       "names)"},
      {{{"kivo-options", "-"}},
       "ERROR kivo-options: - is not a switch (kivo-options takes switches only, no file names)"},
      {{{"kivo-options", "-cf /etc/passwd"}},
       "ERROR kivo-options: -cf is not allowed (no control files)"},
      {{{"kivo-options", "-CF x"}}, "ERROR kivo-options: -CF is not allowed (no control files)"},
      {{{"kivo-options", "-o /tmp/x.pdf"}},
       "ERROR kivo-options: -o is not allowed (the filter writes PDF to standard output)"},
      {{{"kivo-options", "-of ps"}},
       "ERROR kivo-options: -of is not allowed (the filter writes PDF to standard output)"},
      {{{"kivo-options", "-hc"}}, "ERROR kivo-options: -hc is not allowed (no help screens)"},
      {{{"kivo-options", "-?"}}, "ERROR kivo-options: -? is not allowed (no help screens)"},
      {{{"kivo-options", "--help"}}, "ERROR kivo-options: --help is not allowed (no help screens)"},
      // KIVO's own refusals, in its words.
      {{{"kivo-options", "-zz"}}, "ERROR kivo-options: Illegal option -Z  "},
      {{{"kivo-options", "-tc 5"}},
       "ERROR kivo-options: Illegal number of columns for option -tc (20 to 400): 5"},
      {{{"kivo-options", "-pn a9"}},
       "ERROR kivo-options: Unknown paper name for option -pn: a9 (the names are a3, a4, a5, b4, "
       "b5, isob4, isob5, letter, legal)"},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const CupsOption& o : c.options) label += o.name + "=" + o.value + " ";
    EXPECT_EQ(plan_of(c.options), c.want) << label;
  }
}

// A parameter is the switch's, whatever it looks like: "-th -" is a
// header of "-", "-fs" with "-cf" after it is no control file.
TEST(PlanRun, AParameterIsNoSwitchNorFile) {
  // Alone, "-" is refused as no switch, and so is a bare word such as notes.txt. Here -th takes
  // the "-" and -fc3 takes bkai00mp, so both pass; the last "-" is the plan's own.
  EXPECT_EQ(plan_of({{"kivo-options", "-th - -fc3 bkai00mp"}}),
            std::string(kLetter) + " -tw -th - -fc3 bkai00mp -");
}

TEST(SplitWords, QuotesAndBackslashes) {
  EXPECT_EQ(split_words(""), std::vector<std::string>{});
  // The expected vector stands in parentheses because the preprocessor would otherwise split the
  // macro's arguments at the commas inside the braces.
  EXPECT_EQ(split_words("  -fs   10\t-ffa "), (std::vector<std::string>{"-fs", "10", "-ffa"}));
  // Quotes are dropped and keep their blanks, a backslash keeps a blank outside quotes or a quote
  // mark inside double ones, and '' gives an empty word rather than none.
  EXPECT_EQ(split_words("-th 'a b|%p' -tb \"x \\\"y\\\"\" c\\ d ''"),
            (std::vector<std::string>{"-th", "a b|%p", "-tb", "x \"y\"", "c d", ""}));
}

// CUPS reads a filter's messages line by line and tells their level by the prefix. With 0 as
// second argument a replaced font is INFO and a missing glyph WARNING; the failure passed with 1
// becomes ERROR.
TEST(CupsMessages, PrefixesAndProgressMarks) {
  const std::string kivo =
      "Font no.3 (ntu_kai) not found; using Noto Sans CJK TC (/x.ttc)\n[1][2][3]\n"
      "Font no.3 (ntu_kai) has no glyph for 1 character: U+0378\n";
  // The line of marks goes together with its newline, so no empty message is left between the two
  // real ones.
  EXPECT_EQ(cups_messages(kivo, 0),
            "INFO: Font no.3 (ntu_kai) not found; using Noto Sans CJK TC (/x.ttc)\n"
            "WARNING: Font no.3 (ntu_kai) has no glyph for 1 character: U+0378\n");
  EXPECT_EQ(cups_messages("[1]\nText file not found: x\n", 1), "ERROR: Text file not found: x\n");
  EXPECT_EQ(cups_messages("[1][2]", 0), "");
  // Brackets that are not marks stay.
  EXPECT_EQ(cups_messages("[x] odd\n", 0), "WARNING: [x] odd\n");
}

TEST(CupsOptions, ParsedAsCupsParsesThem) {
  const std::vector<CupsOption> options =
      parse_cups_options("media=a4 kivo-options='-fs 10 -ffa' landscape title=\"a b\"");
  // Blanks inside either kind of quotes must not end an option, or there would be more than four.
  ASSERT_EQ(options.size(), 4u);
  // Names are matched without regard to case: the option was given as "media".
  EXPECT_EQ(*find_option(options, "MEDIA"), "a4");
  EXPECT_EQ(*find_option(options, "kivo-options"), "-fs 10 -ffa");
  // An option given as a bare name gets the value "true", which is what lets "landscape" alone
  // turn the page.
  EXPECT_EQ(*find_option(options, "landscape"), "true");
  EXPECT_EQ(*find_option(options, "title"), "a b");
  EXPECT_EQ(find_option(options, "cpi"), nullptr);
  EXPECT_TRUE(parse_cups_options("").empty());
}

TEST(JobPaper, MediaNamesWithoutAPpd) {
  struct Case {
    std::vector<CupsOption> options;
    int width, length;
    bool warned;
  };
  // Sizes are in whole points: 200 x 300 mm is 566.9 x 850.4, so 567 x 850. In a list such as
  // "tray1,na_legal_8.5x14in" the part that names no size is passed over. Where nothing names one,
  // the sheet is Letter and a warning is set, while having no option at all is no cause for a
  // warning.
  const std::vector<Case> cases = {
      {{}, 612, 792, false},
      {{{"media", "a4"}}, 595, 842, false},
      {{{"media", "iso_a4_210x297mm"}}, 595, 842, false},
      {{{"media", "Legal"}}, 612, 1008, false},
      {{{"media", "tray1,na_legal_8.5x14in"}}, 612, 1008, false},
      {{{"PageSize", "A5"}}, 420, 595, false},
      {{{"PageSize", "Custom.200x300mm"}}, 567, 850, false},
      {{{"media", "custom_200x300mm_200x300mm"}}, 567, 850, false},
      {{{"media", "photographic"}}, 612, 792, true},
  };
  for (const Case& c : cases) {
    const Paper paper = job_paper(c.options, nullptr);
    const std::string label = c.options.empty() ? "none" : c.options[0].value;
    EXPECT_EQ(static_cast<int>(std::lround(paper.width)), c.width) << label;
    EXPECT_EQ(static_cast<int>(std::lround(paper.length)), c.length) << label;
    EXPECT_EQ(!paper.warning.empty(), c.warned) << label << ": " << paper.warning;
    // With no PPD the printable area is unknown and its margins are zero, so they widen nothing in
    // plan_run.
    EXPECT_EQ(paper.printable, (std::array<float, 4>{0, 0, 0, 0})) << label;
  }
}

// A PPD of two sizes with their printable areas, A4 the default.
constexpr const char* kPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TEST.PPD"
*Manufacturer: "KIVO"
*Product: "(Test)"
*ModelName: "KIVO Test"
*ShortNickName: "KIVO Test"
*NickName: "KIVO Test"
*PSVersion: "(3010.000) 0"
*ColorDevice: False
*DefaultColorSpace: Gray
*LanguageLevel: "3"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 40 577 818"
*ImageableArea Letter/Letter: "12 12 600 780"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/Letter: "612 792"
*VariablePaperSize: True
*MaxMediaWidth: "1000"
*MaxMediaHeight: "1500"
*HWMargins: 10 20 30 40
*ParamCustomPageSize Width: 1 points 36 1000
*ParamCustomPageSize Height: 2 points 36 1500
*ParamCustomPageSize WidthOffset: 3 points 0 0
*ParamCustomPageSize HeightOffset: 4 points 0 0
*ParamCustomPageSize Orientation: 5 int 0 0
*CustomPageSize True: "pop pop pop <</PageSize[5 -2 roll]>>setpagedevice"
)PPD";

TEST(JobPaper, ThePpdsSizesAndPrintableAreas) {
  TempDir dir;
  dir.write({"test.ppd", kPpd});
  const std::string ppd = dir.path + "/test.ppd";
  struct Case {
    std::vector<CupsOption> options;
    float width, length;
    std::array<float, 4> printable;
  };
  // ImageableArea gives two corners, while printable holds margins, so the right and top are
  // subtracted from the sheet: for A4, 595 - 577 = 18 and 842 - 818 = 24. With no option the PPD's
  // default, A4, is used and not Letter.
  const std::vector<Case> cases = {
      {{}, 595, 842, {18, 40, 18, 24}},
      {{{"media", "Letter"}}, 612, 792, {12, 12, 12, 12}},
      {{{"media", "na_letter_8.5x11in"}}, 612, 792, {12, 12, 12, 12}},
      {{{"PageSize", "Letter"}}, 612, 792, {12, 12, 12, 12}},
      // A custom size has the PPD's hardware margins.
      {{{"PageSize", "Custom.400x500"}}, 400, 500, {10, 20, 30, 40}},
  };
  for (const Case& c : cases) {
    const Paper paper = job_paper(c.options, ppd.c_str());
    const std::string label = c.options.empty() ? "default" : c.options[0].value;
    EXPECT_FLOAT_EQ(paper.width, c.width) << label;
    EXPECT_FLOAT_EQ(paper.length, c.length) << label;
    for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(paper.printable[i], c.printable[i]) << label;
    EXPECT_EQ(paper.warning, "") << label;
  }
  // A PPD that does not open is as none.
  const std::string missing = dir.path + "/none.ppd";
  // A5 is not among the PPD's sizes, so 420 (148 mm is 419.5 points) can only come from the media
  // names used without a PPD.
  EXPECT_EQ(std::lround(job_paper({{"media", "a5"}}, missing.c_str()).width), 420);
}

}  // namespace
