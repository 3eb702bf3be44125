// The text of KIVO's PDF as a reader copies it out: pdftotext gives back
// every character the pages set, in the text's order; a line of Chinese
// comes back without blanks between its characters, and the blanks of
// the text stay.
//
// A document is read three ways (pdf_text of support/pdf_checks.h, and
// pdftotext's -raw):
//  * in content order (-raw): the order the page's content shows its
//    glyphs in, which is the order KIVO sets them;
//  * laid out (-layout), for one column: the page's lines top to bottom.
//    The reading order would drop every hyphen -tw leaves at a line's end
//    (pdf_checks.h says why);
//  * column by column, for -tt: each half of each page laid out, the left
//    one first, as a reader who selects one column copies it. The reading
//    order of the whole page does not serve: pdftotext takes each of
//    KIVO's lines for a block of its own (a line pitch of 20 points for
//    12-point text leaves 8 points between lines) and orders the blocks
//    of two columns among each other, so that the guide below in two
//    columns comes back with 56 % of its characters in order, though
//    every one is there (the PDF ps2pdf makes of the -tp document reads
//    the same).
// The source compared is the text as the pages set it: control code
// sequences taken out (the text of @ie kept: it is set), and what the
// page draws rather than sets left out (the line symbols, drawn as
// rules).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "fonts/debian_fonts.h"
#include "support/pdf_checks.h"
#include "support/ttf_builder.h"

namespace {

constexpr const char* kEpoch = "SOURCE_DATE_EPOCH=1700000000";

// ---- Texts

// The code point at `at`, and `at` past it (text that is valid UTF-8).
uint32_t next_char(const std::string& s, size_t* at) {
  const unsigned char b = static_cast<unsigned char>(s[*at]);
  const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  uint32_t c = n == 1 ? b : b & (0x7F >> n);
  for (size_t i = 1; i < n && *at + i < s.size(); ++i)
    c = c << 6 | (static_cast<unsigned char>(s[*at + i]) & 0x3F);
  *at += n;
  return c;
}

// The Big5 line symbols A271..A27D as Unicode: drawn as rules, not set.
bool line_symbol(uint32_t c) {
  for (uint32_t s : {0x253Cu, 0x2534u, 0x252Cu, 0x2524u, 0x251Cu, 0x2500u, 0x2502u, 0x250Cu,
                     0x2510u, 0x2514u, 0x2518u})
    if (c == s) return true;
  return false;
}

// A text (UTF-8) as its pages set it: each control code sequence taken
// out (@@ is one @; the text of an @ie that opens its sequence is set, as
// the sample's are), and the line symbols.
std::string as_set(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '@') {
      out += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '@') {
      out += '@';
      ++i;
      continue;
    }
    const size_t end = text.find('@', i + 1);
    if (end == std::string::npos) break;
    if (text.compare(i + 1, 2, "ie") == 0) out += text.substr(i + 3, end - i - 3);
    i = end;
  }
  std::string kept;
  for (size_t at = 0; at < out.size();) {
    const size_t start = at;
    if (!line_symbol(next_char(out, &at))) kept += out.substr(start, at - start);
  }
  return kept;
}

// The guide's lines that Big5 holds, in Big5.
std::string big5_lines(const std::string& utf8) {
  std::string big5;
  for (const std::string& line : split_lines(utf8)) big5 += convert(line + "\n", "UTF-8", "BIG5");
  return big5;
}

// A font of the tests' own that has every character the text sets in a
// Chinese cell, a square or a triangle by turns: a Big5 map of the text's
// Big5 codes, or a Unicode map of its code points past Latin-1 (whose
// letters are English cells). Thousands of characters over two glyphs:
// each code point copies as its own.
std::string own_font_for(const std::string& text, bool big5) {
  TtfFont font;
  font.glyphs.push_back(TtfGlyph{});
  font.glyphs.push_back(ttf_rect_glyph(100, 100, 900, 900));
  TtfGlyph triangle;
  triangle.contours = {{{100, 100, true}, {900, 100, true}, {500, 900, true}}};
  font.glyphs.push_back(triangle);
  font.box = TtfBox{0, 0, 1000, 1000};
  if (big5) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      const unsigned char lead = static_cast<unsigned char>(text[i]);
      if (lead < 0x81) continue;
      const uint16_t code =
          static_cast<uint16_t>(lead << 8 | static_cast<unsigned char>(text[++i]));
      font.big5[code] = static_cast<uint16_t>(1 + code % 2);
    }
  } else {
    for (size_t at = 0; at < text.size();) {
      const uint32_t c = next_char(text, &at);
      if (c >= 0x100) font.unicode[c] = static_cast<uint16_t>(1 + c % 2);
    }
    font.write_format2 = false;
    font.write_format12 = true;
  }
  return build_ttf(font);
}

// ---- Documents

// A run's PDF and what pdftotext reads in it.
struct PdfOfRun {
  RunResult run;
  std::string check;  // qpdf_check's
  std::string error;  // a reading that failed
  std::string content, laid_out, reading, by_column;
};

PdfOfRun make_pdf(std::vector<std::string> args, const std::vector<FileEntry>& files) {
  TempDir dir;
  for (const FileEntry& f : files) dir.write(f);
  args.insert(args.begin(), {KIVO_BINARY, "-o", "doc.pdf"});
  PdfOfRun r;
  r.run = run_program(args, dir.path, "", {kEpoch});
  const std::string path = dir.path + "/doc.pdf";
  r.check = qpdf_check(path);
  const PdfText laid_out = pdf_text(path, true), reading = pdf_text(path);
  r.error = laid_out.error + reading.error;
  r.laid_out = laid_out.text;
  r.reading = reading.text;
  const ToolRun raw = run_tool({"pdftotext", "-raw", "-enc", "UTF-8", path, "-"});
  if (raw.status != 0) r.error += tool_failure("pdftotext -raw", raw);
  r.content = raw.out;
  // Each page's halves, laid out (in points: pdftotext's crop is at its
  // 72 dpi); every page is as wide as the first.
  const PdfInfo info = pdf_info(path);
  r.error += info.error;
  if (info.page_sizes.empty()) return r;
  const PdfPageSize size = info.page_sizes[0];
  std::vector<std::string> halves[2];
  for (int h = 0; h < 2; ++h) {
    const ToolRun half = run_tool({"pdftotext", "-layout", "-enc", "UTF-8", "-x",
                                   std::to_string(static_cast<int>(size.width / 2 * h)), "-y", "0",
                                   "-W", std::to_string(static_cast<int>(size.width / 2 + 1)), "-H",
                                   std::to_string(static_cast<int>(size.height + 1)), path, "-"});
    if (half.status != 0) r.error += tool_failure("pdftotext -x", half);
    size_t start = 0;
    for (size_t ff = half.out.find('\f'); ff != std::string::npos;
         ff = half.out.find('\f', start)) {
      halves[h].push_back(half.out.substr(start, ff - start));
      start = ff + 1;
    }
  }
  for (size_t p = 0; p < halves[0].size() || p < halves[1].size(); ++p)
    for (const std::vector<std::string>& half : halves)
      if (p < half.size()) r.by_column += half[p] + "\n";
  return r;
}

// ---- The sample

struct SampleCase {
  const char* name;
  const char* file;   // under samples/
  bool own_fonts;     // the tests' own, else Debian's bkai00mp and bsmi00lp
  const char* marks;  // the page marks
};

void PrintTo(const SampleCase& c, std::ostream* os) {
  *os << c.name;
}

class PdfTextSample : public testing::TestWithParam<SampleCase> {};

// The sample, with every control code: in content order every character
// it sets comes back. In the reading order all but the first line of the
// second column on page 2, "這裡是第二欄的開頭。" (10 characters):
// pdftotext takes each of the page's lines for a block of its own (see
// the top of this file) and reads that line right after the first line
// of the first column, before the rest of it.
TEST_P(PdfTextSample, GivesBackEveryCharacterItSets) {
  const SampleCase& c = GetParam();
  const std::string text = read_source(std::string("samples/") + c.file);
  ASSERT_FALSE(text.empty());
  const bool big5 = std::string(c.file) == "sample.txt";
  const std::string utf8 = big5 ? convert(text, "BIG5", "UTF-8") : text;
  ASSERT_FALSE(utf8.empty());
  std::vector<FileEntry> files = {{"sample.txt", text},
                                  {"picture.eps", read_source("samples/picture.eps")}};
  std::vector<std::string> args = {"-fc3", "bkai00mp", "-fc4", "bsmi00lp", "sample.txt"};
  if (c.own_fonts) {
    files.push_back({"own.ttf", own_font_for(text, big5)});
    args = {"-fp", ".", "-fc3", "own", "-fc4", "own", "sample.txt"};
  } else if (!font_installed(kBkai00mp) || !font_installed(kBsmi00lp)) {
    GTEST_SKIP() << font_absent(kBkai00mp) << " or " << font_absent(kBsmi00lp);
  }
  const PdfOfRun r = make_pdf(args, files);
  EXPECT_EQ(r.run.status, 0) << r.run.err;
  EXPECT_EQ(r.run.out, "");
  EXPECT_EQ(r.run.err,
            std::string(c.marks) +
                "1 PostScript pass-through code (@ip) left out of the PDF; -of ps keeps it\n"
                "2 EPS pictures (@if) not drawn in the PDF, their places left blank: picture.eps; "
                "-of ps draws them\n");
  EXPECT_EQ(r.check, "");
  ASSERT_EQ(r.error, "");
  const std::string source = as_set(utf8);
  TextOrderOptions quotes;  // the default layout's ' and ` are ’ and ‘
  quotes.quotes_as_drawn = true;
  const TextOrder content = text_in_order(source, r.content, quotes);
  EXPECT_EQ(content.fraction, 1.0) << content.report();
  const TextOrder reading = text_in_order(source, r.reading, quotes);
  EXPECT_GE(reading.in_order + 10, reading.source_chars) << reading.report();
  std::printf("[ text ] %s: content order %zu of %zu, reading order %zu\n", c.name,
              content.in_order, content.source_chars, reading.in_order);
}

// The UTF-8 sample is the Big5 one's text: the same pages.
const SampleCase kSamples[] = {
    {"Big5", "sample.txt", false, "[1][2][2.1][2.2][3.1][3][3][4][4]\n"},
    {"Utf8", "sample.utf8.txt", false, "[1][2][2.1][2.2][3.1][3][3][4][4]\n"},
    {"Big5OwnFont", "sample.txt", true, "[1][2][2.1][2.2][3.1][3][3][4][4]\n"},
    {"Utf8OwnFont", "sample.utf8.txt", true, "[1][2][2.1][2.2][3.1][3][3][4][4]\n"},
};
INSTANTIATE_TEST_SUITE_P(Samples, PdfTextSample, testing::ValuesIn(kSamples),
                         [](const testing::TestParamInfo<SampleCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- A real text

struct RealCase {
  const char* name;
  bool big5;
  bool two_columns;
  bool own_font;  // the tests' own, else Debian's: bkai00mp for Big5, ukai for UTF-8
};

void PrintTo(const RealCase& c, std::ostream* os) {
  *os << c.name;
}

class PdfTextReal : public testing::TestWithParam<RealCase> {};

// The Debian New Maintainers' Guide (170 KB of UTF-8, 78,000 characters
// that are not blanks; in Big5 the lines Big5 holds, 49,000), set for
// reading (-tw) with control codes off (it has e-mail addresses): every
// character comes back in order, in content order and as a reader reads
// the page (laid out, or column by column). AR PL UKai has no glyph for
// U+67FB and U+7232 (the guide has 225 of them, which the run reports and
// the PDF leaves out as empty cells): cwTeX Ming, a fallback font, draws
// them.
TEST_P(PdfTextReal, GivesBackEveryCharacter) {
  const RealCase& c = GetParam();
  const std::string guide = real_text_utf8();
  if (guide.empty()) GTEST_SKIP() << kRealTextAbsent;
  const std::string text = c.big5 ? big5_lines(guide) : guide;
  const std::string source = c.big5 ? convert(text, "BIG5", "UTF-8") : guide;
  ASSERT_GT(source.size(), 100000u);
  std::vector<FileEntry> files = {{"doc.txt", text}};
  std::vector<std::string> args = {"-cd", "-tw"};
  if (c.two_columns) args.push_back("-tt");
  if (c.own_font) {
    files.push_back({"own.ttf", own_font_for(text, c.big5)});
    args.insert(args.end(), {"-fp", ".", "-fc3", "own"});
  } else if (c.big5) {
    if (!font_installed(kBkai00mp)) GTEST_SKIP() << font_absent(kBkai00mp);
    args.insert(args.end(), {"-fc3", "bkai00mp"});
  } else {
    if (!font_installed(kUkaiTw) || !font_installed(kCwming))
      GTEST_SKIP() << font_absent(kUkaiTw) << " or " << font_absent(kCwming);
    args.insert(args.end(), {"-fc3", "ukai", "-ff", "cwming"});
  }
  args.push_back("doc.txt");
  const PdfOfRun r = make_pdf(args, files);
  EXPECT_EQ(r.run.status, 0) << r.run.err;
  EXPECT_EQ(r.run.out, "");
  // Page marks alone: no glyph missing, nothing left out.
  EXPECT_EQ(r.run.err.find_first_not_of("[].0123456789"), r.run.err.size() - 1) << r.run.err;
  EXPECT_EQ(r.check, "");
  ASSERT_EQ(r.error, "");
  const TextOrder content = text_in_order(source, r.content);
  EXPECT_EQ(content.fraction, 1.0) << content.report();
  const TextOrder read = text_in_order(source, c.two_columns ? r.by_column : r.laid_out);
  EXPECT_EQ(read.fraction, 1.0) << read.report();
  std::printf("[ text ] %s: %zu characters; content order %zu, %s %zu\n", c.name,
              content.source_chars, content.in_order,
              c.two_columns ? "column by column" : "laid out", read.in_order);
}

const RealCase kReal[] = {
    {"Big5", true, false, false},        {"Big5TwoColumns", true, true, false},
    {"Utf8", false, false, false},       {"Utf8TwoColumns", false, true, false},
    {"Big5OwnFont", true, false, true},  {"Big5OwnFontTwoColumns", true, true, true},
    {"Utf8OwnFont", false, false, true}, {"Utf8OwnFontTwoColumns", false, true, true},
};
INSTANTIATE_TEST_SUITE_P(Guide, PdfTextReal, testing::ValuesIn(kReal),
                         [](const testing::TestParamInfo<RealCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- Blanks

// A Unicode font of the tests' own for the lines below: their characters,
// U+3000 an empty glyph (as real fonts have it).
std::string blanks_font() {
  TtfFont font;
  font.glyphs.push_back(TtfGlyph{});
  font.glyphs.push_back(ttf_rect_glyph(100, 100, 900, 900));
  font.glyphs.push_back(TtfGlyph{});
  font.box = TtfBox{0, -120, 1000, 880};
  const std::string chars = "中文字體測試，一二三。全形空白";
  for (size_t at = 0; at < chars.size();) font.unicode[next_char(chars, &at)] = 1;
  font.unicode[0x3000] = 2;
  font.write_format2 = false;
  font.write_format12 = true;
  return build_ttf(font);
}

// The lines of a text, runs of blanks in each made one blank, blank lines
// left out.
std::vector<std::string> squeezed_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::string line : split_lines(text)) {
    std::string s;
    for (size_t at = 0; at < line.size();) {
      const size_t start = at;
      const uint32_t c = next_char(line, &at);
      const bool blank = c == ' ' || c == '\f' || c == 0x3000 || c == 0xA0;
      if (!blank)
        s += line.substr(start, at - start);
      else if (!s.empty() && s.back() != ' ')
        s += ' ';
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (!s.empty()) lines.push_back(s);
  }
  return lines;
}

struct BlankFont {
  const char* name;
  std::vector<std::string> args;
  const DebianFont* debian;  // nullptr: the tests' own
};

const BlankFont kBlankFonts[] = {
    {"ukai (TrueType)", {"-fc3", "ukai"}, &kUkaiTw},
    {"Noto Sans CJK TC (CFF)", {"-fc3", "Noto Sans CJK TC"}, &kNotoSansTc},
    {"own", {"-fp", ".", "-fc3", "own"}, nullptr},
};

// Layouts that move the cells: gaps between characters, columns,
// landscape, larger cells, outlines, the reading layout.
const std::vector<std::string> kBlankLayouts[] = {
    {}, {"-dx", "0"}, {"-dx", "6"}, {"-fs", "20"}, {"-tt"}, {"-tl"}, {"-fo"}, {"-tw"},
};

// The lines of `text` (UTF-8) as pdftotext reads them in the PDF of each
// font and layout: "" when each wanted line is a line of it (blanks
// squeezed), else what is wrong.
std::string blank_problems(const std::string& text, const std::vector<std::string>& wanted,
                           bool laid_out = false) {
  std::string problems;
  for (const BlankFont& font : kBlankFonts) {
    if (font.debian && !font_installed(*font.debian)) {
      problems += font_absent(*font.debian) + "\n";
      continue;
    }
    for (const std::vector<std::string>& layout : kBlankLayouts) {
      std::vector<std::string> args = font.args;
      args.insert(args.end(), layout.begin(), layout.end());
      args.push_back("doc.txt");
      const PdfOfRun r = make_pdf(args, {{"doc.txt", text}, {"own.ttf", blanks_font()}});
      std::string shown = font.name;
      for (const std::string& a : layout) shown += " " + a;
      const bool marks_alone = r.run.err == "[1]\n" || r.run.err == "[1.1]\n";
      if (r.run.status != 0 || !marks_alone || !r.check.empty() || !r.error.empty()) {
        problems += shown + ": " + r.run.err + r.check + r.error + "\n";
        continue;
      }
      const std::vector<std::string> lines = squeezed_lines(laid_out ? r.laid_out : r.reading);
      for (const std::string& w : wanted) {
        bool found = false;
        for (const std::string& line : lines) found |= line == w;
        if (found) continue;
        problems += shown + ": no line \"" + w + "\" in:";
        for (const std::string& line : lines) problems += " [" + line + "]";
        problems += "\n";
      }
    }
  }
  return problems;
}

// A line of Chinese comes back without blanks between its characters;
// the blanks of "中文 abc 中文" stay, and where Chinese and English meet
// without one none comes in. In Big5 and UTF-8 alike.
TEST(PdfTextBlanks, AsTheTextHasThem) {
  const std::string text = "中文字體測試，一二三。\n中文 abc 中文\n中文abc中文\n";
  const std::vector<std::string> wanted = {"中文字體測試，一二三。", "中文 abc 中文",
                                           "中文abc中文"};
  const std::string in_utf8 = blank_problems(text, wanted);
  EXPECT_TRUE(in_utf8.empty()) << in_utf8;
  const std::string big5 = convert(text, "UTF-8", "BIG5");
  ASSERT_FALSE(big5.empty());
  const std::string in_big5 = blank_problems(big5, wanted);
  EXPECT_TRUE(in_big5.empty()) << in_big5;
}

// Two blanks between Chinese and English, and an ideographic space
// (U+3000, Big5 A140) between Chinese characters: the line stays whole as
// pdftotext lays it out, and as MuPDF reads it (the second blank of a run
// begins its string, the ideographic space is the font's blank glyph). In its reading order
// pdftotext parts the line at any gap of an em or more that holds no glyph but blanks (it reads
// blanks as word breaks alone), whoever made the PDF; there every
// character still comes back in order.
std::string mupdf_text(const std::vector<std::string>& args, const std::vector<FileEntry>& files,
                       std::string* problem);

TEST(PdfTextBlanks, WideBlanksKeepTheLineWhole) {
  const std::string text = "中文  abc  中文\n中文　全形空白\n";
  const std::vector<std::string> wanted = {"中文 abc 中文", "中文 全形空白"};
  const std::string problems = blank_problems(text, wanted, true);
  EXPECT_TRUE(problems.empty()) << problems;
  if (!font_installed(kUkaiTw)) GTEST_SKIP() << font_absent(kUkaiTw);
  for (const char* dx : {"0", "2"}) {
    SCOPED_TRACE(std::string("-dx ") + dx);
    const PdfOfRun r = make_pdf({"-fc3", "ukai", "-dx", dx, "doc.txt"}, {{"doc.txt", text}});
    EXPECT_EQ(r.check, "");
    EXPECT_EQ(text_order_problem(text, r.reading, 1.0), "");
    std::string problem;
    const std::string mupdf =
        mupdf_text({"-fc3", "ukai", "-dx", dx, "doc.txt"}, {{"doc.txt", text}}, &problem);
    ASSERT_EQ(problem, "");
    std::vector<std::string> lines;
    for (const std::string& line : squeezed_lines(mupdf)) {
      std::string solid;
      for (char ch : line)
        if (ch != ' ') solid += ch;
      lines.push_back(solid);
    }
    EXPECT_NE(std::find(lines.begin(), lines.end(), "中文abc中文"), lines.end()) << mupdf;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "中文全形空白"), lines.end()) << mupdf;
  }
}

// ---- Layouts

// Every layout gives back the text it sets: turned pages, styles, kerned
// English, headers and footers, in content order and as laid out; rotated
// glyphs in content order (pdftotext reads a line of glyphs turned a
// quarter as so many lines of one glyph each).
TEST(PdfTextLayouts, EveryLayoutGivesItBack) {
  if (!font_installed(kUkaiTw)) GTEST_SKIP() << font_absent(kUkaiTw);
  std::string text;
  for (int i = 0; i < 60; ++i)
    text += "第" + std::to_string(i) + "行：中文字體測試，English words (" + std::to_string(i) +
            ") here.\n";
  const struct {
    std::vector<std::string> args;
    std::string marks;
    bool heads;  // a header "doc.txt ... P/N" and a footer "- P -" on each page
    bool laid_out;
  } cases[] = {
      {{"-tu"}, "[1][2]\n", false, true},
      {{"-tu", "-tf"}, "[1][2]\n", false, true},
      {{"-tl"}, "[1][2][3]\n", false, true},
      {{"-tl", "-tu", "-tt"}, "[1.1][1.2][2.1]\n", false, false},
      {{"-fi"}, "[1][2]\n", false, true},
      {{"-fb", "-fe", "6"}, "[1][2]\n", false, true},
      {{"-tk", "-fe", "3"}, "[1][2]\n", false, true},
      {{"-fs", "9", "-dx", "0", "-dy", "1"}, "[1]\n", false, true},
      {{"-th", "%f||%p/%P", "-tb", "|- %p -|"}, "[1][2]\n", true, true},
      {{"-fr", "90"}, "[1][2]\n", false, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    std::string shown;
    for (const std::string& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    args.insert(args.end(), {"-fc3", "ukai", "doc.txt"});
    const PdfOfRun r = make_pdf(args, {{"doc.txt", text}});
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(r.run.out, "");
    EXPECT_EQ(r.run.err, c.marks);
    EXPECT_EQ(r.check, "");
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(text_order_problem(text, r.content, 1.0), "");
    if (c.laid_out) {
      EXPECT_EQ(text_order_problem(text, r.laid_out, 1.0), "");
    }
    if (c.heads) {
      // pdftotext ends each page with a form feed.
      std::vector<std::vector<std::string>> pages;
      for (size_t at = 0; at < r.laid_out.size();) {
        size_t end = r.laid_out.find('\f', at);
        if (end == std::string::npos) end = r.laid_out.size();
        pages.push_back(squeezed_lines(r.laid_out.substr(at, end - at)));
        at = end + 1;
      }
      for (size_t p = 1; p <= 2; ++p) {
        ASSERT_GT(pages.size(), p - 1);
        const std::vector<std::string>& lines = pages[p - 1];
        ASSERT_GT(lines.size(), 2u);
        const std::string n = std::to_string(p);
        EXPECT_EQ(lines.front(), "doc.txt " + n + "/2");
        EXPECT_EQ(lines.back(), "- " + n + " -");
      }
    }
  }
}

// ---- As MuPDF reads it

// The text of a PDF as MuPDF gives it (`mutool draw -F txt`).
std::string mupdf_text(const std::vector<std::string>& args, const std::vector<FileEntry>& files,
                       std::string* problem) {
  TempDir dir;
  for (const FileEntry& f : files) dir.write(f);
  std::vector<std::string> argv = {KIVO_BINARY, "-o", "doc.pdf"};
  argv.insert(argv.end(), args.begin(), args.end());
  const RunResult r = run_program(argv, dir.path, "", {kEpoch});
  if (r.status != 0) *problem += "kivo: " + r.err;
  const ToolRun text = run_tool({"mutool", "draw", "-F", "txt", "-o", "-", dir.path + "/doc.pdf"});
  if (text.status != 0) *problem += tool_failure("mutool", text);
  return text.out;
}

// MuPDF (1.21) keys a font's ToUnicode map by CID, in the code space of
// the font's CMap, and drops every CID outside it (copied as U+FFFD): a
// TrueType font's CIDs are its codes, a CFF font's codes two bytes each.
// The Debian guide in UTF-8 (ukai with cwming after it) and a line in
// Noto Sans CJK TC (CIDs of every size) copy back whole.
TEST(PdfTextMupdf, EveryCharacterCopies) {
  const std::string guide = real_text_utf8();
  if (guide.empty()) GTEST_SKIP() << kRealTextAbsent;
  if (!font_installed(kUkaiTw) || !font_installed(kCwming))
    GTEST_SKIP() << font_absent(kUkaiTw) << " or " << font_absent(kCwming);
  std::string problem;
  const std::string text = mupdf_text({"-cd", "-tw", "-fc3", "ukai", "-ff", "cwming", "doc.txt"},
                                      {{"doc.txt", guide}}, &problem);
  ASSERT_EQ(problem, "");
  const TextOrder order = text_in_order(guide, text);
  EXPECT_EQ(order.fraction, 1.0) << order.report();
  EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos);
  if (!font_installed(kNotoSansTc)) GTEST_SKIP() << font_absent(kNotoSansTc);
  const std::string noto = mupdf_text({"-fc3", "Noto Sans CJK TC", "doc.txt"},
                                      {{"doc.txt", "中文字體測試\n"}}, &problem);
  ASSERT_EQ(problem, "");
  EXPECT_EQ(text_in_order("中文字體測試", noto).fraction, 1.0) << noto;
}

// MuPDF (1.21) measures a glyph by its advance in the embedded font
// program, not by the PDF's widths, and reads a gap of -dx (2 points by
// default) between two cells as a blank: a TrueType font's glyphs are
// made as wide in the program as the cells, so a line set with a gap
// reads whole. (A CFF font's glyphs keep their own advances.)
TEST(PdfTextMupdf, NoBlankBetweenChineseCharacters) {
  if (!font_installed(kUkaiTw)) GTEST_SKIP() << font_absent(kUkaiTw);
  for (const char* dx : {"0", "2", "6"}) {
    SCOPED_TRACE(std::string("-dx ") + dx);
    std::string problem;
    const std::string text = mupdf_text({"-fc3", "ukai", "-dx", dx, "doc.txt"},
                                        {{"doc.txt", "中文字體測試\n中文 abc 中文\n"}}, &problem);
    ASSERT_EQ(problem, "");
    const std::vector<std::string> lines = split_lines(text);
    ASSERT_GE(lines.size(), 2u) << text;
    EXPECT_EQ(lines[0], "中文字體測試");
  }
}

}  // namespace
