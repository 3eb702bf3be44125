// End-to-end cases of the command line, validation and the document frame.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "e2e/harness.h"
#include "e2e/test_fonts.h"

namespace {

// Runs the kivo program on small files and checks its exit status, standard error and standard
// output, from bad switches and missing files up to whole PostScript documents. Most cases are
// rows of tables: each table is instantiated for the one parameterised test, which hands a row to
// run_case, and that runs the program and compares only what the row fills in. Tests that need
// line positions, several runs or a special standard output are written out on their own below.
// Documents that a row's run completes with status 0 also go through gs_check, so a row can pass
// its own comparisons and still fail on broken PostScript.
struct E2ECase {
  const char* name;
  std::vector<std::string> args;
  std::vector<FileEntry> files;
  int status;
  // Leaving this unset skips the comparison, while an empty string is a real expectation: the help
  // rows use "" to demand that nothing was reported.
  std::optional<std::string> err;        // whole standard error, when given
  // An empty list checks nothing, so a row that expects silence has to set out_empty instead.
  std::vector<std::string> out_lines;    // lines that must appear in order
  bool out_empty = false;                // nothing at all on standard output
};

// Takes the list by value, so the caller's entries stay as they were and the font goes in last.
// The name matters: font no.3 is looked for as ntu_kai when no switch says otherwise, so a row
// meant to get past the font check needs this file, and the rows about a missing font leave it
// out.
std::vector<FileEntry> with_font(std::vector<FileEntry> files) {
  files.push_back({"ntu_kai.ttf", e2e_font()});
  return files;
}

// An empty text is still a complete run: it gives one page and the progress mark "[1]", which is
// why so many rows expect exactly that on standard error. The tables below copy this entry while
// they are being initialised, so it has to stay above them.
const FileEntry kDoc = {"doc.txt", ""};

void run_case(const E2ECase& c) {
  // Names the row in any failure printed from here on, since the expectations below are shared by
  // all tables.
  SCOPED_TRACE(c.name);
  RunResult r = run_kivo(c.args, c.files);
  // This and the checks after it are EXPECT, not ASSERT, so a wrong status still lets the message
  // and output comparisons run and show what happened.
  EXPECT_EQ(r.status, c.status) << r.err;
  if (c.err) {
    EXPECT_EQ(r.err, *c.err);
  }
  if (c.out_empty) {
    EXPECT_EQ(r.out, "");
  }
  // lines_in_order answers with an empty string when the lines are found, and otherwise with text
  // that the failure prints. Other lines may stand between the wanted ones, so a row lists only
  // those its switches change.
  if (!c.out_lines.empty()) {
    EXPECT_EQ(lines_in_order(r.out, c.out_lines), "") << r.out;
  }
  // rfind with position 0 can match only at the very start, which makes it a "starts with" test.
  // It keeps the help screens out: they also end with status 0 but are not PostScript.
  if (r.status == 0 && r.out.rfind("%!PS", 0) == 0) {
    EXPECT_EQ(gs_check(r.out), "");
  }
}

class DriverE2E : public ::testing::TestWithParam<E2ECase> {};

TEST_P(DriverE2E, Runs) { run_case(GetParam()); }

// GoogleTest builds the full test name from this, as in Switches/DriverE2E.Runs/UnknownLetter.
// Names must therefore be unique within a table and hold only letters, digits and underscores,
// without blanks or dashes.
std::string case_name(const ::testing::TestParamInfo<E2ECase>& info) { return info.param.name; }

// Builds the expected message for a switch that is not known. The argument must have at least
// three readable bytes, because exactly three are taken whatever they are.
std::string nul_report(const char* three) {
  // "Illegal option -" and three bytes; "\0" where the switch has none.
  std::string shown;
  // The explicit length keeps NUL bytes that a plain conversion from const char* would stop at. So
  // "T\0 " becomes T, a backslash, 0 and a blank, and "PK\0" becomes PK followed by a backslash
  // and 0.
  for (char c : std::string(three, 3)) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  return "Illegal option -" + shown + "\n";
}

// No row here supplies any file, although several name doc.txt: a bad switch has to be reported
// before fonts or texts are looked for. Letters are reported in upper case, so -mz gives "MZ ",
// and the first error ends the run, so in "-q -h" the help is never printed.
const E2ECase kSwitchErrors[] = {
    {"UnknownLetter", {"-q", "doc.txt"}, {}, 1, nul_report("Q  "), {}, true},
    {"UnknownSecond", {"-tx"}, {}, 1, nul_report("TX "), {}, true},
    {"HelpLetter", {"-hz", "doc.txt"}, {}, 1, nul_report("HZ "), {}, true},
    {"LoneT", {"-t"}, {}, 1, nul_report("T\0 "), {}, true},
    {"ThirdFi", {"-fiz"}, {}, 1, nul_report("FIZ"), {}, true},
    {"ThirdTn", {"-tnb"}, {}, 1, nul_report("TNB"), {}, true},
    {"ThirdFe", {"-fex", "Foo"}, {}, 1, nul_report("FEX"), {}, true},
    {"ThirdPkMissing", {"-pk", "5"}, {}, 1, nul_report("PK\0"), {}, true},
    {"ThirdTt", {"-ttx"}, {}, 1, nul_report("TTX"), {}, true},
    {"LowerCaseReported", {"-mz"}, {}, 1, nul_report("MZ "), {}, true},
    {"FeRowTooLarge", {"-fe7", "Foo"}, {}, 1, "Font id for option -fe[id] is out of range\n", {},
     true},
    {"FeRowNotDigits", {"-fe3x", "Foo"}, {}, 1, "Illegal id for option -fe[id]\n", {}, true},
    // Would write /Times New-Roman: two names, the document broken.
    {"FeRowNoPostScriptName", {"-fe6", "Times New,-Roman", "doc.txt"}, {}, 1,
     "Illegal font name for option -fe[id] (blanks and ( ) < > [ ] { } / % cannot be in a "
     "PostScript name): Times New,-Roman\n", {}, true},
    // A blank in what the row keeps is refused, as in the family or a style.
    {"FeRowBlankInFifthField", {"-fe0", "A,b,c,d,e f", "doc.txt"}, {}, 1,
     "Illegal font name for option -fe[id] (blanks and ( ) < > [ ] { } / % cannot be in a "
     "PostScript name): A,b,c,d,e f\n", {}, true},
    {"FcRowTooLarge", {"-fc40", "x"}, {}, 1, "Font id for option -fc[id] is out of range\n", {},
     true},
    {"FcRowNotDigits", {"-fc1y", "x"}, {}, 1, "Illegal id for option -fc[id]\n", {}, true},
    {"FontNameOfBytesShownAsEscapes", {"-fp", ".", "-fc3", "\xFF\xFE\n", "doc.txt"}, {}, 1,
     "Font no.3 (\\xFF\\xFE\\n) not found\n", {}, true},
    {"ErrorStopsBeforeLaterSwitches", {"-q", "-h"}, {}, 1, nul_report("Q  "), {}, true},
};
INSTANTIATE_TEST_SUITE_P(Switches, DriverE2E, ::testing::ValuesIn(kSwitchErrors), case_name);

// Each failing row is meant to break one rule, so the rest of its input has to be valid. Margins
// may use up the paper but not exceed it: on the 612 by 792 default, 300 + 312 = 612 passes, 300 +
// 313 = 613 fails, and 400 + 393 = 793 fails in height. Landscape does not swap the sides for this
// check, so 600 + 12 still fits. Where two things are wrong, the order of checks shows: a missing
// font is reported before a font size of 0.
const E2ECase kValidation[] = {
    {"NegativeLeft", {"-ml", "-5", "doc.txt"}, with_font({kDoc}), 1, "Negative margins\n", {},
     true},
    {"NegativeTop", {"-mt", "-1", "doc.txt"}, with_font({kDoc}), 1, "Negative margins\n", {}, true},
    {"NegativeRightPasses", {"-mr", "-5", "doc.txt"}, with_font({kDoc}), 0, "[1]\n", {}, false},
    {"MarginsEqualPaper", {"-ml", "300", "-mr", "312", "doc.txt"}, with_font({kDoc}), 0, "[1]\n", {},
     false},
    {"MarginsTooWide", {"-ml", "300", "-mr", "313", "doc.txt"}, with_font({kDoc}), 1,
     "Margins are too big\n", {}, true},
    {"MarginsTooTall", {"-mt", "400", "-mb", "393", "doc.txt"}, with_font({kDoc}), 1,
     "Margins are too big\n", {}, true},
    {"LandscapeUsesPaperAsGiven", {"-tl", "-ml", "600", "-mr", "12", "doc.txt"},
     with_font({kDoc}), 0, "[1]\n", {}, false},
    // What the row does not keep (past the fifth comma, past the family's
    // 49 characters or a style's 19) is never written, and not looked at.
    {"FeRowPastFifthFieldNotRead", {"-fe0", "A,b,c,d,e,f g", "-fe", "0", "doc.txt"},
     with_font({{"doc.txt", "Hi\n"}}), 0, "[1]\n", {"/Ab findfont 12 scalefont setfont"}, false},
    {"FeRowPastFamilyCutNotRead", {"-fe0", std::string(49, 'F') + " x", "-fe", "0", "doc.txt"},
     with_font({{"doc.txt", "Hi\n"}}), 0, "[1]\n",
     {"/" + std::string(49, 'F') + " findfont 12 scalefont setfont"}, false},
    {"FeRowPastStyleCutNotRead",
     {"-fe0", "A," + std::string(19, 's') + "(x y)", "-fe", "0", "doc.txt"},
     with_font({{"doc.txt", "Hi\n"}}), 0, "[1]\n",
     {"/A" + std::string(19, 's') + " findfont 12 scalefont setfont"}, false},
    {"EnglishFontId", {"-fe", "7", "doc.txt"}, with_font({kDoc}), 1, "Illegal English font id\n",
     {}, true},
    {"EnglishFontNegative", {"-fe", "-1", "doc.txt"}, with_font({kDoc}), 1,
     "Illegal English font id\n", {}, true},
    {"FontMissing", {"-fp", ".", "doc.txt"}, {kDoc}, 1, "Font no.3 (ntu_kai) not found\n", {},
     true},
    {"FontMissingEvenBeforeSize", {"-fp", ".", "-fs", "0", "doc.txt"}, {kDoc}, 1,
     "Font no.3 (ntu_kai) not found\n", {}, true},
    {"FontIdIllegal", {"-fc", "40", "doc.txt"}, with_font({kDoc}), 1,
     "Illegal Chinese font idex: 40\n", {}, true},
    {"FontIdNegative", {"-fc", "-2", "doc.txt"}, with_font({kDoc}), 1,
     "Illegal Chinese font idex: -2\n", {}, true},
    {"FontSizeZero", {"-fs", "0", "doc.txt"}, with_font({kDoc}), 1, "Illegal font size\n", {},
     true},
    {"FontSizeYNegative", {"-fsy", "-3", "doc.txt"}, with_font({kDoc}), 1, "Illegal font size\n",
     {}, true},
    {"SizeSwitchLastReadsZero", {"doc.txt", "-fs"}, with_font({kDoc}), 1, "Illegal font size\n",
     {}, true},
    {"NoTextFile", {"-fs", "10"}, with_font({}), 1, "Text file not found\n", {}, true},
    {"TextFileMissing", {"nothere.txt"}, with_font({}), 1, "Text file not found: nothere.txt\n",
     {}, true},
    // Every file is opened before anything is written.
    {"SecondTextFileMissing", {"doc.txt", "nothere.txt"}, with_font({kDoc}), 1,
     "Text file not found: nothere.txt\n", {}, true},
    {"TextFileDirectory", {"sub"}, with_font({{"sub/x", ""}}), 1,
     "Text file is a directory: sub\n", {}, true},
    // A device would be read (and with -tp copied) without end.
    {"TextFileDevice", {"/dev/zero"}, with_font({}), 1, "Text file is a device: /dev/zero\n", {},
     true},
    {"TextFileDeviceTwoPasses", {"-tp", "/dev/zero"}, with_font({}), 1,
     "Text file is a device: /dev/zero\n", {}, true},
    {"SecondTextFileDevice", {"doc.txt", "/dev/null"}, with_font({kDoc}), 1,
     "Text file is a device: /dev/null\n", {}, true},
    {"FontFromPathEntry", {"-fp", "none;fonts", "-fc5", "mine", "-fc", "5", "doc.txt"},
     {kDoc, {"fonts/mine.ttf", e2e_font()}}, 0, "[1]\n", {}, false},
    {"FontNameCutToNine", {"-fp", ".", "-fc5", "abcdefghijkl", "-fc", "5", "doc.txt"},
     {kDoc, {"abcdefghi.ttf", e2e_font()}}, 0, "[1]\n", {}, false},
    {"EmptyFontPath", {"-fp", "", "doc.txt"}, with_font({kDoc}), 1,
     "Font no.3 (ntu_kai) not found\n", {}, true},
    {"FontNameFromTable", {"-fp", ".", "-fc", "8", "doc.txt"}, with_font({kDoc}), 1,
     "Font no.8 () not found\n", {}, true},
};
INSTANTIATE_TEST_SUITE_P(Validation, DriverE2E, ::testing::ValuesIn(kValidation), case_name);

std::string padded(std::string line, size_t width) {
  // Taking the larger of the two sizes means a line already longer than the width is kept whole; a
  // plain resize to the width would cut it.
  line.resize(std::max(width, line.size()), ' ');
  return line;
}

// The screens pad their lines with blanks, and those blanks are part of the comparison, so each
// expected line is filled to the width of its screen. No row supplies a font or a text: help ends
// the run with status 0 before either is needed, even when missing.txt is named.
const E2ECase kHelp[] = {
    {"HelpEndsRunEvenWithFile", {"-h", "missing.txt"}, {}, 0, "",
     {padded("<< Other info >>                    << Font >>", 76)}, false},
    {"QuestionMark", {"-?"}, {}, 0, "",
     {padded("<< Other info >>                    << Font >>", 76)}, false},
    {"HelpUpperCaseLetter", {"-hC"}, {}, 0, "",
     {padded("<<< Internal Control Code >>>", 79)}, false},
    {"ReadmeAfterOtherSwitches", {"-fs", "10", "-hb", "doc.txt"}, {}, 0, "",
     {padded("o This README file", 63),
      padded("  This README file is generated by KIVO -hb > readme", 63)},
     false},
};
INSTANTIATE_TEST_SUITE_P(Help, DriverE2E, ::testing::ValuesIn(kHelp), case_name);

// The 37 lines that open every document with the defaults.
const std::vector<std::string> kDefaultPrologue = {
    "%!PS-Adobe-3.0 EPSF-2.0",
    "%%Title: doc.txt",
    "%% generating command: kivo doc.txt",
    "%% by KIVO 1.30 8/1 '95 ",
    "/s {gsave} def",
    "/r {grestore} def",
    "/u {ufill} def",
    "/o {ustroke} def",
    "/tr {translate} def",
    "/rt {rotate} def",
    "/lto {lineto} def",
    "/rlt {rlineto} def",
    "/ssp {save /showpage {} def} bind def",
    "/rsp {restore} bind def",
    "/cshow {dup stringwidth pop neg 5 -2 roll",
    "add add 2 div 3 -1 roll moveto show} def",
    "/rd {0} def",
    "/papclr {1.00 setgray } def",
    "/pblp {0 0 moveto 612.00 0 rlt 0 792.00 rlt -612.00 0 rlt} def",
    "/pb {0.00 setlinewidth pblp papclr closepath fill 1.00 setlinewidth} def",
    "/g {tr 0 0 moveto 12 0 rlt 0 12 rlt -12 0 rlt closepath stroke} def",
    "/b {tr 0 1.00 moveto} def",
    "/c {show} def",
    "/co {true charpath stroke} def",
    "/l {moveto lto stroke} def",
    "/a {moveto lto lto stroke} def",
    "/hdlu {r s 0 0 moveto 90 rt 0 -612.00 tr} def",
    "/hdl {r s 0 0 moveto 270 rt -792.00 0 tr} def",
    "/hdpu {r s 0 0 moveto 180 rt -612.00 -792.00 tr} def",
    "/hdp {r s 0 0 moveto} def",
    "/ft {showpage} def",
    "%%BoundingBox: 0 0 612.00 792.00",
    "%%Pages: (atend)",
    "%%Orientation: Portrait",
    "%%EndComments",
    "",
    "0.00 0.00 0.00 setrgbcolor",
    "s",
};

// Compares by position, unlike the table rows, so an added, dropped or moved line in the prologue
// fails here. A deliberate change to the prologue has to be made in the list above as well.
TEST(DriverDocument, DefaultPrologueLineByLine) {
  RunResult r = run_kivo({"doc.txt"}, with_font({kDoc}));
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = split_lines(r.out);
  // ASSERT stops the test here when the output is too short, because the loop below indexes lines
  // by the length of the expected list.
  ASSERT_GE(lines.size(), kDefaultPrologue.size());
  for (size_t i = 0; i < kDefaultPrologue.size(); ++i)
    EXPECT_EQ(lines[i], kDefaultPrologue[i]) << "line " << i + 1;
  EXPECT_EQ(r.err, "[1]\n");
  EXPECT_EQ(gs_check(r.out), "");
}

// -pn names the paper, in either case, on the command line and in a
// control file, as -pw and -pl would give it; a later -pw changes the
// width alone; a name it does not know ends the run with the names it
// knows. Landscape turns the paper named.
TEST(DriverDocument, PaperByName) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    // For a failing case this is the whole of standard error and so ends in a newline; for the
    // others it is one line without its newline, which the search below adds.
    const char* box;  // the %%BoundingBox line, or the message
  };
  // The names stand for fixed sizes in points, and b5 alone means the JIS size, 516 by 729, not
  // the ISO one, 499 by 709. In "then -pw" the width becomes 500 while the length 595 stays from
  // a5, which shows that the later switch replaces one side only.
  const std::vector<Case> cases = {
      {"a4", {"-pn", "a4"}, 0, "%%BoundingBox: 0 0 595.00 842.00"},
      {"either case", {"-pn", "LeGaL"}, 0, "%%BoundingBox: 0 0 612.00 1008.00"},
      {"JIS B5", {"-pn", "b5"}, 0, "%%BoundingBox: 0 0 516.00 729.00"},
      {"ISO B5", {"-pn", "isob5"}, 0, "%%BoundingBox: 0 0 499.00 709.00"},
      {"in a control file", {"-cf", "paper.ctl"}, 0, "%%BoundingBox: 0 0 842.00 1191.00"},
      {"then -pw", {"-pn", "a5", "-pw", "500"}, 0, "%%BoundingBox: 0 0 500.00 595.00"},
      {"unknown",
       {"-pn", "a6"},
       1,
       "Unknown paper name for option -pn: a6 (the names are a3, a4, a5, b4, b5, isob4, isob5, "
       "letter, legal)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.push_back("doc.txt");
    // paper.ctl is written for every case but read only by the one that passes -cf. Its A3 is in
    // upper case, so that case covers letter case inside a control file too.
    RunResult r = run_kivo(args, with_font({{"doc.txt", "abc\n"}, {"paper.ctl", "-pn A3\n"}}));
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status != 0) {
      EXPECT_EQ(r.err, c.box);
      EXPECT_EQ(r.out, "");
      // A refused run has no document, so the box search and gs_check below would have nothing to
      // work on.
      continue;
    }
    // The newlines on both sides make this a whole-line match, so a box with further digits or
    // text after it does not pass. The line before is certain to exist, since a document opens
    // with its %! line.
    EXPECT_NE(r.out.find(std::string("\n") + c.box + "\n"), std::string::npos) << c.box;
    EXPECT_EQ(gs_check(r.out), "");
  }
}

TEST(DriverDocument, TrailerCountsPagesAndShowpageSwitch) {
  RunResult r = run_kivo({"doc.txt"}, with_font({kDoc}));
  ASSERT_EQ(r.status, 0);
  std::vector<std::string> lines = split_lines(r.out);
  ASSERT_GE(lines.size(), 4u);
  // Counts back from the end, because the number of lines before the trailer depends on the pages.
  // The size check above keeps end() - 4 inside the vector.
  std::vector<std::string> tail(lines.end() - 4, lines.end());
  // This closes the "s" that ends the prologue: s is defined there as gsave and r as grestore.
  EXPECT_EQ(tail[0], "r");
  EXPECT_EQ(tail[1], "%%Trailer");
  // The prologue says "%%Pages: (atend)", which puts the count off to the trailer, so the comment
  // has to appear again here. Only its start is compared; the number itself is not checked.
  EXPECT_EQ(tail[2].rfind("%%Pages: ", 0), 0u);
  EXPECT_EQ(tail[3], "%%EOF");

  RunResult us = run_kivo({"-us", "doc.txt"}, with_font({kDoc}));
  ASSERT_EQ(us.status, 0);
  std::vector<std::string> ul = split_lines(us.out);
  ASSERT_GE(ul.size(), 4u);
  // With -us the closing "r" is no longer the line before the trailer, while the trailer stays in
  // place and the document must still pass gs_check.
  EXPECT_NE(ul[ul.size() - 4], "r");
  EXPECT_EQ(ul[ul.size() - 3], "%%Trailer");
  EXPECT_EQ(gs_check(us.out), "");
}

// Percentages are reduced modulo 101 into 0 to 100, negative ones upwards: 250 gives 48 and so
// 0.48, 150 gives 0.49, -1 gives 1.00, and -150 + 202 = 52 gives 0.52. The offset in /b is the
// font size over 12, so 10 gives 0.83 and 14 gives 1.17. Rotation drops full turns, 725 - 720 = 5,
// but keeps its sign. Among size switches the last one wins for each direction: -fs sets both and
// -fsx only the width. Words of a control file take effect where -cf stands, so a later -fs 10
// overrides its 14.
const E2ECase kFieldLines[] = {
    {"PaperRgb", {"-pkr", "50", "-pkb", "100", "doc.txt"}, with_font({kDoc}), 0, "[1]\n",
     {"/papclr {0.50 0.00 1.00 setrgbcolor } def"}},
    {"PaperGrayAfterRgb", {"-pkr", "50", "-pg", "80", "doc.txt"}, with_font({kDoc}), 0, "[1]\n",
     {"/papclr {0.80 setgray } def"}},
    {"PaperPercentWraps", {"-pkg", "-1", "doc.txt"}, with_font({kDoc}), 0, "[1]\n",
     {"/papclr {0.00 1.00 0.00 setrgbcolor } def"}},
    {"PaperGrayWraps", {"-pg", "250", "doc.txt"}, with_font({kDoc}), 0, "[1]\n",
     {"/papclr {0.48 setgray } def"}},
    {"FontSize10", {"-fs", "10", "doc.txt"}, with_font({kDoc}), 0, "[1]\n",
     {"/g {tr 0 0 moveto 10 0 rlt 0 10 rlt -10 0 rlt closepath stroke} def",
      "/b {tr 0 0.83 moveto} def"}},
    {"UpperCaseSwitch", {"-FS", "10", "doc.txt"}, with_font({kDoc}), 0, "[1]\n",
     {"/b {tr 0 0.83 moveto} def"}},
    {"SizesXThenBoth", {"-fsx", "14", "-fs", "10", "doc.txt"}, with_font({kDoc}), 0, "[1]\n",
     {"/g {tr 0 0 moveto 10 0 rlt 0 10 rlt -10 0 rlt closepath stroke} def"}},
    {"SizesBothThenX", {"-fs", "10", "-fsx", "14", "doc.txt"}, with_font({kDoc}), 0, "[1]\n",
     {"/g {tr 0 0 moveto 14 0 rlt 0 10 rlt -14 0 rlt closepath stroke} def"}},
    {"SizeParameterAtol", {"-fsy", "12pt", "-fsx", " +9", "doc.txt"}, with_font({kDoc}), 0, "[1]\n",
     {"/g {tr 0 0 moveto 9 0 rlt 0 12 rlt -9 0 rlt closepath stroke} def"}},
    {"RotationNegative", {"-fr", "-30", "doc.txt"}, with_font({kDoc}), 0, "[1]\n", {"/rd {-30} def"}},
    {"RotationReduced", {"-fr", "725", "doc.txt"}, with_font({kDoc}), 0, "[1]\n", {"/rd {5} def"}},
    {"Landscape", {"-tl", "doc.txt"}, with_font({kDoc}), 0, "[1]\n",
     {"%%BoundingBox: 0 0 612.00 792.00", "%%Orientation: Landscape"}},
    {"PaperSize", {"-pw", "595", "-pl", "842", "-pb", "3", "-gw", "2", "doc.txt"},
     with_font({kDoc}), 0, "[1]\n",
     {"/pblp {0 0 moveto 595.00 0 rlt 0 842.00 rlt -595.00 0 rlt} def",
      "/pb {3.00 setlinewidth pblp papclr closepath fill 2.00 setlinewidth} def",
      "/hdlu {r s 0 0 moveto 90 rt 0 -595.00 tr} def",
      "/hdl {r s 0 0 moveto 270 rt -842.00 0 tr} def",
      "/hdpu {r s 0 0 moveto 180 rt -595.00 -842.00 tr} def",
      "%%BoundingBox: 0 0 595.00 842.00"}},
    {"TextColour", {"-kr", "150", "-kg", "-150", "-kb", "100", "doc.txt"}, with_font({kDoc}), 0,
     "[1]\n", {"%%EndComments", "", "0.49 0.52 1.00 setrgbcolor", "s"}},
    // Texts in order, each from a new page; the title names the first.
    {"SeveralFilesInOrder", {"a.txt", "b.txt"}, with_font({{"a.txt", "A\n"}, {"b.txt", "B\n"}}),
     0, "[1][2]\n", {"%%Title: a.txt", "%%Page: 1 1", "s 36.00 744.00 b (A) c r", "%%Page: 2 2", "s 36.00 744.00 b (B) c r"}},
    {"ControlFileWordsInPlace", {"-cf", "ctl", "-fs", "10", "doc.txt"},
     with_font({kDoc, {"ctl", "-fs 14\n-ml 50\n"}}), 0, "[1]\n",
     {"%% generating command: kivo -cf ctl -fs 14 -ml 50 -fs 10 doc.txt",
      "/b {tr 0 0.83 moveto} def"}},
    {"ControlFileNamesText", {"-cf", "ctl"},
     with_font({{"inner.txt", ""}, {"ctl", "\t-fs  14 \r\n\n inner.txt"}}), 0, "[1]\n",
     {"%%Title: inner.txt",
      "%% generating command: kivo -cf ctl -fs 14 inner.txt",
      "/b {tr 0 1.17 moveto} def"}},
    {"ControlFileNested", {"-cf", "a", "doc.txt"},
     with_font({kDoc, {"a", "-fs 14 -cf b -fsx 9"}, {"b", "-fs 20"}}), 0, "[1]\n",
     {"%% generating command: kivo -cf a -fs 14 -cf b -fs 20 -fsx 9 doc.txt",
      "/g {tr 0 0 moveto 9 0 rlt 0 20 rlt -9 0 rlt closepath stroke} def"}},
    {"ControlFileSameFileTwiceInARow", {"-cf", "a", "-cf", "a", "doc.txt"},
     with_font({kDoc, {"a", "-fs 14"}}), 0, "[1]\n",
     {"%% generating command: kivo -cf a -fs 14 -cf a -fs 14 doc.txt"}},
    {"ParameterTakenWhole", {"-fp", "-fs", "-fc3", "ntu_kai", "doc.txt"},
     {kDoc, {"-fs/ntu_kai.ttf", e2e_font()}}, 0, "[1]\n", {"%%Title: doc.txt"}},
};
INSTANTIATE_TEST_SUITE_P(Fields, DriverE2E, ::testing::ValuesIn(kFieldLines), case_name);

// A control file that cannot be opened is only reported and the run goes on, but a loop ends it
// with status 1 and no output. The loop check goes by the file and not its spelling: ./a is
// recognised as the a still being read. Naming a file again after it has been read to its end is
// allowed, as a row in the table above shows.
const E2ECase kControlFiles[] = {
    {"MissingControlFileGoesOn", {"-cf", "missing.txt", "doc.txt"}, with_font({kDoc}), 0,
     "Control file open error: missing.txt\n[1]\n", {"%%Title: doc.txt"}},
    {"ControlFileNamesItself", {"-cf", "loop", "doc.txt"},
     with_font({kDoc, {"loop", "-fs 10 -cf loop"}}), 1,
     "Control file loop: loop is already being read\n", {}, true},
    {"ControlFileCycle", {"-cf", "a", "doc.txt"},
     with_font({kDoc, {"a", "-cf b"}, {"b", "-fs 9\n-cf ./a"}}), 1,
     "Control file loop: ./a is already being read\n", {}, true},
    {"ControlFileIsDirectory", {"-cf", "sub", "doc.txt"}, with_font({kDoc, {"sub/x", ""}}), 0,
     "Control file open error: sub\n[1]\n", {"%%Title: doc.txt"}},
};
INSTANTIATE_TEST_SUITE_P(ControlFiles, DriverE2E, ::testing::ValuesIn(kControlFiles), case_name);

TEST(DriverE2EUsage, NoArgumentsPrintsUsage) {
  TempDir dir;
  // Calls the program directly, with the path of the binary as its only word, because the case is
  // about having no arguments at all.
  RunResult r = run_program({KIVO_BINARY}, dir.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::vector<std::string> lines = split_lines(r.out);
  // An exact count, and an ASSERT, because fixed positions in the list are read just below.
  ASSERT_EQ(lines.size(), 3u + 22u);
  EXPECT_EQ(lines[0], std::string(57, '='));
  EXPECT_EQ(lines[4].substr(0, 24), "Usage:    KIVO [-<sw> [<");
}

TEST(DriverE2EWrite, FullDiskIsAnError) {
  TempDir dir;
  dir.write(kDoc);
  dir.write({"ntu_kai.ttf", e2e_font()});
  // On Linux, /dev/full accepts being opened but fails each write with "No space left on device".
  // The shell is there only for the redirection; exec puts kivo in its place, so the status seen
  // is kivo's own. The progress mark still arrives, since standard error is not redirected.
  RunResult r = run_program(
      {"sh", "-c", std::string("exec ") + KIVO_BINARY + " doc.txt > /dev/full"}, dir.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "[1]\nWrite error on standard output: No space left on device\n");
}

// Every screen's output is checked as a document's is: a write that fails
// is said and ends the run with status 1.
TEST(DriverE2EWrite, ScreensOnAFullDiskAreAnError) {
  // The first entry is the run without arguments, which prints the usage. The last puts help after
  // another switch and before a text that does not exist, and must end in the same way.
  const std::vector<std::string> screens[] = {
      {},      {"-h"},  {"-?"},  {"--help"}, {"--version"},
      {"-hc"}, {"-hf"}, {"-hb"}, {"-ht"},    {"-fs", "10", "-h", "doc.txt"},
  };
  // Left empty on purpose of the case: the screens need neither font nor text, so the write error
  // is the only message expected, without the "[1]" of a page.
  TempDir dir;
  for (const std::vector<std::string>& words : screens) {
    std::string command = std::string("exec ") + KIVO_BINARY;
    // The quotes stop the shell from treating the ? in -? as a file name pattern. They work
    // because no word in the list contains a single quote.
    for (const std::string& word : words) command += " '" + word + "'";
    SCOPED_TRACE(command);
    const RunResult r = run_program({"sh", "-c", command + " > /dev/full"}, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Write error on standard output: No space left on device\n");
  }
}

// Sets up the processes by hand, since the read end of standard output must be closed before the
// program starts. With no reader left, a write raises SIGPIPE, which kills a process by default;
// the test demands a normal exit with a message instead, so kivo has to get past that signal and
// see the failed write.
TEST(DriverE2EWrite, ClosedPipeIsAnError) {
  TempDir dir;
  dir.write(kDoc);
  dir.write({"ntu_kai.ttf", e2e_font()});
  // Standard output is a pipe whose reader is gone before kivo starts.
  int out_pipe[2], err_pipe[2];
  // ASSERT, because the descriptors are meaningless if the pipe could not be made.
  ASSERT_EQ(::pipe(out_pipe), 0);
  ASSERT_EQ(::pipe(err_pipe), 0);
  ::close(out_pipe[0]);
  // The read end was closed before this point, so neither process holds one and the result does
  // not depend on timing.
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    ::close(err_pipe[0]);
    // The child leaves through _exit so that it does not run the test program's own exit handlers
    // or flush its copied buffers. 126 and 127 differ from the expected 1, so a failed chdir or
    // exec cannot pass for kivo's write error.
    if (::chdir(dir.path.c_str()) != 0) ::_exit(126);
    ::execl(KIVO_BINARY, KIVO_BINARY, "doc.txt", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // Collects standard error until end of file. That comes only when no process holds the write end
  // any more, which is why the parent has closed its own copy first; otherwise the read would wait
  // for ever.
  std::string err;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(err_pipe[0], buf, sizeof buf)) > 0) err.append(buf, static_cast<size_t>(n));
  ::close(err_pipe[0]);
  // The wait comes after the reading: in the other order, a child that filled the pipe would block
  // on its write while the parent waited for it to end.
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The exit status in the next check has a meaning only after a normal exit, so death by a signal
  // has to stop the test here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(err, "[1]\nWrite error on standard output: Broken pipe\n");
}

}  // namespace
