// Real Traditional Chinese texts of 80 columns as people print them: two
// Chinese manual pages, a chapter of the Debian Reference and two of the
// New Maintainers' Guide (scripts/real_text.sh makes them from their
// Debian packages), in UTF-8 and in Big5, set with -cd -ffa -tw on Letter
// and on A4 and read back from the PDF (pdftotext -bbox-layout; the -tp
// PostScript through ps2pdf): nothing off the paper or in its margins, no
// break against the rules of punctuation, no Chinese character left alone
// on a line by a wrap, and the whole text in order.
//
// -tc 80 sets 80 English columns to the line, so that every line of the
// texts that has at most 80 fits; today's -tw with small type (-fs 9
// -dx 1, cells of 5 points, 104 columns or more) fits them as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "support/pdf_checks.h"

namespace {

constexpr double kMargin = 36;  // kivo's default margins
constexpr double kSlack = 0.5;  // points a box may pass a limit by (rounding)
// A box is its font's ascent to its descent, not the ink: one of a Type 3
// font of ps2pdf reaches half a point above the Chinese cell at 9 points.
constexpr double kHeightSlack = 1.5;
constexpr size_t kShown = 8;  // faults of a kind shown in a message

struct Paper {
  const char* name;  // for -pn; Letter is kivo's default paper
  double width, height;
};
const Paper kLetter = {"letter", 612, 792};
const Paper kA4 = {"a4", 595, 842};

// A layout: the switches after -cd -ffa -tw, and the width of an English
// cell on a paper (a Chinese cell is two).
struct Layout {
  const char* name;
  std::vector<std::string> args;
  int columns;        // English columns to the line; 0: as many as cells of
  double cell_width;  // this width fit (when columns is 0)

  double cell(const Paper& p) const {
    return columns > 0 ? (p.width - 2 * kMargin) / columns : cell_width;
  }
  int line_columns(const Paper& p) const {
    return columns > 0 ? columns
                       : static_cast<int>(std::floor((p.width - 2 * kMargin) / cell_width + 1e-6));
  }
};
const Layout kEighty = {"Tc80", {"-tc", "80"}, 80, 0};
const Layout kSmallType = {"SmallType", {"-fs", "9", "-dx", "1"}, 0, 5};

struct RealTextCase {
  const char* text;  // a name of scripts/real_text.sh
  bool big5;
  const Paper* paper;
  bool postscript;  // -tp PostScript through ps2pdf, else kivo's own PDF
  const Layout* layout;
};

std::string case_name(const RealTextCase& c) {
  std::string name;
  bool up = true;
  for (const char* t = c.text; *t; ++t) {
    if (*t == '-') {
      up = true;
      continue;
    }
    name += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(*t))) : *t;
    up = false;
  }
  name += c.big5 ? "_Big5" : "_Utf8";
  name += c.paper == &kA4 ? "_A4" : "_Letter";
  name += c.postscript ? "_Ps_" : "_Pdf_";
  return name + c.layout->name;
}

// For gtest's messages: the case by its name.
void PrintTo(const RealTextCase& c, std::ostream* os) {
  *os << case_name(c);
}

std::string param_name(const ::testing::TestParamInfo<RealTextCase>& info) {
  return case_name(info.param);
}

std::vector<RealTextCase> real_text_cases() {
  const char* const texts[] = {"man-bash", "man-systemctl", "reference-ch01", "maint-start",
                               "maint-dreq"};
  std::vector<RealTextCase> cases;
  for (const char* text : texts) {
    // -tc 80: both encodings on both papers, and the PostScript once.
    for (const bool big5 : {false, true})
      for (const Paper* paper : {&kLetter, &kA4})
        cases.push_back({text, big5, paper, false, &kEighty});
    cases.push_back({text, false, &kLetter, true, &kEighty});
    // Small type, which fits the texts today.
    cases.push_back({text, false, &kLetter, false, &kSmallType});
    cases.push_back({text, true, &kA4, false, &kSmallType});
    cases.push_back({text, true, &kLetter, true, &kSmallType});
  }
  return cases;
}

// ---- The text and its lines

// The characters of a line a reader gets back from the PDF: blanks (the
// no-break space and the ideographic space among them) and the dropped
// characters left out, and the eleven line symbols of Big5 (─ │ ┌ ┐ └ ┘ ├
// ┤ ┬ ┴ ┼), which kivo draws as lines, not as text.
std::string readable(const std::string& line) {
  static const std::vector<uint32_t> left_out = {0x00A0, 0x3000, 0x2500, 0x2502, 0x250C,
                                                 0x2510, 0x2514, 0x2518, 0x251C, 0x2524,
                                                 0x252C, 0x2534, 0x253C};
  std::string kept;
  for (size_t i = 0; i < line.size();) {
    const unsigned char b = static_cast<unsigned char>(line[i]);
    const size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    const std::string one = line.substr(i, len);
    i += len;
    if (len == 1 && dropped(one[0])) continue;
    const uint32_t cp = code_points(one).front();
    if (std::find(left_out.begin(), left_out.end(), cp) == left_out.end()) kept += one;
  }
  return kept;
}

// The columns a line takes as kivo sets it, its blanks at the end left
// out: an ASCII character or a Latin-1 one (U+00A0..U+00FF) one, a tab to
// the next multiple of eight, a zero-width character none, anything else
// (a Chinese cell) two.
int columns_of(const std::string& line) {
  int col = 0, end = 0;
  for (const uint32_t cp : code_points(line)) {
    if (cp == '\t') {
      col = (col / 8 + 1) * 8;
      continue;
    }
    const bool zero = (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x200B && cp <= 0x200D) ||
                      cp == 0x2060 || (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFEFF;
    if (zero) continue;
    col += cp <= 0xFF ? 1 : 2;
    if (cp != ' ' && cp != 0xA0 && cp != 0x3000) end = col;
  }
  return end;
}

bool han(uint32_t cp) {
  return (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

// Punctuation: ASCII's, general punctuation (U+2010..U+205E: dashes,
// quotes, ‧ …), the CJK symbols and punctuation (U+3001..U+303F), the
// compatibility and small forms (U+FE10..U+FE6B) and the fullwidth
// punctuation.
bool punctuation(uint32_t cp) {
  if (cp < 0x80)
    return std::string("!\"'(),.:;?[]{}`").find(static_cast<char>(cp)) != std::string::npos;
  return (cp >= 0x2010 && cp <= 0x205E) || (cp >= 0x3001 && cp <= 0x303F) ||
         (cp >= 0xFE10 && cp <= 0xFE6B) || (cp >= 0xFF01 && cp <= 0xFF0F) ||
         (cp >= 0xFF1A && cp <= 0xFF20) || (cp >= 0xFF3B && cp <= 0xFF40) ||
         (cp >= 0xFF5B && cp <= 0xFF65);
}

// A lone line: its characters (readable ones) are one Chinese character
// and nothing else but punctuation ("的", "面。", "（見").
bool lone(const std::string& row) {
  int hans = 0;
  for (const uint32_t cp : code_points(row)) {
    if (han(cp))
      ++hans;
    else if (!punctuation(cp))
      return false;
  }
  return hans == 1;
}

// The text as kivo gets it (Big5: the lines Big5 can hold), and the same
// lines in UTF-8, to compare with what a reader gets back.
struct Source {
  std::string bytes;
  std::vector<std::string> lines;
};

Source source_of(const std::string& utf8, bool big5) {
  Source s;
  for (const std::string& line : split_lines(utf8)) {
    const std::string bytes = big5 ? convert(line + "\n", "UTF-8", "BIG5") : line + "\n";
    if (bytes.empty()) continue;
    s.bytes += bytes;
    s.lines.push_back(line);
  }
  return s;
}

// ---- The checks

// "" for no faults; else how many, and the first few, a line each.
std::string listed(const std::vector<std::string>& faults) {
  if (faults.empty()) return "";
  std::string s = std::to_string(faults.size()) + ":";
  for (size_t i = 0; i < faults.size() && i < kShown; ++i) s += "\n  " + faults[i];
  return s;
}

struct Findings {
  std::string paper_sizes;  // pages not of the paper asked for
  std::string off_paper;    // words whose boxes leave the page
  std::string in_margins;   // words whose boxes reach into a margin
  std::string order;        // where the text read back parts from the source
  std::string rules;        // breaks against the rules of punctuation
  std::string lone;         // lone lines a wrap made
  std::string wrapped;      // source lines that fit the line, wrapped all the same
};

// Reads the document's words against the source lines. A word may pass
// the right limit only when it ends in punctuation that hangs there, by
// at most a Chinese cell (`pitch`). A source line of at most `columns`
// columns must be one line of the document; a lone line counts unless it
// is a whole line of the source, or its source line is wider than the
// line, where a wrap is the text's own doing.
Findings check(const std::vector<PdfWordPage>& pages, const std::vector<std::string>& source,
               const Paper& paper, double pitch, int columns) {
  Findings f;
  std::vector<std::string> sizes, off, margins, rows, where;
  for (size_t p = 0; p < pages.size(); ++p) {
    const PdfWordPage& page = pages[p];
    const std::string at = "page " + std::to_string(p + 1) + ": ";
    if (std::fabs(page.width - paper.width) > kSlack ||
        std::fabs(page.height - paper.height) > kSlack) {
      char size[64];
      std::snprintf(size, sizeof size, "%g x %g", page.width, page.height);
      sizes.push_back(at + size);
    }
    for (const PdfWord& w : page.words) {
      char box[96];
      std::snprintf(box, sizeof box, " (%.2f %.2f %.2f %.2f)", w.x_min, w.y_min, w.x_max, w.y_max);
      if (w.x_min < -kSlack || w.y_min < -kSlack || w.x_max > page.width + kSlack ||
          w.y_max > page.height + kSlack)
        off.push_back(at + w.text + box);
      const double right = page.width - kMargin;
      const std::vector<uint32_t> cps = code_points(w.text);
      const bool hangs = !cps.empty() && punctuation(cps.back());
      if (w.x_min < kMargin - kSlack || w.y_min < kMargin - kHeightSlack ||
          w.y_max > page.height - kMargin + kHeightSlack ||
          w.x_max > right + (hangs ? pitch : 0) + kSlack)
        margins.push_back(at + w.text + box);
    }
    for (const std::string& row : rows_of(page)) {
      const std::string text = readable(row);
      if (text.empty()) continue;
      rows.push_back(text);
      where.push_back(at + row);
    }
  }
  std::vector<std::string> paragraphs;
  std::vector<int> widths;
  std::vector<size_t> line_numbers;
  for (size_t n = 0; n < source.size(); ++n) {
    const std::string text = readable(source[n]);
    if (text.empty()) continue;
    paragraphs.push_back(text);
    widths.push_back(columns_of(source[n]));
    line_numbers.push_back(n + 1);
  }
  std::vector<LaidLine> laid;
  f.order = lay_lines(rows, paragraphs, &laid);
  std::vector<std::string> rules, lones, wrapped;
  std::vector<bool> seen(paragraphs.size());
  for (size_t i = 0; i < laid.size(); ++i) {
    const std::vector<uint32_t> cps = code_points(rows[i]);
    if (!laid[i].starts && closing_mark(cps.front()))
      rules.push_back("starts with a closing mark: " + where[i]);
    if (!laid[i].ends && opening_mark(cps.back()))
      rules.push_back("ends with an opening mark: " + where[i]);
    const size_t p = laid[i].paragraph;
    const bool whole = laid[i].starts && rows[i] == paragraphs[p];
    if (whole || widths[p] > columns) continue;
    if (lone(rows[i])) lones.push_back(where[i]);
    if (!seen[p])
      wrapped.push_back("line " + std::to_string(line_numbers[p]) + " of " +
                        std::to_string(widths[p]) + " columns, from " + where[i]);
    seen[p] = true;
  }
  f.paper_sizes = listed(sizes);
  f.off_paper = listed(off);
  f.in_margins = listed(margins);
  f.rules = listed(rules);
  f.lone = listed(lones);
  f.wrapped = listed(wrapped);
  return f;
}

class RealTexts : public ::testing::TestWithParam<RealTextCase> {};

TEST_P(RealTexts, FitThePaperWholeAndByTheRules) {
  const RealTextCase& c = GetParam();
  if (!have_kai()) GTEST_SKIP() << "fonts-arphic-bkai00mp is not installed";
  std::string absent;
  const std::string utf8 = real_text(c.text, &absent);
  if (!absent.empty()) GTEST_SKIP() << absent;
  ASSERT_FALSE(utf8.empty());
  const Source source = source_of(utf8, c.big5);
  // Big5 lacks a few characters of the texts (━ • 爲 裏 ...): most of
  // their lines stay.
  ASSERT_GT(source.lines.size(), split_lines(utf8).size() * 3 / 4);

  TempDir dir;
  dir.write({"doc.txt", source.bytes});
  std::vector<std::string> argv = {KIVO_BINARY, "-cd", "-ffa", "-tw"};
  argv = kai_args(argv);
  argv.insert(argv.end(), c.layout->args.begin(), c.layout->args.end());
  if (c.paper != &kLetter) argv.insert(argv.end(), {"-pn", c.paper->name});
  if (c.postscript) argv.push_back("-tp");
  argv.insert(argv.end(), {"-o", c.postscript ? "doc.ps" : "doc.pdf", "doc.txt"});
  const RunResult r = run_program(argv, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("off the right edge"), std::string::npos) << r.err;
  const std::string pdf = dir.path + "/doc.pdf";
  if (c.postscript) {
    EXPECT_EQ(gs_check(read_file(dir.path + "/doc.ps")), "");
    const ToolRun made = run_tool({"ps2pdf", "doc.ps", "doc.pdf"}, dir.path);
    ASSERT_EQ(made.status, 0) << tool_failure("ps2pdf", made);
  } else {
    EXPECT_EQ(qpdf_check(pdf), "");
  }
  const PdfWords words = pdf_words(pdf);
  ASSERT_EQ(words.error, "");
  ASSERT_FALSE(words.pages.empty());

  const double cell = c.layout->cell(*c.paper);
  const Findings f =
      check(words.pages, source.lines, *c.paper, 2 * cell, c.layout->line_columns(*c.paper));
  EXPECT_EQ(f.paper_sizes, "") << "pages not of the paper";
  EXPECT_EQ(f.off_paper, "") << "words off the paper";
  EXPECT_EQ(f.in_margins, "") << "words in the margins";
  EXPECT_EQ(f.order, "") << "text lost or out of order";
  EXPECT_EQ(f.rules, "") << "lines against the rules of punctuation";
  EXPECT_EQ(f.lone, "") << "lines of one Chinese character that a wrap made";
  EXPECT_EQ(f.wrapped, "") << "source lines that fit the line, wrapped";
}

INSTANTIATE_TEST_SUITE_P(Cases, RealTexts, ::testing::ValuesIn(real_text_cases()), param_name);

// The checks find what they look for: a page of hand-made words against
// its source.
TEST(RealTextChecks, FindWhatTheyLookFor) {
  const std::vector<std::string> source = {"    一二三四五六七八九十，甲乙", "(a) 丙丁", "戊"};
  // A line of 12-point words from the margin, on Letter: y is its top.
  const auto line = [](double y, std::vector<std::pair<double, std::string>> words) {
    std::vector<PdfWord> out;
    for (const auto& [x, text] : words)
      out.push_back({x, y, x + 12.0 * static_cast<double>(code_points(text).size()), y + 12, text});
    return out;
  };
  const auto page_of = [](std::vector<std::vector<PdfWord>> lines) {
    PdfWordPage page{612, 792, {}};
    for (const auto& l : lines) page.words.insert(page.words.end(), l.begin(), l.end());
    return std::vector<PdfWordPage>{page};
  };
  // As it should be on a line of 24 columns: the first source line (30
  // columns) wrapped before 甲, its comma hanging past the right limit
  // (576) by 12 points, less than a cell of 14; 戊 is a line of its own.
  const std::vector<PdfWordPage> good =
      page_of({line(40, {{456, "一二三四五六七八九十，"}}), line(60, {{84, "甲乙"}}),
               line(80, {{36, "(a)"}, {84, "丙丁"}}), line(100, {{36, "戊"}})});
  Findings f = check(good, source, kLetter, 14, 24);
  EXPECT_EQ(f.paper_sizes + f.off_paper + f.in_margins + f.order + f.rules + f.lone + f.wrapped,
            "");
  // Wrapped before the comma, and after the opening mark; 乙 left alone.
  f = check(page_of({line(40, {{84, "一二三四五六七八九十"}}), line(60, {{84, "，甲"}}),
                     line(80, {{84, "乙"}}), line(100, {{36, "("}}), line(120, {{36, "a)"}}),
                     line(140, {{84, "丙丁"}}), line(160, {{36, "戊"}})}),
            source, kLetter, 14, 40);
  EXPECT_EQ(f.order, "");
  EXPECT_EQ(f.rules,
            "2:\n  starts with a closing mark: page 1: ，甲\n"
            "  ends with an opening mark: page 1: (");
  EXPECT_EQ(f.lone, "2:\n  page 1: ，甲\n  page 1: 乙");
  EXPECT_EQ(f.wrapped,
            "2:\n  line 1 of 30 columns, from page 1: 一二三四五六七八九十\n"
            "  line 2 of 8 columns, from page 1: (");
  // The same lone 乙, from a line wider than the line's 20 columns: a
  // wrap the text forces.
  f = check(page_of({line(40, {{84, "一二三四五六七八九十，甲"}}), line(60, {{84, "乙"}}),
                     line(80, {{36, "(a)"}, {84, "丙丁"}}), line(100, {{36, "戊"}})}),
            source, kLetter, 14, 20);
  EXPECT_EQ(f.lone + f.wrapped, "");
  // Text lost: 丙丁 off the paper's right edge (poppler drops it; a box
  // that passes the edge is reported too), and a word in the margin.
  f = check(page_of({line(40, {{84, "一二三四五六七八九十，"}}), line(60, {{84, "甲乙"}}),
                     line(80, {{36, "(a)"}, {605, "丙"}}), line(100, {{20, "戊"}})}),
            source, kLetter, 14, 40);
  EXPECT_NE(f.order, "");
  EXPECT_EQ(f.off_paper, "1:\n  page 1: 丙 (605.00 80.00 617.00 92.00)");
  EXPECT_EQ(
      f.in_margins,
      "2:\n  page 1: 丙 (605.00 80.00 617.00 92.00)\n  page 1: 戊 (20.00 100.00 32.00 112.00)");
  // A page of A4 where Letter was asked for; a mark hanging by more than
  // a cell.
  std::vector<PdfWordPage> a4 = good;
  a4[0].width = 595;
  a4[0].height = 842;
  a4[0].words[0].x_min = 500;
  a4[0].words[0].x_max = 591;
  f = check(a4, source, kLetter, 14, 24);
  EXPECT_EQ(f.paper_sizes, "1:\n  page 1: 595 x 842");
  EXPECT_EQ(f.in_margins, "1:\n  page 1: 一二三四五六七八九十， (500.00 40.00 591.00 52.00)");
}

}  // namespace
