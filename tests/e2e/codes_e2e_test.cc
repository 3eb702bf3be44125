// End-to-end cases of the internal control codes, boxes and inserted
// pictures: the built program on a text, its document checked by
// Ghostscript whenever the run succeeds.
#include <gtest/gtest.h>

#include <optional>

#include "e2e/harness.h"
#include "e2e/test_fonts.h"

namespace {

// A picture 100 by 50 points: a gray rectangle with a black frame.
const std::string kPicture =
    "%!PS-Adobe-3.0 EPSF-3.0\n"
    "%%BoundingBox: 0 0 100 50\n"
    "gsave 0.7 setgray 0 0 100 50 rectfill grestore\n"
    "1 setlinewidth 0.5 0.5 99 49 rectstroke\n"
    "showpage\n"
    "%%EOF\n";

// Taller than a page between its margins.
const std::string kTallPicture = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 800\n";

// A DOS EPS file, as Windows programs write EPS with a preview: a header
// of 30 bytes (C5 D0 D3 C6, then u32s low byte first: the PostScript
// section's start and length, the WMF preview's, the TIFF preview's; a
// checksum of FFFF, none), the PostScript, then a "TIFF" preview whose
// bytes no interpreter reads (a brace and a parenthesis that close
// nothing).
std::string dos_eps(uint32_t ps_start, uint32_t ps_length) {
  const std::string preview = std::string("II*\0\x08\0\0\0 } ) \xFF\xFE", 16);
  std::string head = "\xC5\xD0\xD3\xC6";
  for (uint32_t v : {ps_start, ps_length, uint32_t{0}, uint32_t{0},
                     static_cast<uint32_t>(30 + kPicture.size()),
                     static_cast<uint32_t>(preview.size())})
    for (int shift = 0; shift < 32; shift += 8) head += static_cast<char>((v >> shift) & 0xFF);
  head += "\xFF\xFF";
  return head + kPicture + preview;
}

struct CodesE2ECase {
  const char* name;
  std::string text;
  int status;
  std::optional<std::string> err;      // whole standard error, when given
  std::vector<std::string> out_lines;  // lines that must appear in order
  std::vector<std::string> args = {};
};

RunResult run_text(const std::string& text, const std::vector<std::string>& args = {}) {
  std::vector<std::string> argv = args;
  argv.push_back("doc.txt");
  return run_kivo(argv, {{"doc.txt", text},
                         {"ntu_kai.ttf", e2e_font()},
                         {"pic.eps", kPicture},
                         {"tall.eps", kTallPicture},
                         {"dos.eps", dos_eps(30, static_cast<uint32_t>(kPicture.size()))},
                         {"dospast.eps", dos_eps(30, 4096)},
                         {"dir/keep", ""}});
}

void check_run(const RunResult& r, int status) {
  EXPECT_EQ(r.status, status) << r.err;
  if (r.status == 0) {
    EXPECT_EQ(gs_check(r.out), "");
  }
}

class CodesE2E : public ::testing::TestWithParam<CodesE2ECase> {};

TEST_P(CodesE2E, Runs) {
  const CodesE2ECase& c = GetParam();
  const RunResult r = run_text(c.text, c.args);
  check_run(r, c.status);
  if (c.err) {
    EXPECT_EQ(r.err, *c.err);
  }
  EXPECT_EQ(lines_in_order(r.out, c.out_lines), "") << r.out;
  // A run that stops at an illegal code finishes its document, with what
  // was set before the code; one that stops for another reason stays as it
  // stopped.
  const bool finished = r.err.find(" is no control code; ") != std::string::npos;
  if (c.status != 0) {
    EXPECT_EQ(r.out.find("%%Trailer") != std::string::npos, finished);
    if (finished) {
      EXPECT_EQ(gs_check(r.out), "");
    }
  }
}

std::string case_name(const ::testing::TestParamInfo<CodesE2ECase>& info) {
  return info.param.name;
}

// What an illegal code's line says to do, after where it is.
const std::string kWhatToDo =
    "; the rest of the text is not set (-cd reads \"@\" as text; -cc X makes X the control "
    "character)\n";

const CodesE2ECase kCases[] = {
    {"TopAlignedPictureThenTheNextLine",
     "@ifpic.eps@\nX",
     0,
     "[1]\n",
     {"ssp", "36.00 706.00 tr", "%%BoundingBox: 0 0 100 50", "%%EOF", "rsp",
      "s 36.00 686.00 b (X) c r"}},
    {"TextFlowsAfterAPicture",
     "@ifpic.eps@X",
     0,
     "[1]\n",
     {"36.00 706.00 tr", "rsp", "s 138.00 744.00 b (X) c r"}},
    {"BottomAligned",
     "@imbifpic.eps@\nX",
     0,
     "[1]\n",
     {"36.00 744.00 tr", "rsp", "s 36.00 724.00 b (X) c r"}},
    {"Centred",
     "@imcifpic.eps@X",
     0,
     "[1]\n",
     {"256.00 706.00 tr", "rsp", "s 36.00 686.00 b (X) c r"}},
    {"WidthAskedFor",
     "@iw200ifpic.eps@",
     0,
     "[1]\n",
     {"ssp", "2.00 2.00 scale", "18.00 328.00 tr", "rsp"}},
    {"StretchedToTheSizeAskedFor",
     "@iw200il25ifpic.eps@",
     0,
     "[1]\n",
     {"ssp", "2.00 0.50 scale", "18.00 1462.00 tr", "rsp"}},
    {"PictureMissing",
     "@ifnone.eps@X",
     0,
     "[1]\nThe ps file to be inserted is not found\nnone.eps\n"
     "Bounding box for the inserted file not found.\n"
     "The ps file to be inserted is not found\nnone.eps\n\n",
     {"s 36.00 744.00 b (X) c r"}},
    {"PictureIsADirectory",
     "@ifdir@X",
     0,
     "[1]\nThe ps file to be inserted is not found\ndir\n"
     "Bounding box for the inserted file not found.\n"
     "The ps file to be inserted is not found\ndir\n\n",
     {"s 36.00 744.00 b (X) c r"}},
    {"PictureIsADevice", "@if/dev/zero@X", 0, std::nullopt, {"s 36.00 744.00 b (X) c r"}},
    {"PictureNoBox",
     "@ifdoc.txt@X",
     0,
     "[1]\nBounding box for the inserted file not found.\n\n",
     {"s 36.00 744.00 b (X) c r"}},
    {"PictureTooWide", "@iw900ifpic.eps@", 1, "[1]\nInserted ps file is too wide.\n", {}},
    {"PictureTooLong", "@iftall.eps@", 1, "[1]\nIncluded ps file is too long.\n", {}},
    // Of a DOS EPS file only the PostScript section is the picture: its
    // box, and its bytes in the document, without the preview.
    {"DosEpsPicture",
     "@ifdos.eps@X",
     0,
     "[1]\n",
     {"ssp", "%%BeginDocument: dos.eps", "%!PS-Adobe-3.0 EPSF-3.0", "%%BoundingBox: 0 0 100 50",
      "%%EOF", "%%EndDocument", "rsp"}},
    {"DosEpsSectionPastTheEnd",
     "@ifdospast.eps@X",
     0,
     "[1]\nThe ps file to be inserted is damaged: its DOS EPS header points outside the file: "
     "dospast.eps\n\n",
     {"s 36.00 744.00 b (X) c r"}},
    {"BoxFigure",
     "@cy@@cx3+@@gb3@\n\n\n\n\n@gb3@",
     0,
     "[1]\n",
     {"63.00 750.00 moveto 63.00 650.00 lto 42.00 650.00 lto 42.00 750.00 lto closepath stroke"}},
    {"FillFigure",
     "@gf4.2@",
     0,
     "[1]\n",
     {"35.00 764.00 moveto", "28.00 0 rlt 0 -40.00 rlt -28.00 0 rlt closepath fill"}},
    {"BoxLeftOpen", "@gb1@open", 0, "[1]\nBox number 1 is not finished.\n\n", {"%%EOF"}},
    {"CloseAllBoxes",
     "@gb2@A@gb7@B@gc@",
     0,
     "[1]\n",
     {"42.00 750.00 moveto 42.00 42.00 lto 56.00 42.00 lto 56.00 750.00 lto closepath stroke",
      "49.00 750.00 moveto 49.00 42.00 lto 56.00 42.00 lto 56.00 750.00 lto closepath stroke"}},
    {"IllegalCodeStopsTheRun",
     "Hi@fs 12@",
     1,
     "[1]\nIllegal control code: <FS >\ndoc.txt:1:3: \"@fs \" is no control code" + kWhatToDo,
     {"s 36.00 744.00 b (H) c r", "s 43.00 744.00 b (i) c r", "%%Trailer"}},
    {"BlankAfterACode",
     "@fs12 @",
     1,
     "[1]\nIllegal control code: < ?\?>\ndoc.txt:1:1: \"@fs12 \" is no control code" + kWhatToDo,
     {"/g {translate 0 0 moveto 12 0 rlt 0 12 rlt -12 0 rlt closepath stroke} def"}},
    {"ControlCharLastByte",
     "Hi@",
     1,
     "[1]\nIllegal control code: <\\xFF?\?>\ndoc.txt:1:3: \"@\" at the end of the text is no "
     "control code" +
         kWhatToDo,
     {}},
    // (A read that reaches the end leaves the code's bytes to its letters,
    // which it reads upper-cased.)
    {"EndInsideACode",
     "@fs",
     1,
     "[1]\nIllegal control code: <FS\\xFF>\ndoc.txt:1:1: \"@FS\" at the end of the text is no "
     "control code" +
         kWhatToDo,
     {}},
    {"LineEndInACode",
     "@c\n@x",
     1,
     "[1]\nIllegal control code: <C\\n >\ndoc.txt:1:1: \"@c\" at the end of a line is no control "
     "code" +
         kWhatToDo,
     {}},
    {"LowerCaseControlChar",
     "xfs12x",
     1,
     "[1]\nIllegal control code: <X?\?>\ndoc.txt:1:1: \"xfs12x\" is no control code; the rest of "
     "the text is not set (-cd reads \"x\" as text; -cc X makes X the control character)\n",
     {},
     {"-cc", "x"}},
    // The column counts characters (the Chinese one is one), and the
    // codes before on the line.
    {"WhereInALineOfCodesAndChinese",
     "ab\n\xA4\x40@fs12@c@@d@q@",
     1,
     "[1]\nIllegal control code: <Q?\?>\ndoc.txt:2:12: \"@q\" is no control code" + kWhatToDo,
     {"%%Trailer"}},
    {"NegativeLineWidth", "@gw2-@", 1, "[1]\nNegative linewidth\n", {}},
    {"FontSizeZeroRefused",
     "@fs0@X",
     0,
     "[1]\nIllegal font size\n\n",
     {"/Courier findfont 12 scalefont setfont", "s 36.00 744.00 b (X) c r"}},
    // Messages said while pages are set each start a line of their own,
    // between the progress marks of the pages they fall on.
    {"MessagesBetweenPageMarks",
     "@fs0@X\f@fs0@Y@fs0@Z",
     0,
     "[1]\nIllegal font size\n[2]\nIllegal font size\nIllegal font size\n\n",
     {"s 36.00 744.00 b (X) c r"}},
    {"CentredTitle",
     "ab@ie Title@cd",
     0,
     "[1]\n",
     {"s 36.00 744.00 b (a) c r", "36.00 576.00 725.00 ( Title) cshow",
      "s 36.00 704.00 b (c) c r"}},
    {"CentredTextToTheEnd",
     "@ie to the end",
     0,
     "[1]\n",
     {"36.00 576.00 745.00 ( to the end) cshow"}},
    {"PassThrough", "@ip 0 0 moveto@", 0, "[1]\n", {"36.00 744.00 moveto", " 0 0 moveto"}},
    {"PassThroughToTheEnd", "@ip newpath", 0, "[1]\n", {"36.00 744.00 moveto", " newpath"}},
    {"LandscapeRestart",
     "A@tl1@B",
     0,
     "[1][1]\n",
     {"%%Page: 1 1", "pb", "hdp", "s 36.00 744.00 b (A) c r", "%%Page: 1 1", "hdl",
      "s 36.00 564.00 b (B) c r", "ft", "%%Pages: 1"}},
    {"TwoColumnRestart",
     "A@tt1@B\fC",
     0,
     "[1][1.1][1.2]\n",
     {"%%Page: 1 1", "hdp", "s 36.00 744.00 b (B) c r", "s 342.00 744.00 b (C) c r"}},
    {"ColoursAndGray",
     "@kr100kg50@A@gg50@B",
     0,
     "[1]\n",
     {"1.00 0.00 0.00 setrgbcolor", "1.00 0.50 0.00 setrgbcolor", "s 36.00 744.00 b (A) c r",
      "0.50 setgray", "s 43.00 744.00 b (B) c r"}},
    {"GrayCarriedToTheNextPage",
     "@gg50@\f",
     0,
     "[1][2]\n",
     {"0.50 setgray", "%%Page: 2 2", "pb", "hdp", "0.50 setgray"}},
    {"EndlessDigits",
     "@dx" + std::string(1000000, '1') + "." + std::string(1000000, '1') + "@X",
     0,
     "[1]\n",
     {}},
    {"NameTooLong",
     "@if" + std::string(300, 'n') + "@X",
     0,
     "[1]\nThe name of the ps file to be inserted is longer than 255 bytes\n\n",
     {"s 36.00 744.00 b (X) c r"}},
};

INSTANTIATE_TEST_SUITE_P(Codes, CodesE2E, ::testing::ValuesIn(kCases), case_name);

TEST(CodesE2EStress, AThousandRestarts) {
  std::string text = "start\n";
  for (int i = 0; i < 1000; ++i) text += i % 2 ? "@tl0@x" : "@tl1@y";
  const RunResult r = run_text(text);
  check_run(r, 0);
  EXPECT_EQ(lines_in_order(r.out, {"%%Pages: 1"}), "");
}

TEST(CodesE2EStress, NestedAndUnmatchedBoxes) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "@gb" + std::to_string(i % 10) + "@x\n";
  text += "@gb4@@gc@@gb9@end";
  const RunResult r = run_text(text);
  check_run(r, 0);
  EXPECT_EQ(r.err.substr(r.err.size() - 31), "Box number 9 is not finished.\n\n");
}

TEST(CodesE2EStress, PicturesDownSeveralPages) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "@imcifpic.eps@line " + std::to_string(i) + "\n";
  const RunResult r = run_text(text);
  check_run(r, 0);
  EXPECT_EQ(lines_in_order(r.out, {"%%Page: 2 2", "%%Page: 3 3"}), "");
}

// Every code in one document, as a user would write it.
const char kSample[] =
    "@fs16fe6fb1@@ie KIVO control codes@@fs12fe2fb0@\n"
    "@kr80kg10kb10@Red text, @kr0kg0kb60@blue text, @gg40@gray text.@gg0@\n"
    "@fi1@Italic@fi0@ and @fo1@outlined@fo0@ and @fb1@bold@fb0@ English.\n"
    "@fe3@Helvetica @fe4@Century @fe5@Palatino @fe6@Times @fe2@Courier\n"
    "@gw2@@gb1@A box from this line\n"
    "down to the next one.@cx2+@@gb1@@gw1@\n"
    "@gf16.1@@gg100@ white on black @gg0@\n"
    "@d4@Wider distances@d2dy8@\n"
    "@dt4@\ttab of four@dt8@\n"
    "@fix40fiy10fr15@Rotation codes@fr0fix20fiy0@\n"
    "@cy1+@@cx10+@Moved pen\n"
    "@ip gsave 0 0 1 setrgbcolor 100 4 rlineto stroke grestore@\n"
    // A table of Big5 line symbols with ideographic spaces in its cells.
    "\xA2\x7A\xA2\x77\xA2\x73\xA2\x77\xA2\x7B\n"
    "\xA2\x78\xA1\x40\xA2\x78\xA1\x40\xA2\x78\n"
    "\xA2\x75\xA2\x77\xA2\x71\xA2\x77\xA2\x74\n"
    "\xA2\x78\xA1\x40\xA2\x78\xA1\x40\xA2\x78\n"
    "\xA2\x7C\xA2\x77\xA2\x72\xA2\x77\xA2\x7D\n"
    "@imcifpic.eps@\n"
    "@imlifpic.eps@@imrifpic.eps@\n"
    "@imtiw50ifpic.eps@ top @imbifpic.eps@ bottom\n"
    "@tk1@Kerned text on a line of its own.@tk0@\n"
    "\f@tt1@Two columns now.\f"
    "The second column.@cn@@tt0@One column again.\n"
    "\f@tl1@Landscape from here on, restarted on the same sheet.\n"
    "@gb5@A box down to the bottom of the page@gc@";

TEST(CodesE2ESample, EveryCodeRendersWithoutError) {
  const RunResult r = run_text(kSample);
  check_run(r, 0);
  EXPECT_EQ(r.err.find("Illegal"), std::string::npos) << r.err;
}

}  // namespace
