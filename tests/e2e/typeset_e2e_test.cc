// End-to-end cases of the input loop, pages and columns, line advance and
// English text placement.
#include <gtest/gtest.h>

#include <random>

#include "e2e/harness.h"
#include "e2e/test_fonts.h"

namespace {

// The arguments are taken by value, so the file name can be appended without touching the caller's
// list. The font is stored under ntu_kai.ttf, the name the font screen shows for Chinese font 3,
// so the cases need no font switch.
RunResult typeset(std::vector<std::string> args, const std::string& text) {
  args.push_back("doc.txt");
  return run_kivo(args, {{"doc.txt", text}, {"ntu_kai.ttf", e2e_font()}});
}

// The page body: everything after the prologue's closing "s" line and
// before the trailer.
std::vector<std::string> body(const std::string& out) {
  // Both marks are matched as whole lines. The first "s" alone on its line ends the prologue; a
  // run such as "s 36.00 744.00 b (a) c r" does not match it.
  std::vector<std::string> lines = split_lines(out);
  size_t start = 0;
  while (start < lines.size() && lines[start] != "s") ++start;
  // The search runs from the back and stops with end just past "%%Trailer"; the step back after it
  // leaves that line out as well.
  size_t end = lines.size();
  while (end > start && lines[end - 1] != "%%Trailer") --end;
  if (end > 0) --end;
  return std::vector<std::string>(lines.begin() + static_cast<long>(start + 1),
                                  lines.begin() + static_cast<long>(end));
}

// Both tests are needed: a Chinese character's position line also begins with "s " but has no " b
// (" in it. The order of the document is kept.
std::vector<std::string> runs_only(const std::string& out) {
  std::vector<std::string> runs;
  for (const std::string& line : split_lines(out))
    if (line.rfind("s ", 0) == 0 && line.find(" b (") != std::string::npos) runs.push_back(line);
  return runs;
}

// One row of the table below: the switches and text given to typeset, and the output wanted from
// runs_only. The name becomes part of the test's name.
struct TypesetCase {
  const char* name;
  std::vector<std::string> args;
  std::string text;
  std::vector<std::string> runs;  // every text run of the document, in order
};

class TypesetRuns : public ::testing::TestWithParam<TypesetCase> {};

// The whole list is compared, so an extra run fails the case as much as a missing or misplaced
// one. The status is asserted first, to show kivo's own message when it fails.
TEST_P(TypesetRuns, Runs) {
  const TypesetCase& c = GetParam();
  RunResult r = typeset(c.args, c.text);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(runs_only(r.out), c.runs);
  EXPECT_EQ(gs_check(r.out), "");
}

const TypesetCase kRunCases[] = {
    {"FixedCells", {}, "ab", {"s 36.00 744.00 b (a) c r", "s 43.00 744.00 b (b) c r"}},
    {"FixedSpaceWritesNothing", {}, "a b", {"s 36.00 744.00 b (a) c r", "s 50.00 744.00 b (b) c r"}},
    {"KernedWordsShareARun", {"-tk"}, "ab cd", {"s 36.00 744.00 b (ab cd) c r"}},
    {"KernedDoubleSpaceRealigns", {"-tk"}, "ab  cd",
     {"s 36.00 744.00 b (ab) c r", "s 64.00 744.00 b (cd) c r"}},
    {"KernedNoAlignKeepsSpaces", {"-tk", "-tna"}, "ab  cd", {"s 36.00 744.00 b (ab  cd) c r"}},
    {"KernedHeldSpaceDroppedAtLineEnd", {"-tk"}, "ab \ncd",
     {"s 36.00 744.00 b (ab) c r", "s 36.00 724.00 b (cd) c r"}},
    {"KernedTabEndsRun", {"-tk"}, "ab\tc",
     {"s 36.00 744.00 b (ab) c r", "s 106.00 744.00 b (c) c r"}},
    {"TabZeroDoesNothing", {"-dt", "0"}, "a\tb",
     {"s 36.00 744.00 b (a) c r", "s 43.00 744.00 b (b) c r"}},
    {"Escapes", {"-tk"}, "a(b)c\\d", {"s 36.00 744.00 b (a\\(b\\)c\\\\d) c r"}},
    {"DoubledControlChar", {}, "a@@b",
     {"s 36.00 744.00 b (a) c r", "s 43.00 744.00 b (@) c r", "s 50.00 744.00 b (b) c r"}},
    {"ControlCodesOff", {"-cd", "-tk"}, "a@@b", {"s 36.00 744.00 b (a@@b) c r"}},
    {"OtherControlChar", {"-cc", "#", "-tk"}, "a##b@", {"s 36.00 744.00 b (a#b@) c r"}},
    {"CarriageReturnsIgnored", {}, "a\r\nb\r",
     {"s 36.00 744.00 b (a) c r", "s 36.00 724.00 b (b) c r"}},
    {"Byte80IsEnglish", {"-tk"}, "a\x80z", {"s 36.00 744.00 b (a\x80z) c r"}},
    {"ControlBytesAreText", {"-tk"}, std::string("a\0\x0b\x1b", 4) + "b",
     {std::string("s 36.00 744.00 b (a") + std::string("\0\x0b\x1b", 3) + "b) c r"}},
    {"LeadByteAtEndDropped", {}, "a\xA4", {"s 36.00 744.00 b (a) c r"}},
    {"Big5PairTakesItsSecondByte", {}, "\xA4\nx", {"s 50.00 744.00 b (x) c r"}},
    {"LandscapeFirstBaseline", {"-tl"}, "x", {"s 36.00 564.00 b (x) c r"}},
    {"HalfCells", {"-fs", "13"}, "abc",
     {"s 36.00 743.00 b (a) c r", "s 43.50 743.00 b (b) c r", "s 51.00 743.00 b (c) c r"}},
    {"OddCellsAndDistance", {"-fs", "13", "-dx", "3", "-tk"}, "a  b\xA1\x40  c",
     {"s 36.00 743.00 b (a) c r", "s 60.00 743.00 b (b) c r", "s 100.00 743.00 b (c) c r"}},
    {"SaveSpaceEmptyLine", {"-dz", "8"}, "A\n\nB",
     {"s 36.00 744.00 b (A) c r", "s 36.00 716.00 b (B) c r"}},
    {"NoSaveSpace", {}, "A\n\nB", {"s 36.00 744.00 b (A) c r", "s 36.00 704.00 b (B) c r"}},
    {"SpacesOnlyLineIsEmpty", {"-dz", "3"}, "A\n   \nB",
     {"s 36.00 744.00 b (A) c r", "s 36.00 721.00 b (B) c r"}},
    {"NoAlignSpacesLineIsNotEmpty", {"-dz", "3", "-tk", "-tna"}, "A\n  \nB",
     {"s 36.00 744.00 b (A) c r", "s 36.00 724.00 b (  ) c r", "s 36.00 704.00 b (B) c r"}},
    {"IdeographicSpaceLineIsEmpty", {"-dz", "3"}, "A\n\xA1\x40\nB",
     {"s 36.00 744.00 b (A) c r", "s 36.00 721.00 b (B) c r"}},
    {"SaveSpaceOtherSizes", {"-dy", "5", "-fs", "11", "-dz", "2"}, "a\n\nb\nc",
     {"s 36.00 745.00 b (a) c r", "s 36.00 727.00 b (b) c r", "s 36.00 711.00 b (c) c r"}},
    {"OutlinedRuns", {"-fo", "-tk"}, "hi", {"s 36.00 744.00 b (hi) co r"}},
};
// GoogleTest accepts only letters, digits and underscores here, and each name must be unique, so a
// new row has to keep to that.
INSTANTIATE_TEST_SUITE_P(Typeset, TypesetRuns, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TypesetPages, EmptyTextIsOnePage) {
  RunResult r = typeset({}, "");
  ASSERT_EQ(r.status, 0);
  // The whole body is listed: the page is opened, its colour and font are set, and "ft" and "r"
  // close it, with no run between them.
  std::vector<std::string> expected = {"%%Page: 1 1",
                                       "pb",
                                       "hdp",
                                       "",
                                       "0.00 0.00 0.00 setrgbcolor",
                                       "/Courier findfont 12 scalefont setfont",
                                       "ft",
                                       "r"};
  EXPECT_EQ(body(r.out), expected);
  EXPECT_EQ(split_lines(r.out).back(), "%%EOF");
  EXPECT_EQ(lines_in_order(r.out, {"%%Trailer", "%%Pages: 1", "%%EOF"}), "");
  EXPECT_EQ(r.err, "[1]\n");
  EXPECT_EQ(gs_check(r.out), "");
}

// The 36th baseline is 744 - 35 * 20 = 44; one more would be at 24, below the 36 point margin. The
// 37th line therefore opens page 2, and its own newline opens no third page.
TEST(TypesetPages, ThirtySixLinesAPage) {
  std::string text;
  for (int i = 0; i < 37; ++i) text += "x\n";
  RunResult r = typeset({}, text);
  ASSERT_EQ(r.status, 0);
  std::vector<std::string> runs = runs_only(r.out);
  ASSERT_EQ(runs.size(), 37u);
  for (int i = 0; i < 36; ++i)
    EXPECT_EQ(runs[static_cast<size_t>(i)],
              "s 36.00 " + std::to_string(744 - 20 * i) + ".00 b (x) c r");
  EXPECT_EQ(runs[36], "s 36.00 744.00 b (x) c r");
  // "r" comes once, after the last page's "ft"; between the pages there is only "ft".
  EXPECT_EQ(lines_in_order(r.out, {"s 36.00 44.00 b (x) c r", "ft", "%%Page: 2 2", "pb", "hdp",
                                   "s 36.00 744.00 b (x) c r", "ft", "r", "%%Pages: 2"}),
            "");
  EXPECT_EQ(r.err, "[1][2]\n");
  EXPECT_EQ(gs_check(r.out), "");
}

TEST(TypesetPages, ProgressMarks) {
  RunResult one = typeset({}, "a\fb\fc");
  EXPECT_EQ(one.err, "[1][2][3]\n");
  EXPECT_EQ(lines_in_order(one.out, {"%%Pages: 3"}), "");
  // With two columns a form feed moves to the next column, and the marks read page.column: four
  // pieces of text fill two pages.
  RunResult two = typeset({"-tt"}, "a\fb\fc\fd");
  EXPECT_EQ(two.err, "[1.1][1.2][2.1][2.2]\n");
  EXPECT_EQ(lines_in_order(two.out, {"%%Page: 1 1", "s 36.00 744.00 b (a) c r",
                                     "s 342.00 744.00 b (b) c r", "ft", "%%Page: 2 2",
                                     "s 36.00 744.00 b (c) c r", "s 342.00 744.00 b (d) c r",
                                     "ft", "r", "%%Pages: 2"}),
            "");
  // A form feed in column 1 writes no "ft" and no page comment.
  std::vector<std::string> b = body(two.out);
  // Each comparison adds 1 or 0. Four columns must give two of each line, one for a page and not
  // one for a column.
  size_t ft = 0, pages = 0;
  for (const std::string& line : b) {
    ft += line == "ft";
    pages += line.rfind("%%Page:", 0) == 0;
  }
  EXPECT_EQ(ft, 2u);
  EXPECT_EQ(pages, 2u);
  EXPECT_EQ(gs_check(two.out), "");
}

// Under -tt the second column keeps the left margin: 72 + 306, half the page width, is 378. Under
// -tts it stays at 36 + 306 = 342 whatever -ml says. In landscape half the width is 396, which
// gives 432.
TEST(TypesetPages, ColumnBounds) {
  const struct {
    std::vector<std::string> args;
    std::string first, second;
  } cases[] = {
      {{"-tt", "-ml", "72"}, "s 72.00 744.00 b (a) c r", "s 378.00 744.00 b (b) c r"},
      {{"-tts", "-ml", "72"}, "s 72.00 744.00 b (a) c r", "s 342.00 744.00 b (b) c r"},
      {{"-tts", "-tl"}, "s 36.00 564.00 b (a) c r", "s 432.00 564.00 b (b) c r"},
  };
  for (const auto& c : cases) {
    RunResult r = typeset(c.args, "a\fb");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(runs_only(r.out), (std::vector<std::string>{c.first, c.second}));
    EXPECT_EQ(gs_check(r.out), "");
  }
}

// Three pages are needed to tell a flip from a fixed turn: -tf alternates and is back at the first
// orientation on page 3, while -tu alone repeats "hdlu".
TEST(TypesetPages, OrientationLinesAndFlip) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> lines;
  } cases[] = {
      {{"-tf"}, {"hdp", "hdpu", "hdp"}},
      {{"-tf", "-tu"}, {"hdpu", "hdp", "hdpu"}},
      {{"-tl", "-tu"}, {"hdlu", "hdlu", "hdlu"}},
      {{"-tl", "-tf"}, {"hdl", "hdlu", "hdl"}},
  };
  for (const auto& c : cases) {
    RunResult r = typeset(c.args, "a\fb\fc");
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> found;
    // The names looked for have at most four letters; the length limit keeps out longer lines that
    // begin with "hd".
    for (const std::string& line : split_lines(r.out))
      if (line.rfind("hd", 0) == 0 && line.size() <= 4) found.push_back(line);
    EXPECT_EQ(found, c.lines);
    EXPECT_EQ(gs_check(r.out), "");
  }
}

// The text changes neither colour nor font, so these lines can follow "%%Page: 2 2" only if the
// page start writes them again. The red of 100 is written as 1.00.
TEST(TypesetPages, PageStartRewritesColourAndFont) {
  RunResult r = typeset({"-fe", "6", "-fb", "-fi", "-fs", "10", "-kr", "100"}, "a\fb");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(lines_in_order(r.out, {"%%Page: 2 2", "pb", "hdp", "", "1.00 0.00 0.00 setrgbcolor",
                                   "/Times-BoldItalic findfont 10 scalefont setfont"}),
            "");
}

// With -tk a run stays open across words, so the form feed has to close it before "ft". The space
// held after "ab" is dropped, not carried to page 2.
TEST(TypesetPages, RunClosedBeforePageEnds) {
  RunResult r = typeset({"-tk"}, "ab \fcd");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(lines_in_order(r.out, {"s 36.00 744.00 b (ab) c r", "ft", "%%Page: 2 2",
                                   "s 36.00 744.00 b (cd) c r", "ft", "r"}),
            "");
  // The end of the input closes an open run too, with no newline or form feed to do it.
  RunResult open_at_end = typeset({"-tk"}, "ab");
  EXPECT_EQ(lines_in_order(open_at_end.out, {"s 36.00 744.00 b (ab) c r", "ft", "r"}), "");
}

// Under -us neither "ft" nor "r" follows the text, so the run itself is the last line of the body.
TEST(TypesetPages, NoShowpage) {
  RunResult r = typeset({"-us", "-tk"}, "ab");
  ASSERT_EQ(r.status, 0);
  std::vector<std::string> b = body(r.out);
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(b.back(), "s 36.00 744.00 b (ab) c r");
  EXPECT_EQ(gs_check(r.out), "");
}

// The text has a double space, an empty line and a leading tab, so that the ends of different
// kinds of line are compared. A carriage return taken as text would add a byte to a run.
TEST(TypesetInput, CrLfAndLfGiveTheSameBody) {
  RunResult lf = typeset({"-tk"}, "one line\ntwo  words\n\n\tx\n");
  RunResult crlf = typeset({"-tk"}, "one line\r\ntwo  words\r\n\r\n\tx\r\n");
  EXPECT_EQ(body(lf.out), body(crlf.out));
}

TEST(TypesetInput, HostileTextStaysAValidDocument) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated. -cd makes a
  // random "@" plain text instead of the start of a control code.
  std::mt19937 rng(7);
  std::string junk;
  for (int i = 0; i < 200000; ++i) junk += static_cast<char>(rng() & 0xFF);
  for (const auto& args : {std::vector<std::string>{"-cd"}, std::vector<std::string>{"-cd", "-tk"},
                           std::vector<std::string>{"-cd", "-tk", "-tna", "-tt"}}) {
    RunResult r = typeset(args, junk);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(gs_check(r.out), "");
  }
  // One line of 300,000 letters with no space to break at, under the switches that keep words in
  // one run.
  std::string endless(300000, 'w');
  RunResult line = typeset({"-tk", "-tna"}, endless);
  ASSERT_EQ(line.status, 0);
  EXPECT_EQ(gs_check(line.out), "");
  // 138 full pages take 138 * 36 = 4968 lines; the other 32 need page 139.
  RunResult feeds = typeset({}, std::string(5000, '\n'));
  ASSERT_EQ(feeds.status, 0);
  EXPECT_EQ(lines_in_order(feeds.out, {"%%Pages: 139"}), "");
  EXPECT_EQ(gs_check(feeds.out), "");
}

}  // namespace

namespace {

// Each form feed opens one more page, so 33,000 of them give 33,001, past the signed 16-bit limit
// of 32767. The page comments and the total are checked on both sides of it.
TEST(TypesetPagesLong, PageNumbersPast32767) {
  // 33,000 form feeds: the page count must not wrap at 16 bits.
  RunResult r = typeset({"-us"}, std::string(33000, '\f'));
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(lines_in_order(r.out, {"%%Page: 32767 32767", "%%Page: 32768 32768",
                                   "%%Page: 33001 33001", "%%Pages: 33001"}),
            "");
  // The progress marks go to standard error and are checked separately from the page comments.
  EXPECT_NE(r.err.find("[32768][32769]"), std::string::npos);
}

}  // namespace
