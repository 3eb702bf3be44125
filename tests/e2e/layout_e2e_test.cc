// The layout for today's reading (-tw): wrapping, the rules of
// punctuation, tab stops and straight quotes; running headers and footers;
// the report of lines that run off the paper.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/test_fonts.h"
#include "support/pdf_checks.h"

namespace {

// kivo with the test font as its Chinese font, so that no fallback is
// announced.
RunResult run_with_font(std::vector<std::string> args, std::vector<FileEntry> files,
                        const std::vector<std::string>& env = {}) {
  args.insert(args.begin(), {"-fp", "."});
  files.push_back({"ntu_kai.ttf", e2e_font()});
  return run_kivo(args, files, env);
}

// The lines of the -tp document's PDF, as pdftotext reads them.
std::vector<std::string> pdf_lines(const std::string& doc) {
  TempDir dir;
  dir.write({"doc.ps", doc});
  if (run_program({"ps2pdf", "doc.ps", "doc.pdf"}, dir.path).status != 0) return {};
  const RunResult text = run_program({"pdftotext", "-enc", "UTF-8", "doc.pdf", "-"}, dir.path);
  std::vector<std::string> lines;
  for (std::string line : split_lines(text.out)) {
    std::string kept;
    for (char c : line)
      if (!dropped(c)) kept += c;
    if (!kept.empty()) lines.push_back(kept);
  }
  return lines;
}

// Columns of the page where something is drawn, on its rows of text.
int rightmost_ink(const std::string& pgm) {
  TempDir dir;
  dir.write({"p.pgm", pgm});
  Gray g;
  if (!read_pgm(dir.path + "/p.pgm", &g)) return -1;
  int right = -1;
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      if (g.pixels[static_cast<size_t>(y * g.width + x)] < 128) right = std::max(right, x);
  return right;
}

TEST(LayoutE2E, EnglishWrapsWithinTheColumn) {
  std::string text;
  for (int i = 0; i < 30; ++i) {
    text += "Line " + std::to_string(i) +
            " of words that goes on and on, far past the right limit of the "
            "column, with a (parenthesis) and a final word.\n";
    if (i % 10 == 0) text += std::string(300, 'w') + "\n";  // longer than a line
  }
  for (const std::vector<std::string>& mode : {std::vector<std::string>{"-tw"},
                                               {"-tw", "-tk"},
                                               {"-tw", "-tk", "-fe", "6"},
                                               {"-tw", "-tt"}}) {
    std::string shown;
    for (const std::string& a : mode) shown += a + " ";
    SCOPED_TRACE(shown);
    std::vector<std::string> args = mode;
    args.insert(args.end(), {"-mr", "100", "doc.txt"});
    const RunResult r = run_with_font(args, {{"doc.txt", text}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("off the right edge"), std::string::npos) << r.err;
    EXPECT_EQ(gs_check(r.out), "");
    // No ink past the right limit (612 - 100 points: 711 pixels at 100
    // dpi; a Courier letter reaches a little past its cell).
    const bool two = mode.back() == "-tt";
    for (const std::string& page : pages_of("doc.ps", r.out))
      EXPECT_LE(rightmost_ink(page), two ? 850 - 139 + 4 : 711 + 4);
  }
  // Without -tw the same text runs off the paper, and the run says so.
  const RunResult plain = run_with_font({"doc.txt"}, {{"doc.txt", text}});
  EXPECT_EQ(plain.err,
            "[1]\n33 lines run off the right edge of the paper; -tw wraps English text\n");
}

// A cell wholly past the paper's right edge is lost text whatever it is:
// a Chinese glyph (drawn or left out), a grid cell, a line symbol, or a
// kerned run's letter after its blanks (a tab's too). Blanks alone are not.
TEST(LayoutE2E, LostTextCountsEveryCellPastTheRightEdge) {
  const std::string lost =
      "[1]\n1 line runs off the right edge of the paper; -tw wraps English text\n";
  std::string chinese43, chinese20, rules43;
  for (int i = 0; i < 43; ++i) chinese43 += "\xE4\xB8\x80";  // U+4E00, Big5 A4 40
  for (int i = 0; i < 20; ++i) chinese20 += "\xE4\xB8\x80";
  for (int i = 0; i < 43; ++i) rules43 += "\xE2\x94\x80";  // U+2500, Big5 A2 77
  struct LostCase {
    const char* name;
    std::vector<std::string> args;
    std::string text;
    std::string err;
  };
  const LostCase cases[] = {
      {"ChineseRelaxed", {"-tr"}, chinese43 + "\n", lost},
      {"ChineseWithinThePaper", {"-tr"}, chinese20 + "\n", "[1]\n"},
      {"GridCellsRelaxed", {"-tr", "-tg"}, chinese43 + "\n", lost},
      {"LineSymbols", {}, rules43 + "\n", lost},
      {"KernedTabNoAlign", {"-tk", "-tna", "-dt", "100"}, "a\tb\n", lost},
      {"KernedBlanksNoAlign", {"-tk", "-tna"}, "a" + std::string(100, ' ') + "b\n", lost},
      {"KernedTabWithNothingAfter", {"-tk", "-tna", "-dt", "100"}, "a\t\n", "[1]\n"},
  };
  for (const LostCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.push_back("doc.txt");
    const RunResult r = run_with_font(args, {{"doc.txt", c.text}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(gs_check(r.out), "");
  }
}

TEST(LayoutE2E, PunctuationRulesInChineseAndEnglish) {
  if (!have_kai()) GTEST_SKIP() << "fonts-arphic-bkai00mp is not installed";
  // Dense punctuation: every closing and opening mark after every count
  // of characters, so that each meets the end of a line somewhere.
  const std::vector<std::string> marks = {"，", "。", "、", "」", "』",
                                          "）", "：", "；", "！", "？"};
  std::string text;
  for (int i = 0; i < 60; ++i) {
    std::string para;
    for (int k = 0; k < 80; ++k) {
      para += (k * 7 + i) % 5 == 0 ? "「中文」" : "測試";
      if ((k + i) % 3 == 0) para += marks[static_cast<size_t>(k + i) % marks.size()];
      if (k % 11 == 5) para += " Linux, (word) ";
      if (k % 17 == 3) para += "（括號";
      // An opening mark and blanks after it stay with what follows.
      if (k % 13 == 7) para += " [ -q ] 元字元 ( 和 「 引";
    }
    text += para + "\n";
  }
  for (const std::string encoding : {"utf-8", "big5"}) {
    SCOPED_TRACE(encoding);
    const std::string body = encoding == "big5" ? convert(text, "UTF-8", "BIG5") : text;
    ASSERT_FALSE(body.empty());
    const RunResult r = run_kivo(kai_args({"-tw", "-tp", "doc.txt"}), {{"doc.txt", body}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(gs_check(r.out), "");
    const std::vector<std::string> lines = pdf_lines(r.out);
    ASSERT_GT(lines.size(), 60u);
    EXPECT_EQ(breaks_follow_the_rules(lines, paragraphs_of(text)), "");
  }
}

// The pen's x of the first character set on each line of a PostScript
// document of fixed cells ("s X Y b (c) c r"), top line first.
std::vector<std::pair<double, double>> line_starts(const std::string& doc) {
  std::map<double, double, std::greater<double>> first;  // y -> least x
  std::istringstream in(doc);
  std::string line;
  while (std::getline(in, line)) {
    double x = 0, y = 0;
    char c = 0;
    if (std::sscanf(line.c_str(), "s %lf %lf b (%c) c r", &x, &y, &c) != 3) continue;
    auto [it, fresh] = first.emplace(y, x);
    if (!fresh) it->second = std::min(it->second, x);
  }
  return {first.begin(), first.end()};
}

// Under -tw a wrapped line goes on at the indent of the line it continues
// (its first character that is not a blank, a tab's blanks counted), at
// most half the line's width; a line of its own starts where it starts.
TEST(LayoutE2E, WrappedLinesKeepTheirIndent) {
  std::string words;
  for (int i = 0; i < 30; ++i) words += "word" + std::to_string(i) + " ";
  const std::string text = "    " + words + "\n" + "\t" + words + "\n" + std::string(60, ' ') +
                           words + "\n" + words + "\n";
  const RunResult r = run_with_font({"-tw", "doc.txt"}, {{"doc.txt", text}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(gs_check(r.out), "");
  // 7-point English cells from 36 points: four blanks 64, a tab (eight) 92,
  // sixty blanks past the half of 540 points: 306; none 36.
  const std::vector<std::pair<double, double>> starts = line_starts(r.out);
  std::vector<double> xs;
  for (const auto& [y, x] : starts) xs.push_back(x);
  const std::vector<double> wanted = {64,  64,  64,  92,  92,  92, 456, 306,
                                      306, 306, 306, 306, 306, 36, 36,  36};
  EXPECT_EQ(xs, wanted);
}

// A centred line that holds Chinese is set in Chinese cells and English
// cells, the whole centred between the margins, in Big5 and UTF-8 alike;
// a line of ASCII alone is the one string the interpreter centres.
TEST(LayoutE2E, CentredLinesTakeChinese) {
  // 一乙: in Big5 A440 A441, the first's second byte the control character.
  const std::string utf8 = "@ieCaf\xC3\xA9 \xE4\xB8\x80\xE4\xB9\x99@\n@ieTitle@\nbody\n";
  const std::string big5 = "@ieCafe \xA4\x40\xA4\x41@\n@ieTitle@\nbody\n";
  for (const std::string* text : {&utf8, &big5}) {
    SCOPED_TRACE(text == &utf8 ? "UTF-8" : "Big5");
    const RunResult r = run_with_font({"doc.txt"}, {{"doc.txt", *text}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(gs_check(r.out), "");
    // Five English cells of 7 points and two Chinese ones of 12 with 2
    // between: 61 points, from 36 + (540 - 61) / 2.
    EXPECT_EQ(lines_in_order(r.out, {"s 275.50 744.00 b (C) c r", "s 282.50 744.00 b (a) c r",
                                     "s 310.50 744.00 tr 6.00 6.00 tr rd rt -6.00 -6.00 tr",
                                     "r s 324.50 744.00 tr 6.00 6.00 tr rd rt -6.00 -6.00 tr",
                                     "r 36.00 576.00 705.00 (Title) cshow"}),
              "")
        << r.out;
    EXPECT_EQ(r.out.find("\xE4\xB8\x80"), std::string::npos);  // no bytes of it in a string
    EXPECT_EQ(r.out.find("\xA4@"), std::string::npos);
  }
}

// -ln numbers each line of the text (-lnN every Nth) right-aligned in a
// gutter as wide as the largest number, a blank, then the text; lines a
// wrap continues are not numbered; the numbering starts again with each
// text. The switch takes nothing but a step of 1 to 9999.
TEST(LayoutE2E, LineNumbers) {
  std::string twelve;
  for (int i = 1; i <= 12; ++i) twelve += "line " + std::to_string(i) + "\n";
  std::string words = "    ";
  for (int i = 0; i < 30; ++i) words += "word ";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string text;
    std::vector<std::string> lines;  // in order in the document
  };
  const std::vector<Case> cases = {
      // Two digits: the text from 36 + 3 cells of 7 points.
      {"every line",
       {"-ln"},
       twelve,
       {"s 43.00 744.00 b (1) c r", "s 57.00 744.00 b (l) c r", "s 36.00 564.00 b (1) c r",
        "s 43.00 564.00 b (0) c r", "s 57.00 564.00 b (l) c r"}},
      {"every third",
       {"-ln3"},
       twelve,
       {"s 57.00 744.00 b (l) c r", "s 57.00 724.00 b (l) c r", "s 43.00 704.00 b (3) c r",
        "s 57.00 704.00 b (l) c r"}},
      {"a wrapped line",
       {"-ln", "-tw"},
       words + "\nend\n",
       {"s 36.00 744.00 b (1) c r", "s 78.00 744.00 b (w) c r", "s 78.00 724.00 b (w) c r",
        "s 78.00 704.00 b (w) c r", "s 36.00 684.00 b (2) c r", "s 50.00 684.00 b (e) c r"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.push_back("doc.txt");
    const RunResult r = run_with_font(args, {{"doc.txt", c.text}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(gs_check(r.out), "");
    EXPECT_EQ(lines_in_order(r.out, c.lines), "");
  }
  // A line a wrap continues has no number.
  const RunResult wrapped = run_with_font({"-ln", "-tw", "doc.txt"}, {{"doc.txt", words + "\n"}});
  EXPECT_EQ(wrapped.out.find("s 36.00 724.00"), std::string::npos);
  // Only the lines numbered have a number: lines 3, 6, 9 and 12 of -ln3.
  const RunResult third = run_with_font({"-ln3", "doc.txt"}, {{"doc.txt", twelve}});
  EXPECT_EQ(third.out.find("s 43.00 744.00"), std::string::npos);
  EXPECT_EQ(third.out.find("s 43.00 724.00"), std::string::npos);
  EXPECT_EQ(lines_in_order(third.out, {"s 43.00 644.00 b (6) c r", "s 43.00 584.00 b (9) c r",
                                       "s 36.00 524.00 b (1) c r", "s 43.00 524.00 b (2) c r"}),
            "");
  const RunResult bad = run_with_font({"-lnx", "doc.txt"}, {{"doc.txt", twelve}});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "Illegal step for option -ln (every line, or -ln2 to -ln9999): -lnx\n");
}

TEST(LayoutE2E, RealTextFollowsTheRules) {
  if (!have_kai()) GTEST_SKIP() << "fonts-arphic-bkai00mp is not installed";
  const std::string all = real_text_utf8();
  if (all.empty()) GTEST_SKIP() << kRealTextAbsent;
  const std::string text = all.substr(0, all.find('\n', 60000) + 1);
  const RunResult r =
      run_kivo(kai_args({"-cd", "-ffa", "-tw", "-tp", "doc.txt"}), {{"doc.txt", text}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("off the right edge"), std::string::npos);
  EXPECT_EQ(breaks_follow_the_rules(pdf_lines(r.out), paragraphs_of(text)), "");
}

TEST(LayoutE2E, TabStopsAndStraightQuotes) {
  // Each tab goes to the next multiple of eight cells (7 points each).
  const RunResult r =
      run_with_font({"-tw", "doc.txt"}, {{"doc.txt", "ab\tcd\na\tb\n\tx\nabcdefgh\ty\n'`\n"}});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(lines_in_order(r.out, {"s 92.00 744.00 b (c) c r", "s 92.00 724.00 b (b) c r",
                                   "s 92.00 704.00 b (x) c r", "s 148.00 684.00 b (y) c r",
                                   "s 36.00 664.00 b () c /quotesingle glyphshow () c r",
                                   "s 43.00 664.00 b () c /grave glyphshow () c r"}),
            "");
  EXPECT_EQ(gs_check(r.out), "");
  // Without -tw a tab is so many spaces, and the quotes are the curly ones.
  const RunResult plain = run_with_font({"doc.txt"}, {{"doc.txt", "ab\tcd\n'\n"}});
  EXPECT_EQ(lines_in_order(plain.out, {"s 106.00 744.00 b (c) c r", "s 36.00 724.00 b (') c r"}),
            "");
  // @tw switches it on and off in the text.
  const RunResult code = run_with_font({"doc.txt"}, {{"doc.txt", "@tw1@'@tw0@'\n"}});
  EXPECT_EQ(lines_in_order(code.out, {"s 36.00 744.00 b () c /quotesingle glyphshow () c r",
                                      "s 43.00 744.00 b (') c r"}),
            "");
}

TEST(LayoutE2E, HeadersCarryThePageNumbers) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
  for (const bool pdf : {true, false}) {
    SCOPED_TRACE(pdf ? "-tp" : "default");
    std::vector<std::string> args = {"-th", "%f||%p/%P", "-tb", "|- %p -|%d 100%%", "doc.txt"};
    if (pdf) args.insert(args.begin(), "-tp");
    const RunResult r = run_with_font(args, {{"doc.txt", text}}, {"SOURCE_DATE_EPOCH=86400"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "[1][2][3][4][5][6]\n");  // progress marks once
    EXPECT_EQ(gs_check(r.out), "");
    TempDir dir;
    dir.write({"doc.ps", r.out});
    ASSERT_EQ(run_program({"ps2pdf", "doc.ps", "doc.pdf"}, dir.path).status, 0);
    for (int page = 1; page <= 6; ++page) {
      const std::string p = std::to_string(page);
      const RunResult t =
          run_program({"pdftotext", "-f", p, "-l", p, "-layout", "doc.pdf", "-"}, dir.path);
      const std::vector<std::string> lines = split_lines(t.out);
      ASSERT_GE(lines.size(), 3u);
      EXPECT_NE(lines.front().find("doc.txt"), std::string::npos) << t.out;
      EXPECT_NE(lines.front().find(p + "/6"), std::string::npos) << t.out;
      EXPECT_NE(t.out.find("- " + p + " -"), std::string::npos) << t.out;
      EXPECT_NE(t.out.find("1970-01-02 100%"), std::string::npos) << t.out;
    }
  }
}

// A sheet turned by @tl in mid-page gets its header once, in the
// orientation it ends in.
TEST(LayoutE2E, HeaderOfATurnedSheet) {
  const RunResult r = run_with_font({"-th", "Q", "doc.txt"}, {{"doc.txt", "a\n@tl1@b\n"}});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string header = "b (Q) c r";
  ASSERT_NE(r.out.find(header), std::string::npos);
  EXPECT_EQ(r.out.find(header), r.out.rfind(header));
  EXPECT_GT(r.out.find(header), r.out.rfind("hdl\n"));
  EXPECT_EQ(gs_check(r.out), "");
}

TEST(LayoutE2E, HeaderOfAChineseFileName) {
  if (!have_kai()) GTEST_SKIP() << "fonts-arphic-bkai00mp is not installed";
  const RunResult r =
      run_kivo(kai_args({"-tp", "-th", "%f", "中文.txt"}), {{"中文.txt", "text\n"}});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = pdf_lines(r.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "中文.txt");
}

TEST(LayoutE2E, BadInputFinishes) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"TenMillionWithoutABlank", std::string(10000000, 'x') + "\n"},
      {"OnlyPunctuation", std::string(20000, ',') + "\n" + std::string(20000, ')')},
      {"OnlyTabs", std::string(100000, '\t')},
      {"OnlyOpening", std::string(30000, '(') + "\n" + std::string(10000, '[')},
      {"ChineseOpeningOnly",
       [] {
         std::string s;
         for (int i = 0; i < 20000; ++i) s += "\xA1\x75";  // Big5 （
         return s;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run_with_font({"-tw", "doc.txt"}, {{"doc.txt", c.text}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("off the right edge"), std::string::npos);
    EXPECT_EQ(gs_check(r.out), "");
  }
}

// One line of text as pdftotext -bbox-layout places it: its words joined
// and its left and right edges.
struct PlacedLine {
  std::string text;
  double left = 0, right = 0;
};

double attribute(const std::string& tag, const char* name) {
  const size_t at = tag.find(std::string(name) + "=\"");
  return at == std::string::npos ? -1 : std::atof(tag.c_str() + at + std::strlen(name) + 2);
}

std::vector<PlacedLine> placed_lines(const std::string& dir, const std::string& pdf) {
  const RunResult r = run_program({"pdftotext", "-bbox-layout", pdf, "-"}, dir);
  std::vector<PlacedLine> lines;
  for (size_t at = r.out.find("<line "); at != std::string::npos;
       at = r.out.find("<line ", at + 1)) {
    const size_t end = r.out.find("</line>", at);
    const std::string block = r.out.substr(at, end - at);
    PlacedLine line;
    line.left = attribute(block, "xMin");
    line.right = attribute(block, "xMax");
    for (size_t w = block.find("<word "); w != std::string::npos; w = block.find("<word ", w + 1)) {
      const size_t open = block.find('>', w) + 1;
      line.text += block.substr(open, block.find("</word>", open) - open);
    }
    lines.push_back(line);
  }
  return lines;
}

// -tc: so many English columns fill the line, on Letter and A4, in every
// output mode, with and without -tw; the sizes written with two decimals.
TEST(LayoutE2E, TextColumnsFillTheLine) {
  if (!have_kai()) GTEST_SKIP() << "fonts-arphic-bkai00mp is not installed";
  std::string eighty, forty;
  for (int i = 0; i < 8; ++i) eighty += "abcdefghi" + std::to_string(i);
  for (int i = 0; i < 4; ++i) forty += "一二三四五六七八九十";
  const std::string text = eighty + "\n" + forty + "\n" + eighty + "Z\n";
  struct Paper {
    const char* name;
    double width, height;
    const char* size;  // the size written, in a PostScript document
  };
  for (const Paper& paper : {Paper{"letter", 612, 792, "11.57"}, Paper{"a4", 595, 842, "11.20"}}) {
    for (const char* mode : {"ps", "tp", "pdf"}) {
      for (const bool wrap : {false, true}) {
        SCOPED_TRACE(std::string(paper.name) + " " + mode + (wrap ? " -tw" : ""));
        std::vector<std::string> args = {"-tc", "80", "-pn", paper.name};
        if (wrap) args.push_back("-tw");
        if (std::string(mode) == "tp") args.push_back("-tp");
        if (std::string(mode) == "pdf") args.insert(args.end(), {"-o", "doc.pdf"});
        args.push_back("doc.txt");
        TempDir dir;
        dir.write({"doc.txt", text});
        std::vector<std::string> argv = kai_args(args);
        argv.insert(argv.begin(), KIVO_BINARY);
        const RunResult r = run_program(argv, dir.path);
        ASSERT_EQ(r.status, 0) << r.err;
        if (std::string(mode) == "pdf") {
          EXPECT_EQ(qpdf_check(dir.path + "/doc.pdf"), "");
        } else {
          EXPECT_EQ(gs_check(r.out), "");
          EXPECT_NE(r.out.find(std::string(" ") + paper.size + " scalefont setfont"),
                    std::string::npos);
          dir.write({"doc.ps", r.out});
          const std::string w = std::to_string(static_cast<int>(paper.width));
          const std::string h = std::to_string(static_cast<int>(paper.height));
          ASSERT_EQ(run_program({"ps2pdf", "-dDEVICEWIDTHPOINTS=" + w, "-dDEVICEHEIGHTPOINTS=" + h,
                                 "-dFIXEDMEDIA", "doc.ps", "doc.pdf"},
                                dir.path)
                        .status,
                    0);
        }
        const std::vector<PlacedLine> lines = placed_lines(dir.path, "doc.pdf");
        // The default mode draws Chinese glyphs as outlines, which give no
        // text back.
        std::vector<std::string> expected = {eighty, forty, eighty, "Z"};
        if (!wrap) expected = {eighty, forty, eighty + "Z"};
        if (std::string(mode) == "ps") expected.erase(expected.begin() + 1);
        ASSERT_EQ(lines.size(), expected.size()) << r.err;
        const double right = paper.width - 36;
        for (size_t i = 0; i < lines.size(); ++i) {
          SCOPED_TRACE(expected[i]);
          EXPECT_EQ(lines[i].text, expected[i]);
          EXPECT_NEAR(lines[i].left, 36, 0.5);
          // A full line reaches the right margin, and no further.
          if (expected[i].size() >= 80) {
            EXPECT_GT(lines[i].right, right - 1.5);
            EXPECT_LT(lines[i].right, right + (expected[i].size() > 120 ? 0.5 : 7));
          }
        }
      }
    }
  }
}

TEST(LayoutE2E, TextColumnsRefused) {
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"-tc", "10"}, "Illegal number of columns for option -tc (20 to 400): 10\n"},
      {{"-tc", "eighty"}, "Illegal number of columns for option -tc (20 to 400): eighty\n"},
      {{"-tt", "-ml", "300", "-tc", "80"},
       "The line has no room for the columns of option -tc 80\n"},
      {{"-dx", "-12", "-tc", "80"},
       "The sizes make no pitch to scale for option -tc 80 (-fsx and -dx add up to 0 or less)\n"},
      {{"-fs", "30000", "-dx", "-29990", "-tc", "20"},
       "The sizes scaled for option -tc 20 would be out of range (0 or less, or above 32767 "
       "points)\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("doc.txt");
    const RunResult r = run_with_font(args, {{"doc.txt", "abc\n"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  // In a control file as on the command line.
  const RunResult ctl =
      run_with_font({"-cf", "wide.ctl", "doc.txt"}, {{"doc.txt", "abc\n"}, {"wide.ctl", "-tc 40\n"}});
  EXPECT_EQ(ctl.status, 0) << ctl.err;
  EXPECT_NE(ctl.out.find(" 23.14 scalefont setfont"), std::string::npos);
}

}  // namespace
