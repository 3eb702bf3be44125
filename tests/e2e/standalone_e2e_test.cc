// Documents whose pages stand alone (-tp): any page cut out with the
// prolog, the setup and the trailer, or the pages in another order, render
// as in the whole document; the PDF made of them has the paper, the title
// and the creator KIVO gave it, and its text reads in order.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/test_fonts.h"
#include "fonts/debian_fonts.h"

namespace {

// A document cut by its page comments: what comes before the first page,
// each page, and the trailer.
struct Cut {
  std::string head;
  std::vector<std::string> pages;
  std::string trailer;
};

Cut cut(const std::string& document) {
  Cut c;
  size_t at = document.find("\n%%Page: ");
  const size_t trailer = document.rfind("\n%%Trailer\n");
  EXPECT_NE(at, std::string::npos);
  EXPECT_NE(trailer, std::string::npos);
  if (at == std::string::npos || trailer == std::string::npos) return c;
  c.head = document.substr(0, at + 1);
  while (at < trailer) {
    size_t next = document.find("\n%%Page: ", at + 1);
    if (next == std::string::npos || next > trailer) next = trailer;
    c.pages.push_back(document.substr(at + 1, next - at));
    at = next;
  }
  c.trailer = document.substr(trailer + 1);
  return c;
}

// Every page alone, and the pages in reverse order (cut by hand and by
// psselect -r), render as they do in the whole document; so do the pages
// of its PDF taken one by one with -dFirstPage/-dLastPage.
void expect_pages_stand_alone(const std::string& name, const std::vector<std::string>& args,
                              const std::vector<FileEntry>& files, size_t min_pages) {
  SCOPED_TRACE(name);
  const RunResult r = run_kivo(args, files);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(gs_check(r.out), "");
  const std::vector<std::string> whole = pages_of("doc.ps", r.out);
  const Cut c = cut(r.out);
  ASSERT_EQ(c.pages.size(), whole.size());
  ASSERT_GE(whole.size(), min_pages);
  for (size_t i = 0; i < c.pages.size(); ++i) {
    const std::vector<std::string> alone = pages_of("one.ps", c.head + c.pages[i] + c.trailer);
    ASSERT_EQ(alone.size(), 1u) << "page " << i + 1;
    EXPECT_TRUE(alone[0] == whole[i]) << "page " << i + 1 << " alone";
  }
  std::string reversed = c.head;
  for (size_t i = c.pages.size(); i-- > 0;) reversed += c.pages[i];
  const std::vector<std::string> back = pages_of("back.ps", reversed + c.trailer);
  ASSERT_EQ(back.size(), whole.size());
  for (size_t i = 0; i < whole.size(); ++i)
    EXPECT_TRUE(back[i] == whole[whole.size() - 1 - i])
        << "page " << whole.size() - i << " reversed";

  TempDir dir;
  dir.write({"doc.ps", r.out});
  const RunResult selected = run_program({"psselect", "-r", "doc.ps", "rev.ps"}, dir.path);
  ASSERT_EQ(selected.status, 0) << selected.err;
  const std::vector<std::string> by_psselect = pages_of("rev.ps", read_file(dir.path + "/rev.ps"));
  ASSERT_EQ(by_psselect.size(), whole.size());
  for (size_t i = 0; i < whole.size(); ++i)
    EXPECT_TRUE(by_psselect[i] == whole[whole.size() - 1 - i]) << "psselect -r, page " << i + 1;

  const RunResult pdf = run_program({"ps2pdf", "doc.ps", "doc.pdf"}, dir.path);
  ASSERT_EQ(pdf.status, 0) << pdf.err;
  const std::string pdf_bytes = read_file(dir.path + "/doc.pdf");
  const std::vector<std::string> pdf_pages = pages_of("doc.pdf", pdf_bytes);
  ASSERT_EQ(pdf_pages.size(), whole.size());
  for (size_t i = 0; i < whole.size(); i += 3) {
    const int n = static_cast<int>(i) + 1;
    const std::vector<std::string> one = pages_of("doc.pdf", pdf_bytes, n, n);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(one[0] == pdf_pages[i]) << "PDF page " << n;
  }
}

TEST(StandaloneE2E, SamplePagesStandAlone) {
  if (!font_installed(kBkai00mp) || !font_installed(kBsmi00lp))
    GTEST_SKIP() << font_absent(kBkai00mp) << font_absent(kBsmi00lp);
  expect_pages_stand_alone("sample", {"-tp", "-fc3", "bkai00mp", "-fc4", "bsmi00lp", "sample.txt"},
                           {{"sample.txt", read_source("samples/sample.txt")},
                            {"picture.eps", read_source("samples/picture.eps")}},
                           3);
}

// A long real text: the Debian New Maintainers' Guide in Traditional
// Chinese, its lines that Big5 holds, in two columns with other sizes
// changing from page to page.
TEST(StandaloneE2E, RealTextPagesStandAlone) {
  if (!font_installed(kBkai00mp)) GTEST_SKIP() << font_absent(kBkai00mp);
  const std::string guide = real_text_utf8();
  if (guide.empty()) GTEST_SKIP() << kRealTextAbsent;
  std::string big5;
  std::istringstream lines(guide);
  int n = 0;
  for (std::string line; big5.size() < 50000 && std::getline(lines, line);) {
    std::string converted = convert(line + "\n", "UTF-8", "BIG5");
    if (converted.empty()) continue;
    // Every so often the size, colour, rotation and slant change, so
    // that later pages rely on what earlier pages set.
    // (The control character is one the text has not.)
    if (++n % 150 == 0)
      converted += n % 300 == 0 ? "\x01"
                                  "fs12kr0fr0fi0\x01"
                                : "\x01"
                                  "fs14kr60fr10fi1\x01";
    big5 += converted;
  }
  expect_pages_stand_alone("maint-guide", {"-tp", "-cc", "\x01", "-fc3", "bkai00mp", "doc.txt"},
                           {{"doc.txt", big5}}, 20);
}

// Restarting a page (@tl, @tt) is no new sheet: no second page comment;
// the count in the trailer is the sheets'.
TEST(StandaloneE2E, PageRestartIsNoNewSheet) {
  const RunResult r =
      run_kivo({"-tp", "-fp", ".", "-fc3", "f", "doc.txt"},
               {{"f.ttf", e2e_font()}, {"doc.txt", "@tl1@A\n@cn@@tt1@B\n@tl0@C\n"}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(gs_check(r.out), "");
  size_t pages = 0;
  for (const std::string& line : split_lines(r.out)) pages += line.rfind("%%Page: ", 0) == 0;
  EXPECT_EQ(pages, 2u);
  EXPECT_NE(r.out.find("%%Page: 1 1\n"), std::string::npos);
  EXPECT_NE(r.out.find("%%Page: 2 2\n"), std::string::npos);
  EXPECT_NE(r.out.find("%%Trailer\n%%Pages: 2\n"), std::string::npos);
  EXPECT_EQ(cut(r.out).pages.size(), 2u);
}

// The header the conventions ask for, before any code; the paper, the
// title and the creator reach the PDF whatever the machine's paper is.
TEST(StandaloneE2E, HeaderAndPdfInformation) {
  const struct {
    const char* name;
    std::vector<std::string> paper;
    const char* title;  // as pdfinfo shows it
    const char* size;   // pdfinfo's page size
    const char* box;    // the comments
  } cases[] = {
      {"doc.txt", {}, "doc.txt", "612 x 792 pts (letter)", "0 0 612 792"},
      {"\xE4\xB8\xAD (1).txt",
       {"-pw", "420", "-pl", "595"},
       "\xE4\xB8\xAD (1).txt",
       "420 x 595 pts (A5)",
       "0 0 420 595"},
      {"a\\b(c.txt", {"-tl"}, "a\\b(c.txt", "612 x 792 pts (letter)", "0 0 612 792"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"-tp", "-fp", ".", "-fc3", "f"};
    args.insert(args.end(), c.paper.begin(), c.paper.end());
    args.push_back(c.name);
    const RunResult r =
        run_kivo(args, {{"f.ttf", e2e_font()}, {c.name, "AB\n"}}, {"SOURCE_DATE_EPOCH=1700000000"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(gs_check(r.out), "");
    const std::string box = c.box;
    EXPECT_EQ(
        lines_in_order(r.out, {"%!PS-Adobe-3.0", "%%Creator: KIVO 1.30",
                               "%%CreationDate: 2023-11-14T22:13:20Z", "%%BoundingBox: " + box,
                               "%%LanguageLevel: 2", "%%PageOrder: Ascend", "%%EndComments",
                               "%%BeginProlog", "%%EndProlog", "%%BeginSetup", "%%EndSetup",
                               "%%Page: 1 1", "%%BeginPageSetup", "%%EndPageSetup", "%%Trailer"}),
        "");
    EXPECT_NE(r.out.find("%%DocumentNeededResources: font Courier\n"), std::string::npos);
    // No code before the comments end.
    const std::string header = r.out.substr(0, r.out.find("%%EndComments"));
    for (const std::string& line : split_lines(header)) EXPECT_EQ(line.substr(0, 1), "%") << line;
    for (const char* paper : {"a4", "letter"}) {
      TempDir dir;
      dir.write({"doc.ps", r.out});
      const RunResult pdf =
          run_program({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                       std::string("-sPAPERSIZE=") + paper, "-sOutputFile=doc.pdf", "doc.ps"},
                      dir.path);
      ASSERT_EQ(pdf.status, 0) << pdf.err;
      const RunResult info = run_program({"pdfinfo", "-enc", "UTF-8", "doc.pdf"}, dir.path);
      ASSERT_EQ(info.status, 0) << info.err;
      EXPECT_NE(info.out.find(std::string("Page size:       ") + c.size + "\n"), std::string::npos)
          << paper << "\n"
          << info.out;
      EXPECT_NE(info.out.find(std::string("Title:           ") + c.title + "\n"), std::string::npos)
          << info.out;
      EXPECT_NE(info.out.find("Creator:         KIVO 1.30\n"), std::string::npos) << info.out;
    }
  }
}

// Made again at the same SOURCE_DATE_EPOCH, a document is the same bytes.
TEST(StandaloneE2E, SourceDateEpochMakesTheSameDocument) {
  const std::vector<FileEntry> files = {{"f.ttf", e2e_font()}, {"doc.txt", "AB\n"}};
  const std::vector<std::string> args = {"-tp", "-fp", ".", "-fc3", "f", "doc.txt"};
  const RunResult a = run_kivo(args, files, {"SOURCE_DATE_EPOCH=0"});
  const RunResult b = run_kivo(args, files, {"SOURCE_DATE_EPOCH=0"});
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(a.out.find("%%CreationDate: 1970-01-01T00:00:00Z\n"), std::string::npos);
  // Not a number of seconds: the time of the run.
  const RunResult c = run_kivo(args, files, {"SOURCE_DATE_EPOCH=yesterday"});
  EXPECT_EQ(c.out.find("%%CreationDate: 1970"), std::string::npos);
}

// Two passes, one run as the user sees it: each message and progress mark
// once; a text from a pipe typeset as from a file; a run that stops in the
// middle writes the document up to there.
TEST(StandaloneE2E, TwoPassesLookLikeOne) {
  TempDir dir;
  dir.write({"f.ttf", e2e_font()});
  const std::string text = "AB\n\xA4\x40\xC8\x7A\n@cn@CD\n";
  dir.write({"doc.txt", text});
  const std::vector<std::string> base = {KIVO_BINARY, "-tp", "-fp", ".", "-fc3", "f"};
  std::vector<std::string> from_file = base, from_pipe = base;
  from_file.push_back("doc.txt");
  const RunResult file = run_program(from_file, dir.path, "", {"SOURCE_DATE_EPOCH=0"});
  const RunResult pipe = run_program(from_pipe, dir.path, text, {"SOURCE_DATE_EPOCH=0"});
  ASSERT_EQ(file.status, 0) << file.err;
  ASSERT_EQ(pipe.status, 0) << pipe.err;
  EXPECT_EQ(file.err,
            "[1][2]\nFont no.3 (f) has no glyph for 1 character: C87A (U+200CC); -ffa takes them "
            "from other installed fonts\n");
  EXPECT_EQ(pipe.err, file.err);
  std::string expected = file.out;
  const std::string title = "%%Title: doc.txt";
  expected.replace(expected.find(title), title.size(), "%%Title: (standard input)");
  const std::string command = " f doc.txt\n";
  expected.replace(expected.find(command), command.size(), " f\n");
  const std::string pdf_title = "/Title (doc.txt)";
  expected.replace(expected.find(pdf_title), pdf_title.size(), "/Title (\\(standard input\\))");
  EXPECT_EQ(pipe.out, expected);

  const std::vector<FileEntry> bad = {{"f.ttf", e2e_font()}, {"doc.txt", "AB\n@cn@CD@zz@EF\n"}};
  const RunResult stopped = run_kivo({"-tp", "-fp", ".", "-fc3", "f", "doc.txt"}, bad);
  const RunResult one_pass = run_kivo({"-fp", ".", "-fc3", "f", "doc.txt"}, bad);
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(one_pass.status, 1);
  EXPECT_EQ(stopped.err, one_pass.err);
  EXPECT_EQ(stopped.err,
            "[1][2]\nIllegal control code: <Z?"
            "?>\ndoc.txt:2:7: \"@z\" is no control code; the rest of the text is not set (-cd "
            "reads \"@\" as text; -cc X makes X the control character)\n");
  EXPECT_NE(stopped.out.find("%%Page: 2 2\n"), std::string::npos);
  EXPECT_NE(stopped.out.find(" (CD) kE\n"), std::string::npos);
  EXPECT_EQ(stopped.out.find("(E"), std::string::npos);
  // The document is finished with the pages set before the code.
  EXPECT_NE(stopped.out.find("%%Trailer\n%%Pages: 2\n"), std::string::npos);
  EXPECT_EQ(gs_check(stopped.out), "");
}

// A text from a pipe read by two passes is copied to a temporary file;
// where that file cannot be made the run ends before the document's first
// byte, with nothing on standard output and no output file.
TEST(StandaloneE2E, CopyThatCannotBeMadeWritesNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {"-tp"},
      {"-tp", "-o", "doc.ps"},
      {"-th", "page %p of %P"},
      {"-th", "page %p of %P", "-o", "doc.pdf"},
      {"-tp", "-"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.back());
    TempDir dir;
    dir.write({"f.ttf", e2e_font()});
    std::vector<std::string> argv = {KIVO_BINARY, "-fp", ".", "-fc3", "f"};
    argv.insert(argv.end(), args.begin(), args.end());
    const RunResult r = run_program(argv, dir.path, "abc\n", {"TMPDIR=" + dir.path + "/none"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "Cannot keep a copy of text file (standard input) for the second pass: No such "
              "file or directory\n");
    EXPECT_EQ(run_program({"ls", "-A"}, dir.path).out, "f.ttf\n");
  }
}

// A regular file read by two passes is read twice; one that changes
// after the first pass has opened it (here: while the first pass waits for
// the pipe named after it) is not read again, since its pages would not be
// the pages counted nor its characters the glyphs defined: the run ends
// with nothing written. A file renamed onto the name in between changes
// nothing: the second pass reads the file the first pass opened.
TEST(StandaloneE2E, TextThatChangesBetweenThePassesWritesNothing) {
  struct Case {
    std::vector<std::string> args;
    const char* change;
    bool refused;
  };
  const char* grow = "printf 'more \\xa4\\x41 text\\n\\f\\xa4\\x42\\n' >> a.txt";
  const char* same_size = "printf 'abd\\n\\f\\xa4\\x40\\n' > b.txt; cat b.txt 1<> a.txt";
  const char* renamed = "printf 'new \\xa4\\x41\\n' > b.txt; mv b.txt a.txt";
  const std::vector<Case> cases = {
      {{"-tp"}, grow, true},
      {{"-tp", "-o", "doc.ps"}, grow, true},
      {{"-th", "page %p of %P"}, same_size, true},
      {{"-th", "page %p of %P", "-o", "doc.pdf"}, grow, true},
      {{"-tp"}, renamed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.change) + " " + c.args.back());
    TempDir dir;
    dir.write({"f.ttf", e2e_font()});
    dir.write({"a.txt", "abc\n\f\xA4\x40\n"});
    // The pipe opened for reading and writing, so that its writer never
    // waits for a reader that is not there.
    std::string command = "mkfifo fifo || exit 9; { exec 3<>fifo; printf 'x\\n' >&3; sleep 1; ";
    command += std::string(c.change) + "; printf 'y\\n' >&3; } & exec \"$0\" -fp . -fc3 f";
    for (const std::string& a : c.args) command += " '" + a + "'";
    command += " a.txt fifo";
    const RunResult r = run_program({"sh", "-c", command, KIVO_BINARY}, dir.path);
    if (!c.refused) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(gs_check(r.out), "");
      EXPECT_NE(r.out.find("(abc)"), std::string::npos);  // the text as it was
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "[1][2][3]\nText file a.txt changed between its two readings; run again when it no "
              "longer changes\n");
    const std::string files = run_program({"ls", "-A"}, dir.path).out;
    EXPECT_EQ(files.find("doc."), std::string::npos) << files;
  }
}

// The glyphs of a document are packed into fonts of 256, the most used
// first: a page needs a few fonts, not one for every lead byte it has.
TEST(StandaloneE2E, GlyphsPackedMostUsedFirst) {
  if (!font_installed(kBkai00mp)) GTEST_SKIP() << font_absent(kBkai00mp);
  std::string text;
  int distinct = 0;
  for (int lead = 0xA4; lead <= 0xA5; ++lead) {
    for (int trail = 0x40; trail <= 0xFE && distinct < 300; ++trail) {
      if (trail > 0x7E && trail < 0xA1) continue;
      text += static_cast<char>(lead);
      text += static_cast<char>(trail);
      ++distinct;
    }
  }
  std::string most;  // 15 times 空 (AA C5), the most used character
  for (int i = 0; i < 15; ++i) most += "\xAA\xC5";
  text += "\n" + most + "\n";
  const RunResult r = run_kivo({"-tp", "-fc3", "bkai00mp", "doc.txt"}, {{"doc.txt", text}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(gs_check(r.out), "");
  // 301 characters: two fonts, the first code of the first one U+7A7A.
  EXPECT_NE(r.out.find("/kf3p0 kc3p0 <7A7A"), std::string::npos);
  EXPECT_NE(r.out.find("kc3p0 /uni7A7A {"), std::string::npos);
  EXPECT_NE(r.out.find("/kf3p1 kc3p1 <"), std::string::npos);
  EXPECT_EQ(r.out.find("/kf3p2 "), std::string::npos);
  EXPECT_EQ(r.out.find("/kf3a4 "), std::string::npos);
}

// A run of Chinese glyphs at the prolog's sizes is shown at the glyphs'
// advance (one string for a PDF converter); at another size, rotated or
// slanted upwards, at the pitch of its cells.
TEST(StandaloneE2E, RunsAtTheirAdvanceWhereThatIsThePitch) {
  if (!font_installed(kBkai00mp)) GTEST_SKIP() << font_absent(kBkai00mp);
  const std::string three = "\xA4\xA4\xA4\xE5\xA6\x72";  // 中文字
  const struct {
    const char* codes;
    const char* shown;
  } cases[] = {{"", " kR r\n"},       {"@fs20@", " kS r\n"}, {"@dx5@", " kS r\n"},
               {"@fr30@", " kS r\n"}, {"@fi1@", " kR r\n"},  {"@fiy10@@fi1@", " kS r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codes);
    const RunResult r = run_kivo({"-tp", "-fc3", "bkai00mp", "doc.txt"},
                                 {{"doc.txt", std::string(c.codes) + three + "\n"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(gs_check(r.out), "");
    EXPECT_NE(r.out.find(c.shown), std::string::npos);
  }
}

// In the PDF, Chinese and English of one line are one line of text, in
// order, without spaces between the Chinese characters; a character's box
// is about its cell's height, not three lines.
TEST(StandaloneE2E, PdfTextReadsAsItIsSet) {
  if (!font_installed(kBkai00mp)) GTEST_SKIP() << font_absent(kBkai00mp);
  const std::string line1 = "\xA4\xA4\xA4\xE5 KIVO \xB1\xC6\xAA\xA9 ABC";  // 中文 KIVO 排版 ABC
  const std::string line2 = "\xA5\xAA\xBA\xDD shell \xAB\xFC\xA5\x4F";     // 左端 shell 指令
  const RunResult r =
      run_kivo({"-tp", "-fc3", "bkai00mp", "doc.txt"}, {{"doc.txt", line1 + "\n" + line2 + "\n"}});
  ASSERT_EQ(r.status, 0) << r.err;
  TempDir dir;
  dir.write({"doc.ps", r.out});
  ASSERT_EQ(run_program({"ps2pdf", "doc.ps", "doc.pdf"}, dir.path).status, 0);
  const RunResult text = run_program({"pdftotext", "-enc", "UTF-8", "doc.pdf", "-"}, dir.path);
  ASSERT_EQ(text.status, 0) << text.err;
  const std::vector<std::string> lines = split_lines(text.out);
  ASSERT_GE(lines.size(), 2u) << text.out;
  EXPECT_EQ(lines[0], convert(line1, "BIG5", "UTF-8"));
  EXPECT_EQ(lines[1], convert(line2, "BIG5", "UTF-8"));
  const RunResult boxes = run_program({"pdftotext", "-bbox", "doc.pdf", "-"}, dir.path);
  ASSERT_EQ(boxes.status, 0) << boxes.err;
  size_t words = 0;
  for (const std::string& l : split_lines(boxes.out)) {
    double x0, y0, x1, y1;
    if (std::sscanf(l.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &x0,
                    &y0, &x1, &y1) != 4)
      continue;
    ++words;
    EXPECT_LE(y1 - y0, 19.0) << l;  // under the line pitch of 20 points
    EXPECT_GE(y1 - y0, 9.0) << l;
  }
  EXPECT_GE(words, 6u);
}

}  // namespace
